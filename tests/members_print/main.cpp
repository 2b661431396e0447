/*
 * Writes the club and member rows the tests start from, then runs them as a Qt Test program. Qt
 * Test calls init() before each test function and each data row, so Store contents do not carry
 * over.
 */
#include "members_print_test.h"

#include "platform/db.h"
#include "platform/store.h"
#include "ui/form.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTest>

void addMember(FormDriver &d, qint64 numero, const QString &nome, const zrm::Table::Values &extra, bool deleted)
{
    zrm::Table::Values v = {{"numero", numero}, {"nome", nome}, {"activo", "S"}};
    // A column given in extra overwrites the default of the same name, so {"activo", "N"} replaces
    // "S"; other columns are appended. No column ends up in the row twice.
    for (const auto &e : extra) {
        bool replaced = false;
        for (auto &x : v)
            if (x.first == e.first) {
                x.second = e.second;
                replaced = true;
            }
        if (!replaced)
            v << e;
    }
    addRow(d, "tconcorr", v, deleted);
}

void addClub(FormDriver &d, const QString &nome, const QString &imagem, const QString &imp_i)
{
    addRow(d, "socio", {{"codigo", 1}, {"nome", nome}, {"imagem", imagem}, {"imp_i", imp_i}});
}

QList<qint64> numbers(const zrm::reports::RecordingService::Call &call)
{
    QList<qint64> out;
    for (const auto &r : call.rows)
        out << r.value("numero").toLongLong();
    return out;
}

// Parameters are process-wide: each test starts from none.
void MembersPrintTest::init() { zrm::Store::instance().clear(); }

QTEST_MAIN(MembersPrintTest)

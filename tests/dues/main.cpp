/*
 * Starts the tests and gives the other test files their shared helpers. Rows are seeded with
 * addRow on the same FormDriver that later opens the form, a period is entered by typing into
 * named fields, and the outcome is read back from the tables or from the recorded report.
 */
#include "dues_test.h"

#include "platform/db.h"
#include "platform/store.h"
#include "ui/form.h"

#include <QDir>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QTest>

void addMember(FormDriver &d, qint64 numero, const QString &nome, const zrm::Table::Values &extra, bool deleted)
{
    zrm::Table::Values v = {{"numero", numero}, {"nome", nome},        {"activo", "S"},      {"categ", 1},
                            {"quota", "2.50"},  {"quotaf", "30.00"},  {"seguro", "12.75"}, {"data_adm", QDate(2010, 1, 1)}};
    // An override replaces the default in place, so {"quota", "0.00"} takes over from "2.50" and
    // the column is not given twice; a column without a default is appended.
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

void addFreeCategory(FormDriver &d)
{
    addRow(d, "categ", {{"codigo", 2}, {"nome", "Honorário"}, {"paga", "N"}});
}

bool openMonths(FormDriver &d, int ano, qint64 socio)
{
    return d.replace("xano", QString::number(ano)) && d.tab() && d.replace("xsocio", QString::number(socio))
           && d.tab();
}

bool openYear(FormDriver &d, int ano)
{
    return d.replace("xano", QString::number(ano)) && d.tab();
}

QList<QVariantMap> duesRows(FormDriver &d, const QString &table, const QString &where, const QVariantList &binds)
{
    // The monthly table has a mes column to sort by, the yearly ones do not. The table name and
    // `where` become SQL text, so values belong in `binds`.
    const bool monthly = table == QLatin1String("quotas");
    return d.rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE _deleted = 0")
                      + (where.isEmpty() ? QString() : QStringLiteral(" AND ") + where)
                      + (monthly ? QStringLiteral(" ORDER BY socio, ano, mes") : QStringLiteral(" ORDER BY ano, socio")),
                  binds);
}

QList<qint64> numbers(const zrm::reports::RecordingService::Call &call)
{
    QList<qint64> out;
    for (const auto &r : call.rows)
        out << r.value("numero").toLongLong();
    return out;
}

// Parameters are process-wide: each test starts from none.
void DuesTest::init() { zrm::Store::instance().clear(); }

QTEST_MAIN(DuesTest)

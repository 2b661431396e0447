/*
 * Supplies the helpers that seed members and movements and read back the live movements, plus the
 * main function of the test program. Rows must be seeded before opening a form that reads them at
 * opening.
 */
#include "accounts_test.h"

#include "platform/db.h"
#include "ui/form.h"

#include <QDir>
#include <QMdiSubWindow>

void addMember(FormDriver &d, qint64 numero, const QString &nome)
{
    addRow(d, QStringLiteral("tconcorr"),
           {{"numero", numero}, {"nome", nome}, {"morada_1", QStringLiteral("Rua %1").arg(numero)},
            {"cod_post1", 4700}, {"cod_post2", "123"}, {"localidade", "Braga"}, {"categ", 1}, {"activo", "S"}});
}

void addMovement(FormDriver &d, qint64 socio, qint64 doc, qint64 codigo, const QString &total, const QString &a1,
                 const QString &a2, const QString &vpago, bool deleted, const QDate &data)
{
    // Quantity is 1 and the price equals the total, so the recalculation that cp_socio does on
    // opening leaves the total of a code such as 112 unchanged.
    addRow(d, QStringLiteral("cp_socio"),
           {{"socio", socio}, {"data", data}, {"codigo", codigo}, {"tipo", "P"}, {"nome_cp", QStringLiteral("Mov %1").arg(doc)},
            {"quant", "1"}, {"preco_un", total}, {"total", total}, {"anilha1", a1}, {"anilha2", a2},
            {"vpago", vpago}, {"doc", doc}},
           deleted);
}

QList<QVariantMap> liveMovements(FormDriver &d, const QString &orderBy)
{
    return d.rows(QStringLiteral("SELECT * FROM cp_socio WHERE _deleted = 0 ORDER BY ") + orderBy);
}

void AccountsTest::init() {}

QTEST_MAIN(AccountsTest)

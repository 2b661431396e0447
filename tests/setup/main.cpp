#include "setup_test.h"

#include "platform/db.h"
#include "ui/form.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QMdiSubWindow>
#include <QTest>

void addRow(FormDriver &d, const QString &table, const zrm::Table::Values &values, bool deleted)
{
    zrm::Db db(d.dataDir());
    zrm::Table t(db, table);
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    QVERIFY2(t.append(values), qPrintable(t.lastError()));
    if (deleted)
        QVERIFY2(t.remove(), qPrintable(t.lastError()));
}

QStringList liveValues(FormDriver &d, const QString &table, const QString &column, const QString &orderBy)
{
    QStringList out;
    const auto rows = d.rows(QStringLiteral("SELECT %1 AS v FROM %2 WHERE _deleted = 0 ORDER BY %3")
                                 .arg(column, table, orderBy));
    for (const auto &r : rows)
        out << r.value(QStringLiteral("v")).toString().trimmed();
    return out;
}

void shoot(FormDriver &d, const QString &name)
{
    const QString dir = qEnvironmentVariable("ZRM_SHOTS");
    if (dir.isEmpty() || !d.form())
        return;
    QDir().mkpath(dir);
    d.settle();
    QWidget *w = d.form()->subWindow() ? static_cast<QWidget *>(d.form()->subWindow()) : d.form();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void SetupTest::initTestCase() {}

QTEST_MAIN(SetupTest)

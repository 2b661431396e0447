/*
 * Runs the SetupTest slots as a Qt test program and holds the row reader the tests share.
 */
#include "setup_test.h"

#include "platform/db.h"
#include "ui/form.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QMdiSubWindow>
#include <QTest>

QStringList liveValues(FormDriver &d, const QString &table, const QString &column, const QString &orderBy)
{
    QStringList out;
    // The three names become part of the SQL text, not bound values.
    const auto rows = d.rows(QStringLiteral("SELECT %1 AS v FROM %2 WHERE _deleted = 0 ORDER BY %3")
                                 .arg(column, table, orderBy));
    for (const auto &r : rows)
        out << r.value(QStringLiteral("v")).toString().trimmed();
    return out;
}

void SetupTest::initTestCase() {}

QTEST_MAIN(SetupTest)

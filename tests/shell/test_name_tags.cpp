// The start-up work on a data folder whose name index was built before names
// had their own order: the index is built again with it, once, and the order by
// name then walks that index.
#include "libs/startup.h"
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/table.h"
#include "support/formdriver.h"

#include <QtTest>

using namespace zrm;

class TestNameTags : public QObject {
    Q_OBJECT
private slots:
    void oldNameIndexIsRebuilt();
};

void TestNameTags::oldNameIndexIsRebuilt()
{
    FormDriver d;
    const catalog::Tag *tag = catalog::find("tconcorr")->tag("tconcora");
    const QString collate = QStringLiteral(" COLLATE ") + QLatin1String(kNameCollation);
    const QString byName = tag->key.sql;
    QVERIFY(byName.contains(collate));
    const QStringList names{"Zacarias", "Óscar", "Ângelo", "Álvaro", "bento"};
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(d.exec("INSERT INTO tconcorr (numero, nome) VALUES (?, ?)", {i + 1, names[i]}));
    // The index as older versions built it: the same text, compared as bytes.
    QVERIFY(d.exec("DROP INDEX tconcorr__tconcora"));
    QVERIFY(d.exec("CREATE INDEX tconcorr__tconcora ON tconcorr(" + QString(byName).remove(collate) + ")"));

    // Each look is its own connection: none stays open while the start-up work runs.
    auto plan = [&] {
        Db db(d.dataDir());
        QSqlQuery q = db.exec("EXPLAIN QUERY PLAN SELECT rowid FROM tconcorr ORDER BY " + byName);
        QStringList steps;
        while (q.next())
            steps << q.value(3).toString();
        return steps.join('|');
    };
    auto sqlOfIndex = [&] {
        Db db(d.dataDir());
        return db.scalar("SELECT sql FROM sqlite_master WHERE name = 'tconcorr__tconcora'").toString();
    };
    QVERIFY2(plan().contains("TEMP B-TREE"), qPrintable(plan()));

    const startup::Result r = startup::prepare(d.home());
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    QVERIFY2(sqlOfIndex().contains(collate), qPrintable(sqlOfIndex()));
    QVERIFY2(plan().contains("tconcorr__tconcora") && !plan().contains("TEMP B-TREE"), qPrintable(plan()));
    Db db(d.dataDir());
    QStringList walked;
    Table t(db, "tconcorr", "tconcora");
    for (bool ok = t.first(); ok && !t.eof(); ok = t.next())
        walked << t.text("nome");
    QCOMPARE(walked, (QStringList{"Álvaro", "Ângelo", "bento", "Óscar", "Zacarias"}));
    // Built with the collation already: left as it is.
    QCOMPARE(startup::upgradeNameTags(db, nullptr), 0);
}

QTEST_MAIN(TestNameTags)
#include "test_name_tags.moc"

// The backup, restore and census-copy scripts, run for real with arj on a
// program folder made by the test.
#include "scripts_test.h"
#include "scripttools.h"

#include "platform/instancelock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace backuptest;

namespace {

// Runs statements on one SQLite file with a connection of its own.
QVariant sqlite(const QString &file, const QStringList &statements)
{
    // A fresh name per call keeps this connection apart from any other in the process;
    // addDatabase() with a name in use would replace that connection.
    const QString name = QUuid::createUuid().toString();
    // Stays invalid when the file cannot be opened, and is made invalid again at the first failing
    // statement. Otherwise it ends as the first column of the last statement's first row, or true
    // when that statement gave no row, as with CREATE or INSERT.
    QVariant last;
    {
        // The inner block destroys the handle and the queries before removeDatabase() runs; Qt
        // warns that the connection is still in use if one of them is alive.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        if (db.open()) {
            for (const QString &st : statements) {
                QSqlQuery q(db);
                if (!q.exec(st)) {
                    last = QVariant();
                    break;
                }
                last = q.next() ? q.value(0) : QVariant(true);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return last;
}

// A data folder as the program keeps it: the database, scratch files and
// their templates.
bool makeData(const QString &data)
{
    // mkpath() creates the missing parents too, so this one call makes both the data folder and
    // its bk folder.
    if (!QDir().mkpath(data + "/bk"))
        return false;
    if (!sqlite(data + "/tlw.db", {"CREATE TABLE categ (codigo INTEGER, nome TEXT, paga TEXT)",
                                   "INSERT INTO categ VALUES (1, 'SOCIO', 'S')"}).isValid())
        return false;
    // Two names in two places make four files: each table exists once beside tlw.db and once under
    // bk, with the same layout. A test can therefore delete a template and look for it after a
    // restore.
    for (const char *t : {"bkrec", "bklcp"})
        for (const QString &f : {data + "/" + t + ".db", data + "/bk/" + t + ".db"})
            if (!sqlite(f, {QString("CREATE TABLE %1 (texto TEXT)").arg(t)}).isValid())
                return false;
    return true;
}

// A root holding the program folder P (data made from the catalog, the scripts,
// a template file, zrm.ini) and a backup target T.
struct Site {
    // Owns the whole tree and deletes it from disk when the Site goes out of scope, so each test
    // starts from a new one.
    QTemporaryDir root;
    QString home, data, target;
    bool ok = false;

    Site()
    {
        home = root.path() + "/P";
        data = home + "/data";
        target = root.path() + "/T";
        // QVERIFY only returns from the function it stands in, so the constructor records success
        // here and each test checks ok first. The chain stops at the first step that fails.
        ok = root.isValid() && QDir().mkpath(home) && QDir().mkpath(target)
            && makeData(data) && installScripts(home)
            && writeFile(home + "/forms/lcon.xml", "<report/>") && writeFile(home + "/zrm.ini", "[drives]\n");
    }
    // Adds a category row (a real write through the table layer's connection).
    bool addCategory(int code, const QString &name)
    {
        // The name is pasted into the SQL between single quotes, so it must not contain one
        // itself.
        return sqlite(data + "/tlw.db", {QString("INSERT INTO categ VALUES (%1, '%2', 'S')").arg(code).arg(name)}).isValid();
    }
    // A failed query gives an invalid QVariant, which toInt() turns into 0; a site that was set up
    // properly has at least the one row from makeData().
    int categories()
    {
        return sqlite(data + "/tlw.db", {"SELECT count(*) FROM categ"}).toInt();
    }
    QString archive() const { return target + "/ZRMSEG.ARJ"; }
    // Nothing of a script's work is left beside the program folder or in the target.
    QStringList leftovers() const
    {
        // Lists hidden entries as well, then drops the two folders that belong there. A stray file
        // in the target is reported with a T/ prefix, one beside P under its bare name; an empty
        // list means nothing was left.
        QStringList out = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        out.removeAll("P");
        out.removeAll("T");
        for (const QString &f : QDir(target).entryList(QDir::Files | QDir::Hidden))
            if (f != "ZRMSEG.ARJ")
                out << "T/" + f;
        return out;
    }
};

// The scripts get their folders with a closing slash in these tests.
QString slash(const QString &dir) { return dir + '/'; }

// An arj that takes its time over one command before doing it.
QString slowArj(const QString &dir, const QString &command)
{
    // The wrapper lies in the given folder itself, so leftovers() would report it if that folder
    // is the site's root.
    const QString fake = dir + "/slowarj";
    // Only the first argument is compared. With command "a", a call starting with a sleeps 0.7
    // seconds and then runs arj, while one starting with t goes straight on. The exec passes all
    // arguments on unchanged and makes arj's exit code the wrapper's own.
    writeFile(fake, QString("#!/bin/sh\n[ \"$1\" = %1 ] && sleep 0.7\nexec arj \"$@\"\n").arg(command).toUtf8());
    // A newly written file has no execute permission, and the script has to be able to run this
    // one as a program.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return fake;
}

} // namespace

// Round trip: back up the data folder, change it in three ways, restore, and expect the same
// snapshot as before. The row count goes from 2 to 3 and must come back to 2.
void ScriptsTest::dataBackupThenRestoreBringsTheDataBack()
{
    Site s;
    QVERIFY(s.ok);
    QVERIFY(s.addCategory(50, "VETERANOS"));
    const auto before = snapshot(s.data);
    const int rows = s.categories();

    Run r = runScript(s.home, "segurdc.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(s.archive()));
    for (const QString &n : archiveNames(s.archive()))
        QVERIFY2(n == "data" || n.startsWith("data/"), qPrintable(n));

    // Changes after the backup: a row, a new file, a removed template.
    QVERIFY(s.addCategory(51, "NOVOS"));
    QVERIFY(writeFile(s.data + "/extra.db", "x"));
    const QStringList templates = QDir(s.data + "/bk").entryList(QDir::Files);
    QVERIFY(!templates.isEmpty());
    QVERIFY(QFile::remove(s.data + "/bk/" + templates.first()));
    // Makes sure the snapshot notices the changes; without this the comparison after the restore
    // could pass although nothing had been restored.
    QVERIFY(snapshot(s.data) != before);

    r = runScript(s.home, "repor.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(snapshot(s.data), before);
    QCOMPARE(s.categories(), rows);
    QCOMPARE(s.leftovers(), QStringList());
}

void ScriptsTest::damagedArchiveIsRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("a byte changed") << "flip";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("not an archive") << "junk";
}

void ScriptsTest::damagedArchiveIsRefused()
{
    QFETCH(QString, damage);
    Site s;
    QVERIFY(s.ok);
    // Random bytes hardly compress, so the archive stays well above 2000 bytes and its middle
    // falls inside packed data, where the damage is meant to land.
    QByteArray noise(8192, 0);
    for (char &c : noise)
        c = char(QRandomGenerator::global()->generate());
    QVERIFY(writeFile(s.data + "/bkfoto.db", noise));
    Run r = runScript(s.home, "segurdc.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // For an archive of 9000 bytes, "flip" inverts bytes 4500 to 4507 and "cut" keeps the first
    // 6000. Inverting always changes a byte, whatever value it had.
    QByteArray bytes = readFile(s.archive());
    QVERIFY(bytes.size() > 2000);
    if (damage == "flip")
        for (int i = 0; i < 8; ++i)
            bytes[bytes.size() / 2 + i] = char(~bytes[bytes.size() / 2 + i]);
    else if (damage == "cut")
        bytes.truncate(bytes.size() * 2 / 3);
    else
        bytes = "not an arj archive\n";
    QVERIFY(writeFile(s.archive(), bytes));

    // Makes the current data differ from the archived data, so a restore that went ahead in spite
    // of the damage would show in the snapshot.
    QVERIFY(s.addCategory(60, "DEPOIS"));
    const auto current = snapshot(s.home);
    r = runScript(s.home, "repor.sh", {slash(s.target)});
    QVERIFY(r.finished);
    QVERIFY(r.exitCode != 0);
    QCOMPARE(snapshot(s.home), current);
    QCOMPARE(s.leftovers(), QStringList());
}

void ScriptsTest::backupReplacesAnOlderArchiveWhole()
{
    Site s;
    QVERIFY(s.ok);
    QVERIFY(writeFile(s.data + "/gone.db", "old"));
    Run r = runScript(s.home, "segurdc.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(archiveNames(s.archive()).contains("data/gone.db"));
    // The older archive in another case is the same file to the program.
    QVERIFY(QFile::rename(s.archive(), s.target + "/zrmseg.arj"));

    // The file is in the first archive but no longer on disk. If the second backup merely added to
    // the old archive, its name would still be listed.
    QVERIFY(QFile::remove(s.data + "/gone.db"));
    r = runScript(s.home, "segurdc.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Comparing the whole listing proves two things at once: the lower-case archive is gone, and
    // no work file stays beside the new one.
    QCOMPARE(QDir(s.target).entryList(QDir::Files | QDir::Hidden), QStringList{"ZRMSEG.ARJ"});
    const QStringList names = archiveNames(s.archive());
    QVERIFY(!names.contains("data/gone.db"));
    QVERIFY(names.contains("data/tlw.db"));

    r = runScript(s.home, "repor.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(!QFile::exists(s.data + "/gone.db"));
}

void ScriptsTest::failedBackupKeepsTheOlderArchive()
{
    Site s;
    QVERIFY(s.ok);
    Run r = runScript(s.home, "segurdc.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QByteArray older = readFile(s.archive());

    // An arj whose verification fails.
    const QString fake = s.root.path() + "/P/fakearj";
    // Fails with code 3 only when the first argument is t and hands every other call to the real
    // arj, so the archive gets built before the check fails. The wrapper lies inside P, where
    // leftovers() does not count it.
    QVERIFY(writeFile(fake, "#!/bin/sh\n[ \"$1\" = t ] && exit 3\nexec arj \"$@\"\n"));
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Gives the new archive different contents from the older one, so the byte comparison below
    // would notice a replacement.
    QVERIFY(s.addCategory(70, "OUTRA"));
    r = runScript(s.home, "segurdc.sh", {slash(s.target)}, {{"ZRM_ARJ", fake}});
    QVERIFY(r.finished);
    QVERIFY(r.exitCode != 0);
    QCOMPARE(readFile(s.archive()), older);
    QCOMPARE(s.leftovers(), QStringList());
}

void ScriptsTest::totalBackupIntoTheProgramFolder()
{
    Site s;
    QVERIFY(s.ok);
    // The target lies inside the tree being backed up, so the script meets its own output folder:
    // lista.xls there must be packed, but the archive must not.
    const QString exp = s.home + "/EXP";
    QVERIFY(writeFile(exp + "/lista.xls", "xls"));
    QVERIFY(writeFile(exp + "/ZRMSEG.ARJ", "an older archive"));
    QVERIFY(writeFile(s.home + "/FOTOS/joão ç.bmp", "BM"));
    const auto data = snapshot(s.data);

    Run r = runScript(s.home, "segurc.sh", {slash(exp)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList names = archiveNames(exp + "/ZRMSEG.ARJ");
    for (const char *n : {"data/tlw.db", "forms/lcon.xml", "zrm.ini", "scripts/repor.sh", "EXP/lista.xls", "FOTOS/joão ç.bmp"})
        QVERIFY2(names.contains(QString::fromUtf8(n)), n);
    // The prefix test ignores case and the extension, so it also catches a work file whose name
    // starts like the archive's.
    for (const QString &n : names)
        QVERIFY2(!n.startsWith("EXP/ZRMSEG", Qt::CaseInsensitive), qPrintable(n));

    // One file is changed, one row added and one file created. The restore has to undo the first
    // two and leave the third in place.
    QVERIFY(writeFile(s.home + "/forms/lcon.xml", "<changed/>"));
    QVERIFY(s.addCategory(80, "DEPOIS"));
    QVERIFY(writeFile(s.home + "/forms/novo.xml", "<new/>"));

    r = runScript(s.home, "repor.sh", {slash(exp)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(snapshot(s.data), data);
    QCOMPARE(readFile(s.home + "/forms/lcon.xml"), QByteArray("<report/>"));
    QCOMPARE(readFile(s.home + "/FOTOS/joão ç.bmp"), QByteArray("BM"));
    // Beside the data folder the restore only puts files: the archive and the
    // files made since stay.
    QVERIFY(QFile::exists(exp + "/ZRMSEG.ARJ"));
    QVERIFY(QFile::exists(s.home + "/forms/novo.xml"));
    QVERIFY(QFileInfo(s.home + "/scripts/repor.sh").isExecutable());
}

void ScriptsTest::missingFolderDoesNothing()
{
    Site s;
    QVERIFY(s.ok);
    // Covers the whole root, the target included, so the last comparison also shows that the
    // refused runs created nothing there.
    const auto before = snapshot(s.root.path());
    for (const char *script : {"segurc.sh", "segurdc.sh", "repor.sh"}) {
        Run r = runScript(s.home, script, {s.root.path() + "/NAOEXISTE/"});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode != 0, script);
    }
    // Into the data folder, or from it: the restore would lose the archive.
    QVERIFY(writeFile(s.data + "/bk/ZRMSEG.ARJ", "arj"));
    for (const char *script : {"segurdc.sh", "repor.sh"}) {
        Run r = runScript(s.home, script, {slash(s.data + "/bk")});
        QVERIFY2(r.exitCode != 0, script);
    }
    // The planted archive has to go before the final comparison, since the first snapshot was
    // taken without it.
    QVERIFY(QFile::remove(s.data + "/bk/ZRMSEG.ARJ"));
    // A restore from a folder without the archive.
    Run r = runScript(s.home, "repor.sh", {slash(s.target)});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(snapshot(s.root.path()), before);
}

void ScriptsTest::folderWithBlanksIsOneArgument()
{
    Site s;
    QVERIFY(s.ok);
    // If a script left the path unquoted, the shell would split it at the blanks into three words.
    // This is also the one test here that runs segurd.sh.
    const QString target = s.root.path() + "/T/COPIAS DO CLUBE";
    QVERIFY(QDir().mkpath(target));
    Run r = runScript(s.home, "segurd.sh", {slash(target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(target + "/ZRMSEG.ARJ"));
    r = runScript(s.home, "repor.sh", {slash(target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
}

void ScriptsTest::censusCopy()
{
    Site s;
    QVERIFY(s.ok);
    const QString vkt = s.root.path() + "/VKT", floppy = s.root.path() + "/A";
    QVERIFY(QDir().mkpath(vkt));
    QVERIFY(QDir().mkpath(floppy));
    QVERIFY(writeFile(vkt + "/outro.txt", "not the census export"));

    // Without the census export nothing is copied.
    Run r = runScript(s.home, "cop_rec.sh", {slash(vkt), slash(floppy)});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(QDir(floppy).entryList(QDir::Files | QDir::Hidden), QStringList());

    QVERIFY(writeFile(vkt + "/LONVADE", "census"));
    QVERIFY(writeFile(vkt + "/miskar2", "members"));
    r = runScript(s.home, "cop_rec.sh", {slash(vkt), slash(floppy)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The exact listing shows that both census files arrive and that outro.txt, which lies in the
    // same source folder, is not copied.
    QCOMPARE(QDir(floppy).entryList(QDir::Files | QDir::Hidden), (QStringList{"LONVADE", "miskar2"}));
    QCOMPARE(readFile(floppy + "/LONVADE"), QByteArray("census"));

    // A floppy folder that is not there.
    r = runScript(s.home, "cop_rec.sh", {slash(vkt), s.root.path() + "/B/"});
    QVERIFY(r.exitCode != 0);
}

void ScriptsTest::scriptWaitsForTheProgramToEnd()
{
    Site s;
    QVERIFY(s.ok);
    // Stands in for the running program: the test process holds the lock on the data folder while
    // the script starts.
    zrm::InstanceLock program(s.data);
    QCOMPARE(program.tryLock(), zrm::InstanceLock::Result::Acquired);

    std::unique_ptr<QProcess> p(startScript(s.home, "segurdc.sh", {slash(s.target)}));
    QVERIFY(p->waitForStarted());
    // After half a second the script must still be running, and no archive may exist yet; it goes
    // on only once unlock() has let it.
    QVERIFY(!p->waitForFinished(500));
    QVERIFY(!QFile::exists(s.archive()));

    program.unlock();
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(QFile::exists(s.archive()));
    // The script must also clear the lock away at its end, or the program would find the lock file
    // there.
    QVERIFY(!QFile::exists(zrm::InstanceLock::lockPath(s.data)));
}

void ScriptsTest::scriptGivesUpWhenTheProgramStays()
{
    Site s;
    QVERIFY(s.ok);
    zrm::InstanceLock program(s.data);
    QCOMPARE(program.tryLock(), zrm::InstanceLock::Result::Acquired);
    // Taken after tryLock(), so anything the lock puts on disk is in both snapshots and does not
    // count as a change.
    const auto before = snapshot(s.root.path());
    Run r = runScript(s.home, "repor.sh", {slash(s.target)}, {{"ZRM_LOCK_WAIT", "1"}});
    QVERIFY(r.exitCode != 0);
    r = runScript(s.home, "segurdc.sh", {slash(s.target)}, {{"ZRM_LOCK_WAIT", "1"}});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(snapshot(s.root.path()), before);
    // Giving up must not break the holder's lock.
    QVERIFY(program.isLocked());
}

void ScriptsTest::programCannotStartWhileAScriptWorks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("slowCommand");
    // The second column is the arj command to slow down, a for adding to an archive and x for
    // extracting, so that each script is held up in the middle of its main work.
    QTest::newRow("backup") << "segurdc.sh" << "a";
    QTest::newRow("restore") << "repor.sh" << "x";
}

void ScriptsTest::programCannotStartWhileAScriptWorks()
{
    QFETCH(QString, script);
    QFETCH(QString, slowCommand);
    Site s;
    QVERIFY(s.ok);
    // A restore needs an archive to read, so one is made first with the normal arj; the slowed one
    // serves only the run under test.
    if (script == "repor.sh")
        QCOMPARE(runScript(s.home, "segurdc.sh", {slash(s.target)}).exitCode, 0);

    std::unique_ptr<QProcess> p(startScript(s.home, script, {slash(s.target)},
                                            {{"ZRM_ARJ", slowArj(s.root.path(), slowCommand)}}));
    QVERIFY(p->waitForStarted());
    const QString lock = zrm::InstanceLock::lockPath(s.data);
    // The script takes the lock some time after its process has started, hence the polling. The
    // 0.7 second sleep in the wrapper then keeps it held long enough for the checks that follow.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 5000);
    QVERIFY(zrm::InstanceLock::isHeld(s.data));
    zrm::InstanceLock second(s.data);
    QCOMPARE(second.tryLock(), zrm::InstanceLock::Result::Running);

    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(!QFile::exists(lock));
    // The same object that was refused before gets the lock now, so a refusal does not last beyond
    // the script's run.
    QCOMPARE(second.tryLock(), zrm::InstanceLock::Result::Acquired);
}

// The backup, restore and census-copy scripts, run for real with arj on a
// program folder made by the test.
#include "scripts_test.h"
#include "scripttools.h"

#include "libs/backup_outcome.h"
#include "libs/shell.h"
#include "platform/instancelock.h"
#include "support/formdriver.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <unistd.h>

using namespace backuptest;

namespace {

// Runs statements on one SQLite file with a connection of its own.
QVariant sqlite(const QString &file, const QStringList &statements)
{
    // A fresh name for each call keeps this connection apart from the default one and from the
    // program's own, which may be open on other files.
    const QString name = QUuid::createUuid().toString();
    QVariant last;
    {
        // The connection and its queries live in this inner block because removeDatabase() needs
        // every object that uses the connection to be gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        if (db.open()) {
            for (const QString &st : statements) {
                QSqlQuery q(db);
                if (!q.exec(st)) {
                    // The first failing statement ends the run with an invalid value, as does a
                    // file that cannot be opened. Callers test isValid() for success.
                    last = QVariant();
                    break;
                }
                // A query gives the first column of its first row; a statement without rows gives
                // true, so that success can still be told from failure. The value of the last
                // statement is what is returned.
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
    // Creating data/bk creates data on the way.
    if (!QDir().mkpath(data + "/bk"))
        return false;
    if (!sqlite(data + "/tlw.db", {"CREATE TABLE categ (codigo INTEGER, nome TEXT, paga TEXT)",
                                   "INSERT INTO categ VALUES (1, 'SOCIO', 'S')"}).isValid())
        return false;
    // Each scratch table exists twice, as the working file in data and as its template in data/bk,
    // so the tests can lose one and see it restored.
    for (const char *t : {"bkrec", "bklcp"})
        for (const QString &f : {data + "/" + t + ".db", data + "/bk/" + t + ".db"})
            if (!sqlite(f, {QString("CREATE TABLE %1 (texto TEXT)").arg(t)}).isValid())
                return false;
    return true;
}

// A root holding the program folder P (data made from the catalog, the scripts,
// a template file, zrm.ini) and a backup target T.
struct Site {
    // Deleted with the Site, along with everything the scripts put in it, so each test starts from
    // a folder of its own.
    QTemporaryDir root;
    QString home, data, target;
    // QVERIFY would leave just the constructor and not the test, so the outcome of the setup is
    // kept here and every test checks it first.
    bool ok = false;

    Site()
    {
        home = root.path() + "/P";
        data = home + "/data";
        target = root.path() + "/T";
        // The order counts: the folders have to exist before the data, the scripts and the files
        // are put in them, and the chain stops at the first failure.
        ok = root.isValid() && QDir().mkpath(home) && QDir().mkpath(target)
            && makeData(data) && installScripts(home)
            && writeFile(home + "/forms/lcon.xml", "<report/>") && writeFile(home + "/zrm.ini", "[drives]\n");
    }
    // Adds a category row (a real write through the table layer's connection).
    bool addCategory(int code, const QString &name)
    {
        // The name goes into the statement as it is, so it must not contain a quote.
        return sqlite(data + "/tlw.db", {QString("INSERT INTO categ VALUES (%1, '%2', 'S')").arg(code).arg(name)}).isValid();
    }
    int categories()
    {
        // A failed query reads as 0 rows.
        return sqlite(data + "/tlw.db", {"SELECT count(*) FROM categ"}).toInt();
    }
    QString archive() const { return target + "/ZRMSEG.ARJ"; }
    // Nothing of a script's work is left beside the program folder or in the target.
    QStringList leftovers() const
    {
        // Looks in three places: the root, the target and the hidden .zrm-* entries of the program
        // folder. The archive and the outcome file are expected results and are not listed. Names
        // get a T/ or P/ prefix, so a failed comparison shows where the file was.
        QStringList out = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        out.removeAll("P");
        out.removeAll("T");
        for (const QString &f : QDir(target).entryList(QDir::Files | QDir::Hidden))
            if (f != "ZRMSEG.ARJ")
                out << "T/" + f;
        for (const QString &f : QDir(home).entryList({".zrm-*"}, QDir::AllEntries | QDir::Hidden))
            if (f != zrm::backup_outcome::fileName())
                out << "P/" + f;
        return out;
    }
};

// The scripts get their folders with a slash at the end, so the tests pass them that way.
QString slash(const QString &dir) { return dir + '/'; }

// An executable shell script dir/name standing in for a command.
QString tool(const QString &dir, const QString &name, const QString &body)
{
    const QString path = dir + '/' + name;
    writeFile(path, ("#!/bin/sh\n" + body + '\n').toUtf8());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// An arj that takes its time over one command before doing it.
QString slowArj(const QString &dir, const QString &command)
{
    // The first argument is arj's command letter. The pause of 0.7 seconds opens a gap in which a
    // test can look at a script at work; the other commands pass straight through.
    return tool(dir, "slowarj", QString("[ \"$1\" = %1 ] && sleep 0.7\nexec arj \"$@\"").arg(command));
}

// What the next start of the program tells of the last backup or restore.
QString outcome(const Site &s) { return zrm::backup_outcome::take(s.home).text; }

bool lockFree(const Site &s)
{
    // Takes the lock instead of looking for its file, because a stale file left by a killed script
    // has to count as free.
    zrm::InstanceLock lock(s.data);
    return lock.tryLock() == zrm::InstanceLock::Result::Acquired;
}

// The common CRC-32 worked bit by bit: it starts from all ones and is inverted at the end. arj
// uses it for its headers, so a changed header can be given a matching sum.
quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // The cast keeps a byte above 127 from being widened with its sign, which would change the
        // upper bits of the sum too.
        c ^= quint8(ch);
        // The bracket is a mask: with the low bit set, 0 - 1 is all ones and the constant is
        // applied; with it clear, the mask is 0 and the step is a plain shift.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Changes one name stored in an arj archive to another of the same length and
// makes its header's check sum right again: an archive crafted by hand.
bool renameEntry(const QString &archive, const QByteArray &from, const QByteArray &to)
{
    QByteArray b = readFile(archive);
    // The closing zero byte is part of the search, so a longer name that begins the same way does
    // not match.
    const qsizetype at = b.indexOf(from + '\0');
    // The header begins with the bytes 60 EA, so the nearest pair before the name is taken as the
    // start of its header.
    const qsizetype header = at < 0 ? -1 : b.lastIndexOf("\x60\xEA", at);
    // A name of another length would move everything after it and make the stored header size
    // wrong.
    if (header < 0 || from.size() != to.size())
        return false;
    // The header size is stored low byte first: the bytes 2C 00 mean 44. It counts from after
    // these two bytes, so the sum below covers the header from offset 4.
    const int size = quint8(b[header + 2]) | quint8(b[header + 3]) << 8;
    b.replace(at, to.size(), to);
    const quint32 crc = crc32(b.mid(header + 4, size));
    // The sum comes right after the header, also low byte first, and is overwritten in place.
    for (int i = 0; i < 4; ++i)
        b[header + 4 + size + i] = char(crc >> (8 * i));
    return writeFile(archive, b);
}

// Kills the process whose id a stand-in wrote into pidFile.
void killListed(const QString &pidFile)
{
    // A missing or empty file reads as 0. That must not reach kill(), where 0 means the whole
    // process group, including this test.
    const qint64 pid = readFile(pidFile).trimmed().toLongLong();
    if (pid > 0)
        ::kill(pid_t(pid), SIGKILL);
}

} // namespace

// The restore has to undo all three kinds of change made after the backup: a changed file, a new
// one and a removed one.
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
    // This script archives the data folder alone. The names start at data/, without the path of
    // the program folder.
    for (const QString &n : archiveNames(s.archive()))
        QVERIFY2(n == "data" || n.startsWith("data/"), qPrintable(n));
    QCOMPARE(outcome(s), QString("A última cópia de segurança foi feita com sucesso."));
    QCOMPARE(outcome(s), QString()); // told once

    // Changes after the backup: a row, a new file, a removed template.
    QVERIFY(s.addCategory(51, "NOVOS"));
    QVERIFY(writeFile(s.data + "/extra.db", "x"));
    const QStringList templates = QDir(s.data + "/bk").entryList(QDir::Files);
    QVERIFY(!templates.isEmpty());
    QVERIFY(QFile::remove(s.data + "/bk/" + templates.first()));
    // Makes sure the snapshot sees the changes; otherwise the comparison after the restore would
    // prove nothing.
    QVERIFY(snapshot(s.data) != before);

    r = runScript(s.home, "repor.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The new file has to be gone as well, so the data folder is replaced as a whole and not
    // merely written over.
    QCOMPARE(snapshot(s.data), before);
    QCOMPARE(s.categories(), rows);
    QCOMPARE(s.leftovers(), QStringList());
    QCOMPARE(outcome(s), QString("A última reposição de cópias foi feita com sucesso."));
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
    // Random bytes do not compress, so the archive stays large enough and its middle falls in file
    // contents, where the damage has to be found by the check sums.
    QByteArray noise(8192, 0);
    for (char &c : noise)
        c = char(QRandomGenerator::global()->generate());
    QVERIFY(writeFile(s.data + "/bkfoto.db", noise));
    Run r = runScript(s.home, "segurdc.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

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

    // A change made after the backup, so that even a partial restore of the older data would show
    // in the snapshot.
    QVERIFY(s.addCategory(60, "DEPOIS"));
    const auto current = snapshot(s.home);
    r = runScript(s.home, "repor.sh", {slash(s.target)});
    QVERIFY(r.finished);
    QVERIFY(r.exitCode != 0);
    QCOMPARE(snapshot(s.home), current);
    QCOMPARE(s.leftovers(), QStringList());
}

// A new backup starts from nothing instead of adding to the archive it finds, since files deleted
// in the meantime would otherwise come back with the next restore.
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

    QVERIFY(QFile::remove(s.data + "/gone.db"));
    r = runScript(s.home, "segurdc.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // One file with the usual name: the archive in small letters has been replaced and not left
    // beside the new one.
    QCOMPARE(QDir(s.target).entryList(QDir::Files | QDir::Hidden), QStringList{"ZRMSEG.ARJ"});
    const QStringList names = archiveNames(s.archive());
    QVERIFY(!names.contains("data/gone.db"));
    QVERIFY(names.contains("data/tlw.db"));

    r = runScript(s.home, "repor.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(!QFile::exists(s.data + "/gone.db"));
}

void ScriptsTest::failedBackupKeepsTheOlderArchive_data()
{
    QTest::addColumn<QString>("arj");
    QTest::addColumn<QString>("reason");
    QTest::newRow("verification fails") << "[ \"$1\" = t ] && exit 3\nexec arj \"$@\""
        << "a nova cópia não passou a verificação (erro de CRC nos dados); a anterior foi mantida";
    QTest::newRow("unpacking fails") << "[ \"$1\" = x ] && exit 2\nexec arj \"$@\""
        << "a nova cópia não pode ser reposta (o arj terminou com o erro 2); a anterior foi mantida";
    // The unpacked copy differs from what was archived: a file that would not come back.
    QTest::newRow("unpacks to other bytes")
        << "[ \"$1\" = x ] || exec arj \"$@\"\nfor a; do last=$a; done\narj \"$@\" && echo outro > \"$last/data/tlw.db\""
        << "a nova cópia de data não é igual ao original; a anterior foi mantida";
}

// The new archive is tested, unpacked and compared before it takes the older one's place, so a
// failure at any of these points leaves the older one as it was, byte for byte.
void ScriptsTest::failedBackupKeepsTheOlderArchive()
{
    QFETCH(QString, arj);
    QFETCH(QString, reason);
    Site s;
    QVERIFY(s.ok);
    Run r = runScript(s.home, "segurdc.sh", {slash(s.target)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QByteArray older = readFile(s.archive());

    const QString fake = tool(s.root.path() + "/P", "fakearj", arj);
    // Makes the new backup differ from the older one, so an archive replaced in spite of the
    // failure could not pass for the older one.
    QVERIFY(s.addCategory(70, "OUTRA"));
    r = runScript(s.home, "segurdc.sh", {slash(s.target)}, {{"ZRM_ARJ", fake}});
    QVERIFY(r.finished);
    QVERIFY(r.exitCode != 0);
    QCOMPARE(readFile(s.archive()), older);
    QCOMPARE(s.leftovers(), QStringList());
    QCOMPARE(outcome(s), "A última cópia de segurança não foi feita: " + reason + ".");
}

// The target lies inside the folder being backed up, so the archive must not take itself in, while
// the other files of that folder must be there.
void ScriptsTest::totalBackupIntoTheProgramFolder()
{
    Site s;
    QVERIFY(s.ok);
    const QString exp = s.home + "/EXP";
    QVERIFY(writeFile(exp + "/lista.xls", "xls"));
    // Not a real archive: the backup has to replace it without needing to read it.
    QVERIFY(writeFile(exp + "/ZRMSEG.ARJ", "an older archive"));
    QVERIFY(writeFile(s.home + "/FOTOS/joão ç.bmp", "BM"));
    const auto data = snapshot(s.data);

    Run r = runScript(s.home, "segurc.sh", {slash(exp)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QStringList names = archiveNames(exp + "/ZRMSEG.ARJ");
    for (const char *n : {"data/tlw.db", "forms/lcon.xml", "zrm.ini", "scripts/repor.sh", "EXP/lista.xls", "FOTOS/joão ç.bmp"})
        QVERIFY2(names.contains(QString::fromUtf8(n)), n);
    // Small and capital letters count as the same here, and the prefix also catches work files
    // named after the archive.
    for (const QString &n : names)
        QVERIFY2(!n.startsWith("EXP/ZRMSEG", Qt::CaseInsensitive), qPrintable(n));

    QVERIFY(writeFile(s.home + "/forms/lcon.xml", "<changed/>"));
    QVERIFY(s.addCategory(80, "DEPOIS"));
    QVERIFY(writeFile(s.home + "/forms/novo.xml", "<new/>"));

    r = runScript(s.home, "repor.sh", {slash(exp)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // The category added after the backup is gone: data is replaced whole even in a total restore.
    QCOMPARE(snapshot(s.data), data);
    QCOMPARE(readFile(s.home + "/forms/lcon.xml"), QByteArray("<report/>"));
    QCOMPARE(readFile(s.home + "/FOTOS/joão ç.bmp"), QByteArray("BM"));
    // Beside the data folder the restore only puts files: the archive and the
    // files made since stay.
    QVERIFY(QFile::exists(exp + "/ZRMSEG.ARJ"));
    QVERIFY(QFile::exists(s.home + "/forms/novo.xml"));
    QVERIFY(QFileInfo(s.home + "/scripts/repor.sh").isExecutable());
}

// Each refusal has to leave the root exactly as it was, which one snapshot at the start and one at
// the end show for all the calls together.
void ScriptsTest::missingFolderDoesNothing()
{
    Site s;
    QVERIFY(s.ok);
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
    // Put there by the test, so it has to go before the final comparison.
    QVERIFY(QFile::remove(s.data + "/bk/ZRMSEG.ARJ"));
    // A restore from a folder without the archive.
    Run r = runScript(s.home, "repor.sh", {slash(s.target)});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(snapshot(s.root.path()), before);
}

// The same path goes through both a backup and a restore, because an unquoted use in either script
// would split it at the blanks.
void ScriptsTest::folderWithBlanksIsOneArgument()
{
    Site s;
    QVERIFY(s.ok);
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
    // The folder is there and holds a file, but not LONVADE, which is the file that makes it a
    // census export.
    QVERIFY(r.exitCode != 0);
    QCOMPARE(QDir(floppy).entryList(QDir::Files | QDir::Hidden), QStringList());

    QVERIFY(writeFile(vkt + "/LONVADE", "census"));
    QVERIFY(writeFile(vkt + "/miskar2", "members"));
    r = runScript(s.home, "cop_rec.sh", {slash(vkt), slash(floppy)});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // outro.txt stays behind: the copy takes the files of the export and not the whole folder.
    QCOMPARE(QDir(floppy).entryList(QDir::Files | QDir::Hidden), (QStringList{"LONVADE", "miskar2"}));
    QCOMPARE(readFile(floppy + "/LONVADE"), QByteArray("census"));

    // A floppy folder that is not there.
    r = runScript(s.home, "cop_rec.sh", {slash(vkt), s.root.path() + "/B/"});
    QVERIFY(r.exitCode != 0);
}

// The test holds the lock as the running program would. The script may start meanwhile, but must
// not touch anything until the lock is let go.
void ScriptsTest::scriptWaitsForTheProgramToEnd()
{
    Site s;
    QVERIFY(s.ok);
    zrm::InstanceLock program(s.data);
    QCOMPARE(program.tryLock(), zrm::InstanceLock::Result::Acquired);

    std::unique_ptr<QProcess> p(startScript(s.home, "segurdc.sh", {slash(s.target)}));
    QVERIFY(p->waitForStarted());
    // Still waiting after half a second, with no archive yet; the long limit further down is for
    // the backup itself.
    QVERIFY(!p->waitForFinished(500));
    QVERIFY(!QFile::exists(s.archive()));

    program.unlock();
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(QFile::exists(s.archive()));
    // The script takes the lock for its own work and removes the file when it ends.
    QVERIFY(!QFile::exists(zrm::InstanceLock::lockPath(s.data)));
}

void ScriptsTest::scriptGivesUpWhenTheProgramStays()
{
    Site s;
    QVERIFY(s.ok);
    zrm::InstanceLock program(s.data);
    QCOMPARE(program.tryLock(), zrm::InstanceLock::Result::Acquired);
    const auto before = snapshot(s.root.path());
    // The waiting time is cut to 1 second so the test need not sit through the usual one.
    Run r = runScript(s.home, "repor.sh", {slash(s.target)}, {{"ZRM_LOCK_WAIT", "1"}});
    QVERIFY(r.exitCode != 0);
    r = runScript(s.home, "segurdc.sh", {slash(s.target)}, {{"ZRM_LOCK_WAIT", "1"}});
    QVERIFY(r.exitCode != 0);
    QCOMPARE(snapshot(s.root.path()), before);
    // Giving up must not take the lock away from the program that holds it.
    QVERIFY(program.isLocked());
}

void ScriptsTest::programCannotStartWhileAScriptWorks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("slowCommand");
    // The slowed command is one that each script needs for its main work: adding for the backup,
    // unpacking for the restore.
    QTest::newRow("backup") << "segurdc.sh" << "a";
    QTest::newRow("restore") << "repor.sh" << "x";
}

void ScriptsTest::programCannotStartWhileAScriptWorks()
{
    QFETCH(QString, script);
    QFETCH(QString, slowCommand);
    Site s;
    QVERIFY(s.ok);
    if (script == "repor.sh") {
        // A restore needs an archive to work from, made here with the real arj.
        QCOMPARE(runScript(s.home, "segurdc.sh", {slash(s.target)}).exitCode, 0);
        // Told, as the next start would, so that it cannot be taken for the restore's.
        QVERIFY(outcome(s).endsWith("foi feita com sucesso."));
    }

    std::unique_ptr<QProcess> p(startScript(s.home, script, {slash(s.target)},
                                            {{"ZRM_ARJ", slowArj(s.root.path(), slowCommand)}}));
    QVERIFY(p->waitForStarted());
    const QString lock = zrm::InstanceLock::lockPath(s.data);
    // The lock file appears some time after the process starts, so it is waited for; the slowed
    // arj then keeps the script busy while the checks run.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), 5000);
    QVERIFY(zrm::InstanceLock::isHeld(s.data));
    zrm::InstanceLock second(s.data);
    // A second program is told that another one is running and does not get the lock.
    QCOMPARE(second.tryLock(), zrm::InstanceLock::Result::Running);
    // The start's tidying leaves a run at work alone, and does not tell it yet.
    zrm::backup_outcome::tidy(s.home);
    QCOMPARE(outcome(s), QString());

    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 0);
    QVERIFY(!QFile::exists(lock));
    // The same lock object that was turned away gets the lock once the script has ended.
    QCOMPARE(second.tryLock(), zrm::InstanceLock::Result::Acquired);
    QVERIFY(outcome(s).endsWith("foi feita com sucesso."));
}

// ---- archives no backup of ours makes, arj that never ends, links, kills ----

void ScriptsTest::restoreRefusesNamesNoBackupHolds_data()
{
    QTest::addColumn<QByteArray>("name");
    // The one arj unpacks for ever, at full speed, and writes outside its folder.
    QTest::newRow("backslashes") << QByteArray("..\\..\\..\\..\\..\\..\\xy");
    QTest::newRow("parent folder") << QByteArray("data/../../../../xyz");
    QTest::newRow("absolute") << QByteArray("/tmp/zrm-outside-xyz");
    QTest::newRow("drive") << QByteArray("C:data/outside");
    QTest::newRow("line break") << QByteArray("data/x\n/../../../x");
    // The text is split because a hex escape takes in every hex digit after it: "\x01b" would be
    // one character and not two.
    QTest::newRow("control character") << QByteArray("data/a\x01" "b");
    QTest::newRow("hidden top entry") << QByteArray(".zrm-outcome");
    // Empty: a symbolic link, as arj itself keeps one.
    QTest::newRow("link") << QByteArray();
}

// An archive with a forbidden name is made in two ways: a real backup whose placeholder entry is
// renamed, or, for the link, arj called directly, since the backup script refuses links.
void ScriptsTest::restoreRefusesNamesNoBackupHolds()
{
    QFETCH(QByteArray, name);
    Site s;
    QVERIFY(s.ok);
    const QByteArray placeholder = "data/zrm-placeholder";
    if (name.isEmpty()) {
        QVERIFY(QFile::link(s.root.path() + "/fora", s.data + "/ligacao"));
        QProcess arj;
        arj.setWorkingDirectory(s.home);
        arj.start("arj", {"a", "-r", "-y", "-a1", s.archive(), "data"});
        // With its input closed, arj cannot sit waiting for an answer.
        arj.closeWriteChannel();
        QVERIFY(arj.waitForFinished(30000) && arj.exitCode() == 0);
        // The link goes from the folder again, so the one left is inside the archive.
        QVERIFY(QFile::remove(s.data + "/ligacao"));
    } else {
        QVERIFY(writeFile(s.home + '/' + placeholder, "outside"));
        QCOMPARE(runScript(s.home, "segurdc.sh", {slash(s.target)}).exitCode, 0);
        QVERIFY(QFile::remove(s.home + '/' + placeholder));
        // The new name must be exactly as long as the placeholder, 20 characters, so shorter ones
        // are filled up with x: ".zrm-outcome" becomes ".zrm-outcomexxxxxxxx".
        QVERIFY(renameEntry(s.archive(), placeholder, name.leftJustified(placeholder.size(), 'x', true)));
    }
    // Takes the message of the backup out of the way, so the one read at the end is the restore's.
    outcome(s);
    QVERIFY(s.addCategory(60, "DEPOIS"));
    const auto before = snapshot(s.root.path());

    Run r = runScript(s.home, "repor.sh", {slash(s.target)}, {}, 30000);
    QVERIFY(r.finished);
    QVERIFY(r.exitCode != 0);
    // The snapshot covers the root, above the program folder, so a file unpacked one level too
    // high shows as well.
    QCOMPARE(snapshot(s.root.path()), before);
    QVERIFY(!QFile::exists("/tmp/zrm-outside-xyz"));
    QVERIFY(lockFree(s));
    const QString told = outcome(s);
    // The reason in brackets differs from row to row, so just the text around it is compared.
    QVERIFY2(told.startsWith("A última reposição de cópias não foi feita: o ficheiro " + s.archive()
                             + " não é uma cópia desta aplicação ("),
             qPrintable(told));
    QVERIFY2(told.endsWith("); nada foi reposto."), qPrintable(told));
}

void ScriptsTest::arjThatNeverEndsIsAFailure_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("told");
    // %1 stands for the target folder, which is known once the Site exists and is filled in at the
    // last line of the test.
    QTest::newRow("backup") << "segurdc.sh" << "a"
        << "A última cópia de segurança não foi feita: não foi possível copiar data para %1: o arj não terminou em 2 segundos.";
    QTest::newRow("restore") << "repor.sh" << "x"
        << "A última reposição de cópias não foi feita: não foi possível extrair %1/ZRMSEG.ARJ (o arj não terminou em 2 segundos); nada foi reposto.";
}

void ScriptsTest::arjThatNeverEndsIsAFailure()
{
    QFETCH(QString, script);
    QFETCH(QString, command);
    QFETCH(QString, told);
    Site s;
    QVERIFY(s.ok);
    QCOMPARE(runScript(s.home, "segurdc.sh", {slash(s.target)}).exitCode, 0);
    const QByteArray older = readFile(s.archive());
    QVERIFY(s.addCategory(61, "DEPOIS"));
    const auto before = snapshot(s.home);
    QTemporaryDir tools;
    const QString pidFile = tools.path() + "/arj.pid";
    // exec keeps the process id, so the number written by the shell is also that of the sleep that
    // takes its place.
    const QString fake = tool(tools.path(), "hangarj",
                              QString("[ \"$1\" = %1 ] || exec arj \"$@\"\necho $$ > '%2'\nexec sleep 600").arg(command, pidFile));

    // The limit of 2 seconds is also the number that appears in the expected message.
    Run r = runScript(s.home, script, {slash(s.target)}, {{"ZRM_ARJ", fake}, {"ZRM_ARJ_TIMEOUT", "2"}});
    killListed(pidFile);
    QVERIFY(r.finished);
    QVERIFY(r.exitCode != 0);
    QCOMPARE(snapshot(s.home), before);
    QCOMPARE(readFile(s.archive()), older);
    QCOMPARE(s.leftovers(), QStringList());
    QVERIFY(lockFree(s));
    // The stand-in was ended with its call.
    QVERIFY(readFile(pidFile).toLongLong() > 0);
    QVERIFY(!QFileInfo::exists("/proc/" + readFile(pidFile).trimmed()));
    QCOMPARE(outcome(s), told.arg(s.target));
}

void ScriptsTest::linkInTheBackupIsRefused_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("link to a file") << "segurdc.sh" << "data/fotos.db" << "file"
        << "data/fotos.db é uma ligação simbólica; substitua-a pelo ficheiro ou pasta a que se refere";
    QTest::newRow("link to a folder") << "segurc.sh" << "FOTOS" << "folder"
        << "FOTOS é uma ligação simbólica; substitua-a pelo ficheiro ou pasta a que se refere";
    QTest::newRow("named pipe") << "segurdc.sh" << "data/fila" << "fifo"
        << "data/fila não é um ficheiro nem uma pasta";
}

// A link or a pipe is refused with a message naming it, instead of being followed, stored or left
// out in silence.
void ScriptsTest::linkInTheBackupIsRefused()
{
    QFETCH(QString, script);
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Site s;
    QVERIFY(s.ok);
    // Made while the folder is still ordinary: it shows that the script works here and gives the
    // older archive to compare with.
    QCOMPARE(runScript(s.home, script, {slash(s.target)}).exitCode, 0);
    const QByteArray older = readFile(s.archive());
    const QString outside = s.root.path() + "/FORA";
    QVERIFY(writeFile(outside + "/foto.bmp", "BM"));
    const QString path = s.home + '/' + entry;
    if (kind == "fifo")
        QCOMPARE(QProcess::execute("mkfifo", {path}), 0);
    else
        QVERIFY(QFile::link(kind == "file" ? outside + "/foto.bmp" : outside, path));

    Run r = runScript(s.home, script, {slash(s.target)});
    QVERIFY(r.finished);
    QVERIFY(r.exitCode != 0);
    QCOMPARE(readFile(s.archive()), older);
    // Removes the link itself, not what it points to, so FORA remains and is expected in the
    // leftovers.
    QVERIFY(QFile::remove(path));
    QCOMPARE(s.leftovers(), QStringList{"FORA"});
    QVERIFY(lockFree(s));
    QCOMPARE(outcome(s), "A última cópia de segurança não foi feita: " + reason + ".");
}

void ScriptsTest::killedRunLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("kill");      // SIGKILL; else SIGTERM
    QTest::addColumn<QString>("next");   // script, program or nothing
    QTest::newRow("backup killed, next run") << "backup" << true << "script";
    QTest::newRow("backup killed, next start") << "backup" << true << "program";
    QTest::newRow("backup stopped") << "backup" << false << "";
    QTest::newRow("restore killed, next run") << "restore" << true << "script";
    QTest::newRow("restore killed, next start") << "restore" << true << "program";
}

// A run is stopped at a chosen point, then either cleans up after itself or leaves that to the
// next script or the next start. In each case the data must be whole, the lock free and the work
// files gone.
void ScriptsTest::killedRunLeavesNothingBehind()
{
    QFETCH(QString, kind);
    QFETCH(bool, kill);
    QFETCH(QString, next);
    Site s;
    QVERIFY(s.ok);
    const bool restore = kind == "restore";
    // Names like ours that no run of ours made: they stay.
    const QStringList others{".zrm-restore.outro", "P/.zrm-old.outro", "T/ARJTEMP.TXT", "T/ZRMSEG.BAK"};
    for (const QString &o : others)
        QVERIFY(writeFile(s.root.path() + '/' + o, "x"));
    if (restore) {
        QCOMPARE(runScript(s.home, "segurdc.sh", {slash(s.target)}).exitCode, 0);
        QVERIFY(s.addCategory(62, "DEPOIS"));
    }
    const auto data = snapshot(s.data);

    // Stand-ins that stop where a kill leaves the most behind: arj updating the
    // archive of a total backup with its work file on the medium, and the
    // restore between moving the old data folder aside and the new one in.
    QTemporaryDir tools;
    const QString stopped = tools.path() + "/stopped", pidFile = tools.path() + "/stand-in.pid";
    // The process id is written before the flag file, so once the flag is seen the id can be read.
    const QString stop = QString("echo $$ > '%1'\ntouch '%2'\nexec sleep 600").arg(pidFile, stopped);
    QMap<QString, QString> env;
    QString script = "repor.sh";
    if (restore) {
        const QString bin = tools.path() + "/bin";
        QVERIFY(QDir().mkpath(bin));
        tool(bin, "mv", QString("case \"$3\" in */.zrm-restore.*/data) %1;; esac\nexec %2 \"$@\"")
                            .arg(stop, QStandardPaths::findExecutable("mv")));
        env.insert("PATH", bin + ':' + qEnvironmentVariable("PATH"));
    } else {
        script = "segurc.sh";
        // The loop leaves the last argument but one, the archive, in archive. The run stops at an
        // add to an archive that already exists, so the first add goes through and a half-made
        // backup is there to leave behind.
        env.insert("ZRM_ARJ", tool(tools.path(), "stoparj", QString("for a; do archive=$prev; prev=$a; done\n"
                                                                     "if [ \"$1\" = a ] && [ -e \"$archive\" ]; then\n"
                                                                     "  : > \"$(dirname \"$archive\")/ARJTEMP.\\$01\"\n  %1\nfi\n"
                                                                     "exec arj \"$@\"").arg(stop)));
    }
    std::unique_ptr<QProcess> p(startScript(s.home, script, {slash(s.target)}, env));
    QVERIFY(p->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stopped), 30000);
    if (kill) {
        p->kill();
        QVERIFY(p->waitForFinished(10000));
        // SIGKILL ends the script alone, so its child goes on sleeping and has to be ended
        // separately.
        killListed(pidFile);
        // What the kill left: the work files, and for the restore no data folder.
        QVERIFY(s.leftovers().size() > others.size());
        // The restore was stopped after the old data folder had been moved aside and before the
        // new one was in, so there is no data folder now. The backup never moves it.
        QCOMPARE(QFileInfo::exists(s.data), !restore);
        // The next script is a backup even after a killed restore: it has to put the old data
        // folder back first, or it would have nothing to archive.
        if (next == "script")
            QCOMPARE(runScript(s.home, "segurdc.sh", {slash(s.target)}).exitCode, 0);
        else
            zrm::backup_outcome::tidy(s.home);
    } else {
        // SIGTERM can be caught, so here the script itself has to clean up and no later run helps
        // it.
        p->terminate();
        QVERIFY(p->waitForFinished(30000));
        QVERIFY(p->exitCode() != 0);
        killListed(pidFile);
    }
    QStringList left = s.leftovers();
    left.sort();
    QStringList expected = others;
    expected.sort();
    QCOMPARE(left, expected);
    // A lock file left by the killed script is stale: the program takes it.
    QVERIFY(lockFree(s));
    // For a killed restore this means the old data is back, including the category added after the
    // backup.
    QCOMPARE(snapshot(s.data), data);
    const QString what = restore ? "A última reposição de cópias" : "A última cópia de segurança";
    // A new backup replaces the message about the interrupted run; in the other cases the
    // interruption is what is told.
    QCOMPARE(outcome(s), next == "script" ? QString("A última cópia de segurança foi feita com sucesso.")
                                          : what + " não foi feita: foi interrompida antes de terminar.");
}

void ScriptsTest::fullMediumIsToldAtTheNextStart()
{
    FormDriver d;
    QVERIFY(installScripts(d.home()));
    // 200 KB of random bytes cannot be squeezed into the 64 KB medium, however well arj packs
    // them.
    QByteArray noise(200 * 1024, 0);
    for (char &c : noise)
        c = char(QRandomGenerator::global()->generate());
    QVERIFY(writeFile(d.dataDir() + "/bkfoto.db", noise));
    QTemporaryDir medium;
    // The temporary path may go through a link; the expected messages are built from the resolved
    // path.
    const QString folder = QFileInfo(medium.path()).canonicalFilePath();

    // A 64 KB medium: a tmpfs of the script's own mount namespace; without the
    // right to mount one, a folder that refuses writes.
    const QString mount = "mount -t tmpfs -o size=64k zrm-medium \"$1\"";
    QString told = "A última cópia de segurança não foi feita: ";
    Run r;
    // A trial mount: it fails where the user has no right to mount. It lives in a namespace of its
    // own and vanishes with the command, so the real run below has to mount again.
    if (QProcess::execute("unshare", {"-m", "sh", "-c", mount, "sh", folder}) == 0) {
        r = runScriptUnder({"unshare", "-m", "sh", "-c", mount + " && exec \"$2\" \"$1/\"", "sh", folder},
                           d.home(), "segurdc.sh", {});
        told += "não foi possível copiar data para " + folder + ": o disco está cheio ou não deixa escrever.";
    } else {
        // Root may write to a folder whatever its permissions say, so the fallback would not fail
        // as the test needs.
        if (::geteuid() == 0)
            QSKIP("no tmpfs can be mounted and a folder refuses root nothing");
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        r = runScript(d.home(), "segurdc.sh", {slash(folder)});
        told += "não é possível escrever na pasta " + folder + ".";
    }
    QVERIFY(r.finished);
    QVERIFY(r.exitCode != 0);
    // After the run under unshare this looks at the real folder beneath the mount, where nothing
    // may have been written either.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The next start tells it after the login, once; a backup made since is told too.
    const auto start = [&d] {
        zrm::Shell shell;
        // An empty handler, so that a shell that wants to quit does not end the test program.
        shell.setQuitHandler([] {});
        if (!shell.start({0, false, false}))
            return false;
        shell.runStartup(shell.login());
        // A few turns of the event loop let anything queued for after the login appear.
        for (int i = 0; i < 5; ++i)
            QTest::qWait(10);
        return true;
    };
    QVERIFY(start());
    QCOMPARE(d.messages(), QStringList{told});
    QCOMPARE(d.boxes().last().icon, zrm::BoxIcon::Exclamation);
    QVERIFY(start());
    // The driver keeps all messages since the beginning, so an unchanged list means the second
    // start said nothing.
    QCOMPARE(d.messages(), QStringList{told});
    // Undoes the write protection of the fallback; after the tmpfs way it changes nothing that
    // matters, as the medium has gone and the folder is an ordinary one.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(runScript(d.home(), "segurdc.sh", {slash(folder)}).exitCode, 0);
    QVERIFY(start());
    QCOMPARE(d.messages(), (QStringList{told, "A última cópia de segurança foi feita com sucesso."}));
    QCOMPARE(d.boxes().last().icon, zrm::BoxIcon::Information);
    QCOMPARE(d.boxes().last().title, QString("Informação"));
}

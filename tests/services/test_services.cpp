// The platform services: .mem files, the case-insensitive resolver, the drive
// mapping, the password pair, the program folder, the scripts and the
// single-instance lock, the code pages of outside text files.
#include "platform/ini.h"
#include "platform/instancelock.h"
#include "platform/launcher.h"
#include "platform/memfile.h"
#include "platform/password.h"
#include "platform/paths.h"
#include "platform/programfolder.h"
#include "platform/store.h"
#include "platform/textcodec.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace zrm;

namespace {

// Replaces the file's whole content, since WriteOnly truncates. The parent folders come first
// because QFile::open creates a file but not its folder; a failed mkpath then shows as a failed
// open. A short write gives false too, so callers wrap the call in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable or absent file gives the same empty array as an empty one. Polling for a file that
// a script has yet to write relies on this; where the difference matters, the caller checks for an
// empty result first.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each row of a
// data-driven one. The program folder, the settings and the Store are process-wide, so a test may
// change them freely as long as these two put them back.
class TestServices : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp_;
    // Valid from init() to cleanup(), and always below tmp_, so it vanishes with the temporary
    // folder.
    QString home_; // a bare program folder: zrm.ini and data/, nothing else

private slots:
    void init()
    {
        tmp_ = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp_->isValid());
        home_ = tmp_->filePath(QStringLiteral("prog"));
        // Just data/ is made here. driveMapping() and codePages() depend on zrm.ini being absent
        // at the start, as they check the built-in defaults.
        QVERIFY(QDir().mkpath(home_ + QStringLiteral("/data")));
        // The reload follows the change of folder, so it happens with the new folder in place and
        // not with that of the test before.
        paths::setProgramFolder(home_);
        ini::reload();
        Store::instance().clear();
    }
    void cleanup()
    {
        // The shared state lets go of the folder before tmp_.reset() deletes it from the disk; the
        // other way round, the settings would for a moment belong to a folder that is gone.
        paths::setProgramFolder({});
        ini::reload();
        Store::instance().clear();
        tmp_.reset();
    }

    // ---- .mem files ---------------------------------------------------------

    void memRoundTrip()
    {
        Store &s = Store::instance();
        // One value for each kind the file must carry, plus two probes: __EXPNUM is set in
        // capitals and must come back as __expnum, and __imprep lacks the __exp prefix, so the
        // save must leave it out. The number does not fit in 32 bits, which would show a narrowing
        // on the way.
        s.set(QStringLiteral("__expseg"), QStringLiteral("/MEDIA/CÓPIAS ÇÃÕ"));
        s.set(QStringLiteral("__expsegd"), QStringLiteral("duas\nlinhas\tcom \\ e \r"));
        s.set(QStringLiteral("__expcfic"), QString());
        s.set(QStringLiteral("__EXPNUM"), qint64(-1234567890123));
        s.set(QStringLiteral("__expflag"), true);
        s.set(QStringLiteral("__expdata"), QDate(2024, 2, 29));
        s.set(QStringLiteral("__expreal"), 1234.5);
        s.set(QStringLiteral("__imprep"), QStringLiteral("NÃO É DA FAMÍLIA"));
        const QString file = paths::map(QStringLiteral("data\\expmem.mem"));
        QCOMPARE(file, home_ + QStringLiteral("/data/expmem.mem"));
        QString err;
        QVERIFY2(memfile::save(file, QStringLiteral("__exp"), &err), qPrintable(err));
        // Accented text is stored as plain UTF-8 and not as escapes, so the file stays readable in
        // an editor.
        QVERIFY(QString::fromUtf8(readFile(file)).contains(QStringLiteral("CÓPIAS ÇÃÕ")));

        // Without this the checks below would pass on the values still in the store, even if
        // load() did nothing.
        s.clear();
        QVERIFY2(memfile::load(file, &err), qPrintable(err));
        // Eight values were set and seven come back, in lower case and sorted by name; __imprep is
        // the one missing.
        QCOMPARE(s.names(), (QStringList{"__expcfic", "__expdata", "__expflag", "__expnum", "__expreal", "__expseg", "__expsegd"}));
        QCOMPARE(s.text("__expseg"), QStringLiteral("/MEDIA/CÓPIAS ÇÃÕ"));
        // Tab separates the fields of a line and newline ends it, so both, and the backslash that
        // escapes them, have to survive inside a value.
        QCOMPARE(s.text("__expsegd"), QStringLiteral("duas\nlinhas\tcom \\ e \r"));
        QCOMPARE(s.value("__expcfic").toString(), QString());
        QCOMPARE(s.value("__expnum").toLongLong(), qint64(-1234567890123));
        // The stored type is checked apart from the value, because QVariant would also turn a
        // number or the text "true" into a bool.
        QCOMPARE(s.value("__expflag").userType(), int(QMetaType::Bool));
        QCOMPARE(s.value("__expflag").toBool(), true);
        QCOMPARE(s.value("__expdata").toDate(), QDate(2024, 2, 29));
        QCOMPARE(s.value("__expreal").toDouble(), 1234.5);

        // A save rewrites the whole file: a value the store no longer holds is gone.
        s.remove(QStringLiteral("__expsegd"));
        QVERIFY(memfile::save(file, QStringLiteral("__exp")));
        // read() fills a map of its own, so the file is examined without the store's content
        // getting in the way.
        QVariantMap values;
        QVERIFY(memfile::read(file, &values));
        QVERIFY(!values.contains(QStringLiteral("__expsegd")));
        QCOMPARE(values.value(QStringLiteral("__expseg")).toString(), QStringLiteral("/MEDIA/CÓPIAS ÇÃÕ"));
    }

    // The rows show the format by breaking it: a "ZRM-MEM 1" header, lines of name, tab, kind,
    // tab, value, and a closing END with the number of entries. Apart from the first two, each row
    // keeps to the rest of the format, so that one rule alone can cause the refusal.
    void memBrokenLoadsNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // An empty array stands for no file at all: the test skips the writing for it.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not ours") << QByteArray("__expseg = 'C:\\X'\n");
        // Both entries are whole, so the absent END line is the sole sign that the end of the file
        // was lost.
        QTest::newRow("cut short") << QByteArray("ZRM-MEM 1\n__expseg\tC\t/A\n__expsegd\tC\t/B\n");
        QTest::newRow("count differs") << QByteArray("ZRM-MEM 1\n__expseg\tC\t/A\nEND 2\n");
        // 0xD3 opens a two-byte UTF-8 sequence, but the P after it is no continuation byte.
        QTest::newRow("bad utf-8") << QByteArray("ZRM-MEM 1\n__expseg\tC\t/C\xd3PIAS\nEND 1\n");
        QTest::newRow("bad escape") << QByteArray("ZRM-MEM 1\n__expseg\tC\t/A\\q\nEND 1\n");
        QTest::newRow("bad name") << QByteArray("ZRM-MEM 1\nrm -rf\tC\t/A\nEND 1\n");
        QTest::newRow("bad kind") << QByteArray("ZRM-MEM 1\n__expseg\tZ\t/A\nEND 1\n");
        QTest::newRow("bad number") << QByteArray("ZRM-MEM 1\n__expn\tI\t12,5\nEND 1\n");
        // END 2 agrees with the two lines, so the count check passes and the repeated name itself
        // must be refused.
        QTest::newRow("twice") << QByteArray("ZRM-MEM 1\n__expseg\tC\t/A\n__expseg\tC\t/B\nEND 2\n");
    }
    void memBrokenLoadsNothing()
    {
        QFETCH(QByteArray, bytes);
        const QString file = home_ + QStringLiteral("/data/expmem.mem");
        if (!bytes.isEmpty())
            QVERIFY(writeFile(file, bytes));
        // The name is the one most rows carry, with another value. A load that stored entries
        // while still reading would turn ANTES into /A before it met the error, and "cut short"
        // would also add __expsegd; the whole file has to be checked before the store is touched.
        Store::instance().set(QStringLiteral("__expseg"), QStringLiteral("ANTES"));
        QString err;
        QVERIFY(!memfile::load(file, &err));
        QVERIFY(!err.isEmpty());
        QCOMPARE(Store::instance().names(), QStringList{"__expseg"});
        QCOMPARE(Store::instance().text("__expseg"), QStringLiteral("ANTES"));
    }

    // ---- the resolver and the drive mapping ----------------------------------

    void resolverIgnoresCase()
    {
        // The tree lies outside the program folder, so resolve() is tried on absolute paths alone.
        const QString root = tmp_->filePath(QStringLiteral("tree"));
        QVERIFY(writeFile(root + QStringLiteral("/Data/BK/BkLcp.DB"), "x"));
        QVERIFY(writeFile(root + QStringLiteral("/FOTOS/_VAZIO.BMP"), "x"));
        QVERIFY(writeFile(root + QStringLiteral("/LOGO/_vazio.bmp"), "x"));

        // Each part of the path is matched on its own: data finds Data, bk finds BK, bklcp.db
        // finds BkLcp.DB. The result carries the spelling on the disk, which a case-sensitive file
        // system needs for opening the file.
        QCOMPARE(paths::resolve(root + QStringLiteral("/data/bk/bklcp.db")), root + QStringLiteral("/Data/BK/BkLcp.DB"));
        QCOMPARE(paths::resolve(root + QStringLiteral("/fotos/_vazio.bmp")), root + QStringLiteral("/FOTOS/_VAZIO.BMP"));
        QCOMPARE(paths::resolve(root + QStringLiteral("/logo/_VAZIO.BMP")), root + QStringLiteral("/LOGO/_vazio.bmp"));
        QVERIFY(paths::exists(root + QStringLiteral("/DATA/bk/BKLCP.db")));
        QVERIFY(paths::isDir(root + QStringLiteral("/DATA/Bk")));
        QVERIFY(!paths::isDir(root + QStringLiteral("/data/bk/bklcp.db")));
        QVERIFY(!paths::exists(root + QStringLiteral("/data/bk/bkrec.db")));
        QVERIFY(!paths::exists(QString()));
        // A new file in an existing folder lands in that folder.
        QCOMPARE(paths::resolve(root + QStringLiteral("/DATA/ImpMem.mem")), root + QStringLiteral("/Data/ImpMem.mem"));
        // With no folder to match, the path comes back as written, not empty; a caller must use
        // exists() to learn whether there is anything there.
        QCOMPARE(paths::resolve(root + QStringLiteral("/nada/x")), root + QStringLiteral("/nada/x"));
        // Through the program folder, with the Windows separators the forms write.
        QVERIFY(writeFile(home_ + QStringLiteral("/Forms/LCon.xml"), "x"));
        // inProgram() and map() must agree on a relative path, whichever separators and case it is
        // written in.
        QCOMPARE(paths::inProgram(QStringLiteral("FORMS\\lcon.XML")), home_ + QStringLiteral("/Forms/LCon.xml"));
        QCOMPARE(paths::map(QStringLiteral("forms\\LCON.xml")), home_ + QStringLiteral("/Forms/LCon.xml"));
    }

    void driveMapping()
    {
        // No zrm.ini at all: the defaults, and no password from nowhere.
        QCOMPARE(ini::defaultPassword(), QString());
        QCOMPARE(ini::codePage(), QStringLiteral("CP850"));
        QCOMPARE(paths::map(QStringLiteral("C:\\ZRMOUT")), QDir::homePath() + QStringLiteral("/ZRMOUT"));

        // No reload() follows, yet the next line already sees the new file's value: writing the
        // defaults must also refresh what the settings answer.
        QVERIFY(ini::writeDefaults(home_ + QStringLiteral("/zrm.ini")));
        QCOMPARE(ini::defaultPassword(), QStringLiteral("SOL"));
        QCOMPARE(ini::codePage(), QStringLiteral("CP850"));
        QCOMPARE(paths::map(QStringLiteral("C:\\ZRMOUT")), QDir::homePath() + QStringLiteral("/ZRMOUT"));
        // The drive letter counts in either case, and the folders below it need not exist to be
        // mapped.
        QCOMPARE(paths::map(QStringLiteral("c:\\vkt\\miskar2")), QDir::homePath() + QStringLiteral("/vkt/miskar2"));
        // The root of a drive is the mapped folder itself, with no slash left at the end.
        QCOMPARE(paths::map(QStringLiteral("C:\\")), QDir::homePath());
        // Drive A: is unset: no path, not readable.
        QCOMPARE(paths::map(QStringLiteral("A:\\")), QString());
        QCOMPARE(paths::map(QStringLiteral("A:\\ZRMSEG.ARJ")), QString());
        QVERIFY(!paths::driveReady(QLatin1Char('A')));
        // A letter without a setting gives an empty path, never a guess at some local folder.
        QCOMPARE(paths::map(QStringLiteral("D:\\X")), QString());
        // Relative to the program folder; blank is nothing; local absolute paths stay.
        QCOMPARE(paths::map(QStringLiteral("data\\expmem.mem")), home_ + QStringLiteral("/data/expmem.mem"));
        // DATA takes the spelling of the existing data folder, while the file, which does not
        // exist yet, keeps the name as typed.
        QCOMPARE(paths::map(QStringLiteral("DATA\\alojar.MEM")), home_ + QStringLiteral("/data/alojar.MEM"));
        QCOMPARE(paths::map(QStringLiteral("   ")), QString());
        QCOMPARE(paths::map(tmp_->path()), tmp_->path());

        // The user sets drive A: to the medium's folder (a name with an accent, a comma and blanks).
        const QString usb = tmp_->filePath(QStringLiteral("média/pen, de dados"));
        QVERIFY(ini::setDriveFolder(QLatin1Char('A'), usb));
        QCOMPARE(paths::driveFolder(QLatin1Char('a')), usb);
        QVERIFY(!paths::driveReady(QLatin1Char('A'))); // the medium is not there
        // writeFile() makes the missing folders on its way, and that is what turns driveReady()
        // true; the setting itself has not changed.
        QVERIFY(writeFile(usb + QStringLiteral("/zrmseg.arj"), "x"));
        QVERIFY(paths::driveReady(QLatin1Char('A')));
        QCOMPARE(paths::map(QStringLiteral("A:\\")), usb);
        QCOMPARE(paths::map(QStringLiteral("A:\\ZRMSEG.ARJ")), usb + QStringLiteral("/zrmseg.arj"));
        // The edit kept the file's comments and other settings.
        const QString text = QString::fromUtf8(readFile(ini::file()));
        QVERIFY(text.contains(QStringLiteral("; ZRM installation settings.")));
        QCOMPARE(ini::defaultPassword(), QStringLiteral("SOL"));
        // A leading ~ in a setting stands for the home folder, so C:\ZRMOUT becomes ZRMOUT under
        // pc in the home folder.
        QVERIFY(ini::setDriveFolder(QLatin1Char('C'), QStringLiteral("~/pc")));
        QCOMPARE(paths::map(QStringLiteral("C:\\ZRMOUT")), QDir::homePath() + QStringLiteral("/pc/ZRMOUT"));
    }

    void tempFolderIsPrivate()
    {
        const QString t = paths::tempFolder();
        QVERIFY(QFileInfo(t).isDir());
        // The mask keeps four bits, read and write for group and for others; comparing with an
        // empty set demands that all four are off.
        QCOMPARE(QFileInfo(t).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup
                                               | QFileDevice::WriteGroup),
                 QFileDevice::Permissions());
    }

    // ---- the password pair ---------------------------------------------------

    void passwordPair()
    {
        const QString h = password::hash(QStringLiteral("SOL"));
        // An encoded Argon2id string carries its own parameters and salt, so verify() needs
        // nothing but this string and the typed text.
        QVERIFY(h.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(h.size() < 128);
        QVERIFY(password::isHash(h));
        QVERIFY(!password::isLegacyPlain(h));
        QVERIFY(!password::needsRehash(h));
        QVERIFY(password::verify(h, QStringLiteral("SOL")));
        QVERIFY(password::verify(h, QStringLiteral("SOL     ")));      // the field's trailing blanks
        QVERIFY(password::verify(h + QStringLiteral("   "), QStringLiteral("SOL"))); // a padded column
        QVERIFY(!password::verify(h, QStringLiteral(" SOL")));        // leading blanks count
        QVERIFY(!password::verify(h, QStringLiteral("SOM")));
        QVERIFY(!password::verify(h, QStringLiteral("sol")));
        QVERIFY(!password::verify(h, QString()));
        QVERIFY(password::hash(QStringLiteral("SOL")) != h);          // a new salt each time

        // The same accented password however it was composed.
        const QString composed = QStringLiteral("CAF\u00C9");
        const QString decomposed = QStringLiteral("CAFE\u0301");
        QVERIFY(password::verify(password::hash(composed), decomposed));
    }

    // "legacy" is the answer expected of isLegacyPlain() and "accepted" that of verify(). They are
    // separate columns because a legacy value can still refuse what was typed.
    void passwordLegacy_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("padded") << "SOL     " << true << "SOL" << true;
        // Eight characters is the longest legacy value among these rows; the nine of ABCDEFGHI
        // further down are no longer taken as one.
        QTest::newRow("exact") << "ABCD1234" << true << "ABCD1234" << true;
        QTest::newRow("typed padded") << "SOL" << true << "SOL     " << true;
        QTest::newRow("wrong") << "SOL     " << true << "SOX" << false;
        QTest::newRow("prefix") << "SOLAR" << true << "SOL" << false;
        QTest::newRow("empty typed") << "SOL" << true << "" << false;
        // Once trailing blanks are dropped both sides are empty and would compare equal, so an
        // empty password has to be refused explicitly.
        QTest::newRow("empty stored") << "        " << true << "" << false;
        // Typed and stored are identical here and still refused: text that is neither a hash nor
        // of the legacy form is never compared as plain text.
        QTest::newRow("lower case") << "sol" << false << "sol" << false;
        QTest::newRow("too long") << "ABCDEFGHI" << false << "ABCDEFGHI" << false;
        // The prefix is that of a hash but the rest cannot be read as one; it must not fall back
        // to the legacy comparison.
        QTest::newRow("broken hash") << "$argon2id$v=19$broken" << false << "SOL" << false;
    }
    void passwordLegacy()
    {
        QFETCH(QString, stored);
        QFETCH(bool, legacy);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(password::isLegacyPlain(stored), legacy);
        QCOMPARE(password::verify(stored, typed), accepted);
        // Reads as "legacy implies needsRehash". For rows that are not legacy the line passes
        // whatever needsRehash() answers.
        QVERIFY(password::needsRehash(stored) || !legacy);
    }

    // ---- the program folder --------------------------------------------------

    void programFolderIsWhole()
    {
        // The parent novo does not exist either, so create() has to make the whole path. It also
        // gives the test a folder with nothing else in it, for the check on leftovers.
        const QString dir = tmp_->filePath(QStringLiteral("novo/zrm"));
        programfolder::Options o;
        o.drives.insert(QLatin1Char('C'), tmp_->filePath(QStringLiteral("c")));
        QString err;
        QVERIFY2(programfolder::create(dir, o, &err), qPrintable(err));

        for (const char *f : {"forms", "bitmaps", "scripts", "LOGO", "FOTOS", "data"})
            QVERIFY2(QFileInfo(dir + QLatin1Char('/') + QLatin1String(f)).isDir(), f);
        for (const char *f : {"bitmaps/wzsave.bmp", "bitmaps/wzclose.bmp", "bitmaps/pombo.ico", "LOGO/_vazio.bmp",
                              "FOTOS/_VAZIO.BMP", "tlw.bmp", "zrm.ini", "data/tlw.db"})
            QVERIFY2(QFileInfo(dir + QLatin1Char('/') + QLatin1String(f)).isFile(), f);
        // QImage is null when it cannot decode a file, so this proves a usable picture where
        // isFile() proves just a name.
        QVERIFY(!QImage(dir + QStringLiteral("/LOGO/_vazio.bmp")).isNull());
        QVERIFY(!QImage(dir + QStringLiteral("/tlw.bmp")).isNull());
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/bitmaps/generate")));
        const QFileInfo script(dir + QStringLiteral("/scripts/segur.sh"));
        // The script is demanded only where the installed resources have it; otherwise there is
        // nothing to copy and nothing to check.
        if (QFileInfo::exists(programfolder::resourcesDir() + QStringLiteral("/scripts/segur.sh")))
            QVERIFY(script.isFile() && script.isExecutable());
        // Nothing of the build is left beside it.
        QCOMPARE(QDir(tmp_->filePath(QStringLiteral("novo"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"zrm"});
        // The drive given to the new zrm.ini.
        paths::setProgramFolder(dir);
        QCOMPARE(paths::map(QStringLiteral("C:\\ZRMOUT")), tmp_->filePath(QStringLiteral("c/ZRMOUT")));
        QCOMPARE(ini::defaultPassword(), QStringLiteral("SOL"));

        // An existing program folder is never made again.
        QVERIFY(!programfolder::create(dir, {}, &err));
        QVERIFY(!err.isEmpty());
    }

    void ensureNeverOverwrites()
    {
        const QString dir = tmp_->filePath(QStringLiteral("home"));
        // ensure() takes no path and works on the current program folder, so the folder has to be
        // set first. It does not exist yet, and this first call builds it all.
        paths::setProgramFolder(dir);
        QString err;
        QVERIFY2(programfolder::ensure(&err), qPrintable(err));
        QVERIFY(QFileInfo(dir + QStringLiteral("/data/tlw.db")).isFile());

        // The user's own settings and files stay as they are.
        QVERIFY(writeFile(dir + QStringLiteral("/zrm.ini"), "[login]\ndefault_password=OUTRA\n"));
        // tlw.bmp is made with the folder but belongs to the user afterwards: once removed it
        // stays away, unlike bitmaps/wzsave.bmp below, which the same call brings back.
        QVERIFY(QFile::remove(dir + QStringLiteral("/tlw.bmp")));
        QVERIFY(programfolder::ensure(&err));
        QCOMPARE(readFile(dir + QStringLiteral("/zrm.ini")), QByteArray("[login]\ndefault_password=OUTRA\n"));
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/tlw.bmp")));
        QCOMPARE(ini::defaultPassword(), QStringLiteral("OUTRA"));

        // The program's own files come up to the installed ones: an old
        // template is rewritten, a missing picture comes back, a folder of the
        // user's beside them stays.
        const QString tpl = dir + QStringLiteral("/forms/lassoci.xml");
        const QByteArray installed = readFile(programfolder::resourcesDir() + QStringLiteral("/forms/lassoci.xml"));
        // readFile() gives an empty array on failure, so this stops the test here if the installed
        // template could not be read, before the comparison that depends on it.
        QVERIFY(!installed.isEmpty());
        QVERIFY(writeFile(tpl, "<old/>"));
        QVERIFY(QFile::remove(dir + QStringLiteral("/bitmaps/wzsave.bmp")));
        QVERIFY(writeFile(dir + QStringLiteral("/forms/meu.xml"), "mine"));
        QVERIFY(writeFile(dir + QStringLiteral("/LOGO/emblema.bmp"), "logo"));
        QVERIFY(programfolder::ensure(&err));
        QCOMPARE(readFile(tpl), installed);
        QVERIFY(QFileInfo(dir + QStringLiteral("/bitmaps/wzsave.bmp")).isFile());
        QCOMPARE(readFile(dir + QStringLiteral("/forms/meu.xml")), QByteArray("mine"));
        QCOMPARE(readFile(dir + QStringLiteral("/LOGO/emblema.bmp")), QByteArray("logo"));
        // The result counts what was brought over. Zero straight after ensure() shows that files
        // already equal to the installed ones are left alone.
        QCOMPARE(programfolder::refreshResources(dir), 0);   // nothing more to bring

        // An empty folder (made by the user or a test) is filled.
        const QString empty = tmp_->filePath(QStringLiteral("vazia"));
        // Here the folder exists but is empty, unlike the first case, where it was missing; its
        // existence alone must not make ensure() take it for a finished program folder.
        QVERIFY(QDir().mkpath(empty));
        paths::setProgramFolder(empty);
        QVERIFY2(programfolder::ensure(&err), qPrintable(err));
        QVERIFY(QFileInfo(empty + QStringLiteral("/zrm.ini")).isFile());
    }

    // ---- the scripts ---------------------------------------------------------

    void launcherPassesArgumentsWhole()
    {
        // The script writes its argument count and each argument on its own line.
        const QString script = home_ + QStringLiteral("/scripts/echoargs.sh");
        // "$@" in quotes keeps each argument whole, and printf repeats its format for each one.
        // The script finds its output folder through ZRM_HOME, so it also shows that the launcher
        // sets that variable. The exit code 3 is neither success nor the launcher's own -1.
        QVERIFY(writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$ZRM_HOME/out.txt\"\nexit 3\n"));
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        // Blanks, both kinds of quotes, $HOME, backquotes, a semicolon and a star would all be
        // altered if the arguments were joined into one shell command line. They arrive intact
        // only when passed as a list.
        const QStringList args{QStringLiteral("/TMP/A MINHA PASTA/"), QStringLiteral("it's \"quoted\" $HOME `id` ; *")};
        // The extension is dropped and the case ignored, so a call that names a .BAT finds the .sh
        // script.
        QCOMPARE(launcher::scriptPath(QStringLiteral("ECHOARGS.BAT")), script);

        QString err;
        QCOMPARE(launcher::run(QStringLiteral("echoargs"), args, &err), 3);
        QCOMPARE(QString::fromUtf8(readFile(home_ + QStringLiteral("/out.txt"))),
                 QStringLiteral("2\n") + args.join(QLatin1Char('\n')) + QLatin1Char('\n'));

        // Without its executable bit it still runs, the same way.
        QFile::remove(home_ + QStringLiteral("/out.txt"));
        // The old output is removed first, otherwise the check on the count could pass on what the
        // earlier run wrote.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(launcher::run(QStringLiteral("echoargs"), args), 3);
        QCOMPARE(readFile(home_ + QStringLiteral("/out.txt")).left(2), QByteArray("2\n"));

        // Detached: not waited for.
        QFile::remove(home_ + QStringLiteral("/out.txt"));
        QVERIFY2(launcher::startDetached(QStringLiteral("echoargs"), {QStringLiteral("A:\\")}, &err), qPrintable(err));
        // The script may not have run yet, so the file is polled for up to five seconds; until it
        // exists readFile() gives an empty array, which simply does not match.
        QTRY_COMPARE_WITH_TIMEOUT(readFile(home_ + QStringLiteral("/out.txt")), QByteArray("1\nA:\\\n"), 5000);

        // A missing script, a name that leaves scripts/.
        QVERIFY(!launcher::startDetached(QStringLiteral("naoexiste"), {}, &err));
        // -1 means the script was not started, which keeps it apart from the exit codes a script
        // can return.
        QCOMPARE(launcher::run(QStringLiteral("naoexiste"), {}), -1);
        QCOMPARE(launcher::scriptPath(QStringLiteral("../echoargs")), QString());
        QVERIFY(!launcher::startDetached(QStringLiteral("../../bin/sh"), {}));
    }

    void launcherRecorder()
    {
        QFile::remove(home_ + QStringLiteral("/out.txt"));
        {
            // While the recorder lives, launches are noted and not carried out: neither segurc nor
            // repor exists in this program folder, yet both calls succeed. The inner block ends
            // its life, after which no hook may remain.
            launcher::Recorder rec;
            QVERIFY(launcher::startDetached(QStringLiteral("segurc.bat"), {QStringLiteral("/X Y/")}));
            // run() hands back this code in place of a real exit code, so a test can play out a
            // failing script.
            rec.exitCode = 7;
            QCOMPARE(launcher::run(QStringLiteral("repor"), {QStringLiteral("A:\\")}), 7);
            QCOMPARE(rec.launches.size(), 2);
            QCOMPARE(rec.launches.at(0).baseName, QStringLiteral("segurc"));
            QCOMPARE(rec.launches.at(0).arguments, QStringList{"/X Y/"});
            QVERIFY(rec.launches.at(0).detached);
            QCOMPARE(rec.launches.at(1).baseName, QStringLiteral("repor"));
            QVERIFY(!rec.launches.at(1).detached);
        }
        QVERIFY(!launcher::currentHook());
    }

    // ---- the single-instance lock --------------------------------------------

    void instanceLockRefusesSecond()
    {
        const QString data = home_ + QStringLiteral("/data");
        InstanceLock first(data);
        QCOMPARE(first.tryLock(), InstanceLock::Result::Acquired);
        QCOMPARE(first.path(), data + QStringLiteral("/zrm.lck"));
        // The scripts read the holder's process id from the first line.
        QCOMPARE(readFile(first.path()).split('\n').value(0), QByteArray::number(QCoreApplication::applicationPid()));
        QVERIFY(InstanceLock::isHeld(data));

        // Same process, other object: the lock must refuse it as it would refuse another program,
        // so being the holder's own process is no way in.
        InstanceLock second(data);
        QCOMPARE(second.tryLock(), InstanceLock::Result::Running);
        QCOMPARE(second.errorString(), QStringLiteral("Application already running."));
        // The lock stays held throughout, so this waits out its 200 ms and gives up. With the lock
        // free, the 0 further down is enough, as the state is looked at before any waiting.
        QVERIFY(!InstanceLock::waitUntilFree(data, 200));

        first.unlock();
        QVERIFY(!QFileInfo::exists(data + QStringLiteral("/zrm.lck")));
        QVERIFY(InstanceLock::waitUntilFree(data, 0));
        // An object that was refused once can try again; the refusal leaves nothing behind in it.
        QCOMPARE(second.tryLock(), InstanceLock::Result::Acquired);

        // The folder does not exist, so no lock file can be made. That is Failed and not Running,
        // as nobody holds anything.
        InstanceLock nowhere(tmp_->filePath(QStringLiteral("sem/dados")));
        QCOMPARE(nowhere.tryLock(), InstanceLock::Result::Failed);
    }

    void refusedStartRingsTheRunningProgram()
    {
        const QString data = home_ + QStringLiteral("/data");
        QVERIFY(!InstanceBell::ring(data, 200));   // nobody listens yet
        InstanceBell running(data);
        QVERIFY(running.listen());
        // The spy is attached before the ring so that the signal cannot slip by. Its wait() runs
        // the event loop, which the listening side needs to take the connection in.
        QSignalSpy spy(&running, &InstanceBell::rung);
        QVERIFY(InstanceBell::ring(data, 1000));
        QVERIFY(spy.wait(2000));
        // Another data folder is another program.
        QVERIFY(InstanceBell::serverName(data) != InstanceBell::serverName(tmp_->path()));
    }

    void instanceLockOfKilledProgramIsFree()
    {
        // A lock file left by a program that is gone.
        QProcess p;
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
        QVERIFY(p.waitForStarted());
        // Taken while QProcess still knows it, since processId() gives 0 after the process ends.
        // waitForFinished() then makes sure the number no longer belongs to a live child.
        const qint64 dead = p.processId();
        QVERIFY(p.waitForFinished());
        const QString data = home_ + QStringLiteral("/data");
        // The lines are process id, program name and host name. The host must be this machine's,
        // because a process id can be checked for life only on the machine it came from.
        QVERIFY(writeFile(data + QStringLiteral("/zrm.lck"),
                          QByteArray::number(dead) + "\nzrm\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
        QVERIFY(!InstanceLock::isHeld(data));
        InstanceLock lock(data);
        QCOMPARE(lock.tryLock(), InstanceLock::Result::Acquired);
    }

    // ---- code pages ----------------------------------------------------------

    void codePages()
    {
        // There is no zrm.ini here, so this is the built-in default.
        QCOMPARE(textcodec::configured(), textcodec::CodePage::Cp850);
        // The literal is split after \x80 because a hex escape takes in all the hex digits that
        // follow, and the A of ASTRO would be one. The length, 24, equals the characters of the
        // text, one byte each.
        const QByteArray dos("Jo\x84o \x80" "ASTRO \xc6\xc7\xe4\xe5\xa6\xa7 \xa0\xa1\xa2\xa3\x87", 24);
        const QString text = QStringLiteral("Joäo ÇASTRO ãÃõÕªº áíóúç");
        QCOMPARE(textcodec::decode(dos, textcodec::CodePage::Cp850), text);
        QCOMPARE(textcodec::encode(text, textcodec::CodePage::Cp850), dos);
        QCOMPARE(textcodec::decode(QByteArray("\x80\xe7\xe3", 3), textcodec::CodePage::Cp1252), QStringLiteral("€çã"));
        bool lossy = false;
        // CP850 has no euro sign, so it becomes a question mark and the flag is raised; the caller
        // can then warn before text is lost.
        QCOMPARE(textcodec::encode(QStringLiteral("€ 5"), textcodec::CodePage::Cp850, &lossy), QByteArray("? 5"));
        QVERIFY(lossy);
        // Every byte of a single-byte page survives a round trip.
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        for (auto cp : {textcodec::CodePage::Cp850, textcodec::CodePage::Cp1252, textcodec::CodePage::Latin1})
            QCOMPARE(textcodec::encode(textcodec::decode(all, cp), cp), all);
        QCOMPARE(textcodec::fromName(QStringLiteral("windows-1252")), textcodec::CodePage::Cp1252);
        QCOMPARE(textcodec::fromName(QStringLiteral("ibm850")), textcodec::CodePage::Cp850);
        QCOMPARE(textcodec::fromName(QStringLiteral("utf8")), textcodec::CodePage::Utf8);
        // An unknown name gives an empty result and not some default page, so the caller decides
        // what to fall back on.
        QVERIFY(!textcodec::fromName(QStringLiteral("EBCDIC")));
    }
};

// A QCoreApplication is enough: no window is opened, QImage loads files without a GUI, and the
// event loop that the signal spy needs is there. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"

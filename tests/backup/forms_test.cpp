// The backup, restore, rebuild and census-copy forms, driven by their controls.
#include "forms_test.h"
#include "scripttools.h"

#include "forms/setup/backup_common.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/launcher.h"
#include "platform/memfile.h"
#include "platform/store.h"
#include "platform/table.h"
#include "support/formdriver.h"
#include "ui/form.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

using zrm::launcher::Launch;
using namespace backuptest;

namespace {

// A driver whose scripts, wait and quit are recorded instead of done.
struct Harness {
    // Declared first and therefore destroyed last, after the lists the hooks write to. By then the
    // destructor has already removed the hooks.
    FormDriver d;
    QList<Launch> launches;
    QList<int> liveAtLaunch;    // connections still open when a script starts
    // The waits asked for, in milliseconds. They are noted and not carried out, so a 5000 ms wait
    // costs the test nothing.
    QList<int> pauses;
    int quits = 0;
    // What the launch hook gives back as the script's result. Set it before the click that starts
    // the script; a value other than 0 stands for a script that failed or was refused.
    int exitCode = 0;

    // The hooks keep the address of this object, so it has to stay where it is until the
    // destructor takes them out.
    Harness()
    {
        zrm::launcher::setHook([this](const Launch &l) {
            launches << l;
            // Counted during the launch itself; a count taken after the click could miss a
            // connection that was closed too late.
            liveAtLaunch << int(zrm::Db::live().size());
            return exitCode;
        });
        zrm::backup::setPauseHook([this](int ms) { pauses << ms; });
        zrm::backup::setQuitHook([this] { ++quits; });
    }
    // Empty functions switch the recording off. Hooks left in place would write into a destroyed
    // object when the next test starts a script.
    ~Harness()
    {
        zrm::launcher::setHook({});
        zrm::backup::setPauseHook({});
        zrm::backup::setQuitHook({});
    }
    QString home() const { return d.home(); }
    // Looked up at every call, because tests remap drive A. It is empty when the drive is unset.
    QString floppy() const { return zrm::ini::driveFolder(QLatin1Char('A')); }
    // A folder of the program folder, as the user types it (relative, upper case).
    QString folder(const QString &typed) const
    {
        // Creates the folder but hands back the text as typed, since the form itself has to find
        // the folder from the relative name.
        QDir().mkpath(home() + '/' + typed);
        return typed;
    }
    // The form in which a script should receive a folder: absolute, cleaned and closed with a
    // slash. "COPIAS" becomes the program folder followed by /COPIAS/.
    QString argument(const QString &typed) const
    {
        return QDir::cleanPath(QFileInfo(home() + '/' + typed).absoluteFilePath()) + '/';
    }
    // "Outra Localização" and a folder typed into "Localização :".
    bool chooseFolder(const QString &typed)
    {
        // The order is needed, as the field stays disabled until "outra" is chosen. The chain
        // stops at the first step that fails.
        return d.click("outra") && d.click("xdestino") && d.replace("xdestino", typed);
    }
    // Five short rounds, so that work queued by one round can run in the next. Meant for tests
    // with no single value to wait for, such as one where the quit must not come.
    void settleLong()
    {
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(10);
            d.settle();
        }
    }
};

// Reads a value back from the file rather than from memory. The name is removed from the store
// first; otherwise a load that failed would go unnoticed behind the old value. Afterwards the
// store holds what the file gave.
QString remembered(const QString &memFile, const QString &name)
{
    zrm::Store::instance().remove(name);
    zrm::memfile::load(memFile);
    return zrm::Store::instance().text(name);
}

// Leaves a marker row in bkexp: if it is gone later, the scratch tables were reset. The connection
// closes on return, so it isn't counted among those open when a script starts.
bool addScratchRow(const QString &dataDir, const QString &text)
{
    zrm::Db db(dataDir);
    bool ok = db.isOpen();
    db.exec("INSERT INTO " + db.ref("bkexp") + " (texto) VALUES (?)", {text}, &ok);
    return ok;
}

// Opens a new connection for each count, so it sees the file that is there now, even if a reset
// has replaced it in the meantime.
int scratchRows(const QString &dataDir, const QString &table = "bkexp")
{
    zrm::Db db(dataDir);
    return db.scalar("SELECT count(*) FROM " + db.ref(table)).toInt();
}

// Another form with a scratch table open, as a listing form keeps one.
class ScratchReader : public zrm::Form {
public:
    // The table works on the form's own connection. As a member of the derived class it is
    // destroyed before the base form it depends on.
    ScratchReader() : Form("leitor") { table = std::make_unique<zrm::Table>(db(), "bkexp"); }
    std::unique_ptr<zrm::Table> table;
};

} // namespace

// The store is shared by the whole process. Without this, a folder remembered in one test would
// turn up in the next test's form.
void BackupFormsTest::init()
{
    zrm::Store::instance().clear();
}

// Some tests remap drive A, so the settings are read again after each test.
void BackupFormsTest::cleanup()
{
    zrm::ini::reload();
}

// ---- the two backups ---------------------------------------------------------

void BackupFormsTest::openingShowsTheRememberedFolder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    // The two backups keep their folders in one file under different names; the restore has a file
    // of its own.
    QTest::newRow("segur") << "segur" << "expmem.mem" << "__expseg";
    QTest::newRow("segurd") << "segurd" << "expmem.mem" << "__expsegd";
    QTest::newRow("repor") << "repor" << "impmem.mem" << "__imprep";
}

// Opens the form twice, first with no file and then with a saved folder. The store is emptied in
// between, so the folder shown the second time can only have come from the file.
void BackupFormsTest::openingShowsTheRememberedFolder()
{
    QFETCH(QString, form);
    QFETCH(QString, file);
    QFETCH(QString, name);
    Harness h;
    // No file: an empty field, disabled, "Disquete" chosen.
    QVERIFY2(h.d.open(form), qPrintable(h.d.error()));
    QCOMPARE(h.d.text("xdestino").trimmed(), QString());
    QVERIFY(!h.d.isEnabled("xdestino"));
    QVERIFY(h.d.get<QAbstractButton>("disquete")->isChecked());
    h.d.closeForm();

    zrm::setPub(name, "C:\\COPIAS DO CLUBE");
    // The first five letters, "__exp" or "__imp", select the family of names that goes into the
    // file.
    QVERIFY(zrm::memfile::save(h.d.dataDir() + '/' + file, name.left(5)));
    zrm::Store::instance().clear();
    QVERIFY(h.d.open(form));
    QCOMPARE(h.d.text("xdestino").trimmed(), QString("C:\\COPIAS DO CLUBE"));
    QCOMPARE(zrm::Store::instance().text(name), QString("C:\\COPIAS DO CLUBE"));
}

void BackupFormsTest::emptyFolder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("total") << "segur" << "seguranca" << "Tem de indicar a localização.";
    // For an empty field this form gives the message used for a folder that doesn't exist; the
    // other two ask for a location.
    QTest::newRow("data") << "segurd" << "seguranca" << "A localização indicada não existe.";
    QTest::newRow("restore") << "repor" << "reposicao" << "Tem de indicar a localização.";
}

// The empty field is refused before any question: the warning is the only message, the focus
// returns to the field, and neither a settings file nor a script results.
void BackupFormsTest::emptyFolder()
{
    QFETCH(QString, form);
    QFETCH(QString, button);
    QFETCH(QString, message);
    Harness h;
    QVERIFY(h.d.open(form));
    QVERIFY(h.d.click("outra"));
    QVERIFY(h.d.isEnabled("xdestino"));
    QVERIFY(h.d.click(button));
    QCOMPARE(h.d.messages(), QStringList{message});
    QCOMPARE(h.d.boxes().first().title, QString("Aviso"));
    QCOMPARE(h.d.focused(), QString("xdestino"));
    QVERIFY(h.launches.isEmpty());
    QVERIFY(!QFile::exists(h.d.dataDir() + "/expmem.mem"));
    QVERIFY(!QFile::exists(h.d.dataDir() + "/impmem.mem"));
}

void BackupFormsTest::missingFolderChangesNothing_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("total") << "segur";
    QTest::newRow("data") << "segurd";
}

void BackupFormsTest::missingFolderChangesNothing()
{
    QFETCH(QString, form);
    Harness h;
    // The marker row shows whether the refusal comes early enough: the reset empties bkexp, so a
    // count of 1 at the end means it was never reached.
    QVERIFY(addScratchRow(h.d.dataDir(), "antes"));
    QVERIFY(h.d.open(form));
    // The name is passed as it is, not through folder(), which would create it.
    QVERIFY(h.chooseFolder("NAOEXISTE"));
    QVERIFY(h.d.click("seguranca"));
    QCOMPARE(h.d.messages(), QStringList{"A localização indicada não existe."});
    QCOMPARE(h.d.focused(), QString("xdestino"));
    // No reset, no settings file, no script.
    QCOMPARE(scratchRows(h.d.dataDir()), 1);
    QVERIFY(!QFile::exists(h.d.dataDir() + "/expmem.mem"));
    QVERIFY(h.launches.isEmpty());
    QVERIFY(h.d.form());
}

void BackupFormsTest::folderInsideTheDataFolder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("button");
    QTest::newRow("total") << "segur" << "seguranca";
    QTest::newRow("data") << "segurd" << "seguranca";
    QTest::newRow("restore") << "repor" << "reposicao";
}

void BackupFormsTest::folderInsideTheDataFolder()
{
    QFETCH(QString, form);
    QFETCH(QString, button);
    Harness h;
    // Puts an archive in place, so that the restore can't be refused for lack of one and the
    // location itself has to be the reason.
    QVERIFY(writeFile(h.d.dataDir() + "/bk/ZRMSEG.ARJ", "arj"));
    QVERIFY(h.d.open(form));
    // Typed with a backslash and in capitals while the folder on disk is "bk". The form has to
    // resolve the name before it can tell that it lies inside the data folder.
    QVERIFY(h.chooseFolder("DATA\\BK"));
    // The restore asks its question before it checks the location, so it needs a Yes to get that
    // far.
    if (form == "repor")
        h.d.answer(true);
    QVERIFY(h.d.click(button));
    QCOMPARE(h.d.messages().last(), QString("A localização indicada não pode ser a pasta de dados."));
    QCOMPARE(h.d.focused(), QString("xdestino"));
    QVERIFY(h.launches.isEmpty());
    QVERIFY(!QFile::exists(h.d.dataDir() + "/expmem.mem"));
    QVERIFY(!QFile::exists(h.d.dataDir() + "/impmem.mem"));
}

void BackupFormsTest::unreadableFloppy_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("mapped");
    QTest::newRow("total, drive A unset") << "segur" << false;
    QTest::newRow("total, drive A folder missing") << "segur" << true;
    QTest::newRow("data, drive A unset") << "segurd" << false;
}

void BackupFormsTest::unreadableFloppy()
{
    QFETCH(QString, form);
    QFETCH(bool, mapped);
    Harness h;
    // An empty text unsets the drive; the other case maps it to a folder that is never created.
    // Both must give the same message.
    QVERIFY(zrm::ini::setDriveFolder(QLatin1Char('A'), mapped ? h.home() + "/NAO_HA_DISCO" : QString()));
    QVERIFY(addScratchRow(h.d.dataDir(), "antes"));
    QVERIFY(h.d.open(form));
    // "Disquete" is the choice a form opens with when no folder is remembered, so no option has to
    // be clicked first.
    QVERIFY(h.d.click("seguranca"));
    QCOMPARE(h.d.messages(), QStringList{"Introduza a disquete na drive A: ou então está estragada."});
    QCOMPARE(h.d.focused(), QString("disquete"));
    QCOMPARE(scratchRows(h.d.dataDir()), 1);
    QVERIFY(h.launches.isEmpty());
}

// The reset and the saving of the folder both come before the question. Answering No holds back
// the script and the quit but undoes neither of the two.
void BackupFormsTest::answeredNoResetsAndRemembers()
{
    Harness h;
    QVERIFY(addScratchRow(h.d.dataDir(), "antes"));
    QVERIFY(h.d.open("segur"));
    QVERIFY(h.chooseFolder(h.folder("COPIAS")));
    h.d.answer(false);
    QVERIFY(h.d.click("seguranca"));
    QCOMPARE(h.d.messages(), QStringList{"Confirma cópias de segurança ?"});
    QCOMPARE(h.d.boxes().first().title, QString("Cópias de Segurança"));
    QCOMPARE(h.d.boxes().first().kind, zrm::BoxKind::Question);
    // The form stays; the scratch tables were reset and the folder remembered.
    QVERIFY(h.d.form());
    QCOMPARE(h.d.form()->name(), QString("segur"));
    QCOMPARE(scratchRows(h.d.dataDir()), 0);
    QCOMPARE(remembered(h.d.dataDir() + "/expmem.mem", "__expseg"), QString("COPIAS"));
    QCOMPARE(zrm::Store::instance().text("__local_pasta"), QString("COPIAS"));
    QVERIFY(h.launches.isEmpty());
    QCOMPARE(h.quits, 0);

    // The next opening shows it.
    h.d.closeForm();
    QVERIFY(h.d.open("segur"));
    QCOMPARE(h.d.text("xdestino").trimmed(), QString("COPIAS"));
}

// The reset replaces a file that another form still has open. That form's table must go on reading
// and appending in the new file without being opened again.
void BackupFormsTest::resetWhileAnotherFormReadsAScratchTable()
{
    Harness h;
    QVERIFY(addScratchRow(h.d.dataDir(), "um"));
    QVERIFY(addScratchRow(h.d.dataDir(), "dois"));
    auto *reader = new ScratchReader;
    QVERIFY(h.d.open(reader));
    QVERIFY(reader->table->isOpen());
    QVERIFY(reader->table->first());
    QVERIFY(h.d.open("segurd"));
    QVERIFY(h.chooseFolder(h.folder("COPIAS")));
    // No keeps the reader open for the checks below. After Yes the program would close its forms
    // before starting the script.
    h.d.answer(false);
    QVERIFY(h.d.click("seguranca"));
    QCOMPARE(h.d.messages(), QStringList{"Confirma cópias de segurança ?"});
    // The other form reads the fresh file and writes into it.
    reader->table->first();
    QVERIFY(reader->table->eof());
    QVERIFY(reader->table->append({{"texto", "novo"}}));
    // Only the new row is counted; "um" and "dois" went with the reset.
    QCOMPARE(scratchRows(h.d.dataDir()), 1);
}

void BackupFormsTest::answeredYesStartsTheScriptAndQuits_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("floppy");
    QTest::addColumn<QString>("script");
    // Each backup has two scripts, and the one for a folder carries an extra "c" at the end of its
    // name.
    QTest::newRow("total to a folder") << "segur" << false << "segurc";
    QTest::newRow("total to the floppy") << "segur" << true << "segur";
    QTest::newRow("data to a folder") << "segurd" << false << "segurdc";
    QTest::newRow("data to the floppy") << "segurd" << true << "segurd";
}

// Follows a Yes to its end: the forms closed, one wait of 5000 ms, one detached script with the
// target folder as its single argument, and one quit.
void BackupFormsTest::answeredYesStartsTheScriptAndQuits()
{
    QFETCH(QString, form);
    QFETCH(bool, floppy);
    QFETCH(QString, script);
    Harness h;
    // Another form with its own connection: closed before the script starts.
    auto *reader = new ScratchReader;
    QVERIFY(h.d.open(reader));
    QVERIFY(h.d.open(form));
    QString expected;
    if (floppy) {
        QVERIFY(!h.floppy().isEmpty());
        // The mapped folder may not exist yet, and without it the backup would stop at the message
        // about the disk.
        QVERIFY(QDir().mkpath(h.floppy()));
        expected = QDir::cleanPath(h.floppy()) + '/';
    } else {
        QVERIFY(h.chooseFolder(h.folder("COPIAS DO CLUBE")));
        expected = h.argument("COPIAS DO CLUBE");
    }
    h.d.answer(true);
    QVERIFY(h.d.click("seguranca"));
    // The work goes on after click has returned, so the test waits for the quit before it reads
    // the recorded launch and wait.
    QTRY_COMPARE(h.quits, 1);
    QCOMPARE(h.d.messages(), QStringList{"Confirma cópias de segurança ?"});
    QCOMPARE(h.pauses, QList<int>{5000});
    QCOMPARE(h.launches.size(), 1);
    QCOMPARE(h.launches[0].baseName, script);
    QCOMPARE(h.launches[0].arguments, QStringList{expected});
    QVERIFY(h.launches[0].detached);
    // No connection may be open when the script starts, the reader's included.
    QCOMPARE(h.liveAtLaunch, QList<int>{0});
    QVERIFY(h.d.mainWindow()->forms().isEmpty());
}

void BackupFormsTest::scriptThatCannotStart_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("script missing") << true;
    QTest::newRow("start refused") << false;
}

// Covers two failures. With the script file missing the launch hook isn't reached, so nothing is
// recorded; with a refused start the hook is called once and returns 1. In both the user gets a
// second message and the program doesn't quit.
void BackupFormsTest::scriptThatCannotStart()
{
    QFETCH(bool, missing);
    Harness h;
    h.exitCode = missing ? 0 : 1;
    if (missing)
        QVERIFY(QFile::remove(zrm::launcher::scriptPath("segurdc")));
    QVERIFY(h.d.open("segurd"));
    QVERIFY(h.chooseFolder(h.folder("COPIAS")));
    h.d.answer(true);
    QVERIFY(h.d.click("seguranca"));
    // There is nothing to wait on, since the quit must not come; a late one would have time to
    // show up here.
    h.settleLong();
    // Said so; the program goes on.
    QCOMPARE(h.d.messages().size(), 2);
    QCOMPARE(h.d.messages().first(), QString("Confirma cópias de segurança ?"));
    if (missing)
        QVERIFY2(h.d.messages().last().startsWith("O Ficheiro ") && h.d.messages().last().contains("segurdc"),
                 qPrintable(h.d.messages().last()));
    QCOMPARE(h.quits, 0);
    QCOMPARE(h.launches.size(), missing ? 0 : 1);
}

void BackupFormsTest::floppyBackupKeepsTheRememberedFolder()
{
    Harness h;
    zrm::setPub("__expseg", "ANTIGA");
    QVERIFY(zrm::memfile::save(h.d.dataDir() + "/expmem.mem", "__exp"));
    // The file is compared byte for byte, so a floppy backup that rewrote it with an empty folder
    // would be noticed.
    const QByteArray before = readFile(h.d.dataDir() + "/expmem.mem");
    QVERIFY(h.d.open("segur"));
    QVERIFY(QDir().mkpath(h.floppy()));
    h.d.answer(false);
    QVERIFY(h.d.click("seguranca"));
    QCOMPARE(h.d.messages(), QStringList{"Confirma cópias de segurança ?"});
    QCOMPARE(readFile(h.d.dataDir() + "/expmem.mem"), before);
}

// Takes a folder name that exactly fills the field through the whole path: typing, script
// argument, file and next opening. Losing a character at any of these would point the backup at
// another folder.
void BackupFormsTest::thirtyCharacterFolder()
{
    Harness h;
    const QString thirty = "COPIAS_DO_CLUBE_COLUMBOFILO_30";
    QCOMPARE(thirty.size(), 30);
    h.folder(thirty);
    QVERIFY(h.d.open("segurd"));
    // A 31st character does not go in.
    QVERIFY(h.chooseFolder(thirty + "X"));
    QCOMPARE(h.d.text("xdestino"), thirty);
    h.d.answer(true);
    QVERIFY(h.d.click("seguranca"));
    QTRY_COMPARE(h.launches.size(), 1);
    // The name reaches the script whole, with no padding between its last character and the
    // closing slash.
    QCOMPARE(h.launches[0].arguments, QStringList{h.argument(thirty)});
    QVERIFY(h.launches[0].arguments[0].endsWith(thirty + "/"));

    // Shown whole at the next opening.
    FormDriver &d = h.d;
    // Opening again works here because the quit was only counted: Yes closed the forms, but the
    // driver's window is still there.
    QVERIFY(d.open("segurd"));
    QCOMPARE(d.text("xdestino"), thirty);
}

// Names beginning with "__exp" share one file, and a save writes the family as a whole. A form
// that saved without first having the others' values would wipe their folders.
void BackupFormsTest::familyFileKeepsEveryFolder()
{
    Harness h;
    // The classification-file copy's folder, written by its own form earlier.
    zrm::setPub("__expcfic", "CLASSIF");
    QVERIFY(zrm::memfile::save(h.d.dataDir() + "/expmem.mem", "__exp"));
    // With the store empty, the third folder can survive the two backups only by being read back
    // from the file.
    zrm::Store::instance().clear();

    QVERIFY(h.d.open("segur"));
    QVERIFY(h.chooseFolder(h.folder("TOTAL")));
    h.d.answer(false);
    QVERIFY(h.d.click("seguranca"));
    h.d.closeForm();
    QVERIFY(h.d.open("segurd"));
    QVERIFY(h.chooseFolder(h.folder("DADOS")));
    h.d.answer(false);
    QVERIFY(h.d.click("seguranca"));

    const QString file = h.d.dataDir() + "/expmem.mem";
    QCOMPARE(remembered(file, "__expseg"), QString("TOTAL"));
    QCOMPARE(remembered(file, "__expsegd"), QString("DADOS"));
    QCOMPARE(remembered(file, "__expcfic"), QString("CLASSIF"));
}

// In the backup the field follows the choice in both directions. The restore enables it with
// "outra" and leaves it enabled afterwards.
void BackupFormsTest::floppyDisablesTheFieldAgain()
{
    Harness h;
    QVERIFY(h.d.open("segur"));
    QVERIFY(h.d.click("outra"));
    QVERIFY(h.d.isEnabled("xdestino"));
    QVERIFY(h.d.click("disquete"));
    QVERIFY(!h.d.isEnabled("xdestino"));
    h.d.closeForm();
    // The restore keeps it enabled.
    QVERIFY(h.d.open("repor"));
    QVERIFY(h.d.click("outra"));
    QVERIFY(h.d.click("disquete"));
    QVERIFY(h.d.isEnabled("xdestino"));
    QCOMPARE(h.d.focused(), QString("disquete"));
}

// ---- the restore ---------------------------------------------------------------

void BackupFormsTest::restoreAnsweredNo()
{
    Harness h;
    QVERIFY(h.d.open("repor"));
    QVERIFY(h.chooseFolder(h.folder("COPIAS")));
    h.d.answer(false);
    QVERIFY(h.d.click("reposicao"));
    QCOMPARE(h.d.messages(), QStringList{"Confirma reposição de cópias de segurança ?"});
    QCOMPARE(h.d.boxes().first().title, QString("Reposição de Cópias"));
    // Here the folder is not saved before the question, unlike in the backups, so No leaves no
    // file.
    QVERIFY(!QFile::exists(h.d.dataDir() + "/impmem.mem"));
    QVERIFY(h.launches.isEmpty());
    QVERIFY(h.d.form());
}

void BackupFormsTest::restoreWithoutArchive_data()
{
    QTest::addColumn<bool>("floppy");
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("floppy") << true << true << "O Ficheiro A:\\ZRMSEG.ARJ não existe." << "disquete";
    // An unset drive gives the same message as a disk without the archive.
    QTest::newRow("floppy, drive A unset") << true << false << "O Ficheiro A:\\ZRMSEG.ARJ não existe." << "disquete";
    // The message shows the location as the user wrote it, not the full path that is searched.
    QTest::newRow("folder") << false << true << "O Ficheiro COPIAS\\ZRMSEG.ARJ não existe." << "xdestino";
}

// The archive is looked for after the Yes. When it is missing, the folder isn't remembered either
// and the form stays open for another try.
void BackupFormsTest::restoreWithoutArchive()
{
    QFETCH(bool, floppy);
    QFETCH(bool, mapped);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Harness h;
    // The unset drive has no folder. In the other runs the folder is created empty, so what is
    // missing is the archive and not the disk.
    if (!mapped)
        QVERIFY(zrm::ini::setDriveFolder(QLatin1Char('A'), QString()));
    else
        QDir().mkpath(h.floppy());
    QVERIFY(h.d.open("repor"));
    if (!floppy)
        QVERIFY(h.chooseFolder(h.folder("COPIAS")));
    h.d.answer(true);
    QVERIFY(h.d.click("reposicao"));
    QCOMPARE(h.d.messages(), (QStringList{"Confirma reposição de cópias de segurança ?", message}));
    QCOMPARE(h.d.focused(), focus);
    QVERIFY(!QFile::exists(h.d.dataDir() + "/impmem.mem"));
    QVERIFY(h.launches.isEmpty());
    QVERIFY(h.d.form());
}

void BackupFormsTest::restoreFromAFolder()
{
    Harness h;
    h.folder("COPIAS");
    // Found without regard to case.
    QVERIFY(writeFile(h.home() + "/COPIAS/zrmseg.arj", "arj"));
    QVERIFY(h.d.open("repor"));
    // Typed in small letters; the field turns them into capitals, which is also how the folder is
    // spelt on disk and later remembered.
    QVERIFY(h.chooseFolder("copias"));
    QCOMPARE(h.d.text("xdestino"), QString("COPIAS"));
    h.d.answer(true);
    QVERIFY(h.d.click("reposicao"));
    QTRY_COMPARE(h.quits, 1);
    QCOMPARE(h.d.messages(), QStringList{"Confirma reposição de cópias de segurança ?"});
    QCOMPARE(h.launches.size(), 1);
    QCOMPARE(h.launches[0].baseName, QString("repor"));
    QCOMPARE(h.launches[0].arguments, QStringList{h.argument("COPIAS")});
    QCOMPARE(h.pauses, QList<int>{5000});
    QCOMPARE(h.liveAtLaunch, QList<int>{0});
    QCOMPARE(remembered(h.d.dataDir() + "/impmem.mem", "__imprep"), QString("COPIAS"));
}

void BackupFormsTest::restoreEmptyFolder()
{
    // The check also runs when the button is clicked with the focus already on it.
    Harness h;
    QVERIFY(h.d.open("repor"));
    QVERIFY(h.d.click("outra"));
    // Moving the focus to the button is enough to raise the message and send the focus back; no
    // click takes place.
    QVERIFY(h.d.focus("reposicao"));
    QCOMPARE(h.d.takeMessages(), QStringList{"Tem de indicar a localização."});
    QCOMPARE(h.d.focused(), QString("xdestino"));
    QVERIFY(h.launches.isEmpty());
}

// ---- the rebuild ---------------------------------------------------------------

void BackupFormsTest::rebuild()
{
    Harness h;
    const QString data = h.d.dataDir();
    QVERIFY(addScratchRow(data, "antes"));
    // A working file without a template stays.
    QVERIFY(QFile::copy(data + "/bkexp.db", data + "/bkextra.db"));
    // Kept to compare the bytes afterwards, so "stays" means unchanged and not merely still
    // present.
    const QByteArray extra = readFile(data + "/bkextra.db");
    QVERIFY(h.d.open("reog"));
    QCOMPARE(h.d.text("linha1"), QString());
    QVERIFY(h.d.click("confirma"));
    QCOMPARE(h.d.messages(), QStringList{"Procedimento Terminado"});
    QCOMPARE(h.d.boxes().first().title, QString("Informação"));
    QCOMPARE(scratchRows(data), 0);
    // The working file has to be an exact copy of its template in bk; an empty table alone
    // wouldn't prove that.
    QCOMPARE(readFile(data + "/bkexp.db"), readFile(data + "/bk/bkexp.db"));
    QCOMPARE(readFile(data + "/bkextra.db"), extra);
    QVERIFY(!h.d.form());
    QCOMPARE(h.quits, 0);
}

void BackupFormsTest::rebuildFailureIsTold()
{
    Harness h;
    const QString data = h.d.dataDir();
    // A working copy that cannot be replaced.
    QVERIFY(QFile::remove(data + "/bkexp.db"));
    // A folder with something in it takes the file's name. It can be neither overwritten nor
    // deleted as a file, so putting the template there has to fail.
    QVERIFY(QDir().mkpath(data + "/bkexp.db/x"));
    QVERIFY(h.d.open("reog"));
    QVERIFY(h.d.click("confirma"));
    QCOMPARE(h.d.messages().size(), 1);
    // Only the beginning is compared, and the whole text is shown if the check fails.
    QVERIFY2(h.d.messages().first().startsWith("A reconstrução de ficheiros não terminou."), qPrintable(h.d.messages().first()));
    // The form closes after a failure just as it does after a success.
    QVERIFY(!h.d.form());
}

// ---- the census copy -------------------------------------------------------------

namespace {
// The text names C:\VKT whatever folder stands for drive C in the settings.
const QString noCensus = "Ainda não existem ficheiros gerados pelo TAVREL em 'C:\\VKT'. Tem de executar a opção "
                         "'EXPORTAR DADOS DO RECENCEAMENTO' em 'DIVERSOS' no programa TAVREL.";

// Creates the VKT folder under whatever stands for drive C and returns its path. It stays empty
// until a test writes the census file into it.
QString censusFolder()
{
    const QString vkt = zrm::ini::driveFolder(QLatin1Char('C')) + "/VKT";
    QDir().mkpath(vkt);
    return vkt;
}
} // namespace

void BackupFormsTest::censusCopyWithoutCensusFiles()
{
    Harness h;
    QVERIFY(h.d.open("cop_rec"));
    // Opening succeeds even without census files; the message and the closing follow once pending
    // work has run.
    h.settleLong();
    QCOMPARE(h.d.messages(), QStringList{noCensus});
    QVERIFY(!h.d.form());
    QVERIFY(h.launches.isEmpty());
}

// Shows that the two refusals end differently: without a disk the form stays open for another try,
// without census files it closes.
void BackupFormsTest::censusCopyWithoutDisk()
{
    Harness h;
    QVERIFY(writeFile(censusFolder() + "/LONVADE", "census"));
    QVERIFY(zrm::ini::setDriveFolder(QLatin1Char('A'), QString()));
    QVERIFY(h.d.open("cop_rec"));
    QCOMPARE(h.d.focused(), QString("confirmar"));
    QVERIFY(h.d.messages().isEmpty());
    QVERIFY(h.d.click("confirmar"));
    QCOMPARE(h.d.messages(), QStringList{"Introduza a disquete na drive A: ou então está estragada."});
    QVERIFY(h.d.form());
    QCOMPARE(h.d.focused(), QString("confirmar"));
    QVERIFY(h.launches.isEmpty());

    // The census file gone meanwhile: the next try closes the form.
    QVERIFY(QFile::remove(censusFolder() + "/LONVADE"));
    // Drive A is still unset at this point, yet the census message appears, so the census files
    // are checked before the disk.
    QVERIFY(h.d.click("confirmar"));
    QCOMPARE(h.d.messages().last(), noCensus);
    QVERIFY(!h.d.form());
}

void BackupFormsTest::censusCopyWaitsForItsScript_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::newRow("copied") << 0;
    QTest::newRow("failed") << 1;
}

// Unlike the backups, this copy waits for its script and goes by the exit code. With 0 it reports
// the end and closes; with 1 it gives another message and stays open. The program doesn't quit in
// either case.
void BackupFormsTest::censusCopyWaitsForItsScript()
{
    QFETCH(int, exitCode);
    Harness h;
    h.exitCode = exitCode;
    // The name is in small letters here and in capitals in censusCopyWithoutDisk; the form has to
    // find both.
    QVERIFY(writeFile(censusFolder() + "/lonvade", "census"));
    QDir().mkpath(h.floppy());
    QVERIFY(h.d.open("cop_rec"));
    QVERIFY(h.d.click("confirmar"));
    QCOMPARE(h.launches.size(), 1);
    QCOMPARE(h.launches[0].baseName, QString("cop_rec"));
    QVERIFY(!h.launches[0].detached);
    // The source folder comes first, the target second.
    QCOMPARE(h.launches[0].arguments,
             (QStringList{QDir::cleanPath(censusFolder()) + '/', QDir::cleanPath(h.floppy()) + '/'}));
    QCOMPARE(h.quits, 0);
    if (exitCode == 0) {
        QCOMPARE(h.d.messages(), QStringList{"Procedimento Terminado"});
        QVERIFY(!h.d.form());
    } else {
        QCOMPARE(h.d.messages().size(), 1);
        QVERIFY(h.d.messages().first() != "Procedimento Terminado");
        QVERIFY(h.d.form());
    }
}

void BackupFormsTest::censusCopyForReal()
{
    FormDriver d;
    // A plain driver has no launch hook, so the click runs the real script, and that has to be
    // present in the program folder.
    QVERIFY(installScripts(d.home()));
    QVERIFY(writeFile(censusFolder() + "/lonvade", "census"));
    const QString floppy = zrm::ini::driveFolder(QLatin1Char('A'));
    QVERIFY(QDir().mkpath(floppy));
    QVERIFY(d.open("cop_rec"));
    QVERIFY(d.click("confirmar"));
    QCOMPARE(d.messages(), QStringList{"Procedimento Terminado"});
    // The copy can be read straight away, because the form waits for the script before it shows
    // its message.
    QCOMPARE(readFile(floppy + "/lonvade"), QByteArray("census"));
}

// ---- for real ------------------------------------------------------------------

void BackupFormsTest::dataBackupThroughTheFormForReal()
{
    FormDriver d;
    QVERIFY(installScripts(d.home()));
    int quits = 0;
    // The wait and the quit are replaced but the launch is not: the real script runs while the
    // test process stays alive to look at the result.
    zrm::backup::setPauseHook([](int) {});
    zrm::backup::setQuitHook([&] { ++quits; });
    const QString target = d.home() + "/COPIAS";
    QVERIFY(QDir().mkpath(target));
    QVERIFY(d.open("segurd"));
    QVERIFY(d.click("outra") && d.click("xdestino") && d.replace("xdestino", "COPIAS"));
    d.answer(true);
    QVERIFY(d.click("seguranca"));
    QTRY_COMPARE(quits, 1);
    zrm::backup::setPauseHook({});
    // The quit hook refers to the local counter, so it has to be gone before the function returns.
    zrm::backup::setQuitHook({});
    // The script runs on after the program: its archive appears.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target + "/ZRMSEG.ARJ"), 20000);
    // The archive file can exist before it is complete, so its contents get a wait of their own,
    // up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(archiveNames(target + "/ZRMSEG.ARJ").contains("data/tlw.db"), 20000);
}

// Asks for a wait of 5000 ms and presses a key after about 100 ms. Ending in under 3000 ms shows
// that the key cut it short, with room to spare on a slow machine.
void BackupFormsTest::pauseEndsOnAKey()
{
    QWidget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Set up before the wait, because pause doesn't return until it is over. The key can arrive
    // only because pause goes on handling events.
    QTimer::singleShot(100, &w, [&w] { QTest::keyClick(&w, Qt::Key_Space); });
    QElapsedTimer t;
    t.start();
    zrm::backup::pause(5000);
    QVERIFY(t.elapsed() < 3000);
}

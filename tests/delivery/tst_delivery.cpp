// Delivery of the results files (folder copy, FTP chain), the history-page
// update and the per-member upload, against a loopback FTP server
// (python3-pyftpdlib) with three accounts in a temporary folder.
#include "forms/publish/delivery.h"
#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/ftp.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/table.h"
#include "support/formdriver.h"
#include "support/ftpserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zrm;

namespace {

// Creates the parent folders first, so callers can name a path in a folder that is not there yet.
// It is true only when the file opened and the byte count matches; the file is closed on return,
// before anyone reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
// A file that cannot be opened and an empty one both give an empty array. Comparing with non-empty
// bytes therefore also proves that the file exists, while an expected empty result would prove
// nothing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The order is the order of sending, and ftpChain_data() relies on it: AllTen.mid(0, 7) stands for
// what has arrived when tc33.txt, the eighth, fails.
const QStringList AllTen = {"concurc.txt", "pc22.txt", "pc23.txt", "pc24.txt", "pc25.txt",
                            "pc26.txt",    "tc32.txt", "tc33.txt", "tc34.txt", "tc35.txt"};

// Shorthands for the field lists of the dBASE tables built below: character, number without
// decimals, and date, whose width in that format is always 8.
dbf::FieldSpec C(const char *n, int w) { return {QString::fromLatin1(n), 'C', w, 0}; }
dbf::FieldSpec N(const char *n, int w) { return {QString::fromLatin1(n), 'N', w, 0}; }
dbf::FieldSpec D(const char *n) { return {QString::fromLatin1(n), 'D', 8, 0}; }

} // namespace

// The FTP server and its folder last for the whole class, while the FormDriver and the club's
// results folder are new for each test. What a test leaves in hist or tlw stays on the server, so
// the tests that use those folders empty and seed them first.
class TestDelivery : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void remoteNames();
    void folderDelivery();
    void folderCopyFailureIsTold();
    void ftpChain_data();
    void ftpChain();
    void wrongPasswordGivesErrorText();
    void historyEntry();
    void historyClubEntity();
    void historyThirtyRowsAndOtherEntity();
    void historyNoAccountRow();
    void historyValuesAreText();
    void historyFetchFailure();
    void historySendFailure();
    void flightMinutesAndScramble();
    void memberUpload_data();
    void memberUpload();

private:
    delivery::Run baseRun() const;
    void buildAll();
    void seedHistory(bool club, int logRows, int accountNumber);
    void seedMovements();

    std::unique_ptr<FormDriver> d_;
    // Declared before server_, so it is destroyed after it: the folder the accounts point into
    // outlives the server even if cleanupTestCase() did not run.
    QTemporaryDir root_;
    std::unique_ptr<FtpServer> server_;
    // 0 means the server did not start; otherwise the port that baseRun() writes into all three
    // accounts.
    int port_ = 0;
    QString build_, nxrin_, nxrout_;
};

void TestDelivery::initTestCase()
{
    QVERIFY(root_.isValid());
    // The folder for association 7 and club ABC has to exist beforehand, because a delivery does
    // not create it: a club without its folder fails on the first file.
    for (const char *sub : {"res/7ABC", "hist", "tlw"})
        QVERIFY(QDir(root_.path()).mkpath(sub));
    // histro: the history folder through a read-only account.
    server_ = std::make_unique<FtpServer>(QList<FtpServer::Account>{
        {root_.filePath("res"), "res", "pw-res"},
        {root_.filePath("hist"), "hist", "pw-hist"},
        {root_.filePath("hist"), "histro", "pw-hist", true},
        {root_.filePath("tlw"), "tlw", "pw-tlw"}});
    port_ = server_->start();
    // Skipping here skips the whole class, including the tests that never connect, such as
    // remoteNames().
    if (!port_)
        QSKIP("the loopback FTP server (python3-pyftpdlib) did not start");
}

void TestDelivery::cleanupTestCase() { server_.reset(); }

void TestDelivery::init()
{
    d_ = std::make_unique<FormDriver>();
    build_ = paths::map("C:\\NXROUT\\NET");
    nxrin_ = paths::map("C:\\NXRIN");
    nxrout_ = paths::map("C:\\NXROUT");
    QVERIFY(QDir().mkpath(build_));
    // The server keeps running between tests, so the club folder is emptied and made again.
    // Without this, files of an earlier test would show up in the listings compared later.
    QDir(root_.filePath("res/7ABC")).removeRecursively();
    QDir(root_.filePath("res")).mkpath("7ABC");
}

// A delivery with designated and juniors both on and all three accounts filled in, from which a
// test changes only what it is about. It reads port_ and the mapped folders, so it is valid only
// after initTestCase() and init().
delivery::Run TestDelivery::baseRun() const
{
    delivery::Run r;
    r.buildFolder = build_;
    r.designated = true;
    r.juniors = true;
    r.association = 7;
    // The trailing blank here, and those in the club and race names below, imitate padded table
    // fields. "ABC " must still lead to the folder 7ABC.
    r.clubCode = "ABC ";
    r.results = {"res", "pw-res", "127.0.0.1", QString::number(port_)};
    r.history.account = {"hist", "pw-hist", "127.0.0.1", QString::number(port_)};
    r.history.inFolder = nxrin_;
    r.history.clubName = "CLUBE COLUMBOFILO  ";
    r.history.raceYear = 2008;
    r.history.raceNumber = 5;
    r.history.raceName = "BADAJOZ ";
    // The date is handed in and not read from the clock, so dated names such as
    // clinxr20261226.html and the dates on the page can be written out in the tests.
    r.history.today = QDate(2026, 12, 26);
    r.members.account = {"tlw", "pw-tlw", "127.0.0.1", QString::number(port_)};
    r.members.inFolder = nxrin_;
    r.members.outFolder = nxrout_;
    return r;
}

// Each file's content carries its own name, so a file sent under another's name is caught. A
// delivery empties the build folder, so this must be called again before each further one.
void TestDelivery::buildAll()
{
    for (const QString &f : AllTen)
        QVERIFY(writeFile(QDir(build_).filePath(f), ("conteudo de " + f + "\r\n").toUtf8()));
}

void TestDelivery::remoteNames()
{
    QCOMPARE(delivery::remoteResultName(7, "ABC", "pc22.txt"), QString("7ABC/pc22.txt"));
    // The code is trimmed on both sides before it is joined to the association number: 12 and " AB
    // " give 12AB.
    QCOMPARE(delivery::remoteResultName(12, " AB ", "pc22.txt"), QString("12AB/pc22.txt"));
    // An empty port is enough to make an account incomplete. The extra parentheses are needed
    // because the macro would otherwise split its argument at the commas between the braces.
    QVERIFY(!(delivery::Account{"u", "p", "s", ""}.complete()));
    QVERIFY((delivery::Account{"u", "p", "s", "21"}.complete()));
}

void TestDelivery::folderDelivery()
{
    buildAll();
    QTemporaryDir target;
    // Two old files await the run: pc23.txt, which will not be delivered, and tc35.txt, which
    // will. The first has to disappear and the second has to be overwritten.
    QVERIFY(writeFile(target.filePath("pc23.txt"), "antigo"));
    QVERIFY(writeFile(target.filePath("tc35.txt"), "antigo"));
    delivery::Run r = baseRun();
    r.toFolder = true;
    // The trailing blanks have to be dropped, or the files would not land in the target folder.
    r.folder = target.path() + "  ";
    // Leaves out pc23.txt alone, so 10 - 1 = 9 files are expected in the target.
    r.designated = false;
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r);
    QCOMPARE(o.message, QString("Procedimento terminado."));
    QCOMPARE(o.title, QString("Alojamento de Classificações"));
    QVERIFY(o.ok);
    QVERIFY(!QFileInfo::exists(target.filePath("pc23.txt")));   // old one gone, no new one
    QCOMPARE(readFile(target.filePath("tc35.txt")), QByteArray("conteudo de tc35.txt\r\n"));
    QCOMPARE(QDir(target.path()).entryList(QDir::Files).size(), 9);
    // The build folder ends up empty, and that includes pc23.txt, which was built but not copied.
    QCOMPARE(QDir(build_).entryList(QDir::Files), QStringList());
}

void TestDelivery::folderCopyFailureIsTold()
{
    buildAll();
    QTemporaryDir target;
    QVERIFY(QDir(target.path()).mkdir("pc22.txt"));   // a folder in the way: the copy fails
    delivery::Run r = baseRun();
    r.toFolder = true;
    r.folder = target.path();
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r);
    QCOMPARE(o.title, QString("Aviso"));
    QVERIFY2(o.message.contains("pc22.txt"), qPrintable(o.message));
    QVERIFY(!o.ok);
    // The build folder is emptied after a failed copy too, so a second attempt needs the files
    // built again.
    QCOMPARE(QDir(build_).entryList(QDir::Files), QStringList());
}

void TestDelivery::ftpChain_data()
{
    QTest::addColumn<bool>("designated");
    QTest::addColumn<bool>("juniors");
    // Empty keeps the port of the running server; "none" makes ftpChain() clear it.
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("missing");       // a built file removed before the run
    QTest::addColumn<QString>("club");
    // What 7ABC must hold afterwards, also in the rows that deliver for another club: those must
    // leave it empty.
    QTest::addColumn<QStringList>("onServer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("printed");

    const QString ok = "Os ficheiros foram enviados sem anomalias.";
    const QString bad = "Existiram anomalias. Repita o processo, se voltar a originar erros, transcreva-os e envie-os para " +
                        delivery::supportEmail() + " juntamente com a sua identificação.";
    QTest::newRow("all ten") << true << true << "" << "" << "ABC" << AllTen << ok << 0;
    // Of the ten files, designated decides on pc23.txt and juniors on pc25, pc26, tc34 and tc35.
    // With both off, 10 - 1 - 4 = 5 remain.
    QTest::newRow("no juniors, no designated")
        << false << false << "" << "" << "ABC"
        << QStringList{"concurc.txt", "pc22.txt", "pc24.txt", "tc32.txt", "tc33.txt"} << ok << 0;
    // The chain stops at the first failure: the seven files before tc33.txt stay on the server,
    // tc34 and tc35 are not tried, and one error is printed.
    QTest::newRow("failure on tc33") << true << true << "" << "tc33.txt" << "ABC"
                                     << AllTen.mid(0, 7) << bad << 1;
    // There is no folder 7XYZ on the server, so the very first file fails.
    QTest::newRow("failure on concurc (no club folder)")
        << true << true << "" << "" << "XYZ" << QStringList{} << bad << 1;
    // Incomplete parameters are reported without an error line being printed, unlike a transfer
    // that fails.
    QTest::newRow("empty port") << true << true << "none" << "" << "ABC" << QStringList{}
                                << "Os parametros de internet não são válidos." << 0;
    // With the slash the code would name a folder inside another one, so it is refused and nothing
    // is sent.
    QTest::newRow("club code with a slash") << true << true << "" << "" << "A/B" << QStringList{}
                                            << "O código do clube escolhido não é válido." << 0;
}

void TestDelivery::ftpChain()
{
    QFETCH(bool, designated);
    QFETCH(bool, juniors);
    QFETCH(QString, port);
    QFETCH(QString, missing);
    QFETCH(QString, club);
    QFETCH(QStringList, onServer);
    QFETCH(QString, message);
    QFETCH(int, printed);
    buildAll();
    // The file must be removed after buildAll(), which would otherwise write it again.
    if (!missing.isEmpty())
        QFile::remove(QDir(build_).filePath(missing));
    delivery::Run r = baseRun();
    r.designated = designated;
    r.juniors = juniors;
    r.clubCode = club;
    r.historyOption = true;     // the history site has no files here: a history run would fail
    r.history.account.password = "wrong";
    if (port == "none")
        r.results.port.clear();
    QStringList texts;
    delivery::Progress p;
    // The list gathers the texts of both runs of a successful row, so the checks at the end cover
    // the two together.
    p.text = [&](const QString &s) { texts << s; };
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r, p);

    // Whether a row expects success is read from the start of its message, so a new success row
    // has to use the same wording.
    const bool success = message.startsWith("Os ficheiros");
    if (success) {
        // The history run was refused (wrong password): only its message would change.
        QCOMPARE(o.message, QString("Não foi efectuada a ligação à página de actualizações."));
        // The second run, without the history step, is the one that shows the row's own message.
        // The first has already emptied the build folder, so the files are built again.
        r.historyOption = false;
        buildAll();
        const auto o2 = delivery::deliver(ftp, db, r, p);
        QCOMPARE(o2.message, message);
        QVERIFY(o2.ok);
    } else {
        // The history option is on here as well, yet the message is about the results: after a
        // failed chain the history step does not take over the outcome.
        QCOMPARE(o.message, message);
        QVERIFY(!o.ok);
    }
    // This looks at the first run. The successful rows expect 0, so the refused history login adds
    // no printed line.
    QCOMPARE(o.printed.size(), printed);
    QStringList got = QDir(root_.filePath("res/7ABC")).entryList(QDir::Files);
    // entryList() returns names in sorted order while the rows list them in sending order, so the
    // expected list is sorted before the comparison.
    std::sort(onServer.begin(), onServer.end());
    QCOMPARE(got, onServer);
    for (const QString &f : onServer)
        QCOMPARE(readFile(root_.filePath("res/7ABC/" + f)), ("conteudo de " + f + "\r\n").toUtf8());
    QCOMPARE(QDir(build_).entryList(QDir::Files), QStringList());
    if (!designated && success)
        QVERIFY(!texts.contains("Enviando classificações de Provas - Pombos Designados ...."));
    if (port.isEmpty() && club == "ABC")
        QVERIFY(texts.contains("Enviando classificações de Provas - Pombos na Prova ...."));
}

void TestDelivery::wrongPasswordGivesErrorText()
{
    buildAll();
    delivery::Run r = baseRun();
    r.results.password = "errada";
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r);
    QCOMPARE(o.message, QString("A ligação não foi possivel. Teste aceder à Internet por outro programa (Internet Explorer, por ex.) ou não tem permissões."));
    QCOMPARE(o.title, QString("Aviso"));
    // One line for the refused login, not one for each of the ten files.
    QCOMPARE(o.printed.size(), 1);
    QVERIFY(!o.printed[0].isEmpty());
    QVERIFY(!o.printed[0].contains("errada"));      // the password never shows
    QCOMPARE(QDir(build_).entryList(QDir::Files), QStringList());
}

void TestDelivery::historyEntry()
{
    delivery::HistoryInput in;
    in.clubName = " CLUBE ";
    in.raceYear = 2008;
    in.raceNumber = 5;
    in.raceName = "BADAJOZ  ";
    // The race number is right-aligned in three places, so 5 becomes "  5" and 123 fills them.
    // Names are trimmed, and the note with its dash appears only when there is one.
    QCOMPARE(delivery::historyEntry(in), QString("CLUBE - 2008/  5 BADAJOZ"));
    in.note = " final ";
    in.raceNumber = 123;
    QCOMPARE(delivery::historyEntry(in), QString("CLUBE - 2008/123 BADAJOZ - final"));
}

// Puts a complete history site into the hist folder: the old page, five page pieces, the account
// table and the update log. With `club` off every name starts with "a", the set used for the other
// entity.
void TestDelivery::seedHistory(bool club, int logRows, int accountNumber)
{
    const QString dir = root_.filePath("hist");
    // Emptied first, since the folder outlives a test: dated copies or a changed page from an
    // earlier one would upset the checks for files that must not exist.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString a = club ? "" : "a";
    QVERIFY(writeFile(dir + "/" + a + "clinxr.html", "<html>velha</html>"));
    QVERIFY(writeFile(dir + "/" + a + "clinxr_vazio_1.txt", "<p1>"));
    QByteArray p2 = "<p2>";
    // Twenty slots, numbered with two digits from 01 to 20. The brackets and bars let a test read
    // from the finished page which value went into which marker.
    for (int i = 1; i <= 20; ++i)
        p2 += QStringLiteral("[__data%1|__nome%1|__seccao%1|__site%1|__var1%1|__var2%1]")
                  .arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    QVERIFY(writeFile(dir + "/" + a + "clinxr_vazio_2.txt", p2));
    QVERIFY(writeFile(dir + "/" + a + "clinxr_vazio_3.txt", "<p3 __nome01>"));
    // The piece for one account, repeated for each of them on the club's page. Counting "{" in the
    // result therefore counts the accounts shown.
    QVERIFY(writeFile(dir + "/" + a + "clinxr_vazio_4.txt", "{__ynome|__ysite|__ytun|__ydatacriacao|__ydataactualizacao|__yalt}"));
    QVERIFY(writeFile(dir + "/" + a + "clinxr_vazio_5.txt", "<p5>"));

    dbf::File acc;
    QVERIFY(acc.create({N("numero", 3), C("nome", 40), C("link", 60), C("imagem", 60), D("data"), D("data_alt"),
                        C("alt", 80), C("var1", 20), C("var2", 20)}));
    // The wanted account sits in the middle, at record 1, between accounts 3 and 9, so updating
    // the first or the last record by mistake would be seen.
    for (int n : {3, accountNumber, 9}) {
        const qint64 r = acc.appendBlank();
        acc.setValue(r, "numero", n);
        acc.setValue(r, "nome", QString("Conta %1").arg(n));
        acc.setValue(r, "link", QString("http://c%1.pt").arg(n));
        acc.setValue(r, "imagem", QString("c%1.jpg").arg(n));
        acc.setValue(r, "data", QDate(2001, 2, 3));
        // The day is the account number, so account 3 shows 03/01/2020 for as long as its record
        // is left alone.
        acc.setValue(r, "data_alt", QDate(2020, 1, n));
        acc.setValue(r, "alt", "antiga");
    }
    QVERIFY(acc.save(dir + "/" + a + "cli_nxr.nxr"));
    dbf::File log;
    QVERIFY(log.create({D("data_alt"), C("nome", 40), C("alt", 80), C("link", 60), C("var1", 20), C("var2", 20)}));
    // A higher number means a newer row: row 1 is dated 02/01/2020 and row 3 is dated 04/01/2020.
    for (int i = 1; i <= logRows; ++i) {
        const qint64 r = log.appendBlank();
        log.setValue(r, "data_alt", QDate(2020, 1, 1).addDays(i));
        log.setValue(r, "nome", QString("Antiga %1").arg(i));
        log.setValue(r, "alt", QString("alt %1").arg(i));
    }
    QVERIFY(log.save(dir + "/" + a + "actualiza.nxr"));
}

void TestDelivery::historyClubEntity()
{
    seedHistory(true, 3, 7);
    // Read before the delivery, because the run replaces the table on the server; the dated copy
    // is compared with it later.
    const QByteArray oldAcc = readFile(root_.filePath("hist/cli_nxr.nxr"));
    buildAll();
    delivery::Run r = baseRun();
    r.historyOption = true;
    // A leftover with the very name the run will use for its dated copy. It must not block the
    // run, nor reach the server in place of the real copy.
    QVERIFY(writeFile(nxrin_ + "/cli_nxr20261226.nxr", "dated copy of an earlier run"));
    QStringList captions;
    delivery::Progress p;
    p.caption = [&](const QString &s) { captions << s; };
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r, p);
    QCOMPARE(o.message, QString("Os ficheiros foram enviados sem anomalias."));
    QCOMPARE(o.title, QString("Alojamento de Classificações"));
    QVERIFY(o.ok);
    QVERIFY(captions.contains("Actualização de Histórico - Aguarde S.F.F."));
    const QString entry = "CLUBE COLUMBOFILO - 2008/  5 BADAJOZ";

    const QString page = QString::fromLatin1(readFile(root_.filePath("hist/clinxr.html")));
    // The new entry takes slot 01 and the old ones follow from the newest, so "Antiga 3" comes
    // next. The link comes from the account record, and var1 and var2 are empty.
    QVERIFY2(page.startsWith("<p1><p2>[26/12/2026|Conta 7|" + entry + "|http://c7.pt||][04/01/2020|Antiga 3|alt 3|||]"),
             qPrintable(page));
    QVERIFY(page.contains("[02/01/2020|Antiga 1|alt 1|||][|||||]"));   // slot 04 the oldest, 05 empty
    // Slots are filled in the text assembled up to piece 2: a marker in piece 3 stays as written.
    QVERIFY(page.contains("][|||||]<p3 __nome01>{"));
    // The updated account already shows the new date and entry, so its record is changed before
    // this part of the page is put together.
    QVERIFY(page.contains("{Conta 7|http://c7.pt|c7.jpg|03/02/2001|26/12/2026|" + entry + "}"));
    QVERIFY(page.contains("{Conta 3|http://c3.pt|c3.jpg|03/02/2001|03/01/2020|antiga}"));
    QVERIFY(page.endsWith("<p5>"));
    QCOMPARE(page.count("{"), 3);

    dbf::File acc;
    QVERIFY(acc.open(root_.filePath("hist/cli_nxr.nxr")));
    // Records count from 0: record 1 is account 7, the one to change, and record 0 is account 3,
    // which must keep its old text.
    QCOMPARE(acc.date(1, "data_alt"), QDate(2026, 12, 26));
    QCOMPARE(acc.text(1, "alt"), entry);
    QCOMPARE(acc.text(0, "alt"), QString("antiga"));
    dbf::File log;
    QVERIFY(log.open(root_.filePath("hist/actualiza.nxr")));
    // Three seeded rows plus the new one, which is added at the end as record 3 although the page
    // shows it first.
    QCOMPARE(log.count(), 4);
    QCOMPARE(log.text(3, "nome"), QString("Conta 7"));
    QCOMPARE(log.text(3, "link"), QString("http://c7.pt"));
    // Dated copies: the files as they were before.
    QCOMPARE(readFile(root_.filePath("hist/cli_nxr20261226.nxr")), oldAcc);
    QCOMPARE(readFile(root_.filePath("hist/clinxr20261226.html")), QByteArray("<html>velha</html>"));
    QVERIFY(QFileInfo::exists(root_.filePath("hist/actualiza20261226.nxr")));
    // The page stays in pagina; C:\NXRIN keeps nothing of the run.
    const auto rows = d_->rows("SELECT geral1 FROM pagina WHERE _deleted=0");
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows[0].value("geral1").toString(), page);
    // The leftover written before the run is gone as well.
    QCOMPARE(QDir(nxrin_).entryList(QDir::Files), QStringList());
}

void TestDelivery::historyThirtyRowsAndOtherEntity()
{
    // 30 old rows for 20 slots: the new entry takes one, so the 19 newest remain, from 30 down to
    // 12, and row 11 is the first to drop out.
    seedHistory(false, 30, 4);
    buildAll();
    delivery::Run r = baseRun();
    r.historyOption = true;
    r.history.clubEntity = false;
    // For the other entity the account number comes from this text and not from the association.
    r.history.aloja = "4";
    r.history.note = "nota";
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r);
    QCOMPARE(o.message, QString("Os ficheiros foram enviados sem anomalias."));
    const QString page = QString::fromLatin1(readFile(root_.filePath("hist/aclinxr.html")));
    QVERIFY2(page.startsWith("<p1><p2>[26/12/2026|Conta 4|CLUBE COLUMBOFILO - 2008/  5 BADAJOZ - nota|"), qPrintable(page));
    QVERIFY(page.contains("Antiga 12|"));        // the 19 newest old rows
    QVERIFY(!page.contains("Antiga 11|"));
    QVERIFY(!page.contains("{"));                 // no site entries
    QVERIFY(page.endsWith("<p5>"));
    for (const char *f : {"aclinxr20261226.html", "acli_nxr20261226.nxr", "aactualiza20261226.nxr"})
        QVERIFY(QFileInfo::exists(root_.filePath(QString("hist/") + f)));
}

void TestDelivery::historyValuesAreText()
{
    // Names, notes and links reach the page as text, each marker filled once.
    seedHistory(true, 1, 7);
    const QString hist = root_.filePath("hist");
    // An account marker in piece 1 is filled as well, by the first account in the table: the page
    // is expected to start with the link of account 3.
    QVERIFY(writeFile(hist + "/clinxr_vazio_1.txt", "<p1 __ysite>"));
    dbf::File acc;
    QVERIFY(acc.open(hist + "/cli_nxr.nxr"));
    // An ampersand in an accepted link has to arrive on the page as &amp;.
    acc.setValue(1, "link", QString("https://c7.pt/?a=1&b=2"));
    // Only the script link here and the ftp link in the log are left out of the page, both as
    // empty text; the http and https links are kept.
    acc.setValue(2, "link", QString("javascript:alert(1)"));
    // A name that looks like a marker. It has to stay as written and must not be replaced by a
    // name in a later step; "__site01" in the log and "__nome01" as race name test the same for
    // the slots.
    acc.setValue(2, "nome", QString("__ynome<b>"));
    acc.setValue(2, "imagem", QString("x\"y.jpg"));
    QVERIFY(acc.save(hist + "/cli_nxr.nxr"));
    dbf::File log;
    QVERIFY(log.open(hist + "/actualiza.nxr"));
    log.setValue(0, "nome", QString("O'Neil <i>"));
    log.setValue(0, "alt", QString("__site01"));
    log.setValue(0, "link", QString("ftp://c1.pt"));
    QVERIFY(log.save(hist + "/actualiza.nxr"));
    buildAll();
    delivery::Run r = baseRun();
    r.historyOption = true;
    r.history.clubName = "Clube <Sol> & Mar";
    r.history.raceName = "__nome01";
    r.history.note = "<script>";
    FtpClient ftp;
    Db db(d_->dataDir());
    QCOMPARE(delivery::deliver(ftp, db, r).message, QString("Os ficheiros foram enviados sem anomalias."));
    // The markup characters are escaped, while "__nome01" stays as typed although slot 01 has a
    // marker of that name.
    const QString entry = "Clube &lt;Sol&gt; &amp; Mar - 2008/  5 __nome01 - &lt;script&gt;";
    const QString page = QString::fromLatin1(readFile(hist + "/clinxr.html"));
    QVERIFY2(page.startsWith("<p1 http://c3.pt><p2>[26/12/2026|Conta 7|" + entry + "|https://c7.pt/?a=1&amp;b=2||]"
                             "[02/01/2020|O&#39;Neil &lt;i&gt;|__site01|||][|||||]"),
             qPrintable(page));
    QVERIFY2(page.contains("{Conta 7|https://c7.pt/?a=1&amp;b=2|c7.jpg|03/02/2001|26/12/2026|" + entry + "}"), qPrintable(page));
    QVERIFY2(page.contains("{__ynome&lt;b&gt;||x&quot;y.jpg|03/02/2001|09/01/2020|antiga}"), qPrintable(page));
    // The tables keep the entry as it was typed.
    QVERIFY(acc.open(hist + "/cli_nxr.nxr"));
    // Escaping is done only for the page. Storing escaped text in the table would make it escaped
    // twice on the next run.
    QCOMPARE(acc.text(1, "alt"), QString("Clube <Sol> & Mar - 2008/  5 __nome01 - <script>"));
}

void TestDelivery::historyNoAccountRow()
{
    // The accounts are 3, 4 and 9, so there is none numbered 0 to be found.
    seedHistory(false, 1, 4);
    buildAll();
    delivery::Run r = baseRun();
    r.historyOption = true;
    r.history.clubEntity = false;     // __nxr_aloja empty: only a row numbered 0 would do
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r);
    QCOMPARE(o.message, "Existem problemas na actualização de histórico - não tem conta aberta. Contacte-nos para " +
                            delivery::supportEmail() + " reportando este erro.");
    QVERIFY(!o.ok);
    QCOMPARE(readFile(root_.filePath("hist/aclinxr.html")), QByteArray("<html>velha</html>"));   // nothing sent
    QVERIFY(!QFileInfo::exists(root_.filePath("hist/aclinxr20261226.html")));
}

void TestDelivery::historyFetchFailure()
{
    seedHistory(true, 1, 7);
    // Piece 4 is removed so that one fetch fails with another still to come after it.
    QFile::remove(root_.filePath("hist/clinxr_vazio_4.txt"));
    buildAll();
    delivery::Run r = baseRun();
    r.historyOption = true;
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r);
    QCOMPARE(o.message, "Existiram anomalias na actualização de histórico. Repita o processo e se voltar a dar erro descreva-o para " +
                            delivery::supportEmail() + " juntamente com os seus dados.");
    QCOMPARE(o.title, QString("Alojamento de Classificações"));
    QCOMPARE(o.printed.size(), 1);                 // the one failed fetch; the others were made
    // Piece 5 is there although piece 4 failed before it: a failed fetch does not end the
    // fetching. What was fetched stays in the folder in this case.
    QVERIFY(QFileInfo::exists(nxrin_ + "/clinxr_vazio_5.txt"));
    QCOMPARE(readFile(root_.filePath("hist/clinxr.html")), QByteArray("<html>velha</html>"));
    QVERIFY(!QFileInfo::exists(root_.filePath("hist/clinxr20261226.html")));
    QCOMPARE(QDir(root_.filePath("res/7ABC")).entryList(QDir::Files).size(), 10);   // results stand
}

void TestDelivery::historySendFailure()
{
    seedHistory(true, 1, 7);
    buildAll();
    delivery::Run r = baseRun();
    r.historyOption = true;
    r.history.account.user = "histro";             // may read, not write
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r);
    QCOMPARE(o.message, "Existiram anomalias no envio da actualização de histórico. Repita o processo e se voltar a dar erro descreva-o para " +
                            delivery::supportEmail() + " juntamente com os seus dados.");
    // The page, the account table and the log, each with its dated copy, make six. Unlike the
    // results chain, this step goes on after a failure.
    QCOMPARE(o.printed.size(), 6);                 // all six sends were tried
    QVERIFY(!o.ok);
    // After a failed send the folder is cleared, whereas a failed fetch leaves the fetched files
    // behind.
    QCOMPARE(QDir(nxrin_).entryList(QDir::Files), QStringList());
}

void TestDelivery::flightMinutesAndScramble()
{
    // Rounded to the nearest minute, with half a minute going up: 62 min 30 s gives 63 and 62 min
    // 29 s gives 62. An empty time counts as 0.
    QCOMPARE(delivery::flightMinutes("01:02:30"), 63);
    QCOMPARE(delivery::flightMinutes("01:02:29"), 62);
    QCOMPARE(delivery::flightMinutes(""), 0);
    // Only the seven digits before the slash are changed; the length and the "/24" are kept, so
    // the year can still be read.
    const QString s = delivery::scrambleRing("1234567/24");
    QCOMPARE(s.size(), 10);
    QCOMPARE(s.right(3), QString("/24"));
    QVERIFY(s.left(7) != "1234567");
    QCOMPARE(delivery::scrambleMember("00042").size(), 5);
    QVERIFY(delivery::scrambleMember("00042") != "00042");
}

// Seeds one subscriber with something to send, member 42 of club XYZ, surrounded by rows that must
// be left out. It writes into the tlw folder, so memberUpload() has to empty that folder before
// calling it.
void TestDelivery::seedMovements()
{
    Db db(d_->dataDir());
    Table c(db, "concurso", "concurso");
    QVERIFY2(c.isOpen(), qPrintable(c.lastError()));
    QVERIFY(c.append({{"ano", 2008}, {"numero", 1}, {"nome", "BADAJOZ"}, {"data", QDate(2008, 4, 5)}, {"tipo", "V"},
                      {"oficial", "S"}, {"meridiana", 100}, {"perpendic", 200}, {"grau1", "038"}, {"tempomorto", "00:00:00"}}));
    // Race 2 has no date and is not official, in contrast to race 1.
    QVERIFY(c.append({{"ano", 2008}, {"numero", 2}, {"nome", "TREINO"}, {"tipo", "V"}, {"oficial", "N"}}));
    Table m(db, "tmov", "tmov");
    QVERIFY(m.append({{"ano", 2008}, {"numero", 1}, {"associacao", 7}, {"colectivid", "XYZ"}, {"concorre", 42},
                      {"anilha", "1234567/07"}, {"tempovoo", "01:02:30"}, {"lgpombo", 3}}));
    // This ring is not in tpombos, so the uploaded row has no sex to show.
    QVERIFY(m.append({{"ano", 2008}, {"numero", 2}, {"associacao", 7}, {"colectivid", "XYZ"}, {"concorre", 42},
                      {"anilha", "7654321/07"}, {"tempovoo", "01:02:29"}}));
    // Member 8 has a movement and a pigeon but is not in the subscriber table below, so nothing
    // may be sent for him.
    QVERIFY(m.append({{"ano", 2008}, {"numero", 1}, {"associacao", 7}, {"colectivid", "XYZ"}, {"concorre", 8},
                      {"anilha", "1111111/07"}, {"tempovoo", "02:00:00"}}));
    QVERIFY(m.append({{"ano", 2008}, {"numero", 3}, {"associacao", 7}, {"colectivid", "XYZ"}, {"concorre", 42},
                      {"anilha", "7654321/07"}, {"tempovoo", "00:10:00"}}));   // its race is gone
    // Another club's member 42 is not this member.
    QVERIFY(m.append({{"ano", 2008}, {"numero", 1}, {"associacao", 7}, {"colectivid", "ZZZ"}, {"concorre", 42},
                      {"anilha", "2222222/07"}}));
    Table p(db, "tpombos", "tpombos");
    QVERIFY(p.append({{"anilha", "1234567/07"}, {"numero", 42}, {"sexo", "M"}, {"associacao", 7}, {"colectivid", "XYZ"}}));
    // Same member number but another association and club. It must appear in the pigeon file all
    // the same, which goes by number alone.
    QVERIFY(p.append({{"anilha", "0000001/07"}, {"numero", 42}, {"sexo", "F"}, {"associacao", 9}, {"colectivid", "OUT"}}));
    QVERIFY(p.append({{"anilha", "1111111/07"}, {"numero", 8}, {"sexo", "F"}}));

    dbf::File subs;
    QVERIFY(subs.create({N("numero", 5)}));
    // Number 5 subscribes but has no movements or pigeons here, so no folder is expected for it.
    for (int n : {42, 5}) {
        const qint64 r = subs.appendBlank();
        subs.setValue(r, "numero", n);
    }
    QVERIFY(subs.save(root_.filePath("tlw/tbclitlw.nxr")));
}

void TestDelivery::memberUpload_data()
{
    QTest::addColumn<bool>("club");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("moveFile");
    // For a club the name is "c", the code filled up with "y" to three characters, and the member
    // in five digits: AB gives cABy00042 and A gives cAyy00042.
    QTest::newRow("club, two-letter code") << true << "AB" << "cABy00042.nxr";
    QTest::newRow("club, one-letter code") << true << "A" << "cAyy00042.nxr";
    // With a three-letter code the expected name carries XYZ, the club of the seeded movements,
    // and not the ABC of the run.
    QTest::newRow("club, three-letter code") << true << "ABC" << "cXYZ00042.nxr";
    QTest::newRow("other entity") << false << "ABC" << "a00042.nxr";
}

void TestDelivery::memberUpload()
{
    QFETCH(bool, club);
    QFETCH(QString, code);
    QFETCH(QString, moveFile);
    QDir(root_.filePath("tlw")).removeRecursively();
    QDir().mkpath(root_.filePath("tlw"));
    seedMovements();
    // The results go out in the same delivery and need the folder of this row's club, since it is
    // not created for them. init() makes only 7ABC.
    QDir(root_.filePath("res")).mkpath("7" + code);
    buildAll();
    delivery::Run r = baseRun();
    r.clubCode = code;
    r.memberUpload = true;
    r.members.clubEntity = club;
    FtpClient ftp;
    Db db(d_->dataDir());
    const auto o = delivery::deliver(ftp, db, r);
    QCOMPARE(o.message, QString("Os ficheiros foram enviados sem anomalias."));

    // One folder, for member 42. Neither subscriber 5 nor member 8 gets one.
    QCOMPARE(QDir(root_.filePath("tlw")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"00042"});
    QStringList files = QDir(root_.filePath("tlw/00042")).entryList(QDir::Files);
    QStringList want = {moveFile, "p00042.nxr"};
    std::sort(want.begin(), want.end());
    QCOMPARE(files, want);

    dbf::File mv;
    QVERIFY(mv.open(root_.filePath("tlw/00042/" + moveFile)));
    // Member 42 of XYZ in races 1, 2 and 3. The row of member 8 and the one of club ZZZ are left
    // out.
    QCOMPARE(mv.count(), 3);
    // Race 3 has no row in concurso. Its movement is still sent, with name, flag and date blank,
    // and with the flight time, which comes from the movement itself: 00:10:00 gives 10.
    QCOMPARE(mv.text(2, "nome_concu"), QString());
    QCOMPARE(mv.text(2, "oficial"), QString());
    QCOMPARE(mv.date(2, "data"), QDate());
    QCOMPARE(mv.num(2, "tempovoo"), 10);
    QCOMPARE(mv.text(0, "nome_concu"), QString("BADAJOZ"));
    // The flag in the file is the opposite of the one in concurso: race 1 is seeded with S and
    // arrives as N, race 2 the other way round.
    QCOMPARE(mv.text(0, "oficial"), QString("N"));
    QCOMPARE(mv.text(1, "oficial"), QString("S"));
    QCOMPARE(mv.num(0, "tempovoo"), 63);
    QCOMPARE(mv.num(1, "tempovoo"), 62);
    QCOMPARE(mv.text(0, "sexo"), QString("M"));
    QCOMPARE(mv.text(1, "sexo"), QString());
    QCOMPARE(mv.num(0, "mer_concu"), 100);
    QCOMPARE(mv.date(0, "data"), QDate(2008, 4, 5));
    for (qint64 i = 0; i < 3; ++i) {
        QCOMPARE(mv.text(i, "enc"), QString("S"));
        QCOMPARE(mv.text(i, "anilha").right(3), QString("/07"));
    }
    // Ring and member number are changed in the movement file, while the pigeon file checked below
    // holds both as they are. The number field is numeric, so the five-digit text is compared as
    // an integer.
    QCOMPARE(mv.text(0, "anilha"), delivery::scrambleRing("1234567/07"));
    QCOMPARE(mv.num(0, "numero"), delivery::scrambleMember("00042").toInt());

    dbf::File pg;
    QVERIFY(pg.open(root_.filePath("tlw/00042/p00042.nxr")));
    QCOMPARE(pg.fields().size(), 3);
    QCOMPARE(pg.count(), 2);
    QCOMPARE(pg.text(0, "anilha"), QString("0000001/07"));   // ring order, any club
    QCOMPARE(pg.num(1, "numero"), 42);

    // The fetched subscriber table stays in the input folder after the run, whereas the member
    // files built in the output folder are removed once they are sent.
    QVERIFY(QFileInfo::exists(nxrin_ + "/tbclitlw.nxr"));
    QCOMPARE(QDir(nxrout_).entryList(QDir::Files), QStringList());
}

// The Q_OBJECT class lives in this .cpp, so its generated .moc is included after it.
QTEST_MAIN(TestDelivery)
#include "tst_delivery.moc"

// The FTP client against a loopback server (python3-pyftpdlib) in a
// temporary folder: send, fetch, refusals, a server that is down or silent.
#include "helpers.h"

#include "platform/ftp.h"
#include "support/ftpserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace zrm;

namespace {

// Drives FtpClient against a real server on the loopback address and checks the result on disk.
// The server shares root_ while the client's own files lie in work_, so a test can prepare or
// inspect either side without going through FTP. initTestCase starts the server once and keeps its
// port for the tests that need it, each of which opens its own client. Two tests use small Python
// sockets instead, to stand for a server that is down or silent. Failures are judged by the
// Portuguese text in lastError() and by what is left in the folders.
const QString User = QStringLiteral("clube");
// wrongPassword() also searches the error message for this text, so it must not be a word that a
// message could contain by itself.
const QString Password = QStringLiteral("s3gr3do-t3ste");

} // namespace

// initTestCase and cleanupTestCase run once, before the first and after the last test. Files stay
// in both folders from one test to the next, so a test that expects a file to be missing needs a
// name no earlier test has made.
class TestFtp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sendAndFetch();
    void namesWithSpacesAndAccents();
    void missingRemoteFolder();
    void fetchOfMissingFileKeepsLocalFile();
    void wrongPassword();
    void serverDown();
    void silentServerTimesOut();
    void refusesBadValues_data();
    void refusesBadValues();
    void windowKeepsRunningDuringTransfer();
    void closeIsHarmlessAndReopenStartsAfresh();

private:
    QString local(const QString &name) const { return work_.filePath(name); }
    QString remote(const QString &name) const { return root_.filePath(name); }

    QTemporaryDir root_;      // what the server shares
    QTemporaryDir work_;      // our local files
    // Declared after root_, so it is destroyed before the folder it shares.
    std::unique_ptr<FtpServer> server_;
    int port_ = 0;
};

void TestFtp::initTestCase()
{
    QVERIFY(root_.isValid() && work_.isValid());
    // A send does not create remote folders by default, so the one used by several tests has to
    // exist beforehand.
    QVERIFY(QDir(root_.path()).mkpath("7ABC"));
    server_ = std::make_unique<FtpServer>(QList<FtpServer::Account>{{root_.path(), User, Password}});
    port_ = server_->start();
    // start() gives 0 on failure. A skip in initTestCase skips every test of the class, so a
    // machine without the server does not report failures.
    if (!port_)
        QSKIP("the loopback FTP server (python3-pyftpdlib) did not start");
}

void TestFtp::cleanupTestCase() { server_.reset(); }

void TestFtp::sendAndFetch()
{
    QByteArray content;
    // All 256 byte values, with NUL and lone CR and LF among them, show that nothing is converted
    // on the way. With the 14 bytes added below, 270 times 300 makes 81,000 bytes.
    for (int i = 0; i < 256; ++i)
        content += char(i);
    content += "linha\r\nfinal\r\n";
    content = content.repeated(300);                   // binary, some 80 KB
    QVERIFY(formats::writeFile(local("pc22.txt"), content));

    FtpClient ftp;
    QVERIFY2(ftp.open(User, Password, "127.0.0.1", QString::number(port_)), qPrintable(ftp.lastError()));
    QVERIFY(ftp.isOpen());
    QVERIFY2(ftp.send("7ABC/pc22.txt", local("pc22.txt")), qPrintable(ftp.lastError()));
    QCOMPARE(formats::readFile(remote("7ABC/pc22.txt")), content);
    // A successful call leaves no message.
    QCOMPARE(ftp.lastError(), QString());

    // A second send replaces the remote file; a fetch replaces the local one.
    QVERIFY(formats::writeFile(local("pc22.txt"), "novo\r\n"));
    QVERIFY(ftp.send("7ABC/pc22.txt", local("pc22.txt")));
    // Six bytes replace 81,000, so any remainder of the first file would show.
    QCOMPARE(formats::readFile(remote("7ABC/pc22.txt")), QByteArray("novo\r\n"));
    QVERIFY(formats::writeFile(remote("clubes.nxr"), content));
    QVERIFY(formats::writeFile(local("clubes.nxr"), "antigo, mais comprido do que o novo? não"));
    QVERIFY2(ftp.fetch("clubes.nxr", local("clubes.nxr")), qPrintable(ftp.lastError()));
    QCOMPARE(formats::readFile(local("clubes.nxr")), content);
    // An empty remote file gives an empty local file.
    QVERIFY(formats::writeFile(remote("vazio.txt"), QByteArray()));
    QVERIFY(ftp.fetch("vazio.txt", local("vazio.txt")));
    // The file must exist even though no data arrives to be written.
    QVERIFY(QFileInfo::exists(local("vazio.txt")));
    QCOMPARE(QFileInfo(local("vazio.txt")).size(), 0);
    ftp.close();
    QVERIFY(!ftp.isOpen());
}

void TestFtp::namesWithSpacesAndAccents()
{
    FtpClient ftp;
    QVERIFY2(ftp.open(User, Password, QStringLiteral("ftp://127.0.0.1"), QString::number(port_)),
             qPrintable(ftp.lastError()));
    QVERIFY(QDir(root_.path()).mkpath("pasta com espaços"));
    QVERIFY(formats::writeFile(local("a b.txt"), "conteúdo"));
    // In a URL, # starts a fragment and %20 stands for a blank. Here both are plain characters of
    // the file name, and reading the file through remote() proves they reach the server unchanged.
    const QString name = QStringLiteral("pasta com espaços/resultado da prova #1 %20.txt");
    QVERIFY2(ftp.send(name, local("a b.txt")), qPrintable(ftp.lastError()));
    QCOMPARE(formats::readFile(remote(name)), QByteArray("conteúdo"));
    QVERIFY2(ftp.fetch(name, local("de volta.txt")), qPrintable(ftp.lastError()));
    QCOMPARE(formats::readFile(local("de volta.txt")), QByteArray("conteúdo"));
}

void TestFtp::missingRemoteFolder()
{
    QVERIFY(formats::writeFile(local("p.nxr"), "x"));
    FtpClient ftp;
    QVERIFY(ftp.open(User, Password, "127.0.0.1", QString::number(port_)));
    QVERIFY(!ftp.send("00042/p00042.nxr", local("p.nxr")));
    QVERIFY(!ftp.lastError().isEmpty());
    // The refused send must not leave the folder behind either.
    QVERIFY(!QFileInfo::exists(remote("00042")));
    // The connection still serves after a refusal.
    ftp.setCreateFolders(true);
    QVERIFY2(ftp.send("00042/p00042.nxr", local("p.nxr")), qPrintable(ftp.lastError()));
    QCOMPARE(formats::readFile(remote("00042/p00042.nxr")), QByteArray("x"));
    // The message of the earlier refusal is gone after a success.
    QCOMPARE(ftp.lastError(), QString());
    // A local file that does not exist.
    QVERIFY(!ftp.send("7ABC/x.txt", local("nao_existe.txt")));
    QVERIFY(ftp.lastError().contains("nao_existe.txt"));
}

void TestFtp::fetchOfMissingFileKeepsLocalFile()
{
    QVERIFY(formats::writeFile(local("clinxr.html"), "página anterior"));
    FtpClient ftp;
    QVERIFY(ftp.open(User, Password, "127.0.0.1", QString::number(port_)));
    QVERIFY(!ftp.fetch("clinxr.html", local("clinxr.html")));
    QVERIFY2(ftp.lastError().contains("clinxr.html"), qPrintable(ftp.lastError()));
    // The old page survives a failed fetch, so the local file may not be emptied before the server
    // has delivered.
    QCOMPARE(formats::readFile(local("clinxr.html")), QByteArray("página anterior"));
    QVERIFY(!ftp.fetch("nada.txt", local("nada.txt")));
    // With no earlier local file, a failed fetch must not leave an empty one.
    QVERIFY(!QFileInfo::exists(local("nada.txt")));
    // Into a local folder that does not exist.
    QVERIFY(formats::writeFile(remote("c.txt"), "c"));
    // The remote file exists, so the failure can only come from the local side.
    QVERIFY(!ftp.fetch("c.txt", local("no/such/c.txt")));
    QVERIFY(!ftp.lastError().isEmpty());
}

void TestFtp::wrongPassword()
{
    FtpClient ftp;
    const QString wrong = QStringLiteral("errada-123");
    QVERIFY(!ftp.open(User, wrong, "127.0.0.1", QString::number(port_)));
    QVERIFY(!ftp.isOpen());
    const QString e = ftp.lastError();
    QVERIFY2(e.contains("recusou o utilizador ou a palavra-passe"), qPrintable(e));
    // Neither the password tried nor the right one may appear in a message that the user sees.
    QVERIFY(!e.contains(wrong));
    QVERIFY(!e.contains(Password));
    QVERIFY(formats::writeFile(local("x.txt"), "x"));
    QVERIFY(!ftp.send("x.txt", local("x.txt")));
    // After a refused open() the client has no connection and send() says so itself.
    QVERIFY(ftp.lastError().contains("Não há ligação"));
    QVERIFY(!QFileInfo::exists(remote("x.txt")));
}

void TestFtp::serverDown()
{
    // A port nobody listens on: taken, then given back.
    int port = 0;
    {
        QProcess p;
        // Binding to port 0 lets the system pick a free port. The script prints it and ends
        // without ever listening, so a connection to it is refused.
        port = FtpServer::startPython(p, {"-c", "import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); "
                                                "print('port', s.getsockname()[1], flush=True)"});
        QVERIFY(port);
        // Waits until the script has ended and its socket is closed before the client tries the
        // port.
        p.waitForFinished(5000);
    }
    FtpClient ftp;
    QElapsedTimer t;
    t.start();
    QVERIFY(!ftp.open(User, Password, "127.0.0.1", QString::number(port)));
    QVERIFY2(ftp.lastError().contains("Não foi possível ligar"), qPrintable(ftp.lastError()));
    QVERIFY(t.elapsed() < 10000);
    QVERIFY(!ftp.isOpen());
}

void TestFtp::silentServerTimesOut()
{
    // Accepts the connection and never says a word.
    QProcess silent;
    // An FTP server speaks first, so the client connects and then waits for a greeting. The flush
    // sends the port through the pipe at once, and keeping the accepted socket in c holds the
    // connection open during the sleep.
    const int port = FtpServer::startPython(
        silent, {"-c", "import socket, time; s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(5); "
                       "print('port', s.getsockname()[1], flush=True); c = s.accept(); time.sleep(60)"});
    QVERIFY(port);
    FtpClient ftp;
    ftp.setConnectTimeout(1);
    QElapsedTimer t;
    t.start();
    QVERIFY(!ftp.open(User, Password, "127.0.0.1", QString::number(port)));
    // The one-second limit must cover the wait for the greeting as well as the connection. Eight
    // seconds leave room for a slow machine and stay far below the script's 60.
    QVERIFY2(t.elapsed() < 8000, qPrintable(QString::number(t.elapsed())));
    QVERIFY2(ftp.lastError().contains("não respondeu a tempo"), qPrintable(ftp.lastError()));
    FtpServer::stop(silent);
}

void TestFtp::refusesBadValues_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("says");
    // Each row has one bad value beside a good one, and the last column is the part of the message
    // that tells which was refused.
    QTest::newRow("port not a number") << "127.0.0.1" << "abc" << "porta";
    // Ports end at 65535.
    QTest::newRow("port out of range") << "127.0.0.1" << "70000" << "porta";
    QTest::newRow("port zero") << "127.0.0.1" << "0" << "porta";
    QTest::newRow("other scheme") << "http://127.0.0.1" << "21" << "não é um endereço FTP";
    QTest::newRow("empty server") << "" << "21" << "servidor";
    QTest::newRow("blank in host") << "a b" << "21" << "servidor";
    // The account is taken only from its own arguments, not from the server text.
    QTest::newRow("credentials in the server text") << "user:pw@127.0.0.1" << "21" << "servidor";
    QTest::newRow("parent folder in base path") << "127.0.0.1/../etc" << "21" << "não é válido";
}

void TestFtp::refusesBadValues()
{
    QFETCH(QString, server);
    QFETCH(QString, port);
    QFETCH(QString, says);
    FtpClient ftp;
    QVERIFY(!ftp.open(User, Password, server, port));
    QVERIFY2(ftp.lastError().contains(says, Qt::CaseInsensitive), qPrintable(ftp.lastError()));
    QVERIFY(!ftp.isOpen());
}

void TestFtp::windowKeepsRunningDuringTransfer()
{
    // On the GUI thread a transfer waits in an event loop: timers still fire.
    QVERIFY(formats::writeFile(remote("grande.bin"), QByteArray(2 * 1024 * 1024, 'z')));
    FtpClient ftp;
    bool ticked = false;
    // A zero timer fires only when an event loop runs. The test does not return to one, so ticked
    // can turn true only inside open() or fetch().
    QTimer::singleShot(0, [&] { ticked = true; });
    QVERIFY(ftp.open(User, Password, "127.0.0.1", QString::number(port_)));
    QVERIFY(ftp.fetch("grande.bin", local("grande.bin")));
    QVERIFY(ticked);
    QCOMPARE(QFileInfo(local("grande.bin")).size(), 2 * 1024 * 1024);

    // A remote name that is no name is refused before anything is sent.
    for (const QString &bad : {QStringLiteral("../fora.txt"), QStringLiteral("a//b"), QStringLiteral(""),
                               QStringLiteral("a/./b"), QStringLiteral("linha\r\nDELE x")}) {
        // The names hold a parent folder, an empty part, nothing at all, a dot folder and a line
        // end; FTP commands end at CR LF, so the last would become two commands. The local file
        // exists, leaving the name as the only reason to refuse.
        QVERIFY(!ftp.send(bad, local("grande.bin")));
        QVERIFY2(ftp.lastError().contains("nome remoto"), qPrintable(ftp.lastError()));
    }
}

void TestFtp::closeIsHarmlessAndReopenStartsAfresh()
{
    FtpClient ftp;
    ftp.close();
    // Closing is allowed before any open() and more than once.
    ftp.close();
    QVERIFY(!ftp.isOpen());
    QVERIFY(ftp.open(User, Password, "127.0.0.1", QString::number(port_)));
    ftp.close();
    ftp.close();
    // The next stage opens with another account on the same object.
    QVERIFY(!ftp.open("outro", "x", "127.0.0.1", QString::number(port_)));
    // A failed login does not spoil the object. The port argument may be empty when the server
    // text carries the port.
    QVERIFY(ftp.open(User, Password, QStringLiteral("127.0.0.1:%1").arg(port_), QString()));   // port in the server text
    QVERIFY(formats::writeFile(remote("7ABC/t.txt"), "t"));
    QVERIFY(ftp.fetch("7ABC/t.txt", local("t.txt")));
    // A base folder in the server text: names are relative to it.
    QVERIFY(ftp.open(User, Password, QStringLiteral("127.0.0.1/7ABC/"), QString::number(port_)));
    // Found as 7ABC/t.txt on the server. The open() above came without a close(), so it replaces
    // the earlier connection and its base folder.
    QVERIFY2(ftp.fetch("t.txt", local("t2.txt")), qPrintable(ftp.lastError()));
    QCOMPARE(formats::readFile(local("t2.txt")), QByteArray("t"));
    // A base folder that does not exist already fails in open(), not at the first transfer.
    QVERIFY(!ftp.open(User, Password, QStringLiteral("127.0.0.1/nao_ha"), QString::number(port_)));
}

// Returns 0 when all tests passed; both temporary folders go with the test object.
int runFtpTests(int argc, char **argv)
{
    TestFtp t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_ftp.moc"

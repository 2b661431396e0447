/*
 * Runs a small Python script as a child process and learns from its output which port it got.
 * start() turns the accounts into script arguments, and startPython(), which also serves other
 * scripts, waits for the port line.
 */
#include "support/ftpserver.h"

#include <QElapsedTimer>
#include <QRegularExpression>

namespace zrm {

namespace {

// argv: (home user password perm)...
const char *const serverScript = R"PY(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
a = sys.argv[1:]
for i in range(0, len(a), 4):
    auth.add_user(a[i + 1], a[i + 2], a[i], perm=a[i + 3])
FTPHandler.authorizer = auth
FTPHandler.auth_failed_timeout = 0
server = FTPServer(('127.0.0.1', 0), FTPHandler)
print('port', server.address[1], flush=True)
server.serve_forever()
)PY";

} // namespace

FtpServer::FtpServer(QList<Account> accounts) : accounts_(std::move(accounts)) {}

FtpServer::~FtpServer() { stop(); }

int FtpServer::start()
{
    QStringList args{QStringLiteral("-c"), QString::fromUtf8(serverScript)};
    // Four arguments per account, in the order the script's loop steps through them; "elr" allows
    // entering, listing and reading only.
    for (const Account &a : accounts_)
        args << a.home << a.user << a.password << (a.readOnly ? QStringLiteral("elr") : QStringLiteral("elradfmwMT"));
    port_ = startPython(process_, args, &output_);
    return port_;
}

void FtpServer::stop() { stop(process_); }

// Returns 0 on a failed start, early exit or timeout. After a timeout the process still runs, so
// the caller must stop it.
int FtpServer::startPython(QProcess &p, const QStringList &args, QByteArray *seen)
{
    // Python's error messages thus reach *seen too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), args);
    if (!p.waitForStarted(10000))
        return 0;
    static const QRegularExpression pattern(QStringLiteral("port (\\d+)"));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    int port = 0;
    while (!port && t.elapsed() < 15000) {
        p.waitForReadyRead(200);
        out += p.readAll();
        const auto m = pattern.match(QString::fromUtf8(out));
        if (m.hasMatch())
            port = m.captured(1).toInt();
        else if (p.state() != QProcess::Running)
            break;
    }
    if (seen)
        *seen += out;
    return port;
}

void FtpServer::stop(QProcess &p)
{
    if (p.state() != QProcess::NotRunning) {
        // The script serves forever, so it is killed rather than asked to finish.
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace zrm

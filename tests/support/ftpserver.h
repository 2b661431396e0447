#pragma once
// FtpServer — pyftpdlib's server (python3-pyftpdlib) on a free loopback port,
// for the tests of what sends and fetches by FTP. Refused log-ins are answered
// at once (the stock server waits 3 s).
//
//   FtpServer server({{root.filePath("res"), "res", "pw-res"},
//                     {root.filePath("hist"), "histro", "pw-hist", true}});   // read-only
//   const int port = server.start();
//   if (!port)
//       QSKIP("the loopback FTP server (python3-pyftpdlib) did not start");
//
// The server is stopped when the object goes.
#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zrm {

class FtpServer {
public:
    struct Account {
        QString home, user, password;
        bool readOnly = false;
    };

    explicit FtpServer(QList<Account> accounts);
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    int start();          // the port it listens on, or 0 when it did not start
    void stop();
    int port() const { return port_; }
    QByteArray output() const { return output_; }   // what the server printed

    // Starts python3 with args and reads the "port N" it prints once it listens:
    // N, or 0 when it printed nothing of the kind within 15 s. Whatever it
    // printed is added to *seen when given.
    static int startPython(QProcess &p, const QStringList &args, QByteArray *seen = nullptr);
    static void stop(QProcess &p);

private:
    QList<Account> accounts_;
    QProcess process_;
    QByteArray output_;
    int port_ = 0;
};

} // namespace zrm

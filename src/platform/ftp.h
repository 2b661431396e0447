#pragma once
// The FTP client of the results publication, over libcurl (Qt 6 has no FTP).
// One object serves a whole run; each stage closes the previous connection and
// opens its own.
//
//   FtpClient ftp;
//   if (!ftp.open(user, password, server, port)) { show(...); return; }
//   if (!ftp.send("7ABC/pc22.txt", localPath)) mainWindow->print(ftp.lastError());
//   if (!ftp.fetch("clubes.nxr", localPath)) mainWindow->print(ftp.lastError());
//   ftp.close();                                   // harmless when nothing is open
//
// The four account values are texts as the settings hold them: `server` (the
// account's "proxy" value) names the FTP server — "ftp.example.pt",
// "ftp://ftp.example.pt" or "ftp.example.pt/base/folder" — and `port` its
// port (empty: the one written in the server text, else 21). Remote names are
// relative to the account's folder (and to the server text's base folder),
// "/" between folders; each part is escaped, so spaces and accents travel
// as they are, and ".", ".." or empty parts are refused.
//
// Credentials go to libcurl apart from the URL and never appear in an error
// text. TLS is used when the server offers it (AUTH TLS), with the server's
// certificate checked; plain FTP otherwise. Proxies from the environment are
// not used: the server named is the one reached.
//
// Every call blocks until its work is done or has failed, bounded by the
// timeouts. Called on the GUI thread, the work runs on a worker thread while
// the caller waits in a local event loop that repaints windows but takes no
// user input, so the window never hangs and no click re-enters the form;
// called on any other thread, it runs there. Do not use one object from two
// threads at once.
#include <QString>

#include <functional>

namespace zrm {

class FtpClient {
public:
    FtpClient();
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    // Connects and logs in (closing any earlier connection first). False and
    // lastError() when the values are not usable, the server cannot be
    // reached or refuses the login.
    bool open(const QString &user, const QString &password, const QString &server, const QString &port);
    bool isOpen() const { return handle_ != nullptr; }

    // Uploads the local file under the remote name, replacing a remote file of
    // that name. The remote folder must exist unless setCreateFolders(true).
    bool send(const QString &remoteName, const QString &localPath);
    // Downloads the remote file. On success the local file holds its content
    // (replacing an earlier file of that name); on failure an earlier local
    // file stays as it was.
    bool fetch(const QString &remoteName, const QString &localPath);

    // The text of the last failure ("" after a success), for the main window.
    QString lastError() const { return error_; }

    // Ends the connection; harmless when none is open. A later open starts afresh.
    void close();

    // Limits: the connection and each server reply (default 20 s), and a
    // transfer that moves no byte for that long (default 60 s).
    void setConnectTimeout(int seconds) { connectTimeout_ = seconds; }
    void setStallTimeout(int seconds) { stallTimeout_ = seconds; }
    // Whether send() makes missing remote folders (default false).
    void setCreateFolders(bool on) { createFolders_ = on; }

private:
    bool runOffGui(const std::function<bool()> &work);
    bool prepare(void *curl);
    bool perform(const QString &what, const QString &remoteName);
    bool fail(const QString &message);
    QString url(const QString &remoteName, QString *error) const;

    void *handle_ = nullptr;      // CURL*, alive between open() and close()
    QString user_, password_;
    QString host_, basePath_;
    int port_ = 21;
    QString error_;
    int connectTimeout_ = 20;
    int stallTimeout_ = 60;
    bool createFolders_ = false;
    char curlError_[256] = {};
};

} // namespace zrm

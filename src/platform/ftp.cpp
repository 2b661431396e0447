/*
 * Moves single files to and from an FTP server through one libcurl easy handle. open() splits the
 * server text into host, port and base folder, creates the handle and logs in; send() and fetch()
 * build a URL, set the handle up again and transfer, reusing the connection the handle keeps;
 * close() ends it. The blocking work goes through runOffGui(), so on the GUI thread a worker
 * writes the members while the caller waits. Failures return false and leave their text in error_.
 */
#include "platform/ftp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>

#include <mutex>

namespace zrm {

namespace {

// curl_easy_init() would do this setup itself if nobody had, but without a guard against two
// threads arriving together in older libcurl. The once_flag makes it happen once per process,
// before the first client can create a handle.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL *curlOf(void *h) { return static_cast<CURL *>(h); }

// libcurl calls this from inside curl_easy_perform() to get the next block of an upload. A result
// of 0 means the end of the data, so a local read error must return the abort code instead, or a
// shortened file would look complete.
size_t readFromFile(char *buffer, size_t size, size_t items, void *userdata)
{
    // The void pointer must come from exactly this type: send() passes a QFile, while fetch()
    // passes a QSaveFile to the other callback, and the two classes are not interchangeable.
    auto *f = static_cast<QFile *>(userdata);
    const qint64 n = f->read(buffer, qint64(size * items));
    return n < 0 ? size_t(CURL_READFUNC_ABORT) : size_t(n);
}

size_t writeToFile(char *data, size_t size, size_t items, void *userdata)
{
    auto *f = static_cast<QSaveFile *>(userdata);
    const qint64 want = qint64(size * items);
    return f->write(data, want) == want ? size_t(want) : 0;   // 0 makes curl stop with a write error
}

// Parts of a remote path, each escaped; empty on a part that is not a name.
QStringList escapedParts(const QString &path, QString *error)
{
    // An empty list is free to mean failure, because a valid path gives at least one part. *error
    // is written without a test, so callers must pass a string. For example "7ABC/lista 1.txt"
    // gives "7ABC" and "lista%201.txt", while "/x" is refused for the empty part before its slash.
    QStringList out;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &p : parts) {
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")) {
            *error = QStringLiteral("O nome remoto \"%1\" não é válido.").arg(path);
            return {};
        }
        // Commands of the FTP protocol are lines of text ended by CR LF, so a name holding such
        // characters cannot be carried as a name.
        for (const QChar c : p)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
                *error = QStringLiteral("O nome remoto \"%1\" tem caracteres de controlo.").arg(path);
                return {};
            }
        out << QString::fromLatin1(QUrl::toPercentEncoding(p));
    }
    return out;
}

} // namespace

FtpClient::FtpClient() { globalInit(); }

FtpClient::~FtpClient() { close(); }

// Returning false lets callers write "return fail(...)". It also runs on the worker thread; the
// caller reads error_ after the worker has ended.
bool FtpClient::fail(const QString &message)
{
    error_ = message;
    return false;
}

bool FtpClient::runOffGui(const std::function<bool()> &work)
{
    // With no application object, or on a thread other than the GUI one, there are no windows to
    // keep alive and the work runs in place. This also covers a client destroyed after the
    // application object.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return work();
    bool result = false;
    QEventLoop loop;
    QThread *worker = QThread::create([&] { result = work(); });
    // The loop belongs to the calling thread, so quit() arrives there as a queued event. A worker
    // that finishes before exec() starts therefore still ends the loop, and the wait cannot hang
    // on a lost signal.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    // Windows repaint while the transfer runs; clicks and keys wait for its end.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished() is emitted just before the thread really ends, and deleting a QThread that is
    // still running is fatal. The wait also makes result and the members written by the worker
    // visible here.
    worker->wait();
    delete worker;
    return result;
}

QString FtpClient::url(const QString &remoteName, QString *error) const
{
    QString u = QStringLiteral("ftp://%1:%2/").arg(host_).arg(port_);
    QStringList parts;
    if (!basePath_.isEmpty())
        parts << basePath_;
    if (!remoteName.isEmpty()) {
        const QStringList p = escapedParts(remoteName, error);
        if (p.isEmpty())
            return {};
        parts << p.join(QLatin1Char('/'));
    }
    u += parts.join(QLatin1Char('/'));
    if (remoteName.isEmpty() && !basePath_.isEmpty())
        u += QLatin1Char('/');   // a folder, not a file
    return u;
}

// Runs before each operation because the handle is shared: without the reset, the no-body option
// of open() or the upload option of send() would carry over into the next transfer. The reset also
// drops login, limits and error buffer, so they are all set again here. libcurl copies string
// options, so the local byte arrays may end with this method.
bool FtpClient::prepare(void *h)
{
    CURL *c = curlOf(h);
    curl_easy_reset(c);   // keeps the live connection
    const QByteArray user = user_.toUtf8();
    const QByteArray pass = password_.toUtf8();
    // An empty proxy text switches proxies off, including those named by environment variables.
    // NOSIGNAL is needed because the transfer may run on a worker thread, where timeouts by signal
    // do not work. The last limits end a transfer that stays below one byte per second for
    // stallTimeout_ seconds.
    bool ok = curl_easy_setopt(c, CURLOPT_USERNAME, user.constData()) == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_PASSWORD, pass.constData()) == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp") == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY)) == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(connectTimeout_)) == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(connectTimeout_)) == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(stallTimeout_)) == CURLE_OK
              && curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError_) == CURLE_OK;
    // libcurl writes to this buffer only when it has a message, so an old text would otherwise be
    // shown with a later error. The handle keeps the address, which is why the buffer is a member
    // and not a local.
    curlError_[0] = '\0';
    return ok;
}

// Runs what the caller has set on the handle and turns a failure into the text for the user: a
// sentence chosen by the result code, then the detail in brackets. `what` appears only for codes
// without a sentence of their own. Success clears error_, so a step that fails afterwards must set
// it again.
bool FtpClient::perform(const QString &what, const QString &remoteName)
{
    CURL *c = curlOf(handle_);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        error_.clear();
        return true;
    }
    long reply = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    const QString server = QStringLiteral("%1:%2").arg(host_).arg(port_);
    QString m;
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        m = QStringLiteral("O servidor FTP %1 não foi encontrado.").arg(host_);
        break;
    case CURLE_COULDNT_CONNECT:
        m = QStringLiteral("Não foi possível ligar ao servidor FTP %1.").arg(server);
        break;
    case CURLE_LOGIN_DENIED:
        m = QStringLiteral("O servidor FTP %1 recusou o utilizador ou a palavra-passe.").arg(server);
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        m = QStringLiteral("O ficheiro \"%1\" não existe no servidor FTP.").arg(remoteName);
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        // open() performs with an empty remote name, so the refusal then concerns the account's
        // folder and not a file.
        m = remoteName.isEmpty() ? QStringLiteral("O servidor FTP recusou o acesso à pasta da conta.")
                                 : QStringLiteral("O servidor FTP recusou o acesso a \"%1\".").arg(remoteName);
        break;
    case CURLE_UPLOAD_FAILED:
        m = QStringLiteral("O servidor FTP recusou o envio de \"%1\".").arg(remoteName);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        m = QStringLiteral("O servidor FTP %1 não respondeu a tempo.").arg(server);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        m = QStringLiteral("A ligação segura ao servidor FTP %1 falhou.").arg(server);
        break;
    case CURLE_READ_ERROR:
        m = QStringLiteral("Não foi possível ler o ficheiro local a enviar.");
        break;
    case CURLE_WRITE_ERROR:
        m = QStringLiteral("Não foi possível escrever o ficheiro recebido.");
        break;
    default:
        m = QStringLiteral("A operação FTP (%1) falhou.").arg(what);
        break;
    }
    // Not every failure fills the buffer, so the general text of the code stands in for it. The
    // server's reply number is added only when one came: it is 0 when no reply was received.
    QString detail = QString::fromUtf8(curlError_).trimmed();
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(rc));
    m += QStringLiteral(" [%1").arg(detail);
    if (reply > 0)
        m += QStringLiteral("; resposta %1").arg(reply);
    m += QLatin1Char(']');
    return fail(m);
}

bool FtpClient::open(const QString &user, const QString &password, const QString &server, const QString &port)
{
    close();
    error_.clear();

    QString s = server.trimmed();
    if (s.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive))
        s = s.mid(6);
    else if (s.contains(QLatin1String("://")))
        return fail(QStringLiteral("O servidor FTP \"%1\" não é um endereço FTP.").arg(server.trimmed()));
    QString hostPart = s.section(QLatin1Char('/'), 0, 0);
    QString path = s.section(QLatin1Char('/'), 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);

    QString portText = port.trimmed();
    // Group 1 is the host, either a bracketed IPv6 address or a name that begins and ends with a
    // letter or digit; group 2 is the optional port. A "user@" prefix does not match, so login
    // data cannot enter through the server text.
    static const QRegularExpression hostPort(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)(?::([0-9]+))?$"));
    const QRegularExpressionMatch hm = hostPort.match(hostPart);
    if (!hm.hasMatch())
        return fail(QStringLiteral("O servidor FTP \"%1\" não é um nome de servidor válido.").arg(server.trimmed()));
    host_ = hm.captured(1);
    // A port given on its own wins over the one in the server text, and 21 applies when both are
    // empty.
    if (portText.isEmpty())
        portText = hm.captured(2);
    if (portText.isEmpty()) {
        port_ = 21;
    } else {
        bool ok = false;
        const int p = portText.toInt(&ok);
        // toInt() alone would also accept a sign, as in "+21", so the text must be plain digits
        // too.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        if (!ok || !digits.match(portText).hasMatch() || p < 1 || p > 65535)
            return fail(QStringLiteral("A porta FTP \"%1\" não é válida.").arg(portText));
        port_ = p;
    }
    basePath_.clear();
    if (!path.isEmpty()) {
        QString err;
        const QStringList parts = escapedParts(path, &err);
        if (parts.isEmpty())
            return fail(err);
        basePath_ = parts.join(QLatin1Char('/'));
    }
    user_ = user;
    password_ = password;

    handle_ = curl_easy_init();
    if (!handle_)
        return fail(QStringLiteral("Não foi possível preparar o cliente FTP."));
    QString err;
    const QByteArray u = url({}, &err).toUtf8();
    // Logging in and reaching the account's folder, with nothing transferred.
    const bool ok = runOffGui([&] {
        if (!prepare(handle_))
            return fail(QStringLiteral("Não foi possível preparar o cliente FTP."));
        curl_easy_setopt(curlOf(handle_), CURLOPT_URL, u.constData());
        curl_easy_setopt(curlOf(handle_), CURLOPT_NOBODY, 1L);
        return perform(QStringLiteral("ligação"), {});
    });
    // A failed login also drops the handle, so isOpen() turns false and send() and fetch() refuse
    // to run until another open() succeeds.
    if (!ok) {
        const QString keep = error_;
        close();
        error_ = keep;
    }
    return ok;
}

bool FtpClient::send(const QString &remoteName, const QString &localPath)
{
    if (!handle_)
        return fail(QStringLiteral("Não há ligação FTP aberta."));
    QString err;
    if (remoteName.isEmpty())
        return fail(QStringLiteral("O nome remoto \"\" não é válido."));
    // The URL is built before the worker starts, so a refused name ends here without opening the
    // local file or touching the connection.
    const QString target = url(remoteName, &err);
    if (target.isEmpty())
        return fail(err);
    const QByteArray u = target.toUtf8();
    return runOffGui([&] {
        // The file lives inside the work, because libcurl reads from it until perform() returns.
        QFile f(localPath);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("Não foi possível abrir o ficheiro local %1: %2").arg(localPath, f.errorString()));
        if (!prepare(handle_))
            return fail(QStringLiteral("Não foi possível preparar o cliente FTP."));
        CURL *c = curlOf(handle_);
        curl_easy_setopt(c, CURLOPT_URL, u.constData());
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &readFromFile);
        curl_easy_setopt(c, CURLOPT_READDATA, &f);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(f.size()));
        if (createFolders_)
            curl_easy_setopt(c, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
        return perform(QStringLiteral("envio"), remoteName);
    });
}

bool FtpClient::fetch(const QString &remoteName, const QString &localPath)
{
    if (!handle_)
        return fail(QStringLiteral("Não há ligação FTP aberta."));
    QString err;
    if (remoteName.isEmpty())
        return fail(QStringLiteral("O nome remoto \"\" não é válido."));
    const QString source = url(remoteName, &err);
    if (source.isEmpty())
        return fail(err);
    const QByteArray u = source.toUtf8();
    return runOffGui([&] {
        // QSaveFile collects the data in a temporary file that takes the final name only at
        // commit(). A transfer that breaks off halfway therefore leaves an earlier local file
        // untouched.
        QSaveFile f(localPath);
        if (!f.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("Não foi possível criar o ficheiro local %1: %2").arg(localPath, f.errorString()));
        if (!prepare(handle_))
            return fail(QStringLiteral("Não foi possível preparar o cliente FTP."));
        CURL *c = curlOf(handle_);
        curl_easy_setopt(c, CURLOPT_URL, u.constData());
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &writeToFile);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &f);
        if (!perform(QStringLiteral("receção"), remoteName)) {
            f.cancelWriting();
            return false;
        }
        // perform() has already cleared error_ by now, so a failed commit has to report its own
        // text, although the transfer itself succeeded.
        if (!f.commit())
            return fail(QStringLiteral("Não foi possível gravar o ficheiro local %1: %2").arg(localPath, f.errorString()));
        return true;
    });
}

void FtpClient::close()
{
    if (handle_) {
        // The member is cleared before the wait, because timers and other events still run in the
        // local loop: code reached from there sees a closed client, and a second close() does not
        // free the handle twice.
        void *h = handle_;
        handle_ = nullptr;
        // The goodbye to the server waits for its reply, at most the timeout.
        runOffGui([h] {
            curl_easy_cleanup(curlOf(h));
            return true;
        });
    }
    password_.fill(QChar(0));
    password_.clear();
    user_.clear();
}

} // namespace zrm

/*
 * Keeps one program per data folder and lets a refused start signal the running one. Both classes
 * take their identity from the data folder: the lock from a file path in it, the bell from a hash
 * of its canonical path. Take the lock before calling listen(), which removes any socket that
 * already has the name.
 */
#include "platform/instancelock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

#include "platform/paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

namespace zrm {

QString InstanceLock::lockPath(const QString &dataDir)
{
    return QDir(paths::resolve(dataDir.isEmpty() ? paths::dataFolder() : dataDir)).filePath(fileName());
}

// This only prepares the lock; tryLock() takes it. lock_ is built from path_, so path_ must stay
// declared before it.
InstanceLock::InstanceLock(const QString &dataDir) : path_(lockPath(dataDir)), lock_(new QLockFile(path_))
{
    // The program may run for days: only a lock whose process is gone is stale.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() { unlock(); }

InstanceLock::Result InstanceLock::tryLock()
{
    // A repeat call must not reach QLockFile again: it would meet its own file and report a
    // refusal.
    if (lock_->isLocked())
        return Result::Acquired;
    error_.clear();
    if (lock_->tryLock(0))
        return Result::Acquired;
    switch (lock_->error()) {
    case QLockFile::LockFailedError:
        error_ = QStringLiteral("Application already running.");
        return Result::Running;
    case QLockFile::PermissionError:
        error_ = QStringLiteral("Sem permissão para criar %1.").arg(path_);
        return Result::Failed;
    default:
        error_ = QFileInfo(QFileInfo(path_).path()).isDir()
            ? QStringLiteral("Não foi possível criar %1.").arg(path_)
            : QStringLiteral("A pasta %1 não existe.").arg(QFileInfo(path_).path());
        return Result::Failed;
    }
}

void InstanceLock::unlock()
{
    if (lock_ && lock_->isLocked())
        lock_->unlock();
}

bool InstanceLock::isLocked() const { return lock_ && lock_->isLocked(); }

bool InstanceLock::isHeld(const QString &dataDir)
{
    const QString p = lockPath(dataDir);
    if (!QFileInfo::exists(p))
        return false;
    QLockFile probe(p);
    probe.setStaleLockTime(0);
    // The probe has to take the lock to test it, and gives it back at once.
    if (probe.tryLock(0)) {
        probe.unlock(); // free (or stale, and now cleared)
        return false;
    }
    // Other errors, such as missing permission, count as not held.
    return probe.error() == QLockFile::LockFailedError;
}

bool InstanceLock::waitUntilFree(const QString &dataDir, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (isHeld(dataDir)) {
        // Tested after isHeld(), so a timeout of 0 still reports the present state. With 250 ms
        // the tests fall at about 0, 100, 200 and 300 ms.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

InstanceBell::InstanceBell(const QString &dataDir, QObject *parent)
    : QObject(parent), name_(serverName(dataDir))
{
}

InstanceBell::~InstanceBell() = default;

QString InstanceBell::serverName(const QString &dataDir)
{
    // The canonical path gives one name to a folder reached through different links.
    const QString dir = QDir(dataDir.isEmpty() ? paths::dataFolder() : dataDir).canonicalPath();
    QByteArray id = dir.toUtf8();
#if defined(Q_OS_UNIX)
    id += '/' + QByteArray::number(qulonglong(::getuid()));
#endif
    // 24 hex digits keep the name at 28 characters however long the path is.
    return QStringLiteral("zrm-") + QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(24));
}

bool InstanceBell::listen()
{
    // A repeat call reports the first attempt's outcome and does not try again.
    if (server_)
        return server_->isListening();
    server_ = new QLocalServer(this);
    // Only this user may ring.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a name left behind by a killed program is stale.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_))
        return false;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // The connection itself is the message: nothing is read, and one signal may cover several
        // callers.
        while (QLocalSocket *c = server_->nextPendingConnection()) {
            // Connected before the disconnect, which may finish at once.
            connect(c, &QLocalSocket::disconnected, c, &QObject::deleteLater);
            c->disconnectFromServer();
            emit rung();
        }
    });
    return true;
}

bool InstanceBell::ring(const QString &dataDir, int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(serverName(dataDir));
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.disconnectFromServer();
    return true;
}

} // namespace zrm

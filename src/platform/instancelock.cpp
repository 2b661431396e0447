#include "platform/instancelock.h"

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

InstanceLock::InstanceLock(const QString &dataDir) : path_(lockPath(dataDir)), lock_(new QLockFile(path_))
{
    // The program may run for days: only a lock whose process is gone is stale.
    lock_->setStaleLockTime(0);
}

InstanceLock::~InstanceLock() { unlock(); }

InstanceLock::Result InstanceLock::tryLock()
{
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
    if (probe.tryLock(0)) {
        probe.unlock(); // free (or stale, and now cleared)
        return false;
    }
    return probe.error() == QLockFile::LockFailedError;
}

bool InstanceLock::waitUntilFree(const QString &dataDir, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (isHeld(dataDir)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    return true;
}

} // namespace zrm

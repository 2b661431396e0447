#pragma once
// The single-instance lock: the file "zrm.lck" in the data folder, held while
// the program runs (QLockFile: made exclusively, its first line the program's
// process id, removed when the program ends; a file left by a program that was
// killed counts as free once its process is gone).
//
// A second start on the same program folder finds it held, shows
// "Application already running." and changes nothing.
//
// The backup and restore scripts, started by the program just before it quits,
// wait for it to end before touching the data folder:
//   lock="data/zrm.lck"
//   while [ -e "$lock" ] && kill -0 "$(head -n 1 "$lock" 2>/dev/null)" 2>/dev/null; do sleep 0.2; done
#include <QObject>
#include <QString>

#include <memory>

class QLockFile;
class QLocalServer;

namespace zrm {

class InstanceLock {
public:
    enum class Result {
        Acquired, // this process holds the lock now
        Running,  // another live program holds it
        Failed    // the lock file cannot be made (no data folder, no write permission)
    };

    static QString fileName() { return QStringLiteral("zrm.lck"); }
    static QString lockPath(const QString &dataDir);

    // On paths::dataFolder() when dataDir is empty.
    explicit InstanceLock(const QString &dataDir = {});
    ~InstanceLock(); // releases the lock when held
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result tryLock();
    void unlock();
    bool isLocked() const;
    QString path() const { return path_; }
    QString errorString() const { return error_; }

    // Whether a live program holds the lock of dataDir (a stale file is free).
    static bool isHeld(const QString &dataDir);
    // Waits until the lock of dataDir is free; false when timeoutMs ran out first.
    static bool waitUntilFree(const QString &dataDir, int timeoutMs);

private:
    QString path_;
    QString error_;
    std::unique_ptr<QLockFile> lock_;
};

// The running program's ear for a second start on the same data folder: the
// holder of the lock listens, and the refused start asks it to come to the front.
class InstanceBell : public QObject {
    Q_OBJECT
public:
    explicit InstanceBell(const QString &dataDir = {}, QObject *parent = nullptr);
    ~InstanceBell() override;
    // Starts listening (the lock holder); false when the name cannot be taken.
    bool listen();
    // Rings the running program; false when nobody answers.
    static bool ring(const QString &dataDir = {}, int timeoutMs = 1000);
    // The local socket's name: per user and per data folder.
    static QString serverName(const QString &dataDir);

signals:
    void rung();

private:
    QString name_;
    QLocalServer *server_ = nullptr;
};

} // namespace zrm

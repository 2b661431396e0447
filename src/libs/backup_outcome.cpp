/*
 * Reads the outcome file a backup or restore script leaves in the program folder, clears up after
 * a run that died, and turns the result into one message. tidy() has to run before show(): it
 * deletes or puts back what the file lists, then rewrites the file without those entries, whereas
 * take() deletes the file and the list with it. Both leave everything untouched while the recorded
 * process is alive. The file is the only state they share.
 */
#include "libs/backup_outcome.h"

#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

#include <utility>
#include <vector>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <csignal>
#endif

namespace zrm::backup_outcome {

namespace {

// The file as "key value" lines, in their order.
using Lines = std::vector<std::pair<QString, QString>>;

// A missing or unreadable file gives an empty list, which tidy() and take() treat as nothing to
// do. Only the first space separates, so "work /a b/c" gives the key "work" and the whole path "/a
// b/c".
Lines readLines(const QString &file)
{
    Lines out;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        const qsizetype sp = line.indexOf(u' ');
        if (sp > 0)
            out.emplace_back(line.left(sp), line.mid(sp + 1));
    }
    return out;
}

// The first line with the key wins. Keys that may repeat, such as "work", are walked in tidy()
// instead.
QString value(const Lines &lines, const QString &key)
{
    for (const auto &[k, v] : lines)
        if (k == key)
            return v;
    return {};
}

bool alive(const QString &pidText)
{
    bool ok = false;
    const qint64 pid = pidText.toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
#if defined(Q_OS_UNIX)
    // Signal 0 delivers nothing and only tests that the process exists; EPERM means that it does
    // but belongs to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
    return false;
#endif
}

// The file of a run that is still at work.
bool running(const Lines &lines)
{
    return value(lines, QStringLiteral("state")) == QLatin1String("running") && alive(value(lines, QStringLiteral("pid")));
}

// Only names our scripts give their work files are ever removed.
bool ours(const QString &path)
{
    // The prefix must be followed by at least one character. "ZRMSEG." also fits the finished
    // archive ZRMSEG.ARJ, hence the separate exclusion below, in any letter case.
    static const QRegularExpression work(QStringLiteral("^(\\.zrm-restore\\.|\\.zrm-verify\\.|\\.zrm-old\\.|ZRMSEG\\.).+$"));
    const QString name = QFileInfo(path).fileName();
    return work.match(name).hasMatch() && name.compare(QLatin1String("ZRMSEG.ARJ"), Qt::CaseInsensitive) != 0;
}

void removeEntry(const QString &path)
{
    const QFileInfo fi(path);
    // A link to a folder is removed as a link; removing recursively would empty the folder it
    // points to.
    if (fi.isDir() && !fi.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool write(const QString &file, const QString &kind, const QString &state, const QString &reason)
{
    // QSaveFile replaces the old file only at commit(), so a failed write leaves the previous
    // outcome in place.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QString text = QStringLiteral("kind %1\nstate %2\n").arg(kind, state);
    if (!reason.isEmpty())
        text += QStringLiteral("reason %1\n").arg(reason);
    f.write(text.toUtf8());
    return f.commit();
}

QString interrupted() { return QStringLiteral("foi interrompida antes de terminar"); }

} // namespace

QString fileName() { return QStringLiteral(".zrm-outcome"); }

void tidy(const QString &programDir)
{
    const QString file = QDir(programDir).filePath(fileName());
    const Lines lines = readLines(file);
    if (lines.empty() || running(lines))
        return;
    const QString data = QDir(programDir).filePath(QStringLiteral("data"));
    bool listed = false;
    // Handled key by key, not in file order, so the data folder is back in place before any work
    // file is removed.
    for (const QString &key : {QStringLiteral("aside"), QStringLiteral("work"), QStringLiteral("medium")}) {
        for (const auto &[k, path] : lines) {
            if (k != key || path.isEmpty())
                continue;
            listed = true;
            if (key == QLatin1String("medium")) {
                // The medium is the user's own folder, so only names such as "ARJTEMP.$01"
                // directly inside it are removed, not the folder itself.
                static const QRegularExpression temp(QStringLiteral("^ARJTEMP\\.\\$[0-9]{2}$"));
                const QDir medium(path);
                for (const QString &name : medium.entryList(QDir::Files | QDir::Hidden))
                    if (temp.match(name).hasMatch())
                        QFile::remove(medium.filePath(name));
            } else if (ours(path)) {
                // The old data folder goes back when the run stopped between its two renames.
                const QFileInfo fi(path);
                // With a data folder present the swap had got past its second rename, and the one
                // set aside is deleted as a leftover.
                if (key == QLatin1String("aside") && !QFileInfo::exists(data) && fi.isDir() && !fi.isSymLink())
                    QDir().rename(path, data);
                else
                    removeEntry(path);
            }
        }
    }
    const QString state = value(lines, QStringLiteral("state"));
    // Rewriting drops the paths and the pid, so a later start finds nothing left to remove. A dead
    // run still marked "running" becomes "failed" with the interruption as its reason; other
    // states keep theirs.
    if (listed || state == QLatin1String("running")) {
        const bool cut = state == QLatin1String("running");
        write(file, value(lines, QStringLiteral("kind")), cut ? QStringLiteral("failed") : state,
              cut ? interrupted() : value(lines, QStringLiteral("reason")));
    }
}

Outcome take(const QString &programDir)
{
    const QString file = QDir(programDir).filePath(fileName());
    const Lines lines = readLines(file);
    if (lines.empty() || running(lines))
        return {};
    // Removed before the text is built, so the outcome is not told again at the next start.
    QFile::remove(file);
    const bool restore = value(lines, QStringLiteral("kind")) == QLatin1String("restore");
    const QString state = value(lines, QStringLiteral("state"));
    if (state == QLatin1String("done"))
        return {restore ? QStringLiteral("A última reposição de cópias foi feita com sucesso.")
                        : QStringLiteral("A última cópia de segurança foi feita com sucesso."),
                false};
    // A state other than "done" or "failed", or a failure without a reason, is told as an
    // interruption.
    QString reason = state == QLatin1String("failed") ? value(lines, QStringLiteral("reason")).trimmed() : QString();
    if (reason.isEmpty())
        reason = interrupted();
    if (!reason.endsWith(u'.'))
        reason += u'.';
    return {(restore ? QStringLiteral("A última reposição de cópias não foi feita: ")
                     : QStringLiteral("A última cópia de segurança não foi feita: "))
                + reason,
            true};
}

void show(const QString &programDir)
{
    const Outcome o = take(programDir);
    if (o.text.isEmpty())
        return;
    // The outcome is captured by value, because this function has returned by the time the timer
    // fires.
    QTimer::singleShot(0, qApp, [o] {
        if (o.failed)
            dialogs().message(o.text, QStringLiteral("Aviso"), BoxIcon::Exclamation);
        else
            dialogs().info(o.text, QStringLiteral("Informação"));
    });
}

} // namespace zrm::backup_outcome

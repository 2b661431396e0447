/*
 * Turns the names the program uses into real local paths. programFolder() picks the base folder,
 * map() and inProgram() build a cleaned path on it or on a drive's folder, and resolve() then
 * matches that path to the disk one component at a time, ignoring case, except on Windows.
 * exists() and isDir() go through resolve() as well, so they agree with what a later open will
 * find. The shared state is the fixed program folder, guarded by a mutex; tempFolder() keeps a
 * lock and a remembered folder of its own.
 */
#include "platform/paths.h"

#include "platform/ini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zrm::paths {

namespace {

QMutex mutex;
// Empty means not fixed: programFolder() then falls through to ZRM_HOME and after that to the
// platform's default.
QString fixedProgramFolder;

QString absoluteClean(const QString &dir) { return QDir::cleanPath(QDir(dir).absolutePath()); }

#ifndef Q_OS_WIN
// The entry of dir whose name equals name without regard to case ("" if none).
// Several entries may differ only in case on this file system: take the first in
// name order, so the choice is the same every time.
QString matchEntry(const QString &dir, const QString &name)
{
    QDir d(dir.isEmpty() ? QStringLiteral("/") : dir);
    // Hidden and System are needed to see dot files and dangling links; without them such an entry
    // would look free.
    const QStringList entries =
        d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &e : entries)
        if (e.compare(name, Qt::CaseInsensitive) == 0)
            return e;
    return {};
}

// Whether a folder we made or found in the shared temporary area is really ours.
bool ownPrivateDir(const QByteArray &path)
{
    // lstat does not follow a symbolic link, so a link fails the S_ISDIR test even when it leads
    // to a folder of ours.
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}
#endif

} // namespace

QString programFolder()
{
    {
        QMutexLocker lock(&mutex);
        if (!fixedProgramFolder.isEmpty())
            return fixedProgramFolder;
    }
    // Read anew on each call until a folder is fixed, so a change of the variable takes effect at
    // once.
    const QString env = qEnvironmentVariable("ZRM_HOME");
    if (!env.isEmpty())
        return absoluteClean(env);
#ifdef Q_OS_WIN
    return absoluteClean(QCoreApplication::applicationDirPath());
#else
    return absoluteClean(QDir::homePath() + QStringLiteral("/.local/share/zrm"));
#endif
}

void setProgramFolder(const QString &dir)
{
    QMutexLocker lock(&mutex);
    // A relative dir is made absolute here, against the current directory of this moment; a later
    // change of directory does not move the program folder.
    fixedProgramFolder = dir.isEmpty() ? QString() : absoluteClean(dir);
}

QString dataFolder() { return inProgram(QStringLiteral("data")); }

QString inProgram(const QString &rel)
{
    QString r = rel;
    r.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resolve(QDir::cleanPath(programFolder() + QLatin1Char('/') + r));
}

QString driveFolder(QChar letter) { return ini::driveFolder(letter); }

bool driveReady(QChar letter)
{
    const QString folder = driveFolder(letter);
    if (folder.isEmpty())
        return false;
    const QFileInfo fi(folder);
    // On a Unix folder the execute bit is the right to reach its entries; with read permission
    // alone the names could be listed but the files not opened.
    if (!fi.isDir() || !fi.isReadable() || !fi.isExecutable())
        return false;
    QDir d(folder);
    return d.exists() && d.isReadable();
}

QString map(const QString &windowsPath)
{
    if (windowsPath.trimmed().isEmpty())
        return {};
    QString p = windowsPath;
    // "C:" alone matches too, with an empty rest, and so maps to the drive's folder itself.
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):(.*)$"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = drive.match(p);
#ifdef Q_OS_WIN
    if (m.hasMatch() || p.startsWith(QLatin1String("\\\\")) || QDir::isAbsolutePath(p))
        return p;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir::cleanPath(programFolder() + QLatin1Char('/') + p);
#else
    // The match was taken before this replacement and holds the original text, which is why the
    // captured rest is converted again below. A share such as \\server\dir now starts with "//",
    // the form tested further down.
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (m.hasMatch()) {
        const QString root = ini::driveFolder(m.captured(1).at(0));
        if (root.isEmpty())
            return {};
        QString rest = m.captured(2);
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // With C mapped to /x, "C:\OUT\a.txt" gives "/x//OUT/a.txt", which cleanPath turns into
        // "/x/OUT/a.txt". "C:OUT" lands in the same folder, as a drive has no current directory
        // here.
        return resolve(QDir::cleanPath(root + QLatin1Char('/') + rest));
    }
    if (p.startsWith(QLatin1String("//")))
        return {}; // a network share: nothing stands for it here
    if (p.startsWith(QLatin1Char('/')))
        return resolve(QDir::cleanPath(p));
    return resolve(QDir::cleanPath(programFolder() + QLatin1Char('/') + p));
#endif
}

QString resolve(const QString &path)
{
    if (path.isEmpty())
        return path;
#ifdef Q_OS_WIN
    return path; // the file system ignores case already
#else
    if (QFileInfo::exists(path))
        return path;
    const QString clean = QDir::cleanPath(path);
    const bool absolute = clean.startsWith(QLatin1Char('/'));
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An empty cur stands for the root, so the first join gives "/name"; "." stands for the
    // current folder, and join drops it so that a relative path stays relative.
    QString cur = absolute ? QString() : QStringLiteral(".");
    auto join = [](const QString &dir, const QString &name) {
        return dir == QLatin1String(".") ? name : dir + QLatin1Char('/') + name;
    };
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const QString exact = join(cur, part);
        if (part == QLatin1String("..") || part == QLatin1String(".") || QFileInfo::exists(exact)) {
            cur = exact;
            continue;
        }
        // For "/p/DATA/New/x.txt" with only /p/data on disk, "p" matches exactly, "DATA" becomes
        // "data" and "New" finds nothing, so the answer is "/p/data/New/x.txt".
        const QString found = matchEntry(cur.isEmpty() ? QStringLiteral("/") : cur, part);
        if (found.isEmpty()) {
            // Nothing further exists: keep the rest as written.
            QString out = cur;
            for (int j = i; j < parts.size(); ++j)
                out = join(out, parts.at(j));
            return out;
        }
        cur = join(cur, found);
    }
    return cur.isEmpty() ? QStringLiteral("/") : cur;
#endif
}

bool exists(const QString &path) { return !path.isEmpty() && QFileInfo::exists(resolve(path)); }

bool isDir(const QString &path) { return !path.isEmpty() && QFileInfo(resolve(path)).isDir(); }

QString tempFolder()
{
#ifdef Q_OS_WIN
    const QString dir = QDir::tempPath() + QStringLiteral("/zrm");
    QDir().mkpath(dir);
    return dir;
#else
    static QMutex tmpMutex;
    static QString fallback;
    QMutexLocker lock(&tmpMutex);
    // The remembered folder is checked on each call, since it may have been removed or replaced
    // while the program runs.
    if (!fallback.isEmpty() && ownPrivateDir(QFile::encodeName(fallback)))
        return fallback;

    const QString base = QDir::tempPath();
    const QString dir = base + QStringLiteral("/zrm-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(dir);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return base;
    // Someone else may have made the name first in the shared area: use it only
    // when it is a real folder of ours, and make it private again.
    if (ownPrivateDir(native) && ::chmod(native.constData(), 0700) == 0)
        return dir;

    // mkdtemp writes the chosen name over the X characters in this buffer, so it must be writable,
    // and the name is read back from it afterwards.
    QByteArray templ = QFile::encodeName(base + QStringLiteral("/zrm-XXXXXX"));
    if (::mkdtemp(templ.data()) == nullptr)
        return base;
    fallback = QFile::decodeName(templ);
    return fallback;
#endif
}

} // namespace zrm::paths

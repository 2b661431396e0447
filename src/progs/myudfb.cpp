#include "progs/myudfb.h"

#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace zrm {

namespace myudfb {

QString workFolder() { return QDir(paths::tempFolder()).filePath(QStringLiteral("BMPTEMP")); }

QString blankCopy() { return QDir(workFolder()).filePath(QStringLiteral("_vazio.bmp")); }

} // namespace myudfb

namespace {

// What is at path, without following a link there.
enum class Entry { None, File, Dir, Link, Other };

Entry entryAt(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Entry::None;
    if (S_ISLNK(st.st_mode))
        return Entry::Link;
    if (S_ISDIR(st.st_mode))
        return Entry::Dir;
    if (S_ISREG(st.st_mode))
        return Entry::File;
    return Entry::Other;
#else
    QFileInfo fi(path);
    if (fi.isSymLink())
        return Entry::Link;
    if (!fi.exists())
        return Entry::None;
    return fi.isDir() ? Entry::Dir : (fi.isFile() ? Entry::File : Entry::Other);
#endif
}

// A folder of ours that no one else can write into (made private again when
// only its mode was loose).
bool ownPrivate(const QString &dir)
{
#ifdef Q_OS_UNIX
    struct stat st;
    const QByteArray native = QFile::encodeName(dir);
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
#else
    Q_UNUSED(dir);
    return true;
#endif
}

// The work folder, made when missing; false when it cannot be used (a link, a
// file, another user's folder).
bool ensureWorkFolder(const QString &dir)
{
    switch (entryAt(dir)) {
    case Entry::Dir: return ownPrivate(dir);
    case Entry::None:
#ifdef Q_OS_UNIX
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) == 0)
            return true;
        return errno == EEXIST && entryAt(dir) == Entry::Dir && ownPrivate(dir);
#else
        return QDir().mkdir(dir);
#endif
    default: return false;
    }
}

bool namesAFile(const QString &name)
{
    QString n = name;
    while (!n.isEmpty() && n.back().isSpace())
        n.chop(1);
    if (n.trimmed().isEmpty() || n.trimmed().compare(QLatin1String("gg"), Qt::CaseInsensitive) == 0)
        return false;
    const QString local = paths::map(n);
    if (local.isEmpty())
        return false;
    return QFileInfo(paths::resolve(local)).isFile();
}

// A fresh copy of the blank picture; "" when it cannot be made.
QString copyBlank(const QString &dir)
{
    const QString source = paths::inProgram(QStringLiteral("LOGO/_vazio.bmp"));
    QFile in(source);
    if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    const QString target = QDir(dir).filePath(QStringLiteral("_vazio.bmp"));
    const Entry at = entryAt(target);
    if (at != Entry::None && at != Entry::File)
        return {};   // a link or a folder in the way: left alone

    // Written beside and renamed over the old copy: rename replaces a name and
    // never writes through it.
    QTemporaryFile tmp(QDir(dir).filePath(QStringLiteral("_vazio.XXXXXX")));
    tmp.setAutoRemove(true);
    if (!tmp.open() || tmp.write(bytes) != bytes.size() || !tmp.flush())
        return {};
    tmp.close();
    const Entry now = entryAt(target);
    if (now != Entry::None && now != Entry::File)
        return {};
#ifdef Q_OS_UNIX
    if (std::rename(QFile::encodeName(tmp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return {};
#else
    QFile::remove(target);
    if (!QFile::rename(tmp.fileName(), target))
        return {};
#endif
    tmp.setAutoRemove(false);
    return target;
}

} // namespace

QString MYUDFB(const QString &name)
{
    const QString dir = myudfb::workFolder();
    const bool folder = ensureWorkFolder(dir);
    if (namesAFile(name))
        return name;
    return folder ? copyBlank(dir) : QString();
}

} // namespace zrm

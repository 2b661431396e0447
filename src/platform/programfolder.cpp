/*
 * Builds a complete program folder from the installed resources and keeps an existing one up to
 * date. At start-up ensure() is the way in: a folder with anything in it only gets
 * refreshResources(), while a missing or empty one goes through create(). create() lets build()
 * fill a temporary folder, has moveInto() rename it to its final name, and reloads the ini
 * settings last. The building steps stop at the first failure and pass a message up through an
 * optional error pointer, while the refresh goes on past failures and reports them in its count.
 */
#include "platform/programfolder.h"

#include "platform/datafolder.h"
#include "platform/ini.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zrm::programfolder {

namespace {

// The result is false in every case, so a caller can store the message and leave in one return
// statement; a null error just drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Hidden and system entries count too: a folder holding nothing but a dot file is not empty, and
// create() then refuses it. Callers check first that the folder exists.
bool isEmptyDir(const QString &dir)
{
    return QDir(dir).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Read and write for the owner, read for the rest; kExec adds the execute bits. Copying and
// refreshing share both sets, so a file ends with the same mode by either route.
constexpr QFileDevice::Permissions kFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
    | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr QFileDevice::Permissions kExec = kFile | QFileDevice::ExeOwner | QFileDevice::ExeUser
    | QFileDevice::ExeGroup | QFileDevice::ExeOther;

// Copies one file and makes the copy writable by its owner (resources may be
// installed read-only, and QFile::copy keeps the source's permissions).
bool copyFile(const QString &from, const QString &to, bool executable, QString *error)
{
    // QFile::copy does not overwrite, so this works only where the target name is still free, as
    // in a folder being built.
    if (!QFile::copy(from, to))
        return fail(error, QStringLiteral("Não foi possível copiar %1 para %2.").arg(from, to));
    // The caller can ask for the execute bit, and a source that already has it keeps it; the mode
    // set next replaces whatever the copy inherited.
    const bool exec = executable || (QFileInfo(from).permissions() & QFileDevice::ExeOwner);
    QFile::setPermissions(to, exec ? kExec : kFile);
    return true;
}

// Copies the folder from (when it exists) into to; recursive unless flat, in
// which case only the files at its top are copied.
bool copyTree(const QString &from, const QString &to, bool flat, bool scripts, QString *error)
{
    // The target is made before the source is looked at, so a resource folder that is not
    // installed still leaves an empty folder in its place.
    if (!QDir().mkpath(to))
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1.").arg(to));
    if (!QFileInfo(from).isDir())
        return true;
    const QDir src(from);
    const QFileInfoList entries = src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        const QString target = QDir(to).filePath(e.fileName());
        if (e.isDir()) {
            if (!flat && !copyTree(e.filePath(), target, false, scripts, error))
                return false;
        } else if (e.isFile()) {
            // The suffix is compared without case, so both run.sh and RUN.SH become executable
            // when scripts is set.
            const bool exec = scripts && (e.suffix().compare(QLatin1String("sh"), Qt::CaseInsensitive) == 0);
            if (!copyFile(e.filePath(), target, exec, error))
                return false;
        }
    }
    return true;
}

// The blank picture: the installed one, or a small white one made here.
bool writeBlank(const QString &bitmaps, const QString &to, QString *error)
{
    // resolve() also returns a path when nothing matches, so the result has to be tested as a file
    // before it is copied.
    const QString installed = paths::resolve(QDir(bitmaps).filePath(QStringLiteral("_vazio.bmp")));
    if (QFileInfo(installed).isFile())
        return copyFile(installed, to, false, error);
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!img.save(to, "BMP"))
        return fail(error, QStringLiteral("Não foi possível gravar %1.").arg(to));
    return true;
}

// Expects root to exist and be empty. It removes nothing on failure: the half-built folder goes
// away with the QTemporaryDir that create() holds.
bool build(const QString &root, const Options &options, QString *error)
{
    const QString res = resourcesDir();
    if (!QFileInfo(res).isDir())
        return fail(error, QStringLiteral("Os recursos da instalação não foram encontrados em %1.").arg(res));
    const QDir r(res), out(root);

    if (!copyTree(r.filePath(QStringLiteral("forms")), out.filePath(QStringLiteral("forms")), false, false, error))
        return false;
    // bitmaps/ holds the pictures only (the source of their generator stays behind).
    if (!copyTree(r.filePath(QStringLiteral("bitmaps")), out.filePath(QStringLiteral("bitmaps")), true, false, error))
        return false;
    if (!copyTree(r.filePath(QStringLiteral("scripts")), out.filePath(QStringLiteral("scripts")), false, true, error))
        return false;

    const QString bitmaps = r.filePath(QStringLiteral("bitmaps"));
    // Both folders must exist before the blank pictures are written, because neither QFile::copy
    // nor QImage::save makes missing folders.
    if (!out.mkpath(QStringLiteral("LOGO")) || !out.mkpath(QStringLiteral("FOTOS")))
        return fail(error, QStringLiteral("Não foi possível criar as pastas LOGO e FOTOS em %1.").arg(root));
    if (!writeBlank(bitmaps, out.filePath(QStringLiteral("LOGO/_vazio.bmp")), error)
        || !writeBlank(bitmaps, out.filePath(QStringLiteral("FOTOS/_VAZIO.BMP")), error))
        return false;
    // These pictures are optional: one that is not installed is passed over, but one that is there
    // and cannot be copied fails the build.
    for (const char *name : {"tlw.bmp", "nota.bmp"}) {
        const QString from = paths::resolve(QDir(bitmaps).filePath(QLatin1String(name)));
        if (QFileInfo(from).isFile() && !copyFile(from, out.filePath(QLatin1String(name)), false, error))
            return false;
    }

    if (!ini::writeDefaults(out.filePath(QStringLiteral("zrm.ini")), options.drives, error))
        return false;

    // Caught in its own string so that the message can be wrapped with what was being made.
    QString dataError;
    if (!datafolder::create(out.filePath(QStringLiteral("data")), &dataError))
        return fail(error, QStringLiteral("Não foi possível criar a pasta de dados: %1").arg(dataError));
    return true;
}

// Puts the built folder in place of dir; dir must not exist or be an empty folder.
bool moveInto(const QString &built, const QString &dir, QString *error)
{
#ifdef Q_OS_WIN
    // QDir::rename fails when the target exists, so an empty folder has to be removed first.
    if (QFileInfo(dir).isDir() && isEmptyDir(dir))
        QDir().rmdir(dir);
    if (!QDir().rename(built, dir))
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1.").arg(dir));
    return true;
#else
    // rename(2) replaces an empty folder in one step and refuses a non-empty one.
    if (std::rename(QFile::encodeName(built).constData(), QFile::encodeName(dir).constData()) != 0)
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1: %2")
                               .arg(dir, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
#endif
}

} // namespace

// The first source that applies wins. The path from ZRM_RESOURCES is returned without checking
// that it exists; build() makes that check and names the path in its error.
QString resourcesDir()
{
    const QString env = qEnvironmentVariable("ZRM_RESOURCES");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    // Installed by cmake --install: <prefix>/bin/zrm beside <prefix>/share/zrm.
    if (QCoreApplication::instance()) {
        // applicationDirPath() needs the application object, hence the test above. With the
        // program in /opt/z/bin this gives /opt/z/bin/../share/zrm, which cleanPath turns into
        // /opt/z/share/zrm.
        const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/zrm"));
        if (QFileInfo(installed).isDir())
            return QDir::cleanPath(installed);
    }
#ifdef ZRM_RESOURCES_DIR
    return QDir::cleanPath(QStringLiteral(ZRM_RESOURCES_DIR));
#else
    return QDir::cleanPath(QDir(paths::programFolder()).filePath(QStringLiteral("resources")));
#endif
}

bool create(const QString &dirIn, const Options &options, QString *error)
{
    if (dirIn.isEmpty())
        return fail(error, QStringLiteral("A pasta do programa não foi indicada."));
    // cleanPath drops a trailing slash, which the parent below depends on: /home/u/zrm/ becomes
    // /home/u/zrm, whose absolutePath() is /home/u. With the slash kept, the parent would come out
    // as the target itself.
    const QString dir = QDir::cleanPath(QDir(dirIn).absolutePath());
    const QFileInfo fi(dir);
    if (fi.exists() && !(fi.isDir() && isEmptyDir(dir)))
        return fail(error, QStringLiteral("A pasta %1 já existe.").arg(dir));
    const QString parent = fi.absolutePath();
    if (!QDir().mkpath(parent))
        return fail(error, QStringLiteral("Não foi possível criar a pasta %1.").arg(parent));

    // Beside the target, so the final rename stays on one file system.
    QTemporaryDir tmp(QDir(parent).filePath(QStringLiteral(".zrm-new-XXXXXX")));
    if (!tmp.isValid())
        return fail(error, QStringLiteral("Não foi possível criar uma pasta temporária em %1.").arg(parent));
    // From here an early return deletes the temporary folder through the destructor of tmp, so a
    // failed attempt leaves the target as it was.
    if (!build(tmp.path(), options, error))
        return false;
    if (!moveInto(tmp.path(), dir, error))
        return false;
    // After the rename the temporary path is gone and its content belongs to dir, so the
    // destructor must no longer remove anything.
    tmp.setAutoRemove(false);
    // Comes after the move because only then is the new zrm.ini at its final path.
    ini::reload();
    return true;
}

bool ensure(QString *error)
{
    const QString dir = paths::programFolder();
    const QFileInfo fi(dir);
    if (fi.exists()) {
        if (!fi.isDir())
            return fail(error, QStringLiteral("%1 não é uma pasta.").arg(dir));
        // Any entry at all makes it an existing program folder. The result of the refresh is not
        // looked at, so a file that could not be updated does not stop the start.
        if (!isEmptyDir(dir)) {
            // An upgrade brings its templates, pictures and scripts along.
            refreshResources(dir);
            return true;
        }
    }
    // Held apart from the caller's error, which stays untouched when another start turns out to
    // have made the folder.
    QString err;
    if (create(dir, {}, &err))
        return true;
    // Another start may have made it meanwhile.
    if (QFileInfo(dir).isDir() && !isEmptyDir(dir))
        return true;
    return fail(error, err);
}

namespace {

// One folder of resources into its place in the program folder (recursive
// unless flat); counts the files written, -1 on any failure.
int refreshTree(const QString &from, const QString &to, bool flat, bool scripts)
{
    // A source that is not installed counts as nothing to do, and the target folder is then not
    // made.
    if (!QFileInfo(from).isDir())
        return 0;
    if (!QDir().mkpath(to))
        return -1;
    int written = 0;
    bool failed = false;
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        // The name the folder already has for it, in whatever case.
        const QString target = paths::resolve(QDir(to).filePath(e.fileName()));
        if (e.isDir()) {
            if (flat)
                continue;
            // A subfolder that failed returns -1; qMax keeps that from lowering the count, and the
            // flag carries the failure up while the loop goes on.
            const int n = refreshTree(e.filePath(), target, false, scripts);
            failed |= n < 0;
            written += qMax(n, 0);
            continue;
        }
        if (!e.isFile())
            continue;
        QFile src(e.filePath());
        if (!src.open(QIODevice::ReadOnly)) {
            failed = true;
            continue;
        }
        const QByteArray bytes = src.readAll();
        QFile old(target);
        // Sizes are compared first, so the old file is read only when they agree. An identical
        // file is skipped altogether, its permissions included.
        if (old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && old.readAll() == bytes)
            continue;
        // Closed before the replacement, since Windows does not let an open file be renamed over.
        old.close();
        // QSaveFile writes to a temporary file and swaps it in at commit(). A short write leaves
        // the condition before commit(), so the old file stays whole.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            failed = true;
            continue;
        }
        const bool exec = (scripts && e.suffix().compare(QLatin1String("sh"), Qt::CaseInsensitive) == 0)
            || (e.permissions() & QFileDevice::ExeOwner);
        QFile::setPermissions(target, exec ? kExec : kFile);
        ++written;
    }
    return failed ? -1 : written;
}

} // namespace

int refreshResources(const QString &dir)
{
    const QDir r(resourcesDir());
    const QDir out(dir);
    int written = 0;
    bool failed = false;
    // The flat and scripts flags repeat those build() passes to copyTree() for the same folders;
    // they have to agree, or a refresh would bring in files that a new folder does not get.
    const struct { const char *name; bool flat, scripts; } parts[] = {
        {"forms", false, false}, {"bitmaps", true, false}, {"scripts", false, true}};
    for (const auto &p : parts) {
        const QString name = QLatin1String(p.name);
        // The folder is resolved as well, so an existing FORMS is updated in place and no second
        // forms appears beside it.
        const int n = refreshTree(r.filePath(name), paths::resolve(out.filePath(name)), p.flat, p.scripts);
        failed |= n < 0;
        written += qMax(n, 0);
    }
    return failed ? -1 : written;
}

} // namespace zrm::programfolder

/*
 * Reads and edits the installation settings kept in zrm.ini. The readers take the mutex and go
 * through current(), which returns one shared cache while the file's path, time and size stand,
 * and otherwise reads the file anew. QSettings supplies every section but [racing], which
 * rawSection() parses by hand. The setters work on the file's text instead: setKey() changes one
 * line, writeFile() replaces the file as a whole, and reload() drops the cache so that the next
 * reader sees the new text.
 */
#include "platform/ini.h"

#include "platform/paths.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

namespace zrm::ini {

namespace {

// What a new installation writes into zrm.ini; never used as a fallback, so
// a zrm.ini without the setting has no default password at all.
const char *const kInstalledPassword = "SOL";
// The two code pages serve twice: current() falls back on them and writeDefaults() writes them
// out. A missing key and a fresh file therefore give the same result, unlike the password.
const char *const kDefaultCodePage = "CP850";
const char *const kDefaultDbfCodePage = "CP1252";

// One reading of zrm.ini. path, modified and size identify the state of the file that the other
// fields were taken from; an empty password means that none is set.
struct Cache {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    // Tells a blank cache from one that remembers a missing file, which also has size -1.
    bool loaded = false;
    QString password;
    QString codePage;
    QString dbfCodePage;
    QMap<QChar, QString> drives; // upper-case letter -> folder as written
    QMap<QString, QString> racing; // lower-case key -> value as written
};

// Guards cache. It is not recursive, so code that holds it must not call reload() or the public
// readers, which would wait for it forever.
QMutex mutex;
Cache cache;

// A comma in an unquoted value makes QSettings read a list; the file's author
// meant one text.
QString asText(const QVariant &v)
{
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

// One section's keys, read from the text itself: [racing] holds Windows paths
// ("C:\NXR"), whose backslashes QSettings would take for escapes. A value is
// as written up to a ';' comment, a doubled backslash read as one; or a
// double-quoted text with \\ and \" in it (as setRacing() writes it).
QMap<QString, QString> rawSection(const QString &path, const QString &section)
{
    QMap<QString, QString> out;
    QFile f(path);
    // An unreadable file gives the same empty map as a file without the section.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    bool inside = false;
    for (const QString &raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Any line that begins with '[' ends the section before it, and a later header of the
            // same name opens it again, so repeated sections are merged.
            inside = line.compare(QLatin1Char('[') + section + QLatin1Char(']'), Qt::CaseInsensitive) == 0;
            continue;
        }
        // The first '=' splits the line, so a value may itself contain '='. With eq at 0 there is
        // no key and the line is skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inside || eq <= 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.startsWith(QLatin1Char('"'))) {
            QString text;
            // Starts after the opening quote and stops at the first quote without a backslash
            // before it. What follows is dropped, while a ';' inside the quotes stays: "C:\\A;B" ;
            // note gives C:\A;B.
            for (qsizetype i = 1; i < value.size() && value.at(i) != QLatin1Char('"'); ++i) {
                if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                    ++i;
                text += value.at(i);
            }
            value = text;
        } else {
            // "C:\\NXR" (escaped, as QSettings writes) and "C:\NXR" both mean C:\NXR.
            value = value.section(QLatin1Char(';'), 0, 0).trimmed().replace(QLatin1String("\\\\"), QLatin1String("\\"));
        }
        // Keys are stored in lower case because racing() looks them up that way. For a repeated
        // key the last line wins, as insert() replaces.
        out.insert(line.left(eq).trimmed().toLower(), value);
    }
    return out;
}

// Re-reads zrm.ini when the program folder or the file changed. Call with mutex held.
const Cache &current()
{
    const QString path = file();
    const QFileInfo fi(path);
    // A missing file is recorded too, as a null time and size -1, so the later appearance of even
    // an empty file (size 0) counts as a change.
    const QDateTime modified = fi.exists() ? fi.lastModified() : QDateTime();
    const qint64 size = fi.exists() ? fi.size() : -1;
    if (cache.loaded && cache.path == path && cache.modified == modified && cache.size == size)
        return cache;

    // Starting from a blank cache keeps a key that was deleted from the file from living on with
    // its old value.
    cache = Cache();
    cache.path = path;
    cache.modified = modified;
    cache.size = size;
    cache.loaded = true;
    // The defaults go in first and only a non-empty value replaces them, so "codepage=" left blank
    // acts like a missing key.
    cache.codePage = QString::fromLatin1(kDefaultCodePage);
    cache.dbfCodePage = QString::fromLatin1(kDefaultDbfCodePage);
    if (!fi.isFile())
        return cache;

    QSettings s(path, QSettings::IniFormat);
    const QString pw = asText(s.value(QStringLiteral("login/default_password"))).trimmed();
    // Upper case comes before the cut because it can lengthen a text (ß becomes SS); in this order
    // the result never exceeds eight. "administrator" gives "ADMINIST".
    if (s.contains(QStringLiteral("login/default_password")) && !pw.isEmpty())
        cache.password = pw.toUpper().left(8);
    const QString cp = asText(s.value(QStringLiteral("text/codepage"))).trimmed();
    if (!cp.isEmpty())
        cache.codePage = cp;
    const QString dbfCp = asText(s.value(QStringLiteral("dbf/codepage"))).trimmed();
    if (!dbfCp.isEmpty())
        cache.dbfCodePage = dbfCp;
    s.beginGroup(QStringLiteral("drives"));
    const QStringList keys = s.childKeys();
    for (const QString &k : keys) {
        // Only a single ASCII letter names a drive; a key such as "cd" is ignored. Storing it in
        // upper case lets "c=" and "C=" reach the same entry.
        if (k.size() != 1 || !k.at(0).isLetter() || k.at(0).unicode() > 127)
            continue;
        cache.drives.insert(k.at(0).toUpper(), asText(s.value(k)).trimmed());
    }
    s.endGroup();
    cache.racing = rawSection(path, QStringLiteral("racing"));
    return cache;
}

QString expandHome(const QString &folder)
{
    if (folder == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) drops the tilde but keeps the slash: with the home /home/u, "~/zrm" gives
    // /home/u/zrm. A text like "~other" is not expanded.
    if (folder.startsWith(QLatin1String("~/")))
        return QDir::cleanPath(QDir::homePath() + folder.mid(1));
    return QDir::cleanPath(folder);
}

// A value as QSettings reads it back: quoted, with its backslashes and quotes escaped.
QString quoted(const QString &value)
{
    QString out = value;
    // Backslashes must be doubled first. The other way round, the backslash put before a quote
    // would be doubled too, and the quote would then end the text early.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // The file may hold the installation's passwords: its owner's only.
    QSaveFile f(path);
    constexpr QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The steps run in this order and stop at the first failure. Until commit() the bytes sit in a
    // temporary file, so a failure leaves the old file as it was. The permissions are narrowed
    // before the first byte is written.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(own) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace

QString file()
{
    return paths::resolve(QDir(paths::programFolder()).filePath(QStringLiteral("zrm.ini")));
}

QString defaultPassword()
{
    // current() returns a reference into the shared cache, so the text is copied out while the
    // lock is still held.
    QMutexLocker lock(&mutex);
    return current().password;
}

QString driveFolder(QChar letter)
{
    const QChar l = letter.toUpper();
    QString folder;
    {
        QMutexLocker lock(&mutex);
        folder = current().drives.value(l);
    }
    // A letter without a line and a letter with an empty value are treated alike: "C=" gives the
    // home folder, "A=" gives an empty string.
    if (folder.isEmpty())
        return l == QLatin1Char('C') ? QDir::homePath() : QString();
    return expandHome(folder);
}

QString codePage()
{
    QMutexLocker lock(&mutex);
    return current().codePage;
}

QString dbfCodePage()
{
    QMutexLocker lock(&mutex);
    return current().dbfCodePage;
}

QString racing(const QString &key, bool *present)
{
    QMutexLocker lock(&mutex);
    const Cache &c = current();
    const auto it = c.racing.constFind(key.toLower());
    // "association=" and a missing key both return an empty text; only *present tells them apart.
    if (present)
        *present = it != c.racing.cend();
    return it != c.racing.cend() ? *it : QString();
}

namespace {
// Sets one key of one section, editing its line in place so the file's
// comments stay; a missing key or section is added.
bool setKey(const QString &sectionName, const QString &key, const QString &value)
{
    const QString path = file();
    QStringList lines;
    {
        // The block closes the file before writeFile() replaces it, since Windows can refuse to
        // replace an open file.
        QFile f(path);
        if (f.exists()) {
            // A missing file is no error, as the key then starts a new one. A file that exists but
            // cannot be read must stop here, or it would be replaced by one holding this key
            // alone.
            if (!f.open(QIODevice::ReadOnly))
                return false;
            lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            // The final newline leaves an empty last element. It is removed because the write
            // below adds a newline again; otherwise each call would lengthen the file by a blank
            // line.
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
        }
    }
    const QString entry = key + QLatin1Char('=') + value;
    const QString header = QLatin1Char('[') + sectionName + QLatin1Char(']');

    // Edit the one line in place so the file's comments stay.
    int section = -1, end = lines.size();
    // Finds the section as the range from its header to the next header or the end of the file.
    // With the lines [login], default_password=SOL, [drives], C=, [text], the section "drives"
    // gives section 2 and end 4.
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines.at(i).trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            if (section >= 0) {
                end = i;
                break;
            }
            if (t.compare(header, Qt::CaseInsensitive) == 0)
                section = i;
        }
    }
    bool done = false;
    if (section >= 0) {
        for (int i = section + 1; i < end; ++i) {
            const QString t = lines.at(i).trimmed();
            const int eq = t.indexOf(QLatin1Char('='));
            // A commented-out line does not match: the key of "; A=/media/usb" is "; A".
            if (eq > 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                done = true;
                break;
            }
        }
        if (!done) {
            // A new key goes after the last non-blank line of the section, so the blank line
            // before the next header stays where it is. The bound section + 1 keeps it below its
            // own header.
            int at = end;
            while (at > section + 1 && lines.at(at - 1).trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << header << entry;
    }
    const bool ok = writeFile(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), nullptr);
    // Needed although current() compares time and size: changing the year 2026 to 2027 keeps the
    // size, and a quick rewrite may keep the time as well.
    reload();
    return ok;
}
} // namespace

bool setDriveFolder(QChar letter, const QString &folder)
{
    const QChar l = letter.toUpper();
    // The same test as in current(), so no drive is written that the reader would skip.
    if (!l.isLetter() || l.unicode() > 127)
        return false;
    return setKey(QStringLiteral("drives"), QString(l), folder.isEmpty() ? QString() : quoted(folder));
}

bool setRacing(const QString &key, const QString &value)
{
    // Quoting keeps a ';' in the value from being read as a comment. An empty value leaves the key
    // in the file, so racing() still reports it as present.
    return setKey(QStringLiteral("racing"), key, value.isEmpty() ? QString() : quoted(value));
}

bool writeDefaults(const QString &path, const QMap<QChar, QString> &drives, QString *error)
{
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("O ficheiro %1 já existe.").arg(path);
        return false;
    }
    QString c, a;
    QStringList others;
    // C and A are held apart because their lines are written even when empty. Other ASCII letters
    // follow in the map's order, and any other key is left out.
    for (auto it = drives.cbegin(); it != drives.cend(); ++it) {
        const QChar l = it.key().toUpper();
        if (l == QLatin1Char('C'))
            c = quoted(it.value());
        else if (l == QLatin1Char('A'))
            a = quoted(it.value());
        else if (l.isLetter() && l.unicode() < 128)
            others << QString(l) + QLatin1Char('=') + quoted(it.value());
    }
    QString text;
    text += QStringLiteral("; ZRM installation settings.\n"
                           "\n"
                           "[login]\n"
                           "; Password of the default user ZRM, made when the user table is empty\n"
                           "; (at most eight characters, upper case).\n"
                           "default_password=%1\n"
                           "\n"
                           "[drives]\n"
                           "; The folders that the program's drive letters stand for.\n"
                           "; C: left empty is the user's home. A: is the removable medium of the\n"
                           "; backups: set it to the folder where the medium is mounted\n"
                           "; (for example A=/media/usb); while it is empty drive A: cannot be read.\n"
                           "; Other letters may be added the same way.\n")
                .arg(QString::fromLatin1(kInstalledPassword));
    // The folders are appended outside the arg() calls, each of which works on its own literal, so
    // a folder name containing "%1" is written unchanged.
    text += QStringLiteral("C=") + c + QLatin1Char('\n');
    text += QStringLiteral("A=") + a + QLatin1Char('\n');
    for (const QString &o : others)
        text += o + QLatin1Char('\n');
    text += QStringLiteral("\n"
                           "[text]\n"
                           "; Code page of outside text files (the census export):\n"
                           "; CP850 (DOS), CP1252 (Windows), ISO-8859-1 or UTF-8.\n"
                           "codepage=%1\n"
                           "\n"
                           "[dbf]\n"
                           "; Code page of .dbf tables whose header does not name one\n"
                           "; (the racing product's tables): CP1252, CP850, ISO-8859-1 or UTF-8.\n"
                           "codepage=%2\n")
                .arg(QString::fromLatin1(kDefaultCodePage), QString::fromLatin1(kDefaultDbfCodePage));
    // season_year takes the year on the clock when the file is made and is plain text from then
    // on.
    text += QStringLiteral("\n"
                           "[racing]\n"
                           "; The race settings that no form sets, read at each start.\n"
                           "; Folders of the results site: a folder of the program folder, an\n"
                           "; absolute path or a drive path (C:\\NXR); the start makes them.\n"
                           "results_folder=resultados\n"
                           "club_results_folder=resultados_clube\n"
                           "; Season year, association number and district: when set they are\n"
                           "; written into the race settings at each start; empty keeps the data's.\n"
                           "season_year=%1\n"
                           "association=\n"
                           "district=\n"
                           "; Combined classification of the championships over 3 types (V, M, F)\n"
                           "; or 4 (also G).\n"
                           "combined_types=3\n"
                           "; Points of the total championship: p_tipo2g (the competitor points)\n"
                           "; or p_tipo2t (the second competitor points).\n"
                           "total_points=p_tipo2g\n"
                           "; The per-member upload of the publication: yes or no.\n"
                           "member_upload=no\n"
                           "; The racing product's folder, whose data\\ holds the racing tables\n"
                           "; (C:\\NXR2026); empty: C:\\NXR followed by the season year.\n"
                           "nxr_folder=\n")
                .arg(QDate::currentDate().year());
    const bool ok = writeFile(path, text.toUtf8(), error);
    reload();
    return ok;
}

void reload()
{
    QMutexLocker lock(&mutex);
    // Reads nothing itself: the blank cache has loaded false, which makes the next current() read
    // the file.
    cache = Cache();
}

} // namespace zrm::ini

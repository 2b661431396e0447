/*
 * Saves store values as a line-based text file and reads them back. Writing goes from the store
 * through encodeValue() and escape() into one buffer that replaces the file; reading undoes the
 * steps in reverse and checks the header, every line and the closing count. load() touches the
 * store only after read() has accepted the whole file. A change to the encoding must be made on
 * both sides.
 */
#include "platform/memfile.h"

#include "platform/paths.h"
#include "platform/store.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace zrm::memfile {

namespace {

const QByteArray kHeader = QByteArrayLiteral("ZRM-MEM 1");
constexpr qint64 kMaxSize = 4 * 1024 * 1024; // far above any settings file

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

bool validName(const QString &name)
{
    // Lower case only: writeValues() lowers names before this test, while read() refuses a file
    // with capitals in a name.
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]{0,127}$"));
    return re.match(name).hasMatch();
}

// Keeps each value on one line and free of raw tabs. The backslash must be doubled as well:
// C:\temp is written C:\\temp, or its \t would come back as a tab.
QString escape(const QString &v)
{
    QString out;
    out.reserve(v.size());
    for (QChar c : v) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Works from left to right, one pair at a time, so \\t gives a backslash and a t, not a tab. On
// false, out may hold part of the text.
bool unescape(const QString &v, QString *out)
{
    out->clear();
    out->reserve(v.size());
    for (int i = 0; i < v.size(); ++i) {
        const QChar c = v.at(i);
        if (c != QLatin1Char('\\')) {
            *out += c;
            continue;
        }
        // A backslash at the very end has no partner, which means a damaged value.
        if (++i >= v.size())
            return false;
        switch (v.at(i).unicode()) {
        case '\\': *out += QLatin1Char('\\'); break;
        case 't': *out += QLatin1Char('\t'); break;
        case 'n': *out += QLatin1Char('\n'); break;
        case 'r': *out += QLatin1Char('\r'); break;
        default: return false;
        }
    }
    return true;
}

// One value as (kind, text).
QPair<QChar, QString> encodeValue(const QVariant &v)
{
    switch (v.userType()) {
    case QMetaType::Bool:
        return {QLatin1Char('L'), v.toBool() ? QStringLiteral("T") : QStringLiteral("F")};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return {QLatin1Char('I'), QString::number(v.toLongLong())};
    case QMetaType::Double:
    case QMetaType::Float:
        // 17 significant digits bring back exactly the same double, and the C locale keeps the
        // decimal point independent of the user's settings.
        return {QLatin1Char('N'), QLocale::c().toString(v.toDouble(), 'g', 17)};
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return {QLatin1Char('D'), d.isValid() ? d.toString(Qt::ISODate) : QString()};
    }
    default:
        // Other types come back as text, not as the type they had.
        return {QLatin1Char('C'), v.toString()};
    }
}

bool decodeValue(QChar kind, const QString &text, QVariant *out)
{
    switch (kind.unicode()) {
    case 'C':
        *out = text;
        return true;
    case 'L':
        if (text != QLatin1String("T") && text != QLatin1String("F"))
            return false;
        *out = text == QLatin1String("T");
        return true;
    case 'I': {
        bool ok = false;
        const qint64 n = QLocale::c().toLongLong(text, &ok);
        if (!ok)
            return false;
        *out = n;
        return true;
    }
    case 'N': {
        bool ok = false;
        const double n = QLocale::c().toDouble(text, &ok);
        if (!ok)
            return false;
        *out = n;
        return true;
    }
    case 'D': {
        // Empty text is how an invalid date was saved, so it is accepted; other text that does not
        // parse is an error.
        if (text.isEmpty()) {
            *out = QDate();
            return true;
        }
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (!d.isValid())
            return false;
        *out = d;
        return true;
    }
    default:
        return false;
    }
}

bool writeValues(const QString &path, const QStringList &names, QString *error)
{
    const Store &store = Store::instance();
    QByteArray bytes = kHeader + '\n';
    int count = 0;
    for (const QString &raw : names) {
        const QString name = raw.toLower();
        // Names that are invalid or not in the store are skipped without an error.
        if (!validName(name) || !store.contains(name))
            continue;
        const auto [kind, text] = encodeValue(store.value(name));
        bytes += name.toUtf8() + '\t' + QString(kind).toUtf8() + '\t' + escape(text).toUtf8() + '\n';
        // Counts the lines written, not the names asked for, because read() compares it with the
        // lines it finds.
        ++count;
    }
    bytes += "END " + QByteArray::number(count) + '\n';

    const QString target = paths::resolve(path);
    // QSaveFile writes to a temporary file; leaving before commit() succeeds discards it and keeps
    // the old one.
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Não foi possível gravar %1: %2").arg(target, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.commit())
        return fail(error, QStringLiteral("Não foi possível gravar %1: %2").arg(target, f.errorString()));
    return true;
}

} // namespace

bool save(const QString &path, const QString &prefix, QString *error)
{
    return writeValues(path, Store::instance().names(prefix), error);
}

bool saveNames(const QString &path, const QStringList &names, QString *error)
{
    return writeValues(path, names, error);
}

bool read(const QString &path, QVariantMap *values, QString *error)
{
    // Cleared first and filled only at the end, so a failure leaves the map empty.
    values->clear();
    const QString source = paths::resolve(path);
    QFile f(source);
    if (!f.exists())
        return fail(error, QStringLiteral("O ficheiro %1 não existe.").arg(source));
    if (!f.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("Não foi possível ler %1: %2").arg(source, f.errorString()));
    if (f.size() > kMaxSize)
        return fail(error, QStringLiteral("O ficheiro %1 não é um ficheiro de valores.").arg(source));
    // The limit holds even if the file grows after the size check.
    const QByteArray bytes = f.read(kMaxSize + 1);
    const QString broken = QStringLiteral("O ficheiro %1 está danificado.").arg(source);

    // Stateless makes a character cut off at the end of the data an error; otherwise the decoder
    // would wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() is meaningful only
    // afterwards.
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return fail(error, broken);
    QStringList lines = text.split(QLatin1Char('\n'));
    // The smallest valid file, with no values, splits into three pieces: the header, "END 0" and
    // the empty text after the last newline. A last piece that is not empty means the file was cut
    // short.
    if (lines.size() < 3 || !lines.last().isEmpty() || lines.first() != QString::fromLatin1(kHeader))
        return fail(error, broken);
    lines.removeLast(); // after the final newline
    const QString end = lines.takeLast();
    lines.removeFirst();

    QVariantMap out;
    for (const QString &line : std::as_const(lines)) {
        const int t1 = line.indexOf(QLatin1Char('\t'));
        const int t2 = t1 < 0 ? -1 : line.indexOf(QLatin1Char('\t'), t1 + 1);
        // Exactly one character must stand between the tabs. For name "dir" the tabs are at 3 and
        // 5, the kind at 4 and the value starts at 6.
        if (t1 < 0 || t2 != t1 + 2)
            return fail(error, broken);
        const QString name = line.left(t1);
        QString value;
        QVariant v;
        if (!validName(name) || !unescape(line.mid(t2 + 1), &value) || !decodeValue(line.at(t1 + 1), value, &v))
            return fail(error, broken);
        out.insert(name, v);
    }
    // The count reveals lost lines. A repeated name overwrites its entry, leaving out smaller than
    // lines, and is refused too.
    if (end != QStringLiteral("END %1").arg(lines.size()) || out.size() != lines.size())
        return fail(error, broken);
    *values = out;
    return true;
}

bool load(const QString &path, QString *error)
{
    QVariantMap values;
    if (!read(path, &values, error))
        return false;
    Store &store = Store::instance();
    // Values in the store that the file does not name stay as they are.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.set(it.key(), it.value());
    return true;
}

} // namespace zrm::memfile

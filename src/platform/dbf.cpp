/*
 * Reads, edits, creates and writes dBase and Visual FoxPro tables in memory, and exports an open
 * Table to such a file. Header and rows stay in one byte buffer; parse turns the header into field
 * offsets and flag-bit numbers, and the getters and setValue use these to work on the buffer
 * directly. open and load take in existing bytes, while create builds a header and sends it
 * through the same parse. One of these must succeed before rows can be used. Appending changes
 * only the row count in memory, so output goes through toBytes, which writes the current count
 * into the header.
 */
#include "platform/dbf.h"

#include "platform/table.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <cstring>
#include <limits>

namespace zrm::dbf {

namespace {

// Tables larger than this are not another program's small lookup table.
constexpr qint64 MaxFileSize = qint64(1) << 30;

// Little-endian. Each byte passes through quint8 because plain char may be signed, and a byte such
// as 0xF0 would then widen to a negative number and spoil the high bits. Bytes 41 01 give 0x0141,
// which is 321. The caller makes sure that at + 1 is inside the array.
quint32 get16(const QByteArray &b, qsizetype at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8;
}

quint32 get32(const QByteArray &b, qsizetype at)
{
    return get16(b, at) | get16(b, at + 2) << 16;
}

// For bytes inside a cell. Building the number byte by byte from the highest down makes the result
// independent of the machine's byte order and of alignment, since cells start at arbitrary
// offsets.
quint32 get32(const char *p)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | quint8(p[i]);
    return v;
}

quint64 get64(const char *p)
{
    return quint64(get32(p)) | quint64(get32(p + 4)) << 32;
}

void set32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// Low half first, the mirror of get64; B and Y cells rely on the two agreeing.
void set64(char *p, quint64 v)
{
    set32(p, quint32(v & 0xFFFFFFFFu));
    set32(p + 4, quint32(v >> 32));
}

void put16(QByteArray &b, qsizetype at, quint32 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// parse turns a file away on this byte before it reads the counts and lengths in the header.
bool knownVersion(quint8 v)
{
    switch (v) {
    case 0x02: case 0x03: case 0x30: case 0x31: case 0x32: case 0x43: case 0x63:
    case 0x83: case 0x8B: case 0xCB: case 0xF5: case 0xFB:
        return true;
    default:
        return false;
    }
}

// Decides whether descriptor byte 18 is read as flags. For the other versions parse takes the
// flags as 0, so their fields are neither nullable nor binary.
bool vfpVersion(quint8 v) { return v == 0x30 || v == 0x31 || v == 0x32; }

bool memoType(char t) { return t == 'M' || t == 'G' || t == 'P' || t == 'W'; }

// The code page a header's language byte names, when it is one we read.
std::optional<textcodec::CodePage> pageOfLanguageByte(quint8 b)
{
    switch (b) {
    case 0x02:                                   // 850 international
        return textcodec::CodePage::Cp850;
    case 0x03: case 0x57: case 0x58: case 0x59:  // Windows ANSI
        return textcodec::CodePage::Cp1252;
    default:
        return std::nullopt;
    }
}

// Inverse of pageOfLanguageByte for the two pages it knows. Another page gets 0, which that
// function does not recognise, so a later load without an explicit page falls back to the
// configured one.
quint8 languageByteOf(textcodec::CodePage cp)
{
    switch (cp) {
    case textcodec::CodePage::Cp850: return 0x02;
    case textcodec::CodePage::Cp1252: return 0x03;
    default: return 0x00;
    }
}

// Removes NULs as well as blanks, so a cell padded with zeros reads the same as one padded with
// spaces. Leading and inner blanks stay.
QString trimRight(QString s)
{
    int end = int(s.size());
    while (end > 0 && (s.at(end - 1) == QLatin1Char(' ') || s.at(end - 1) == QChar(0)))
        --end;
    s.truncate(end);
    return s;
}

// Ten characters at most, because a descriptor has 11 bytes for the name and create leaves the
// last one NUL. The ASCII tests are needed beside isLetter, which also accepts letters such as Ç.
bool validFieldName(const QString &n)
{
    if (n.isEmpty() || n.size() > 10 || !n.at(0).isLetter() || n.at(0).unicode() > 0x7F)
        return false;
    for (const QChar c : n)
        if (c.unicode() > 0x7F || !(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

// A number from what the caller gave: Decimal, integer, double or C-locale text.
std::optional<Decimal> toDecimal(const QVariant &v, int scale)
{
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().rescaled(scale);
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
        return Decimal(v.toLongLong(), 0).rescaled(scale);
    case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        // Doubles go through fixed-point text of at most 9 decimals, which drops the long binary
        // tail of a value like 0.1. With scale 2, 2.5 becomes "2.50"; a negative scale uses 9
        // decimals.
        return Decimal::parse(QString::number(d, 'f', qMin(scale < 0 ? 9 : scale, 9)), scale);
    }
    case QMetaType::QString:
        return Decimal::parse(v.toString(), scale);
    case QMetaType::Bool:
        return Decimal(v.toBool() ? 1 : 0, 0).rescaled(scale);
    default:
        return std::nullopt;
    }
}

} // namespace

// Returns false so that callers can write return fail(...). Dropping the fields and the row count
// along with valid_ makes later bounds checks reject every row and field.
bool File::fail(const QString &message)
{
    error_ = message;
    valid_ = false;
    fields_.clear();
    count_ = 0;
    return false;
}

bool File::isVisualFoxPro() const { return valid_ && vfpVersion(quint8(data_[0])); }

// The size is tested before readAll so that an oversized file is not pulled into memory. readAll
// can return a partial array on failure, and only error() tells, hence the second check.
bool File::open(const QString &path, std::optional<textcodec::CodePage> codePage)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Não foi possível abrir a tabela %1: %2").arg(path, f.errorString()));
    if (f.size() > MaxFileSize)
        return fail(QStringLiteral("A tabela %1 é demasiado grande.").arg(path));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Não foi possível ler a tabela %1: %2").arg(path, f.errorString()));
    return load(bytes, path, codePage);
}

// valid_ becomes true only after the whole header has been accepted. On failure the bytes are
// released, while error_ keeps the message that parse left.
bool File::load(const QByteArray &bytes, const QString &name, std::optional<textcodec::CodePage> codePage)
{
    data_ = bytes;
    name_ = name;
    error_.clear();
    valid_ = false;
    if (!parse(codePage)) {
        data_.clear();
        return false;
    }
    // Keep the header and the rows only (no end mark, no trailing bytes).
    data_.truncate(headerLength_ + count_ * recordLength_);
    valid_ = true;
    return true;
}

// Derives the layout and leaves valid_ to the caller. The 32-byte test comes first because the
// reads at fixed header positions have no check of their own.
bool File::parse(std::optional<textcodec::CodePage> codePage)
{
    fields_.clear();
    nullFlagsOffset_ = -1;
    nullFlagsLength_ = 0;
    const auto bad = [this](const QString &detail) {
        return QStringLiteral("A tabela %1 não é um ficheiro dBase válido: %2").arg(name_, detail);
    };
    const qint64 size = data_.size();
    if (size < 32)
        return fail(bad(QStringLiteral("o cabeçalho está incompleto.")));
    const quint8 ver = quint8(data_[0]);
    if (!knownVersion(ver))
        return fail(bad(QStringLiteral("tipo de ficheiro 0x%1 desconhecido.").arg(ver, 2, 16, QLatin1Char('0'))));
    const qint64 count = get32(data_, 4);
    headerLength_ = int(get16(data_, 8));
    recordLength_ = int(get16(data_, 10));
    // 33 is the fixed 32 bytes plus the terminator. The upper bound lets the descriptor loop index
    // data_ anywhere below headerLength_.
    if (headerLength_ < 33 || headerLength_ > size)
        return fail(bad(QStringLiteral("o cabeçalho indica %1 bytes e o ficheiro tem %2.").arg(headerLength_).arg(size)));
    // A row is its deletion mark plus at least one byte of field. The truncation message further
    // down also divides by this length, so it must not be 0.
    if (recordLength_ < 2)
        return fail(bad(QStringLiteral("comprimento de registo %1 inválido.").arg(recordLength_)));
    const bool vfp = vfpVersion(ver);

    // Field descriptors, 32 bytes each, up to the 0x0D terminator.
    int pos = 32;
    // Byte 0 of a row is the deletion mark, so the first field starts at 1. Offsets are summed
    // from the lengths; an offset stored in the descriptor is not consulted.
    int offset = 1;
    bool terminated = false;
    QList<Field> all;
    while (pos < headerLength_) {
        if (quint8(data_[pos]) == 0x0D) {
            terminated = true;
            break;
        }
        // A partial descriptor leaves terminated false, so it is reported as a list without an end
        // and not read past the header.
        if (pos + 32 > headerLength_)
            break;
        const char *d = data_.constData() + pos;
        int nameLen = 0;
        // A name may fill its 11 bytes without a NUL; the bound stops the scan before the type
        // letter at byte 11.
        while (nameLen < 11 && d[nameLen] != '\0')
            ++nameLen;
        Field f;
        f.name = QString::fromLatin1(d, nameLen).trimmed();
        for (const QChar c : f.name)
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                return fail(bad(QStringLiteral("o nome do campo %1 é inválido.").arg(all.size() + 1)));
        if (f.name.isEmpty())
            return fail(bad(QStringLiteral("o campo %1 não tem nome.").arg(all.size() + 1)));
        f.type = char(QChar::fromLatin1(d[11]).toUpper().toLatin1());
        f.length = quint8(d[16]);
        f.decimals = quint8(d[17]);
        const quint8 flags = vfp ? quint8(d[18]) : 0;
        f.nullable = flags & 0x02;
        f.binary = flags & 0x04;
        // A length byte of 44 with a decimals byte of 1 means 44 + 256 = 300 characters.
        if (f.type == 'C' && f.decimals > 0) {
            // Long character fields keep the high byte of the length in the decimals.
            f.length += 256 * f.decimals;
            f.decimals = 0;
        }
        const QString which = QStringLiteral("o campo %1 (%2)").arg(f.name, QChar::fromLatin1(f.type));
        auto fixed = [&](int want) { return f.length == want; };
        bool ok = true;
        // The fixed lengths protect value() and setValue(), which read or write 4 or 8 bytes for
        // types such as I, D and T without looking at f.length.
        switch (f.type) {
        case 'C': case 'V': case 'Q': ok = f.length >= 1; break;
        case 'N': case 'F': ok = f.length >= 1 && f.length <= 32 && f.decimals < f.length; break;
        case 'D': ok = fixed(8); break;
        case 'L': ok = fixed(1); break;
        case 'I': ok = fixed(4); break;
        case 'B': case 'Y': case 'T': ok = fixed(8); break;
        case 'M': case 'G': case 'P': case 'W': ok = fixed(4) || fixed(10); break;
        case '0': ok = f.length >= 1; break;
        default:
            return fail(bad(which + QStringLiteral(" é de um tipo desconhecido.")));
        }
        if (!ok)
            return fail(bad(which + QStringLiteral(" tem o comprimento %1, que o tipo não admite.").arg(f.length)));
        f.offset = offset;
        offset += f.length;
        // Tested for each field as it is added, so the cell of an accepted field lies inside its
        // row.
        if (offset > recordLength_)
            return fail(bad(QStringLiteral("os campos não cabem no comprimento de registo %1.").arg(recordLength_)));
        all << f;
        pos += 32;
    }
    if (!terminated)
        return fail(bad(QStringLiteral("a lista de campos não termina dentro do cabeçalho.")));
    if (all.isEmpty())
        return fail(bad(QStringLiteral("não tem campos.")));

    // Type 0 fields are hidden from callers, so field numbers count real columns only. Their bytes
    // are already included in the offsets of the fields after them.
    for (const Field &f : all) {
        if (f.type == '0' && f.name.compare(QLatin1String("_NullFlags"), Qt::CaseInsensitive) == 0) {
            nullFlagsOffset_ = f.offset;
            nullFlagsLength_ = f.length;
        } else if (f.type != '0') {
            fields_ << f;
        }
    }
    // Visual FoxPro numbers the bits of _NullFlags in field order: a V or Q
    // field takes one for its length, then a nullable field one for its null.
    int bits = 0;
    // A nullable V, a plain N and a nullable C, in that order, give the V bits 0 and 1, the N none
    // and the C bit 2. Without _NullFlags there is nowhere to record a null, so nullable is
    // switched off.
    for (Field &f : fields_) {
        if (nullFlagsOffset_ < 0) {
            f.nullable = false;
            continue;
        }
        if (f.type == 'V' || f.type == 'Q')
            f.varBit = bits++;
        if (f.nullable)
            f.nullBit = bits++;
    }
    // Eight bits fit in one byte, nine need two. This check is what allows bit() and setBit() to
    // index the flag bytes without a range test.
    if (bits > nullFlagsLength_ * 8)
        return fail(bad(QStringLiteral("o campo _NullFlags é curto para os campos que admitem nulos.")));

    // Computed in 64 bits because the product can pass the range of int: 100,000 rows of 30,000
    // bytes are 3,000,000,000. Bytes beyond the need are accepted, and load cuts them off.
    const qint64 need = qint64(headerLength_) + count * qint64(recordLength_);
    if (need > size)
        return fail(QStringLiteral("A tabela %1 está truncada: o cabeçalho indica %2 registos e o ficheiro só contém %3.")
                        .arg(name_, QString::number(count), QString::number((size - headerLength_) / recordLength_)));
    count_ = count;

    // The caller's page wins, then the one named by header byte 29, then the configured one.
    if (codePage)
        cp_ = *codePage;
    else if (const auto own = pageOfLanguageByte(quint8(data_[29])))
        cp_ = *own;
    else
        cp_ = textcodec::configuredDbf();
    return true;
}

// Case does not matter. parse accepts repeated names, and then the first field wins.
int File::fieldIndex(const QString &name) const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Checks nothing: row and field must already be in range. The pointer goes stale when data_ grows,
// so it must not be held across appendBlank.
const char *File::cell(qint64 row, const Field &f) const
{
    return data_.constData() + headerLength_ + row * recordLength_ + f.offset;
}

// data() detaches a shared buffer before the write, so the array that was given to load keeps its
// content.
char *File::cell(qint64 row, const Field &f)
{
    return data_.data() + headerLength_ + row * recordLength_ + f.offset;
}

// A negative index means the field has no such bit, and it reads as off. Bit 10 is bit 2 of byte
// 1.
bool File::bit(qint64 row, int bitIndex) const
{
    if (bitIndex < 0 || nullFlagsOffset_ < 0)
        return false;
    const char *p = data_.constData() + headerLength_ + row * recordLength_ + nullFlagsOffset_;
    return (quint8(p[bitIndex / 8]) >> (bitIndex % 8)) & 1;
}

// Changes one bit and keeps the other seven, which may belong to other fields of the row.
void File::setBit(qint64 row, int bitIndex, bool on)
{
    if (bitIndex < 0 || nullFlagsOffset_ < 0)
        return;
    char *p = data_.data() + headerLength_ + row * recordLength_ + nullFlagsOffset_;
    quint8 b = quint8(p[bitIndex / 8]);
    const quint8 m = quint8(1u << (bitIndex % 8));
    p[bitIndex / 8] = char(on ? (b | m) : (b & ~m));
}

// A row out of range also gives false, so the answer does not prove that the row exists.
bool File::deleted(qint64 row) const
{
    if (!valid_ || row < 0 || row >= count_)
        return false;
    return data_[headerLength_ + row * recordLength_] == '*';
}

// The view points into data_ and lasts only until the table is changed or reloaded. It shows the
// stored bytes with their padding and ignores the null bit.
QByteArrayView File::raw(qint64 row, int field) const
{
    if (!valid_ || row < 0 || row >= count_ || field < 0 || field >= fields_.size())
        return {};
    const Field &f = fields_[field];
    return QByteArrayView(cell(row, f), f.length);
}

QList<qint64> File::liveRows() const
{
    QList<qint64> rows;
    for (qint64 r = 0; r < count_; ++r)
        if (!deleted(r))
            rows << r;
    return rows;
}

// Out of range counts as null, and value() relies on this as its own bounds check. A field without
// a null bit is not null even when its cell is blank.
bool File::isNull(qint64 row, int field) const
{
    if (!valid_ || row < 0 || row >= count_ || field < 0 || field >= fields_.size())
        return true;
    return bit(row, fields_[field].nullBit);
}

// An invalid QVariant stands for a null, an unreadable number or a logical cell with an unknown
// letter. An empty or unreadable date gives a null QDate or QDateTime instead, so the type is
// kept.
QVariant File::value(qint64 row, int field) const
{
    if (isNull(row, field))
        return {};
    const Field &f = fields_[field];
    const char *p = cell(row, f);
    switch (f.type) {
    case 'C':
        if (f.binary)
            return QByteArray(p, f.length);
        return textcodec::decode(QByteArray(p, f.length), cp_);
    case 'V':
    case 'Q': {
        int len = f.length;
        // With the bit on, the last byte of the cell holds the length: "abc" in a 10-byte cell has
        // 3 in byte 9. With it off, the value fills the cell. qMin keeps a wrong length byte from
        // reading beyond the cell.
        if (bit(row, f.varBit))
            len = qMin(int(quint8(p[f.length - 1])), f.length - 1);
        if (f.type == 'Q' || f.binary)
            return QByteArray(p, len);
        return textcodec::decode(QByteArray(p, len), cp_);
    }
    case 'N':
    case 'F': {
        const QString s = QString::fromLatin1(p, f.length).trimmed();
        // A blank number is zero at the field's scale, not a null.
        if (s.isEmpty())
            return QVariant::fromValue(Decimal(0, f.decimals));
        const auto d = Decimal::parse(s, f.decimals);
        return d ? QVariant::fromValue(*d) : QVariant();
    }
    case 'D': {
        const QString s = QString::fromLatin1(p, 8);
        if (s.trimmed().isEmpty() || s == QLatin1String("00000000"))
            return QDate();
        const QDate d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? QVariant(d) : QVariant(QDate());
    }
    case 'L':
        switch (p[0]) {
        case 'T': case 't': case 'Y': case 'y': return true;
        case 'F': case 'f': case 'N': case 'n': return false;
        default: return {};
        }
    case 'I':
        return qint64(qint32(get32(p)));
    case 'B': {
        // The bits are put together as an integer to get the byte order right, then copied, since
        // reading the cell through a double pointer would break aliasing and alignment rules.
        const quint64 bits = get64(p);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case 'Y':
        // The cell is a whole count of ten-thousandths: 125000 is 12.5000.
        return QVariant::fromValue(Decimal::fromUnits(qint64(get64(p)), 4));
    case 'T': {
        // The first half is a Julian day number, the second the milliseconds since midnight. Day 0
        // is what blank() and appendBlank leave, so it reads as no date.
        const qint32 day = qint32(get32(p));
        const qint32 ms = qint32(get32(p + 4));
        if (day == 0)
            return QDateTime();
        const QDate d = QDate::fromJulianDay(day);
        if (!d.isValid() || ms < 0 || ms >= 86400000)
            return QDateTime();
        return QDateTime(d, QTime::fromMSecsSinceStartOfDay(ms));
    }
    case 'M': case 'G': case 'P': case 'W':
        // Only the reference to the memo is returned, not its text. The 4-byte form is binary, the
        // 10-byte form is digits, and a blank one converts to 0.
        if (f.length == 4)
            return qint64(get32(p));
        return QString::fromLatin1(p, f.length).trimmed().toLongLong();
    default:
        return {};
    }
}

// A character cell keeps its padding here; text() is the trimmed form. A null gives an empty
// string.
QString File::str(qint64 row, int field) const
{
    const QVariant v = value(row, field);
    if (v.metaType().id() == QMetaType::QString)
        return v.toString();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    return v.isValid() ? v.toString() : QString();
}

QString File::text(qint64 row, int field) const { return trimRight(str(row, field)); }

// Doubles are cut toward zero, so -2.7 gives -2. Converting a double outside the qint64 range is
// undefined, hence the limit just below 9.22e18; beyond it the result is 0, as it is for nulls,
// texts and dates.
qint64 File::num(qint64 row, int field) const
{
    const QVariant v = value(row, field);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().truncated();
    if (v.metaType().id() == QMetaType::Double) {
        const double d = std::trunc(v.toDouble());
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return 0;
        return qint64(d);
    }
    if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Bool)
        return v.toLongLong();
    return 0;
}

// The index is tested again for the scale because value() only reports a bad field as invalid.
// Such a field gives 0 with no decimals, a null gives 0 at the field's scale.
Decimal File::dec(qint64 row, int field) const
{
    const QVariant v = value(row, field);
    const int scale = field >= 0 && field < fields_.size() ? fields_[field].decimals : 0;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (v.metaType().id() == QMetaType::LongLong)
        return Decimal(v.toLongLong(), 0);
    if (v.metaType().id() == QMetaType::Double)
        return toDecimal(v, scale).value_or(Decimal(0, scale));
    return Decimal(0, scale);
}

QDate File::date(qint64 row, int field) const
{
    const QVariant v = value(row, field);
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return {};
}

// A null or an unknown letter also gives false; use value() to tell them from a stored F.
bool File::logical(qint64 row, int field) const
{
    const QVariant v = value(row, field);
    return v.metaType().id() == QMetaType::Bool && v.toBool();
}

bool File::setValue(qint64 row, const QString &field, const QVariant &value, QString *error)
{
    const int i = fieldIndex(field);
    if (i < 0) {
        if (error)
            *error = QStringLiteral("A tabela %1 não tem o campo %2.").arg(name_, field);
        return false;
    }
    return setValue(row, i, value, error);
}

// Each refusal comes before the cell is touched, so a failed call leaves the row as it was.
bool File::setValue(qint64 row, int field, const QVariant &v, QString *error)
{
    auto refuse = [&](const QString &m) {
        if (error)
            *error = m;
        return false;
    };
    if (!valid_ || row < 0 || row >= count_ || field < 0 || field >= fields_.size())
        return refuse(QStringLiteral("Registo ou campo inexistente na tabela %1.").arg(name_));
    const Field &f = fields_[field];
    char *p = cell(row, f);
    const QString which = QStringLiteral("O valor do campo %1").arg(f.name);
    const bool null = !v.isValid();

    auto blank = [&]() {
        switch (f.type) {
        case 'I': case 'B': case 'Y': case 'T': case 'Q':
            std::memset(p, 0, size_t(f.length));
            break;
        case 'M': case 'G': case 'P': case 'W':
            std::memset(p, f.length == 4 ? 0 : ' ', size_t(f.length));
            break;
        default:
            std::memset(p, ' ', size_t(f.length));
        }
    };

    if (null) {
        blank();
        setBit(row, f.varBit, false);
        // A field that admits no nulls is just left blank, so an N then reads as 0 and not as
        // null.
        setBit(row, f.nullBit, f.nullable);
        return true;
    }

    switch (f.type) {
    case 'C':
    case 'V':
    case 'Q': {
        QByteArray b = (v.metaType().id() == QMetaType::QByteArray) ? v.toByteArray()
                                                                     : textcodec::encode(v.toString(), cp_);
        // Text that is too long is cut without an error, unlike numbers, which are refused.
        if (f.type == 'C') {
            b = b.left(f.length);
            b.append(QByteArray(f.length - b.size(), ' '));
            std::memcpy(p, b.constData(), size_t(f.length));
        } else {
            // Trailing blanks of a text are kept as its length says.
            b = b.left(f.length);
            std::memset(p, f.type == 'Q' ? 0 : ' ', size_t(f.length));
            std::memcpy(p, b.constData(), size_t(b.size()));
            // Only a shorter value leaves the last byte free for its length. In a 10-byte cell, 3
            // bytes store a 3 in byte 9 and turn the bit on; 10 bytes use the whole cell and turn
            // it off.
            const bool shorter = b.size() < f.length;
            if (shorter)
                p[f.length - 1] = char(b.size());
            setBit(row, f.varBit, shorter);
        }
        break;
    }
    case 'N':
    case 'F': {
        const auto d = toDecimal(v, f.decimals);
        if (!d)
            return refuse(which + QStringLiteral(" não é um número."));
        const QString s = d->format(f.length, f.decimals);
        // An asterisk in the formatted text is taken to mean that the number does not fit:
        // 12345.00 needs 8 positions and cannot go into 6. The test must precede the copy.
        if (s.contains(QLatin1Char('*')))
            return refuse(which + QStringLiteral(" não cabe em %1 posições.").arg(f.length));
        std::memcpy(p, s.toLatin1().constData(), size_t(f.length));
        break;
    }
    case 'I': {
        const auto d = toDecimal(v, 0);
        // Checked before narrowing, because 2147483648 would wrap to -2147483648.
        if (!d || d->units() < std::numeric_limits<qint32>::min() || d->units() > std::numeric_limits<qint32>::max())
            return refuse(which + QStringLiteral(" não é um inteiro de 32 bits."));
        set32(p, quint32(qint32(d->units())));
        break;
    }
    case 'B': {
        double d;
        // Decimals and texts are converted with a point as the decimal separator, whatever the
        // user's locale.
        if (v.metaType() == QMetaType::fromType<Decimal>())
            d = v.value<Decimal>().toString().toDouble();
        else if (v.metaType().id() == QMetaType::QString) {
            bool ok = false;
            d = QLocale::c().toDouble(v.toString().trimmed(), &ok);
            if (!ok)
                return refuse(which + QStringLiteral(" não é um número."));
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok)
                return refuse(which + QStringLiteral(" não é um número."));
        }
        quint64 bits;
        std::memcpy(&bits, &d, sizeof d);
        set64(p, bits);
        break;
    }
    case 'Y': {
        const auto d = toDecimal(v, 4);
        if (!d)
            return refuse(which + QStringLiteral(" não é um número."));
        set64(p, quint64(d->units()));
        break;
    }
    case 'D': {
        const QDate d = v.metaType().id() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        // Only a null QDate clears the cell. Text that is no date, an invalid QDateTime and years
        // outside 1 to 9999 are refused; the stored form has four digits for the year.
        if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
            if (v.metaType().id() != QMetaType::QDate || !v.toDate().isNull())
                return refuse(which + QStringLiteral(" não é uma data."));
            std::memset(p, ' ', 8);
        } else {
            std::memcpy(p, d.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), 8);
        }
        break;
    }
    case 'T': {
        // A plain date is taken as midnight. A value that yields no valid date and time clears the
        // cell, where D would refuse most of them.
        const QDateTime dt = v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!dt.isValid()) {
            std::memset(p, 0, 8);
        } else {
            set32(p, quint32(qint32(dt.date().toJulianDay())));
            set32(p + 4, quint32(dt.time().msecsSinceStartOfDay()));
        }
        break;
    }
    case 'L':
        p[0] = v.toBool() ? 'T' : 'F';
        break;
    case 'M': case 'G': case 'P': case 'W':
        // A value that is not a number becomes 1 here and is refused along with nonzero ones. Zero
        // means no memo and is stored as blank.
        if (toDecimal(v, 0).value_or(Decimal(1)).units() != 0)
            return refuse(which + QStringLiteral(" é um memo, que esta tabela não escreve."));
        blank();
        break;
    default:
        return refuse(which + QStringLiteral(" é de um tipo que não se escreve."));
    }
    // Clears an earlier null mark, which would otherwise make value() hide what was just stored.
    setBit(row, f.nullBit, false);
    return true;
}

// Gives the new row's number, or -1 without a valid table. It relies on data_ ending right after
// the last row, as load and create leave it. The spaces also set the deletion mark to not deleted.
qint64 File::appendBlank()
{
    if (!valid_)
        return -1;
    const qint64 row = count_;
    data_.append(QByteArray(recordLength_, ' '));
    ++count_;
    for (int i = 0; i < fields_.size(); ++i) {
        const Field &f = fields_[i];
        char *p = cell(row, f);
        switch (f.type) {
        case 'I': case 'B': case 'Y': case 'T': case 'Q':
            std::memset(p, 0, size_t(f.length));
            break;
        case 'M': case 'G': case 'P': case 'W':
            if (f.length == 4)
                std::memset(p, 0, 4);
            break;
        default:
            break;
        }
    }
    // A flag byte left as a space is 0x20, which has bit 5 on and could mark a field as null.
    if (nullFlagsOffset_ >= 0)
        std::memset(data_.data() + headerLength_ + row * recordLength_ + nullFlagsOffset_, 0, size_t(nullFlagsLength_));
    // A blank V field holds no characters.
    for (const Field &f : fields_)
        if (f.varBit >= 0) {
            cell(row, f)[f.length - 1] = 0;
            setBit(row, f.varBit, true);
        }
    return row;
}

// Only the mark changes: the row keeps its place and number, still counts in count_, and can be
// restored with false.
void File::setDeleted(qint64 row, bool deleted)
{
    if (!valid_ || row < 0 || row >= count_)
        return;
    data_[headerLength_ + row * recordLength_] = deleted ? '*' : ' ';
}

// Works on a copy, so data_ gets no end mark and rows can still be appended after saving. The year
// is stored as its distance from 1900 in one byte: 2024 gives 124.
QByteArray File::toBytes() const
{
    if (!valid_)
        return {};
    QByteArray b = data_;
    const QDate today = QDate::currentDate();
    b[1] = char((today.year() - 1900) & 0xFF);
    b[2] = char(today.month());
    b[3] = char(today.day());
    put32(b, 4, quint32(count_));
    b.append(char(0x1A));
    return b;
}

// QSaveFile writes to a temporary file and replaces the target in commit(), so a short write or a
// failed commit leaves an existing file as it was.
bool File::save(const QString &path, QString *error) const
{
    if (!valid_) {
        if (error)
            *error = error_.isEmpty() ? QStringLiteral("A tabela não é válida.") : error_;
        return false;
    }
    const QByteArray bytes = toBytes();
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Não foi possível escrever a tabela %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// The previous content is gone even when the specs are refused. A new table has no rows until
// appendBlank is called.
bool File::create(const QList<FieldSpec> &specs, Format format, textcodec::CodePage codePage)
{
    data_.clear();
    name_ = QStringLiteral("(nova)");
    const bool vfp = format == Format::VisualFoxPro;
    if (specs.isEmpty())
        return fail(QStringLiteral("Uma tabela precisa de pelo menos um campo."));
    QList<Field> defs;
    bool memo = false, nulls = false;
    int offset = 1;
    QStringList seen;
    for (const FieldSpec &s : specs) {
        Field f;
        f.name = s.name.toUpper();
        f.type = char(QChar::fromLatin1(s.type).toUpper().toLatin1());
        f.decimals = 0;
        f.nullable = vfp && s.nullable;
        const QString which = QStringLiteral("O campo %1").arg(s.name);
        // Names are compared in upper case, so Nome and NOME count as duplicates.
        if (!validFieldName(s.name) || seen.contains(f.name))
            return fail(which + QStringLiteral(" tem um nome que a tabela não admite."));
        seen << f.name;
        switch (f.type) {
        case 'C':
            if (s.length < 1 || s.length > 254)
                return fail(which + QStringLiteral(" tem de ter de 1 a 254 caracteres."));
            f.length = s.length;
            break;
        case 'N':
        case 'F':
            // Decimals need a point and one digit before them: a width of 5 allows 3 decimals at
            // most, as in 9.999.
            if (s.length < 1 || s.length > 20 || s.decimals < 0 || (s.decimals > 0 && s.decimals > s.length - 2))
                return fail(which + QStringLiteral(" tem um tamanho numérico inválido."));
            f.length = s.length;
            f.decimals = s.decimals;
            break;
        case 'D': f.length = 8; break;
        case 'L': f.length = 1; break;
        case 'M':
        case 'G':
            f.length = vfp ? 4 : 10;
            memo = true;
            break;
        case 'I':
        case 'B':
        case 'Y':
        case 'T':
            if (!vfp)
                return fail(which + QStringLiteral(" é de um tipo que o formato dBase III não tem."));
            f.length = f.type == 'I' ? 4 : 8;
            if (f.type == 'B')
                f.decimals = qBound(0, s.decimals, 18);
            break;
        default:
            return fail(which + QStringLiteral(" é de um tipo que não se cria."));
        }
        nulls = nulls || f.nullable;
        f.offset = offset;
        offset += f.length;
        defs << f;
    }
    int nullBits = 0;
    for (const Field &f : defs)
        if (f.nullable)
            ++nullBits;
    // Rounded up to whole bytes: 8 nullable fields need 1, 9 need 2. V and Q fields cannot be
    // created here, so no length bits have to be counted.
    const int nullLen = nulls ? (nullBits + 7) / 8 : 0;
    const int nDesc = int(defs.size()) + (nulls ? 1 : 0);
    const int recordLength = offset + nullLen;
    // Three dBase fields give 32 + 96 + 1 = 129 bytes. The Visual FoxPro format adds 263 bytes
    // after the terminator, which stay zero.
    const int headerLength = 32 + 32 * nDesc + 1 + (vfp ? 263 : 0);
    // Both lengths are stored in 16-bit header fields.
    if (recordLength > 65535 || headerLength > 65535)
        return fail(QStringLiteral("A tabela tem campos a mais."));

    QByteArray h(headerLength, '\0');
    h[0] = char(vfp ? 0x30 : (memo ? 0x83 : 0x03));
    put32(h, 4, 0);
    put16(h, 8, quint32(headerLength));
    put16(h, 10, quint32(recordLength));
    h[28] = char(vfp && memo ? 0x02 : 0x00);
    h[29] = char(languageByteOf(codePage));
    // The header starts out zeroed, so a short name is already ended by NULs, and only the bytes
    // that matter are written.
    auto descriptor = [&](int i, const QString &name, char type, int off, int len, int dec, quint8 flags) {
        char *d = h.data() + 32 + 32 * i;
        const QByteArray n = name.toLatin1().left(10);
        std::memcpy(d, n.constData(), size_t(n.size()));
        d[11] = type;
        if (vfp)
            set32(d + 12, quint32(off));
        d[16] = char(len);
        d[17] = char(dec);
        d[18] = char(flags);
    };
    for (int i = 0; i < defs.size(); ++i) {
        const Field &f = defs[i];
        quint8 flags = 0;
        if (f.nullable)
            flags |= 0x02;
        if (vfp && (f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' || memoType(f.type)))
            flags |= 0x04;
        descriptor(i, f.name, f.type, f.offset, f.length, f.decimals, flags);
    }
    // Comes last, at the offset where the named fields end, so their field numbers and offsets are
    // unaffected.
    if (nulls)
        descriptor(int(defs.size()), QStringLiteral("_NullFlags"), '0', offset, nullLen, 0, 0x05);
    h[32 + 32 * nDesc] = char(0x0D);

    data_ = h;
    valid_ = false;
    // The page is passed on explicitly because its language byte may be 0, which would not lead
    // parse back to it.
    if (!parse(codePage))
        return false;
    valid_ = true;
    return true;
}

// An empty list means all columns. Unknown names are skipped, so a caller that needs each of them
// must check first, as copyTable does.
QList<FieldSpec> specsFor(const Table &t, const QStringList &columns)
{
    QList<FieldSpec> specs;
    QList<const catalog::Column *> cols;
    if (columns.isEmpty()) {
        for (const catalog::Column &c : t.columns())
            cols << &c;
    } else {
        for (const QString &n : columns)
            if (const catalog::Column *c = t.column(n))
                cols << c;
    }
    for (const catalog::Column *c : cols) {
        FieldSpec s;
        s.name = c->name;
        switch (c->kind) {
        case catalog::Kind::C: s.type = 'C'; s.length = c->width; break;
        case catalog::Kind::N: s.type = 'N'; s.length = c->width; s.decimals = c->decimals; break;
        case catalog::Kind::D: s.type = 'D'; break;
        case catalog::Kind::L: s.type = 'L'; break;
        case catalog::Kind::M: s.type = 'M'; break;
        case catalog::Kind::G: s.type = 'G'; break;
        }
        specs << s;
    }
    return specs;
}

// Moves t through its rows and does not restore its position. The copy is built in memory and
// saved once at the end, so a refused value leaves the target file untouched.
bool copyTable(Table &t, const QString &path, const QStringList &columns, Format format, QString *error)
{
    auto refuse = [&](const QString &m) {
        if (error)
            *error = m;
        return false;
    };
    if (!t.isOpen())
        return refuse(t.lastError().isEmpty() ? QStringLiteral("A tabela não está aberta.") : t.lastError());
    for (const QString &n : columns)
        if (!t.hasColumn(n))
            return refuse(QStringLiteral("A tabela %1 não tem a coluna %2.").arg(t.name(), n));
    const QList<FieldSpec> specs = specsFor(t, columns);
    File out;
    if (!out.create(specs, format))
        return refuse(out.error());
    for (bool ok = t.first(); ok && !t.eof(); ok = t.next()) {
        const qint64 r = out.appendBlank();
        for (int i = 0; i < specs.size(); ++i) {
            const FieldSpec &s = specs[i];
            QVariant v;
            switch (s.type) {
            case 'C': v = t.str(s.name); break;
            // Numbers without decimals travel as 64-bit integers, the others as Decimal, so
            // neither passes through a double.
            case 'N': v = s.decimals > 0 ? QVariant::fromValue(t.dec(s.name)) : QVariant(t.num(s.name)); break;
            case 'D': v = t.date(s.name); break;
            case 'L': v = t.logical(s.name); break;
            default: continue;   // memo contents are not copied
            }
            QString err;
            // i serves as the field number because create lays the fields out in the order of the
            // specs. Memo fields were skipped above and keep the blank from appendBlank.
            if (!out.setValue(r, i, v, &err))
                return refuse(err);
        }
    }
    return out.save(path, error);
}

} // namespace zrm::dbf

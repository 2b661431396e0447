#pragma once
// Tables of other programs in the dBase format: dBase III (and the FoxBASE /
// FoxPro 2 variants of its header byte) and Visual FoxPro (0x30, 0x31, 0x32).
// The racing product's data\associ.dbf and data\colect.dbf, and the .nxr
// tables the results sites exchange, are such files.
//
//   dbf::File clubs;
//   if (!clubs.open(path)) { show(clubs.error()); return; }
//   const int codigo = clubs.fieldIndex("codigo"), associ = clubs.fieldIndex("associ");
//   for (qint64 r = 0; r < clubs.count(); ++r) {
//       if (clubs.deleted(r)) continue;                       // deleted rows hidden
//       if (clubs.num(r, associ) == a && clubs.text(r, codigo) == code) ...
//   }
//
// The whole file is read into memory and checked before anything is read from
// it: a header that is truncated or does not agree with itself or with the
// file's size gives error() and no rows, never a read outside the file.
// Field kinds: C, N, F, D, L, I, B, Y, T, M/G/P/W (memo block references; the
// memo file is not read), V, Q, and the hidden _NullFlags of Visual FoxPro.
// Numbers are parsed with the C locale whatever the program's locale.
//
// Writing (for tables sent back to a site): set values, append rows, save()
// the file whole through a temporary file; or create() a new table.
#include "platform/decimal.h"
#include "platform/textcodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace zrm {
class Table;
}

namespace zrm::dbf {

struct Field {
    QString name;        // as stored (usually upper case); looked up without regard to case
    char type = 'C';     // 'C', 'N', 'F', 'D', 'L', 'I', 'B', 'Y', 'T', 'M', 'G', 'P', 'W', 'V', 'Q'
    int length = 0;      // bytes in the record
    int decimals = 0;
    int offset = 0;      // in the record; the deletion flag is byte 0
    bool nullable = false;
    bool binary = false; // Visual FoxPro "binary" flag (C/M: no code page translation)
    int nullBit = -1;    // bit of _NullFlags that marks a null value, -1 none
    int varBit = -1;     // V/Q: bit of _NullFlags that says the length is in the last byte
};

// What create() is given for each field.
struct FieldSpec {
    QString name;        // at most 10 characters: letters, digits, '_', starting with a letter
    char type = 'C';
    int length = 0;      // ignored for D, L, I, B, Y, T, M (their fixed sizes)
    int decimals = 0;
    bool nullable = false;   // Visual FoxPro only
};

enum class Format {
    DBase3,        // 0x03: C, N, F, D, L and 10-byte M
    VisualFoxPro,  // 0x30: every kind, nullable fields, 4-byte memo references
};

class File {
public:
    File() = default;

    // Reads the table at path. codePage: how its texts are decoded; when not
    // given, the code page the file's header names (850, 1252) and otherwise
    // the configured code page of .dbf tables (zrm.ini [dbf], Windows-1252).
    bool open(const QString &path, std::optional<textcodec::CodePage> codePage = std::nullopt);
    // The same over bytes already read (name is used in messages).
    bool load(const QByteArray &bytes, const QString &name,
              std::optional<textcodec::CodePage> codePage = std::nullopt);
    // A new empty table with these fields (false and error() when a field is not valid).
    bool create(const QList<FieldSpec> &fields, Format format = Format::VisualFoxPro,
                textcodec::CodePage codePage = textcodec::CodePage::Cp1252);

    bool isValid() const { return valid_; }
    QString error() const { return error_; }
    quint8 version() const { return valid_ ? quint8(data_[0]) : 0; }
    bool isVisualFoxPro() const;
    textcodec::CodePage codePage() const { return cp_; }

    // The fields a user sees (without _NullFlags), in their stored order.
    const QList<Field> &fields() const { return fields_; }
    int fieldIndex(const QString &name) const;   // -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    qint64 count() const { return count_; }      // every row, deleted ones included
    bool deleted(qint64 row) const;
    // Rows that are not deleted, in stored order.
    QList<qint64> liveRows() const;

    // Typed value: C/V QString (padded, as stored), N/F Decimal at the field's
    // decimals, I qint64, B double, Y Decimal (4 decimals), D QDate (null for a
    // blank date), T QDateTime, L bool, M/G/P/W qint64 (memo block, 0 none),
    // Q and binary C QByteArray. A null value, a number that is not one
    // ("****"), a row or field out of range: an invalid QVariant.
    QVariant value(qint64 row, int field) const;
    QVariant value(qint64 row, const QString &field) const { return value(row, fieldIndex(field)); }
    bool isNull(qint64 row, int field) const;
    // The field's bytes as stored (empty for a row or field out of range), for
    // readers that convert many rows themselves.
    QByteArrayView raw(qint64 row, int field) const;

    // Conveniences (blank / 0 / null date / false for a null or missing value).
    QString str(qint64 row, int field) const;     // text as stored
    QString text(qint64 row, int field) const;    // without trailing blanks (and NULs)
    qint64 num(qint64 row, int field) const;      // numbers truncated toward zero
    Decimal dec(qint64 row, int field) const;
    QDate date(qint64 row, int field) const;
    bool logical(qint64 row, int field) const;
    QString text(qint64 row, const QString &field) const { return text(row, fieldIndex(field)); }
    qint64 num(qint64 row, const QString &field) const { return num(row, fieldIndex(field)); }
    Decimal dec(qint64 row, const QString &field) const { return dec(row, fieldIndex(field)); }
    QDate date(qint64 row, const QString &field) const { return date(row, fieldIndex(field)); }
    bool logical(qint64 row, const QString &field) const { return logical(row, fieldIndex(field)); }

    // Writes one value: a text for C/V (cut to the field), a number (integer,
    // Decimal, double or C-locale text) for N/F/I/B/Y, a QDate for D, a
    // QDateTime for T, a bool for L. An invalid QVariant writes a null value
    // (nullable fields) or the blank one. Memo contents cannot be written: only
    // an invalid QVariant or 0 is taken for M/G/P/W. A number too wide for its
    // field is refused.
    bool setValue(qint64 row, int field, const QVariant &value, QString *error = nullptr);
    bool setValue(qint64 row, const QString &field, const QVariant &value, QString *error = nullptr);
    // A blank row at the end; returns its index (-1 when the table is not valid).
    qint64 appendBlank();
    void setDeleted(qint64 row, bool deleted);

    // The table's bytes: header (row count and date of last update refreshed),
    // rows, end-of-file mark.
    QByteArray toBytes() const;
    // Writes the table whole through a temporary file renamed over path.
    bool save(const QString &path, QString *error = nullptr) const;

private:
    bool fail(const QString &message);
    bool parse(std::optional<textcodec::CodePage> codePage);
    const char *cell(qint64 row, const Field &f) const;
    char *cell(qint64 row, const Field &f);
    bool bit(qint64 row, int bitIndex) const;
    void setBit(qint64 row, int bitIndex, bool on);

    QByteArray data_;        // header, then the rows; nothing past the last row
    QString name_;
    QString error_;
    bool valid_ = false;
    textcodec::CodePage cp_ = textcodec::CodePage::Cp850;
    QList<Field> fields_;
    int nullFlagsOffset_ = -1;
    int nullFlagsLength_ = 0;
    int headerLength_ = 0;
    int recordLength_ = 0;
    qint64 count_ = 0;
};

// Field specs for catalog columns: C(n) -> C n, N(n,d) -> N n d, D, L, M, G.
QList<FieldSpec> specsFor(const Table &t, const QStringList &columns = {});
// Copies the rows of t (from its first row, in its current order and filter)
// into a new table file at path with those columns (every stored column when
// empty), in the table engine's own format. Leaves t at eof().
bool copyTable(Table &t, const QString &path, const QStringList &columns = {},
               Format format = Format::VisualFoxPro, QString *error = nullptr);

} // namespace zrm::dbf

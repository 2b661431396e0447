#pragma once
// A Microsoft Excel worksheet (.xls, BIFF8 inside an OLE2 compound document)
// of one sheet: a header row of column names, then rows of text, number, date
// and logical cells. No packaged library writes .xls, so this is our own small
// writer; only what a copied-out table needs.
//
//   xls::Sheet s({"numero", "nome", "quota", "data_adm"});
//   s.addRow({qint64(12), QString("ANTÓNIO"), QVariant::fromValue(Decimal::parse("7.50").value()), QDate(2024, 1, 1)});
//   if (!s.save(path, &err)) ...                       // atomic: the old file stays on failure
//
//   // The usual way: a table's rows, in its current order and filter, these columns.
//   xls::copyTable(socios, {"numero", "fed", "nome", ...}, path, &err);
//
// Cell values: QString (trailing blanks dropped; an empty text is an empty
// cell); integers, zrm::Decimal (shown with its decimals, "0.00" for amounts)
// and double as numbers; QDate as an Excel date shown dd/mm/yyyy (a null date
// is an empty cell); bool as TRUE/FALSE; an invalid QVariant is an empty cell.
// Limits of the format: 65536 rows (the header included), 256 columns, 32767
// characters a cell; beyond them save() fails with a message and writes nothing.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zrm {
class Table;
}

namespace zrm::xls {

class Sheet {
public:
    // The header row (may be empty: then no header row is written).
    explicit Sheet(const QStringList &header = {});

    void addRow(const QVariantList &cells);
    int rowCount() const { return int(rows_.size()); }       // without the header

    // The worksheet tab's name; by default the file's base name.
    void setName(const QString &name) { name_ = name; }

    // Writes the file whole through a temporary file renamed over the target.
    bool save(const QString &path, QString *error = nullptr) const;
    // The file's bytes (what save() writes).
    QByteArray toBytes(const QString &sheetName, QString *error = nullptr) const;

private:
    QStringList header_;
    QList<QVariantList> rows_;
    QString name_;
};

// Copies the rows of t (from its first row, in its current order and filter)
// out as a spreadsheet whose header is `columns` (every stored column when
// empty), each row holding the values of those columns by kind: C and M texts,
// N numbers (with their decimals), D dates, L logicals. Leaves t at eof().
bool copyTable(Table &t, const QStringList &columns, const QString &path, QString *error = nullptr);

} // namespace zrm::xls

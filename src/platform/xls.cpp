/*
 * Builds a one-sheet BIFF8 workbook in memory and writes it out as an .xls file. Sheet collects a
 * header and rows of variants; toBytes reduces each value to a Cell, puts the cell records in a
 * side buffer and gathers the distinct texts. Only then can it write the workbook globals, because
 * the shared strings stand in the stream before the sheet that uses them. The finished stream is
 * wrapped in an OLE2 container and saved, and copyTable fills such a Sheet from an open Table.
 * Failures travel up as false or an empty array with a message in the optional error string.
 */
#include "platform/xls.h"

#include "platform/decimal.h"
#include "platform/table.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <cstring>

namespace zrm::xls {

namespace {

// The header row counts towards this limit. Row numbers 0..65535 just fill the 16-bit field of the
// cell records.
constexpr int MaxRows = 65536;
constexpr int MaxCols = 256;
constexpr int MaxCellChars = 32767;
constexpr int MaxRecordBody = 8224;   // BIFF8 record data limit

// Cell formats, fixed for every file: XF 15 is the default cell style, 16 the
// date, 17 + (d - 1) a number with d decimals (1..9).
constexpr quint16 XfGeneral = 15;
// These numbers are positions in the order in which toBytes writes its XF records: fifteen style
// XFs take 0..14, so the first cell XF is 15. Changing that order means changing these constants.
constexpr quint16 XfDate = 16;
constexpr quint16 XfDecimals1 = 17;
constexpr quint16 FmtDate = 164;
constexpr quint16 FmtDecimals1 = 165;

// Little-endian, low 16 bits only; higher bits are dropped, so callers keep their values in range.
void put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// The bits are copied with memcpy because reading a double through an integer pointer is
// undefined. Shifting them out makes the byte order independent of the machine: 1.0 is written as
// six zero bytes, then F0 3F.
void putDouble(QByteArray &b, double d)
{
    quint64 bits;
    static_assert(sizeof bits == sizeof d);
    std::memcpy(&bits, &d, sizeof d);
    put32(b, quint32(bits & 0xFFFFFFFFu));
    put32(b, quint32(bits >> 32));
}

// Writes code units, not characters, which is why the counts before such text come from
// QString::size(): a surrogate pair counts as two.
void putUtf16(QByteArray &b, const QString &s)
{
    for (const QChar c : s)
        put16(b, c.unicode());
}

// XLUnicodeString: 16-bit count, flags (uncompressed), UTF-16 characters.
QByteArray longString(const QString &s)
{
    QByteArray b;
    put16(b, quint32(s.size()));
    b.append(char(0x01));
    putUtf16(b, s);
    return b;
}

// ShortXLUnicodeString: 8-bit count.
QByteArray shortString(const QString &s)
{
    QByteArray b;
    // One byte of count allows at most 255 units. The callers pass a font name of 5 and a sheet
    // name cut to 31.
    b.append(char(quint8(s.size())));
    b.append(char(0x01));
    putUtf16(b, s);
    return b;
}

// Four header bytes, then the body. Nothing is split here, so a body must stay within
// MaxRecordBody; sharedStrings does its own splitting.
void record(QByteArray &stream, quint16 type, const QByteArray &body)
{
    put16(stream, type);
    put16(stream, quint32(body.size()));
    stream.append(body);
}

// Opens a substream; the globals and the worksheet each start with one and end with their own EOF
// record.
QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600);     // BIFF8
    put16(b, kind);       // 0x0005 workbook globals, 0x0010 worksheet
    put16(b, 0x0DBB);     // build
    put16(b, 0x07CC);     // year
    put32(b, 0);          // file history
    put32(b, 0x00000006); // lowest version that may read it
    return b;
}

QByteArray font()
{
    QByteArray b;
    put16(b, 200);        // 10 points, in twips
    put16(b, 0);          // attributes
    put16(b, 0x7FFF);     // automatic colour
    put16(b, 400);        // normal weight
    put16(b, 0);          // no super/subscript
    b.append(char(0));    // no underline
    b.append(char(0));    // family
    b.append(char(0));    // character set
    b.append(char(0));
    b.append(shortString(QStringLiteral("Arial")));
    return b;
}

// Produces the fixed 20-byte body. In a cell XF, 0x04 in usedAttributes says that the number
// format is its own and not the parent style's; the date and decimal formats depend on it.
QByteArray xf(quint16 format, bool style, quint8 usedAttributes)
{
    QByteArray b;
    put16(b, 0);                         // font 0
    put16(b, format);
    put16(b, style ? 0xFFF5 : 0x0001);   // style XF (parent none) / cell XF locked, parent 0
    b.append(char(0x20));                // aligned to the bottom
    b.append(char(0));                   // rotation
    b.append(char(0));                   // indent, shrink, direction
    b.append(char(usedAttributes));
    put32(b, 0);                         // borders
    put32(b, 0);
    put16(b, 0x20C0);                    // pattern colours: automatic
    return b;
}

QByteArray formatRecord(quint16 index, const QString &code)
{
    QByteArray b;
    put16(b, index);
    b.append(longString(code));
    return b;
}

// The shared-string table, appended to the stream with its CONTINUE records
// and the EXTSST index that points into it. A string's count and flags never
// split from its first character; a string split between records resumes
// with its flags byte, as the format asks.
void sharedStrings(QByteArray &stream, const QStringList &strings, quint32 total)
{
    const int unique = int(strings.size());
    // Keeps the index to at most 128 buckets of at least 8 strings, so it fits one record. 1000
    // strings give 125 buckets of 8; 5000 strings give (5000 + 127) / 128 = 40 per bucket, again
    // 125 buckets.
    const int perBucket = qMax(8, (unique + 127) / 128);

    QList<QByteArray> bodies;
    QByteArray cur;
    put32(cur, total);
    put32(cur, quint32(unique));
    // Positions are predicted before anything is appended. They hold only if the bodies are later
    // written in order, starting at the present end of the stream, with nothing in between.
    qint64 recordPos = stream.size();   // stream position of the current record's header
    QByteArray ext;
    put16(ext, quint32(perBucket));

    // Closes the current record and moves recordPos past its 4 header bytes and body, so the size
    // must be read before cur is cleared. Between two strings the next record begins directly with
    // a count; only a resumed string gets the extra flags byte.
    auto flush = [&](bool continuation) {
        recordPos += 4 + cur.size();
        bodies << cur;
        cur.clear();
        if (continuation)
            cur.append(char(0x01));     // the characters that follow are UTF-16
    };

    for (int i = 0; i < unique; ++i) {
        const QString &s = strings[i];
        // The count and flags never split from the first character.
        if (cur.size() + 3 + 2 > MaxRecordBody)
            flush(false);
        // Each bucket notes its first string: the position in the stream, then the offset from its
        // record's header. This comes after the possible flush, so that it names the record in
        // which the string really starts. The very first string follows the two counts, at offset
        // 4 + 8 = 12.
        if (i % perBucket == 0) {
            put32(ext, quint32(recordPos + 4 + cur.size()));
            put16(ext, quint32(4 + cur.size()));
            put16(ext, 0);
        }
        put16(cur, quint32(s.size()));
        cur.append(char(0x01));
        int done = 0;
        while (done < s.size()) {
            // Counted in whole UTF-16 units, so an odd byte at the end of a record stays unused.
            // The longest cell text, 32767 units, placed first in the table gets (8224 - 11) / 2 =
            // 4106 units there and up to 4111 in each of seven continuation records.
            int room = (MaxRecordBody - int(cur.size())) / 2;
            if (room <= 0) {
                flush(true);
                room = (MaxRecordBody - int(cur.size())) / 2;
            }
            const int n = qMin(room, int(s.size()) - done);
            putUtf16(cur, s.mid(done, n));
            done += n;
        }
    }
    // The last body is still open. Without any strings it holds just the two zero counts and is
    // written all the same.
    bodies << cur;

    // The first body is the SST record, the rest are CONTINUE records.
    for (int i = 0; i < bodies.size(); ++i)
        record(stream, i == 0 ? 0x00FC : 0x003C, bodies[i]);
    record(stream, 0x00FF, ext);
}

// --- OLE2 compound document with one stream, "Workbook" ---------------------

constexpr quint32 FreeSect = 0xFFFFFFFF;
// Markers from the top of the number range, which real sector numbers do not reach. NoStream has
// the value of FreeSect but marks an absent link between directory entries.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSect = 0xFFFFFFFD;
constexpr quint32 DifSect = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
// Must agree with the sector shift of 9 in the header. One FAT sector holds 512 / 4 = 128 entries.
constexpr int SectorSize = 512;

// Always 128 bytes, four to a sector. The name field is 64 bytes, so a name may have at most 31
// units plus its terminator.
QByteArray dirEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e;
    QByteArray n;
    putUtf16(n, name);
    // An unused entry has a name length of 0, without a terminator; "Workbook" has 8 * 2 + 2 = 18.
    if (!name.isEmpty())
        put16(n, 0);
    e.append(n);
    e.append(QByteArray(64 - n.size(), '\0'));
    put16(e, quint32(n.size()));          // name length in bytes, terminator included
    e.append(char(type));                  // 0 unused, 2 stream, 5 root
    e.append(char(type == 0 ? 0 : 1));     // black
    put32(e, NoStream);                    // left sibling
    put32(e, NoStream);                    // right sibling
    put32(e, child);
    e.append(QByteArray(16, '\0'));        // CLSID
    put32(e, 0);                           // state bits
    e.append(QByteArray(16, '\0'));        // creation and modification times
    put32(e, start);
    put32(e, size);
    put32(e, 0);                           // size, high part
    return e;
}

// Lays the file out as header, workbook, directory, FAT and DIFAT sectors. Sector numbers start
// after the header, so sector n lies at byte (n + 1) * 512.
QByteArray compoundDocument(QByteArray workbook)
{
    // Streams under 4096 bytes would live in the mini stream; padding the
    // workbook keeps it in ordinary sectors (readers stop at its EOF record).
    if (workbook.size() < 4096)
        workbook.append(QByteArray(4096 - workbook.size(), '\0'));
    // Taken after the padding to 4096 but before the filling of the last sector. A workbook of
    // 5000 bytes is recorded as 5000 and occupies 10 sectors.
    const quint32 streamSize = quint32(workbook.size());
    if (workbook.size() % SectorSize)
        workbook.append(QByteArray(SectorSize - workbook.size() % SectorSize, '\0'));
    const quint32 nWb = quint32(workbook.size() / SectorSize);

    // The FAT also has to describe its own sectors and the DIFAT's, so the counts are repeated
    // until they settle. With 127 workbook sectors, one FAT sector makes 129 in total, which needs
    // two; with two the total is 130, and two still suffice. The 110th FAT sector brings the first
    // DIFAT sector.
    quint32 nFat = 1, nDif = 0;
    for (;;) {
        const quint32 total = nWb + 1 + nFat + nDif;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDif = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == nFat && needDif == nDif)
            break;
        nFat = needFat;
        nDif = needDif;
    }
    // These numbers must match the order in which the parts are appended below.
    const quint32 dirSector = nWb;
    const quint32 fatStart = nWb + 1;
    const quint32 difStart = fatStart + nFat;

    // Each entry names the next sector of its chain. The workbook runs 0, 1, 2 and so on to its
    // end marker; entries past the last used sector stay free.
    QList<quint32> fat(int(nFat * 128), FreeSect);
    for (quint32 i = 0; i < nWb; ++i)
        fat[int(i)] = i + 1 < nWb ? i + 1 : EndOfChain;
    fat[int(dirSector)] = EndOfChain;
    for (quint32 i = 0; i < nFat; ++i)
        fat[int(fatStart + i)] = FatSect;
    for (quint32 i = 0; i < nDif; ++i)
        fat[int(difStart + i)] = DifSect;

    QByteArray header;
    header.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    header.append(QByteArray(16, '\0'));   // CLSID
    put16(header, 0x003E);                 // minor version
    put16(header, 0x0003);                 // major version 3: 512-byte sectors
    put16(header, 0xFFFE);                 // little-endian
    put16(header, 9);                      // sector shift
    put16(header, 6);                      // mini sector shift
    header.append(QByteArray(6, '\0'));
    put32(header, 0);                      // directory sectors (0 in version 3)
    put32(header, nFat);
    put32(header, dirSector);
    put32(header, 0);                      // transaction signature
    put32(header, 4096);                   // mini stream cut-off
    put32(header, EndOfChain);             // no mini FAT
    put32(header, 0);
    put32(header, nDif ? difStart : EndOfChain);
    put32(header, nDif);
    // The 76 bytes so far and 109 entries of 4 bytes make exactly 512, one header sector.
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < nFat ? fatStart + i : FreeSect);

    QByteArray out = header;
    out.append(workbook);

    QByteArray dir;
    // The root's child is 1, the index of the Workbook entry that follows, and that stream starts
    // at sector 0. The root has no start sector because there is no mini stream. Two unused
    // entries fill the directory up to one full sector.
    dir.append(dirEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0));
    dir.append(dirEntry(QStringLiteral("Workbook"), 2, NoStream, 0, streamSize));
    dir.append(dirEntry(QString(), 0, NoStream, 0, 0));
    dir.append(dirEntry(QString(), 0, NoStream, 0, 0));
    out.append(dir);

    for (const quint32 v : fat)
        put32(out, v);

    // FAT sectors beyond the 109 the header lists, 127 to a DIFAT sector.
    for (quint32 d = 0; d < nDif; ++d) {
        QByteArray s;
        for (quint32 k = 0; k < 127; ++k) {
            // The first DIFAT sector carries FAT sectors 109..235, the next one starts at 236. The
            // 128th slot links to the following DIFAT sector.
            const quint32 idx = 109 + d * 127 + k;
            put32(s, idx < nFat ? fatStart + idx : FreeSect);
        }
        put32(s, d + 1 < nDif ? difStart + d + 1 : EndOfChain);
        out.append(s);
    }
    return out;
}

// Makes a usable tab name: forbidden and control characters become underscores, so "a/b" gives
// "a_b", and the length is cut to 31.
QString sheetName(QString name)
{
    static const QString bad = QStringLiteral("[]:*?/\\");
    for (QChar &c : name)
        if (bad.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Folha1") : name;
}

// A cell of the sheet, reduced to what the file holds.
struct Cell {
    // number holds the value of a Number and 0 or 1 for a Bool; text is filled for Text only.
    enum Kind { Empty, Text, Number, Bool } kind = Empty;
    QString text;
    double number = 0;
    quint16 xfIndex = XfGeneral;
};

// Blank values (an invalid variant, an invalid date, text of spaces only) succeed as Empty. False
// comes only for text that is too long or a type without a cell form, and error is written only
// then.
bool toCell(const QVariant &v, Cell &c, QString *error)
{
    c = Cell{};
    if (!v.isValid())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        QString s = v.toString();
        int end = int(s.size());
        // Trailing spaces go before the tests for empty and for length, so padding neither fills a
        // cell nor counts towards the limit.
        while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
            --end;
        s.truncate(end);
        if (s.isEmpty())
            return true;
        if (s.size() > MaxCellChars) {
            if (error)
                *error = QStringLiteral("Um texto excede os %1 caracteres que uma célula da folha de cálculo pode ter.").arg(MaxCellChars);
            return false;
        }
        c.kind = Cell::Text;
        c.text = s;
        return true;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            return true;
        // Days since 30 December 1899, which agrees with Excel from 1 March 1900 = 61 onwards; 1
        // January 2000 is 36526. 28 February 1900 would give 60, which Excel shows as a 29
        // February that never existed, so earlier dates go out as text.
        const qint64 serial = QDate(1899, 12, 30).daysTo(d);
        if (serial < 61) {   // before 1 March 1900 Excel's day count is not the calendar's
            c.kind = Cell::Text;
            c.text = d.toString(QStringLiteral("dd/MM/yyyy"));
            return true;
        }
        c.kind = Cell::Number;
        c.number = double(serial);
        c.xfIndex = XfDate;
        return true;
    }
    case QMetaType::Bool:
        c.kind = Cell::Bool;
        c.number = v.toBool() ? 1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        c.kind = Cell::Number;
        // The file stores numbers as doubles, which hold whole numbers exactly up to 2^53; larger
        // ones may be rounded.
        c.number = double(v.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        c.kind = Cell::Number;
        c.number = v.toDouble();
        return true;
    default:
        break;
    }
    // The id of a custom type is assigned at run time and cannot be a case label, hence the
    // separate test.
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        const Decimal d = v.value<Decimal>();
        c.kind = Cell::Number;
        // The nearest double to the exact value (QString::toDouble is C locale).
        c.number = d.toString().toDouble();
        // The scale only selects how the number is shown. Scale 2 gives 17 + 2 - 1 = 18, the
        // format 0.00; a scale above 9 uses the nine-decimal format, while the stored value keeps
        // its further digits.
        c.xfIndex = d.scale() > 0 ? quint16(XfDecimals1 + qMin(d.scale(), 9) - 1) : XfGeneral;
        return true;
    }
    if (error)
        *error = QStringLiteral("Valor de tipo %1 não pode ir para a folha de cálculo.").arg(QString::fromLatin1(v.typeName()));
    return false;
}

} // namespace

Sheet::Sheet(const QStringList &header) : header_(header) {}

// Rows may differ in length; sizes and cell types are checked only in toBytes.
void Sheet::addRow(const QVariantList &cells) { rows_ << cells; }

// An empty array means failure. Success always yields at least the container's header, so save can
// test for emptiness alone.
QByteArray Sheet::toBytes(const QString &name, QString *error) const
{
    const bool hasHeader = !header_.isEmpty();
    const qint64 totalRows = rows_.size() + (hasHeader ? 1 : 0);
    if (totalRows > MaxRows) {
        if (error)
            *error = QStringLiteral("A folha de cálculo não pode ter mais de %1 linhas.").arg(MaxRows);
        return {};
    }
    // The widest row sets the column count; shorter rows simply have no cells at their end.
    int cols = int(header_.size());
    for (const QVariantList &r : rows_)
        cols = qMax(cols, int(r.size()));
    if (cols > MaxCols) {
        if (error)
            *error = QStringLiteral("A folha de cálculo não pode ter mais de %1 colunas.").arg(MaxCols);
        return {};
    }

    // Cells first: they give the shared strings.
    QStringList strings;
    // Maps each distinct text to its position in strings, which is what the cell records store.
    // Cells "A", "B", "A" give two strings, the indexes 0, 1, 0 and a textCells of 3.
    QHash<QString, quint32> stringIndex;
    quint32 textCells = 0;
    QByteArray cells;
    // Row and column are passed in explicitly, so an empty cell can write nothing without shifting
    // its neighbours.
    auto addCell = [&](int row, int col, const Cell &c) {
        switch (c.kind) {
        case Cell::Empty:
            return;
        case Cell::Text: {
            auto it = stringIndex.find(c.text);
            if (it == stringIndex.end()) {
                it = stringIndex.insert(c.text, quint32(strings.size()));
                strings << c.text;
            }
            ++textCells;
            QByteArray b;
            put16(b, quint32(row));
            put16(b, quint32(col));
            put16(b, c.xfIndex);
            put32(b, *it);
            record(cells, 0x00FD, b);   // LABELSST
            return;
        }
        case Cell::Number: {
            QByteArray b;
            put16(b, quint32(row));
            put16(b, quint32(col));
            put16(b, c.xfIndex);
            putDouble(b, c.number);
            record(cells, 0x0203, b);   // NUMBER
            return;
        }
        case Cell::Bool: {
            QByteArray b;
            put16(b, quint32(row));
            put16(b, quint32(col));
            put16(b, c.xfIndex);
            b.append(char(c.number != 0 ? 1 : 0));
            b.append(char(0));          // a logical, not an error code
            record(cells, 0x0205, b);   // BOOLERR
            return;
        }
        }
    };
    int row = 0;
    if (hasHeader) {
        for (int col = 0; col < header_.size(); ++col) {
            Cell c;
            if (!toCell(header_[col], c, error))
                return {};
            addCell(row, col, c);
        }
        ++row;
    }
    for (const QVariantList &r : rows_) {
        for (int col = 0; col < r.size(); ++col) {
            Cell c;
            if (!toCell(r[col], c, error))
                return {};
            addCell(row, col, c);
        }
        ++row;
    }

    // Workbook globals.
    QByteArray wb;
    // Fonts, formats and XFs are referred to by number, so the records below must keep their order
    // and count.
    record(wb, 0x0809, bof(0x0005));
    {
        QByteArray b;
        put16(b, 1200);                 // CODEPAGE: UTF-16
        record(wb, 0x0042, b);
    }
    {
        QByteArray b;                   // WINDOW1
        put16(b, 0);
        put16(b, 0);
        put16(b, 0x3A5C);
        put16(b, 0x2328);
        put16(b, 0x0038);
        put16(b, 0);                    // active tab
        put16(b, 0);                    // first visible tab
        put16(b, 1);                    // selected tabs
        put16(b, 0x0258);
        record(wb, 0x003D, b);
    }
    // The four fonts are identical, and every XF written here refers to font 0.
    for (int i = 0; i < 4; ++i)
        record(wb, 0x0031, font());
    record(wb, 0x041E, formatRecord(FmtDate, QStringLiteral("dd/mm/yyyy")));
    for (int d = 1; d <= 9; ++d)
        record(wb, 0x041E, formatRecord(quint16(FmtDecimals1 + d - 1), QStringLiteral("0.") + QString(d, QLatin1Char('0'))));
    // Style XFs 0..14. They must number exactly fifteen, so that the cell XFs after them land on
    // 15, 16 and 17..25.
    for (int i = 0; i < 15; ++i)
        record(wb, 0x00E0, xf(0, true, i == 0 ? 0x00 : 0xF4));
    record(wb, 0x00E0, xf(0, false, 0x00));
    record(wb, 0x00E0, xf(FmtDate, false, 0x04));
    for (int d = 1; d <= 9; ++d)
        record(wb, 0x00E0, xf(quint16(FmtDecimals1 + d - 1), false, 0x04));
    {
        QByteArray b;                   // STYLE: "Normal" is built-in style 0 on XF 0
        put16(b, 0x8000);
        b.append(char(0));
        b.append(char(0xFF));
        record(wb, 0x0293, b);
    }
    // Remembers where the BOUNDSHEET record starts, since the worksheet's position is not known
    // until the strings have been written.
    const qsizetype boundSheetAt = wb.size();
    {
        QByteArray b;
        put32(b, 0);                    // the sheet's BOF position, filled below
        b.append(char(0));              // visible
        b.append(char(0));              // worksheet
        b.append(shortString(sheetName(name)));
        record(wb, 0x0085, b);
    }
    // Goes straight into wb and not into a buffer of its own, because its index records absolute
    // stream positions.
    sharedStrings(wb, strings, textCells);
    record(wb, 0x000A, {});

    // The worksheet.
    const quint32 sheetAt = quint32(wb.size());
    {
        // Overwrites the four placeholder bytes in place, low byte first; the 4 skips the record's
        // type and length. The position counts within the workbook stream, so wrapping it in the
        // container does not change it.
        const quint32 pos = sheetAt;
        for (int i = 0; i < 4; ++i)
            wb[boundSheetAt + 4 + i] = char((pos >> (8 * i)) & 0xFF);
    }
    record(wb, 0x0809, bof(0x0010));
    {
        QByteArray b;                   // DIMENSIONS: first row, last row + 1, first col, last col + 1
        put32(b, 0);
        // The ends are exclusive: a header with 10 rows and 3 columns gives 11 and 3.
        put32(b, quint32(totalRows));
        put16(b, 0);
        put16(b, quint32(cols));
        put16(b, 0);
        record(wb, 0x0200, b);
    }
    // Cell records hold no stream positions, so they could be built beforehand and are added
    // unchanged.
    wb.append(cells);
    {
        QByteArray b;                   // WINDOW2: grid lines, headings, zeros, selected tab
        put16(b, 0x06B6);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0x40);
        put16(b, 0);
        put16(b, 0);
        put16(b, 0);
        put32(b, 0);
        record(wb, 0x023E, b);
    }
    // Ends the worksheet; readers stop here and ignore any zero padding that compoundDocument
    // adds.
    record(wb, 0x000A, {});

    return compoundDocument(wb);
}

bool Sheet::save(const QString &path, QString *error) const
{
    QString err;
    // Without a name of its own the sheet takes the file name less its last suffix: "a.b.xls"
    // gives "a.b".
    const QString name = name_.isEmpty() ? QFileInfo(path).completeBaseName() : name_;
    const QByteArray bytes = toBytes(name, &err);
    if (bytes.isEmpty()) {
        if (error)
            *error = err;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which is
    // reached only after a complete write. On failure an existing file stays as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("Não foi possível escrever o ficheiro %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

// Walks the table with its own cursor, so the current row moves and is not restored afterwards.
bool copyTable(Table &t, const QStringList &columns, const QString &path, QString *error)
{
    if (!t.isOpen()) {
        if (error)
            *error = t.lastError().isEmpty() ? QStringLiteral("A tabela não está aberta.") : t.lastError();
        return false;
    }
    // An empty list means all columns in the table's order. Otherwise the list sets the order in
    // the sheet.
    QStringList names = columns;
    if (names.isEmpty())
        for (const catalog::Column &c : t.columns())
            names << c.name;
    // Names are resolved once, before any row is read, so an unknown column fails early. The
    // pointers refer to definitions held elsewhere, which must stay in place during the loop.
    QList<const catalog::Column *> defs;
    for (const QString &n : names) {
        const catalog::Column *c = t.column(n);
        if (!c) {
            if (error)
                *error = QStringLiteral("A tabela %1 não tem a coluna %2.").arg(t.name(), n);
            return false;
        }
        defs << c;
    }
    Sheet sheet(names);
    // A table at its end straight after first() gives a file with the header row alone.
    for (bool ok = t.first(); ok && !t.eof(); ok = t.next()) {
        QVariantList row;
        row.reserve(defs.size());
        for (const catalog::Column *c : defs) {
            switch (c->kind) {
            case catalog::Kind::C:
            case catalog::Kind::M:
                row << QVariant(t.text(c->name));
                break;
            case catalog::Kind::N:
                // With decimals the value travels as a Decimal, so that toCell can choose the
                // number format from its scale.
                if (c->decimals > 0)
                    row << QVariant::fromValue(t.dec(c->name));
                else
                    row << QVariant(t.num(c->name));
                break;
            case catalog::Kind::D:
                row << QVariant(t.date(c->name));
                break;
            case catalog::Kind::L:
                row << QVariant(t.logical(c->name));
                break;
            case catalog::Kind::G:
                // The empty value keeps the following columns under their headings.
                row << QVariant();   // a picture has no place in a cell
                break;
            }
        }
        sheet.addRow(row);
    }
    // The row and column limits are checked only now, after the whole table has been read into
    // memory.
    return sheet.save(path, error);
}

} // namespace zrm::xls

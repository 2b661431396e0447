// dBase tables of other programs: fixtures written by python3-dbf (an
// independent writer) and by hand, read back; our writes read by python3-dbf;
// broken and lying headers refused without a read outside the file.
#include "helpers.h"

#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/decimal.h"
#include "platform/table.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace zrm;

namespace {

// Tests dbf::File and dbf::copyTable on real tables, damaged ones and hand-built ones.
// initTestCase runs two Python scripts that write a dBase III and a Visual FoxPro table, and keeps
// the bytes of the first. Later tests open these tables, load altered copies of their bytes from
// memory, or save tables that dumpScript turns into text lines to compare. The fixtures are not
// changed after the start: tests that alter a table work on copies. The last test takes its rows
// from the shared data folder and removes them again.
const char *const dbase3Fixture = R"PY(
import dbf, datetime, sys
t = dbf.Table(sys.argv[1], 'codigo C(3); associ N(2,0); nome C(40); fundado D; activo L; quota N(8,2)',
              dbf_type='db3', codepage='cp850')
t.open(dbf.READ_WRITE)
t.append(('7', 5, 'Clube Columbófilo de Ílhavo', datetime.date(1990, 5, 1), True, 12.5))
t.append(('70', 5, 'Outro', None, False, -0.75))
t.append(('AB', 12, 'Apagado', None, None, 0))
dbf.delete(t[2])
t.close()
)PY";

// Each of the ten columns accepts null and there are just two rows, one with a value in each
// column and one with null in each. So every field kind here is read both ways.
const char *const foxproFixture = R"PY(
import dbf, datetime, decimal, sys
t = dbf.Table(sys.argv[1], 'nome C(20) null; valor N(8,2) null; f F(10,3) null; data D null; sim L null; '
              'inteiro I null; dobro B null; moeda Y null; quando T null; memo M null',
              dbf_type='vfp', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Açores', decimal.Decimal('1234.5'), -2.125, datetime.date(2024, 2, 29), True, -7, 3.25,
          decimal.Decimal('12.3456'), datetime.datetime(2024, 2, 29, 13, 45, 30), 'texto'))
t.append((dbf.Null,) * 10)
t.close()
)PY";

// Prints every row of a table as one line: deleted flag, then the fields
// joined by "|" (None for null, dates ISO).
const char *const dumpScript = R"PY(
import dbf, os, shutil, sys, tempfile
path = sys.argv[1]
if not path.lower().endswith('.dbf'):        # the library insists on the extension
    copy = os.path.join(tempfile.mkdtemp(), 'copy.dbf')
    shutil.copy(path, copy)
    path = copy
t = dbf.Table(path)
t.open(dbf.READ_ONLY)
print(','.join(t.field_names))
for r in t:
    vals = []
    for v in r:
        if v is None or v is dbf.Null:
            vals.append('None')
        elif isinstance(v, str):
            vals.append(v.rstrip())
        else:
            vals.append(str(v))
    print(('*' if dbf.is_deleted(r) else ' ') + '|'.join(vals))
t.close()
)PY";

QString dec(const Decimal &d) { return d.toString(); }
// Hands an exact decimal to setValue or append with no double in between. The parse result is
// unwrapped unchecked, so pass only valid number texts.
QVariant amount(const char *s) { return QVariant::fromValue(Decimal::parse(QString::fromLatin1(s)).value()); }

} // namespace

class TestDbf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsDBase3();
    void readsFoxProKindsAndNulls();
    void nullBitsFollowFoxProNumbering();
    void refusesBrokenHeaders_data();
    void refusesBrokenHeaders();
    void everyTruncationIsRefusedOrWhole();
    void randomHeaderDamageNeverReadsOutside();
    void writesWhatAnotherReaderReads();
    void updatesTableOfAnotherProgram();
    void copiesTableOut();

private:
    QTemporaryDir tmp_;
    QString db3_, vfp_;
    // The undamaged dBase III table. Tests change copies of it, so one case cannot spoil the next.
    QByteArray db3Bytes_;
};

// Qt Test calls this before the other slots and skips them if it fails, so the tests can rely on
// both fixture files being there.
void TestDbf::initTestCase()
{
    db3_ = tmp_.filePath("colect.dbf");
    vfp_ = tmp_.filePath("tipos.dbf");
    QString err;
    QCOMPARE(formats::python(dbase3Fixture, {db3_}, &err), 0);
    QCOMPARE(formats::python(foxproFixture, {vfp_}, &err), 0);
    db3Bytes_ = formats::readFile(db3_);
    // Later code indexes header bytes 8 to 11 without a check; a file longer than the 32-byte
    // fixed header makes that valid.
    QVERIFY(db3Bytes_.size() > 32);
}

void TestDbf::readsDBase3()
{
    dbf::File f;
    QVERIFY2(f.open(db3_), qPrintable(f.error()));
    QCOMPARE(f.isVisualFoxPro(), false);
    QCOMPARE(f.codePage(), textcodec::CodePage::Cp850);   // from the header's language byte
    // Rows marked deleted still count and can be read by number, as the third one is below. Only
    // liveRows() leaves them out.
    QCOMPARE(f.count(), 3);
    QCOMPARE(f.fields().size(), 6);
    // Field lookup ignores case, and an unknown name gives -1 instead of an error.
    QCOMPARE(f.fieldIndex("Nome"), 2);
    QCOMPARE(f.fieldIndex("nada"), -1);
    QCOMPARE(f.liveRows(), (QList<qint64>{0, 1}));
    QVERIFY(f.deleted(2));

    // str() keeps the padding to the field's width, three characters for codigo, while text()
    // drops the trailing blanks.
    QCOMPARE(f.str(0, 0), QStringLiteral("7  "));
    QCOMPARE(f.text(0, "codigo"), QStringLiteral("7"));
    QCOMPARE(f.num(0, "associ"), 5);
    QCOMPARE(f.text(0, "nome"), QStringLiteral("Clube Columbófilo de Ílhavo"));
    QCOMPARE(f.date(0, "fundado"), QDate(1990, 5, 1));
    QCOMPARE(f.logical(0, "activo"), true);
    // The field's declared decimals set the scale: 12.5 in an N(8,2) field comes back as 12.50.
    QCOMPARE(dec(f.dec(0, "quota")), QStringLiteral("12.50"));
    QCOMPARE(f.text(1, "codigo"), QStringLiteral("70"));
    QVERIFY(f.date(1, "fundado").isNull());
    QCOMPARE(dec(f.dec(1, "quota")), QStringLiteral("-0.75"));
    QVERIFY(!f.value(2, "activo").isValid());                // '?' is neither true nor false
    QCOMPARE(f.num(2, "associ"), 12);

    // A code page given by the caller wins over the header's.
    dbf::File g;
    // The same bytes must decode to other letters: the ó is 0xA2 in CP850, which Latin-1 reads as
    // a cent sign.
    QVERIFY(g.open(db3_, textcodec::CodePage::Latin1));
    QVERIFY(g.text(0, "nome") != f.text(0, "nome"));
    // Out of range reads are blank, never a crash.
    QVERIFY(!f.value(99, 0).isValid());
    QVERIFY(!f.value(0, 99).isValid());
    QCOMPARE(f.text(-1, "nome"), QString());
}

void TestDbf::readsFoxProKindsAndNulls()
{
    dbf::File f;
    QVERIFY2(f.open(vfp_), qPrintable(f.error()));
    QVERIFY(f.isVisualFoxPro());
    QCOMPARE(f.codePage(), textcodec::CodePage::Cp1252);
    QCOMPARE(f.fields().size(), 10);                         // _NullFlags is hidden
    QVERIFY(!f.hasField("_NullFlags"));
    QCOMPARE(f.text(0, "nome"), QStringLiteral("Açores"));
    QCOMPARE(dec(f.dec(0, "valor")), QStringLiteral("1234.50"));
    QCOMPARE(dec(f.dec(0, "f")), QStringLiteral("-2.125"));
    QCOMPARE(f.date(0, "data"), QDate(2024, 2, 29));
    QCOMPARE(f.logical(0, "sim"), true);
    QCOMPARE(f.num(0, "inteiro"), -7);
    QCOMPARE(f.value(0, "dobro").toDouble(), 3.25);
    QCOMPARE(dec(f.dec(0, "moeda")), QStringLiteral("12.3456"));
    QCOMPARE(f.value(0, "quando").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
    QVERIFY(f.value(0, "memo").toLongLong() > 0);            // a block of the memo file
    // Checks each column against both rows. A null must show in isNull() and also make value()
    // invalid.
    for (int i = 0; i < f.fields().size(); ++i) {
        QVERIFY(!f.isNull(0, i));
        QVERIFY2(f.isNull(1, i), qPrintable(f.fields()[i].name));
        QVERIFY(!f.value(1, i).isValid());
    }
    // The typed getters turn null into an empty text or 0, so only isNull() tells a null from a
    // real blank or zero.
    QCOMPARE(f.text(1, "nome"), QString());
    QCOMPARE(f.num(1, "inteiro"), 0);
}

void TestDbf::nullBitsFollowFoxProNumbering()
{
    // Visual FoxPro gives bits only to fields that take nulls (and to V/Q
    // lengths): here A has none, B bit 0, V its length bit 1 and null bit 2.
    QByteArray h(32 + 4 * 32 + 1 + 263, '\0');
    // The table is built by hand because python3-dbf numbers null bits by field position, which
    // would not test the numbering wanted here. The buffer holds the fixed header, four 32-byte
    // field entries, the terminator and 263 more header bytes, 424 in all.
    h[0] = char(0x30);
    // One byte for the deleted flag, then A, B, V and _NullFlags: 1 + 3 + 3 + 5 + 1 = 13.
    const int recLen = 1 + 3 + 3 + 5 + 1;
    // Header length, low byte first: 424 is 0x01A8, so 0xA8 goes here and 0x01 in the next byte.
    h[8] = char(h.size() & 0xFF);
    h[9] = char(h.size() >> 8);
    h[10] = char(recLen);
    h[29] = char(0x03);
    // Fills the 32-byte entry of field i. Offsets count from the start of the record, whose byte 0
    // is the deleted flag, so A starts at 1, B at 4, V at 7 and _NullFlags at 12. Names may have
    // at most ten characters, or the type at byte 11 would touch them or they would lose their
    // closing zero.
    auto field = [&](int i, const char *name, char type, int offset, int len, int dec, int flags) {
        char *d = h.data() + 32 + 32 * i;
        std::memcpy(d, name, std::strlen(name));
        d[11] = type;
        d[12] = char(offset);
        d[16] = char(len);
        d[17] = char(dec);
        d[18] = char(flags);
    };
    field(0, "A", 'C', 1, 3, 0, 0);
    field(1, "B", 'N', 4, 3, 0, 0x02);
    field(2, "V", 'V', 7, 5, 0, 0x02);
    field(3, "_NullFlags", '0', 12, 1, 0, 0x05);
    h[32 + 4 * 32] = char(0x0D);
    QByteArray rows;
    // The size is passed because the literal holds zero bytes. Null byte 0x02 sets only bit 1, V's
    // length bit, so the last byte of V, also 2, gives the true length and V reads as "xy".
    rows += QByteArray(" abc  5") + QByteArray("xy\0\0\x02", 5) + char(0x02);   // V "xy" (length bit), B not null
    // Bit 0 makes B null although a 9 is stored there. With bit 1 clear, V uses its full five
    // bytes and has no length byte.
    rows += QByteArray(" def  ") + '9' + QByteArray("hello", 5) + char(0x01);    // B null, V whole
    rows += QByteArray(" ghi  1") + QByteArray(5, ' ') + char(0x04);            // V null
    h[4] = char(3);

    dbf::File f;
    QVERIFY2(f.load(h + rows, "m.dbf"), qPrintable(f.error()));
    QCOMPARE(f.num(0, "B"), 5);
    QCOMPARE(f.text(0, "V"), QStringLiteral("xy"));
    QVERIFY(f.isNull(1, 1));
    // If bits were numbered by field position, bit 0 would belong to A and this row would lose its
    // "def".
    QCOMPARE(f.text(1, "A"), QStringLiteral("def"));
    QCOMPARE(f.text(1, "V"), QStringLiteral("hello"));
    QVERIFY(!f.isNull(2, 1));
    QVERIFY(f.isNull(2, 2));
    QVERIFY(!f.isNull(2, 0));
}

void TestDbf::refusesBrokenHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("says");
    const QByteArray good = db3Bytes_;
    // Two bytes, low byte first. The quint8 casts matter where char is signed: a byte of 0x80 or
    // more would otherwise extend its sign over the whole result.
    const int headerLen = quint8(good[8]) | quint8(good[9]) << 8;
    // Returns a copy of the good table with one byte replaced, so each row below differs from a
    // valid file in one known place.
    auto with = [&](int at, char v) {
        QByteArray b = good;
        b[at] = v;
        return b;
    };
    // The second column is a piece of the expected message. It proves that the load failed for the
    // intended reason and not at some other check.
    QTest::newRow("empty") << QByteArray() << "cabeçalho";
    QTest::newRow("short header") << good.left(20) << "cabeçalho";
    QTest::newRow("not a dbf") << with(0, char(0x99)) << "0x99";
    QTest::newRow("header beyond the file") << good.left(headerLen - 1) << "cabeçalho";
    QTest::newRow("field list cut") << good.left(32 + 16) << "cabeçalho";
    {
        QByteArray b = good;
        b[headerLen - 1] = 'X';                            // no 0x0D terminator
        QTest::newRow("no terminator") << b << "termina";
    }
    {
        QByteArray b = good;
        // The row count becomes 13 while the file still holds the bytes of 3 rows.
        b[4] = char(quint8(b[4]) + 10);                    // ten rows more than the file holds
        QTest::newRow("lying row count") << b << "truncada";
    }
    {
        QByteArray b = good;
        // Low byte first this is 2147483647, the largest signed 32-bit number. Multiplied by the
        // record length it no longer fits 32 bits, so a size check done in int would wrap round
        // and could let the file through.
        b[4] = char(0xFF); b[5] = char(0xFF); b[6] = char(0xFF); b[7] = char(0x7F);
        QTest::newRow("huge row count") << b << "truncada";
    }
    // The fields need 1 + 3 + 2 + 40 + 8 + 1 + 8 = 63 bytes with the deleted flag, but the record
    // now claims 20.
    QTest::newRow("record too short for the fields") << with(10, char(20)) << "não cabem";
    QTest::newRow("record length zero") << [&] { QByteArray b = with(10, 0); b[11] = 0; return b; }() << "comprimento";
    // 32 + 3 * 32 + 16 is the length byte of the fourth field, fundado. A date takes exactly 8
    // bytes.
    QTest::newRow("date of 7 bytes") << with(32 + 3 * 32 + 16, char(7)) << "FUNDADO";
    QTest::newRow("unknown kind") << with(32 + 11, 'Z') << "desconhecido";
    QTest::newRow("control character in a name") << with(32 + 1, char(0x01)) << "nome";
    // Gives quota 9 decimals in a field only 8 characters wide.
    QTest::newRow("numeric decimals >= length") << with(32 + 5 * 32 + 17, char(9)) << "QUOTA";
}

void TestDbf::refusesBrokenHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, says);
    dbf::File f;
    QVERIFY(!f.load(bytes, "colect.dbf"));
    QVERIFY2(f.error().contains(says), qPrintable(f.error()));
    QVERIFY(f.error().contains("colect.dbf"));
    // After a refused load the object must be an empty table, not a half-read one: no rows, no
    // fields, nothing to append to and nothing to save.
    QCOMPARE(f.count(), 0);
    QVERIFY(f.fields().isEmpty());
    QVERIFY(!f.value(0, 0).isValid());
    QCOMPARE(f.appendBlank(), -1);
    QVERIFY(f.toBytes().isEmpty());
}

void TestDbf::everyTruncationIsRefusedOrWhole()
{
    const QByteArray good = db3Bytes_;
    const int headerLen = quint8(good[8]) | quint8(good[9]) << 8;
    const int recLen = quint8(good[10]) | quint8(good[11]) << 8;
    // Header and three full records are all a load needs. Bytes after them, such as an end-of-file
    // mark, may be missing, so every cut from this length up must still load.
    const int whole = headerLen + 3 * recLen;
    for (int n = 0; n <= good.size(); ++n) {
        dbf::File f;
        const bool ok = f.load(good.left(n), "t.dbf");
        QCOMPARE(ok, n >= whole);
        if (ok)
            QCOMPARE(f.text(1, "nome"), QStringLiteral("Outro"));
        else
            QVERIFY(!f.error().isEmpty());
    }
}

void TestDbf::randomHeaderDamageNeverReadsOutside()
{
    // Damaged headers either fail to load or give a table whose every cell
    // reads within the bytes it was given.
    QRandomGenerator rng(20240229);
    const QByteArray sources[] = {db3Bytes_, formats::readFile(vfp_)};
    int loaded = 0;
    for (const QByteArray &good : sources) {
        const int headerLen = quint8(good[8]) | quint8(good[9]) << 8;
        for (int i = 0; i < 3000; ++i) {
            QByteArray b = good;
            const int hits = 1 + int(rng.bounded(4));
            // Hits fall in the header and the first 8 bytes after it, where a wrong byte changes
            // how the table is laid out. Hits in the row data would mostly just alter text.
            for (int k = 0; k < hits; ++k)
                b[int(rng.bounded(quint32(qMin(headerLen + 8, int(b.size())))))] = char(rng.bounded(256));
            // About one table in four is also cut, to anything from 0 bytes to one less than its
            // size, so that bad headers and missing data occur together.
            if (rng.bounded(4) == 0)
                b.truncate(int(rng.bounded(quint32(b.size()))));
            dbf::File f;
            if (!f.load(b, "x.dbf")) {
                QVERIFY(!f.error().isEmpty());
                continue;
            }
            ++loaded;
            for (qint64 r = 0; r < f.count(); ++r)
                for (int c = 0; c < f.fields().size(); ++c) {
                    const dbf::Field &fd = f.fields()[c];
                    // Byte 0 of a record is the deleted flag, so no field may start there.
                    QVERIFY(fd.offset >= 1);
                    // Widened to 64 bits before adding, so that a damaged offset cannot overflow
                    // the sum and pass the check.
                    QVERIFY(qint64(fd.offset) + fd.length <= b.size());
                    // The results are not compared, since damaged cells may hold anything. The
                    // point is that reading each one does no harm.
                    f.value(r, c);
                    f.text(r, c);
                }
        }
    }
    // If each damaged table were refused, the cell checks above would never have run and the test
    // would pass without proving anything.
    QVERIFY(loaded > 0);
}

void TestDbf::writesWhatAnotherReaderReads()
{
    struct Case {
        dbf::Format format;
        QList<dbf::FieldSpec> specs;
    };
    const QList<dbf::FieldSpec> common = {
        {"codigo", 'C', 10, 0, false}, {"nome", 'C', 40, 0, false}, {"valor", 'N', 10, 2, false},
        {"data", 'D', 0, 0, false},    {"ok", 'L', 0, 0, false},
    };
    for (const dbf::Format format : {dbf::Format::DBase3, dbf::Format::VisualFoxPro}) {
        QList<dbf::FieldSpec> specs = common;
        // Integer and nullable fields are added for Visual FoxPro only; the end of this test shows
        // that a dBase III table refuses kind I.
        if (format == dbf::Format::VisualFoxPro) {
            specs << dbf::FieldSpec{"inteiro", 'I', 0, 0, false} << dbf::FieldSpec{"talvez", 'C', 5, 0, true};
        }
        dbf::File f;
        QVERIFY2(f.create(specs, format), qPrintable(f.error()));
        qint64 r = f.appendBlank();
        QString err;
        QVERIFY2(f.setValue(r, "codigo", "7ABC", &err), qPrintable(err));
        QVERIFY(f.setValue(r, "nome", QStringLiteral("João Conceição"), &err));
        QVERIFY(f.setValue(r, "valor", amount("-12.5"), &err));
        QVERIFY(f.setValue(r, "data", QDate(2008, 5, 31), &err));
        QVERIFY(f.setValue(r, "ok", true, &err));
        r = f.appendBlank();
        QVERIFY(f.setValue(r, "codigo", "APAGADO", &err));
        // The deleted row sits between two live ones, so the reader must keep both its place and
        // its mark.
        f.setDeleted(r, true);
        r = f.appendBlank();                                    // a blank row
        if (format == dbf::Format::VisualFoxPro) {
            QVERIFY(f.setValue(0, "inteiro", 42, &err));
            QVERIFY(f.setValue(0, "talvez", "sim", &err));
            QVERIFY(f.setValue(2, "talvez", QVariant(), &err));  // null
        }
        // Refusals leave the row as it was.
        QVERIFY(!f.setValue(0, "valor", 123456789, &err));
        // 123456789 with two decimals needs 12 characters and valor has 10. The message must name
        // the field.
        QVERIFY(err.contains("VALOR"));
        QVERIFY(!f.setValue(0, "nada", 1, &err));
        QVERIFY(!f.setValue(0, "data", QStringLiteral("ontem"), &err));

        const QString path = tmp_.filePath(format == dbf::Format::DBase3 ? "w3.dbf" : "wv.dbf");
        QVERIFY2(f.save(path, &err), qPrintable(err));
        QString out;
        QVERIFY2(formats::python(dumpScript, {path}, &err, &out) == 0, qPrintable(err));
        const QStringList lines = out.trimmed().split('\n');
        // One line of field names and three rows; the deleted row is printed as well, with a star
        // in front.
        QCOMPARE(lines.size(), 4);
        if (format == dbf::Format::DBase3) {
            QCOMPARE(lines[0], QStringLiteral("codigo,nome,valor,data,ok"));
            QCOMPARE(lines[1], QStringLiteral(" 7ABC|João Conceição|-12.5|2008-05-31|True"));
            QVERIFY(lines[2].startsWith("*APAGADO|"));
        } else {
            QCOMPARE(lines[0], QStringLiteral("codigo,nome,valor,data,ok,inteiro,talvez"));
            QCOMPARE(lines[1], QStringLiteral(" 7ABC|João Conceição|-12.5|2008-05-31|True|42|sim"));
            // (python3-dbf numbers null bits by field position, Visual FoxPro
            // by nullable field; the null itself is checked below.)
        }
        // And we read back what we wrote.
        dbf::File g;
        QVERIFY2(g.open(path), qPrintable(g.error()));
        QCOMPARE(g.text(0, "nome"), QStringLiteral("João Conceição"));
        QCOMPARE(dec(g.dec(0, "valor")), QStringLiteral("-12.50"));
        // Row 1 was marked deleted before the save, and the mark must survive it.
        QCOMPARE(g.liveRows(), (QList<qint64>{0, 2}));
        if (format == dbf::Format::VisualFoxPro) {
            QVERIFY(g.isNull(2, g.fieldIndex("talvez")));
            QCOMPARE(g.text(0, "talvez"), QStringLiteral("sim"));
            QCOMPARE(g.num(0, "inteiro"), 42);
        }
    }
    // Names and sizes a table cannot hold.
    dbf::File bad;
    QVERIFY(!bad.create({{"nome muito comprido", 'C', 5, 0, false}}));
    // A length of 300 does not fit the single length byte of a field entry.
    QVERIFY(!bad.create({{"n", 'C', 300, 0, false}}));
    QVERIFY(!bad.create({{"n", 'I', 0, 0, false}}, dbf::Format::DBase3));
    // Names that differ only in case count as duplicates, as lookup by name ignores case.
    QVERIFY(!bad.create({{"a", 'C', 1, 0, false}, {"A", 'C', 1, 0, false}}));
}

void TestDbf::updatesTableOfAnotherProgram()
{
    // The account table of a site: one row changed, one appended, the rest as it was.
    const QString path = tmp_.filePath("cli_nxr.nxr");
    QVERIFY(QFile::copy(db3_, path));
    // QFile::copy carries over the permissions of its source, so write access is set explicitly
    // before the table is saved over itself.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    dbf::File f;
    QVERIFY(f.open(path));
    QString err;
    QVERIFY(f.setValue(1, "nome", QStringLiteral("Mudado"), &err));
    QVERIFY(f.setValue(1, "fundado", QDate(2024, 12, 25), &err));
    // The new row gets number 3, after the deleted row 2, whose place is not reused.
    const qint64 r = f.appendBlank();
    QVERIFY(f.setValue(r, "codigo", "NEW", &err));
    QVERIFY(f.setValue(r, "associ", 9, &err));
    QVERIFY2(f.save(path, &err), qPrintable(err));

    QString out;
    QVERIFY2(formats::python(dumpScript, {path}, &err, &out) == 0, qPrintable(err));
    const QStringList lines = out.trimmed().split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[1], QStringLiteral(" 7|5|Clube Columbófilo de Ílhavo|1990-05-01|True|12.5"));
    QCOMPARE(lines[2], QStringLiteral(" 70|5|Mudado|2024-12-25|False|-0.75"));
    // Saving does not pack the table: the deleted row stays where it was, with its mark.
    QVERIFY(lines[3].startsWith("*AB|12|Apagado"));
    QVERIFY(lines[4].startsWith(" NEW|9||None|"));

    // A save that cannot be written leaves the old file.
    QVERIFY(!f.save(tmp_.filePath("no/such/folder/x.dbf"), &err));
    QVERIFY(!err.isEmpty());
}

void TestDbf::copiesTableOut()
{
    Db db(formats::dataDir());
    QVERIFY2(db.isOpen(), qPrintable(db.lastError()));
    // Opened in the order of bksincn. The rows go in as 2 and 1 but must come out as 1 and 2, so
    // the copy follows the index and not the order of entry.
    Table t(db, "bksinc", "bksincn");
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    QVERIFY(t.append({{"numero", 2}, {"nome", "SEGUNDO"}, {"quota", amount("3.25")},
                      {"data_adm", QDate(2024, 1, 1)}}));
    QVERIFY(t.append({{"numero", 1}, {"nome", "PRIMEIRO"}}));
    const QString path = tmp_.filePath("p00001.nxr");
    QString err;
    QVERIFY2(dbf::copyTable(t, path, {"numero", "nome", "quota", "data_adm"}, dbf::Format::VisualFoxPro, &err),
             qPrintable(err));
    QString out;
    QVERIFY2(formats::python(dumpScript, {path}, &err, &out) == 0, qPrintable(err));
    // Fields that were not set in the row come out as zero for the number and as no date.
    QCOMPARE(out.trimmed().split('\n'),
             (QStringList{"numero,nome,quota,data_adm", " 1|PRIMEIRO|0.0|None", " 2|SEGUNDO|3.25|2024-01-01"}));
    QVERIFY(!dbf::copyTable(t, path, {"nada"}, dbf::Format::VisualFoxPro, &err));
    QVERIFY(err.contains("nada"));
    // The fixed-width tests use the same table in the same data folder, so no rows are left
    // behind.
    for (t.first(); !t.eof(); t.first())
        t.remove();
}

int runDbfTests(int argc, char **argv)
{
    TestDbf t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_dbf.moc"

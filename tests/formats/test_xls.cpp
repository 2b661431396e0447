// The .xls writer, read back with libfreexl (an independent reader).
#include "helpers.h"

#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/table.h"
#include "platform/xls.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#ifdef ZRM_HAVE_FREEXL
#include <freexl.h>
#endif

using namespace zrm;

namespace {

// Builds sheets with xls::Sheet, or from a database table with xls::copyTable, saves them in a
// temporary folder and compares what an outside reader finds with what was put in. dec makes the
// decimal cells; Read opens a saved file and hands cells back as text or as a type code, so a test
// can check both value and kind. Read and the bodies that use it are compiled with ZRM_HAVE_FREEXL
// alone, and without it init skips the tests before their bodies run. The tests share one
// temporary folder but use different file names in it.
QVariant dec(const char *s) { return QVariant::fromValue(Decimal::parse(QString::fromLatin1(s)).value()); }

#ifdef ZRM_HAVE_FREEXL
// The first sheet of a file as freexl reads it.
struct Read {
    // Holds the first failing result of open, select and measure; FREEXL_OK means all three
    // worked, so tests check it before looking at cells.
    int status = -1;
    QString sheetName;
    quint32 rows = 0;
    quint16 cols = 0;
    // Null until the library sets it, which is how the destructor knows whether there is a handle
    // to close.
    const void *h = nullptr;

    // The sheet must be selected before its dimensions or cells are asked for, as freexl answers
    // for the active sheet. When the open fails, rows and cols stay 0.
    explicit Read(const QString &path)
    {
        // The temporary byte array lives until the call returns, so the pointer into it is good
        // for the open and no longer.
        status = freexl_open(path.toLocal8Bit().constData(), &h);
        if (status != FREEXL_OK)
            return;
        const char *name = nullptr;
        freexl_get_worksheet_name(h, 0, &name);
        sheetName = QString::fromUtf8(name);
        status = freexl_select_active_worksheet(h, 0);
        if (status == FREEXL_OK)
            status = freexl_worksheet_dimensions(h, &rows, &cols);
    }
    ~Read()
    {
        if (h)
            freexl_close(h);
    }
    // The library's type codes are unsigned, so -1 for a failed read cannot be mistaken for one of
    // them.
    int type(quint32 r, quint16 c) const
    {
        FreeXL_CellValue v;
        return freexl_get_cell_value(h, r, c, &v) == FREEXL_OK ? v.type : -1;
    }
    // Texts and dates as text, numbers as a C-locale text.
    QString cell(quint32 r, quint16 c) const
    {
        FreeXL_CellValue v;
        // A marker distinct from the empty text of a null cell, so a failed read cannot pass for
        // an empty cell.
        if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
            return QStringLiteral("<error>");
        switch (v.type) {
        case FREEXL_CELL_NULL: return QString();
        case FREEXL_CELL_INT: return QString::number(v.value.int_value);
        // Fifteen significant digits give back 1234567.89 without binary noise, and 'g' drops
        // trailing zeros: 7.50 reads "7.5".
        case FREEXL_CELL_DOUBLE: return QString::number(v.value.double_value, 'g', 15);
        default: return QString::fromUtf8(v.value.text_value);
        }
    }
};
#endif

} // namespace

class TestXls : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cellsReadBack();
    void sharedStringsAcrossRecords();
    void largestSheet();
    void tooManyRowsKeepsOldFile();
    void copyTableOfMembers();

private:
    // Removed with its files when the test object is destroyed.
    QTemporaryDir tmp_;
};

void TestXls::init()
{
#ifndef ZRM_HAVE_FREEXL
    // A skip in init keeps Qt Test from running the test function itself, which matters for
    // tooManyRowsKeepsOldFile, whose body has no #ifdef of its own.
    QSKIP("libfreexl is not installed");
#endif
}

void TestXls::cellsReadBack()
{
#ifdef ZRM_HAVE_FREEXL
    // The header becomes sheet row 0, so the first row added is row 1 when read back.
    xls::Sheet s({"numero", "nome", "quota", "data_adm", "data_per", "activo", "ok"});
    s.addRow({qint64(12), QStringLiteral("ANTÓNIO ÇÃO   "), dec("7.50"), QDate(2024, 1, 1), QDate(), "S", true});
    s.addRow({qint64(-3), QString(), dec("1234567.89"), QDate(1999, 12, 31), QDate(2001, 2, 3), "N", false});
    s.addRow({QVariant(), QStringLiteral("   "), dec("0.05"), QDate(1850, 6, 1), QDate(), QStringLiteral("€ \"x\""), QVariant()});
    const QString path = tmp_.filePath("MEMBROS.xls");
    QString err;
    QVERIFY2(s.save(path, &err), qPrintable(err));

    Read r(path);
    QCOMPARE(r.status, FREEXL_OK);
    // The sheet takes its name from the file name without the extension.
    QCOMPARE(r.sheetName, QStringLiteral("MEMBROS"));
    QCOMPARE(r.rows, 4u);
    QCOMPARE(r.cols, quint16(7));
    const QStringList header{"numero", "nome", "quota", "data_adm", "data_per", "activo", "ok"};
    for (int c = 0; c < header.size(); ++c)
        QCOMPARE(r.cell(0, quint16(c)), header[c]);

    QCOMPARE(r.cell(1, 0), QStringLiteral("12"));
    QCOMPARE(r.cell(1, 1), QStringLiteral("ANTÓNIO ÇÃO"));   // trailing blanks dropped
    QCOMPARE(r.cell(1, 2), QStringLiteral("7.5"));
    // The type is checked beside the text because a plain text cell "2024-01-01" would give the
    // same cell() result.
    QCOMPARE(r.type(1, 3), FREEXL_CELL_DATE);
    QCOMPARE(r.cell(1, 3), QStringLiteral("2024-01-01"));
    QCOMPARE(r.type(1, 4), FREEXL_CELL_NULL);                // the empty date
    QCOMPARE(r.cell(1, 5), QStringLiteral("S"));
    // Booleans are stored as the numbers 1 and 0.
    QCOMPARE(r.cell(1, 6), QStringLiteral("1"));

    QCOMPARE(r.cell(2, 0), QStringLiteral("-3"));
    QCOMPARE(r.type(2, 1), FREEXL_CELL_NULL);                // the empty text
    QCOMPARE(r.cell(2, 2), QStringLiteral("1234567.89"));
    QCOMPARE(r.cell(2, 3), QStringLiteral("1999-12-31"));
    QCOMPARE(r.cell(2, 4), QStringLiteral("2001-02-03"));
    QCOMPARE(r.cell(2, 6), QStringLiteral("0"));

    QCOMPARE(r.type(3, 0), FREEXL_CELL_NULL);
    QCOMPARE(r.type(3, 1), FREEXL_CELL_NULL);                // blanks only
    QCOMPARE(r.cell(3, 2), QStringLiteral("0.05"));
    QCOMPARE(r.cell(3, 3), QStringLiteral("01/06/1850"));    // before Excel's calendar: as text
    QCOMPARE(r.cell(3, 5), QStringLiteral("€ \"x\""));
#endif
}

void TestXls::sharedStringsAcrossRecords()
{
#ifdef ZRM_HAVE_FREEXL
    // Enough distinct texts to fill several shared-string records, one of them
    // about half a record long (libfreexl reads a string split over two
    // records, not more), so strings split across CONTINUE records.
    xls::Sheet s({"a", "b"});
    QStringList long1;
    for (int i = 0; i < 3000; ++i) {
        // The number keeps the texts distinct, while lengths from 40 to 76 filler characters, in
        // five accented letters, make the record ends fall at varying places inside strings.
        const QString t = QStringLiteral("linha %1 ").arg(i) + QString(40 + i % 37, QChar(0x00E7 + i % 5));
        long1 << t;
        // Item 1500 lands on sheet row 1501, below the header. Its ending "fim" shows that the
        // tail of the long string was not lost.
        s.addRow({t, i == 1500 ? QString(4000, QLatin1Char('x')) + QStringLiteral("fim") : QStringLiteral("repetido")});
    }
    const QString path = tmp_.filePath("sst.xls");
    QString err;
    QVERIFY2(s.save(path, &err), qPrintable(err));
    Read r(path);
    QCOMPARE(r.status, FREEXL_OK);
    QCOMPARE(r.rows, 3001u);
    unsigned count = 0;
    QCOMPARE(freexl_get_info(r.h, FREEXL_BIFF_STRING_COUNT, &count), FREEXL_OK);
    // "repetido" stands in 2999 rows but counts once, which proves that equal texts are shared:
    // 3004 strings in all.
    QCOMPARE(count, 2u + 3000u + 1u + 1u);   // header, texts, "repetido", the long one
    for (int i = 0; i < 3000; ++i)
        if (r.cell(quint32(i + 1), 0) != long1[i])
            QFAIL(qPrintable(QStringLiteral("row %1: %2").arg(i + 1).arg(r.cell(quint32(i + 1), 0))));
    QCOMPARE(r.cell(1501, 1), QString(4000, QLatin1Char('x')) + QStringLiteral("fim"));
    QCOMPARE(r.cell(3000, 1), QStringLiteral("repetido"));
#endif
}

void TestXls::largestSheet()
{
#ifdef ZRM_HAVE_FREEXL
    // The most rows a sheet holds; the file needs more FAT sectors than the
    // compound document's header lists, so DIFAT sectors too.
    xls::Sheet s({"n", "a", "b", "c", "d", "e", "f"});
    for (int i = 0; i < 65535; ++i)
        s.addRow({qint64(i), qint64(i + 1), qint64(2), qint64(3), qint64(4), qint64(5), qint64(i % 97)});
    const QString path = tmp_.filePath("big.xls");
    QString err;
    QVERIFY2(s.save(path, &err), qPrintable(err));
    // The header lists 109 FAT sectors of 128 entries, each entry standing for a 512-byte sector:
    // 7143424 bytes. A smaller file would not reach the DIFAT code.
    QVERIFY(QFileInfo(path).size() > 109 * 128 * 512);
    Read r(path);
    QCOMPARE(r.status, FREEXL_OK);
    QCOMPARE(r.rows, 65536u);
    QCOMPARE(r.cell(65535, 0), QStringLiteral("65534"));
    QCOMPARE(r.cell(65535, 6), QString::number(65534 % 97));
    // Sheet row 30000 is item 29999, whose second column holds the item number plus one.
    QCOMPARE(r.cell(30000, 1), QStringLiteral("30000"));
#endif
}

void TestXls::tooManyRowsKeepsOldFile()
{
    const QString path = tmp_.filePath("OLD.xls");
    QVERIFY(formats::writeFile(path, "old"));
    xls::Sheet s({"n"});
    // With the header this makes 65537 rows, one more than the sheet can hold.
    for (int i = 0; i < 65536; ++i)
        s.addRow({qint64(i)});
    QString err;
    QVERIFY(!s.save(path, &err));
    QVERIFY(err.contains("65536"));
    QCOMPARE(formats::readFile(path), QByteArray("old"));

    // No header here, so the 257 columns come from the row alone; the limit is 256.
    xls::Sheet wide;
    wide.addRow(QVariantList(257, qint64(1)));
    QVERIFY(!wide.save(path, &err));
    QVERIFY(err.contains("256"));
    QCOMPARE(formats::readFile(path), QByteArray("old"));
}

void TestXls::copyTableOfMembers()
{
#ifdef ZRM_HAVE_FREEXL
    Db db(formats::dataDir());
    QVERIFY2(db.isOpen(), qPrintable(db.lastError()));
    // Opened in member-number order: 2 is appended before 1, yet 1 must come out first.
    Table t(db, "tconcorr", "tconcorr");
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    QVERIFY(t.append({{"numero", 2}, {"nome", "ZULMIRA"}, {"quota", dec("2.50")}, {"data_adm", QDate(2020, 3, 4)},
                      {"activo", "S"}, {"associacao", 7}, {"colectivid", "ABC"}}));
    QVERIFY(t.append({{"numero", 1}, {"nome", "ÁLVARO"}, {"quota", dec("10")}, {"activo", "N"}}));
    QVERIFY(t.append({{"numero", 3}, {"nome", "APAGADO"}}));
    // Acts on the row just appended, so APAGADO is the member that must not be copied.
    QVERIFY(t.remove());

    const QStringList cols{"numero", "fed", "nome", "morada_1", "morada_2", "cod_post1", "cod_post2", "localidade",
                           "email", "telefone", "fax", "telemovel", "bi", "cc", "nc", "data_nasc", "associacao",
                           "colectivid", "socpro", "quota", "quotaf", "seguro", "data_adm", "data_per", "activo",
                           "categ", "obs"};
    const QString path = tmp_.filePath("SOCIOS.xls");
    QString err;
    QVERIFY2(xls::copyTable(t, cols, path, &err), qPrintable(err));

    Read r(path);
    QCOMPARE(r.status, FREEXL_OK);
    QCOMPARE(r.rows, 3u);                  // header and the two members not deleted
    QCOMPARE(r.cols, quint16(27));
    for (int c = 0; c < cols.size(); ++c)
        QCOMPARE(r.cell(0, quint16(c)), cols[c]);
    // Member-number order, as the table was ordered.
    QCOMPARE(r.cell(1, 0), QStringLiteral("1"));
    QCOMPARE(r.cell(1, 2), QStringLiteral("ÁLVARO"));
    QCOMPARE(r.cell(1, 19), QStringLiteral("10"));
    QCOMPARE(r.cell(1, 24), QStringLiteral("N"));
    QCOMPARE(r.cell(2, 0), QStringLiteral("2"));
    QCOMPARE(r.cell(2, 2), QStringLiteral("ZULMIRA"));
    QCOMPARE(r.cell(2, 19), QStringLiteral("2.5"));
    QCOMPARE(r.cell(2, 22), QStringLiteral("2020-03-04"));
    QCOMPARE(r.type(2, 23), FREEXL_CELL_NULL);                // no end date
    QCOMPARE(r.cell(2, 16), QStringLiteral("7"));
    QCOMPARE(r.cell(2, 17), QStringLiteral("ABC"));
    QCOMPARE(r.type(2, 3), FREEXL_CELL_NULL);                 // a blank address

    // An unknown column makes the copy fail with that column's name in the message.
    QVERIFY(!xls::copyTable(t, {"numero", "naoexiste"}, path, &err));
    QVERIFY(err.contains("naoexiste"));
    t.first();
    while (!t.eof()) {
        t.remove();
        t.next();
    }
#endif
}

// Entry point for a main elsewhere, as no QTEST_MAIN stands here. The result is 0 when no test
// failed.
int runXlsTests(int argc, char **argv)
{
    TestXls t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_xls.moc"

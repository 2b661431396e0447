// Fixed-width text: the field formatters of the results files, lines written
// with CR LF in the outside code page, rows copied out of a buffer and the
// census export appended into rows.
#include "helpers.h"

#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/fixedtext.h"
#include "platform/table.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace zrm;

namespace {

// Checks the fixedtext functions from both sides: values formatted to exact widths, lines and
// table rows written to text files, and text files appended into tables. The file tests write a
// fixture or an output under tmp_ and compare raw bytes, so line ends, padding and code page all
// count. The tables live in one data folder shared by the whole test process, so a test that uses
// a table empties it with clear() before it relies on row counts. Most failure cases check the
// message, the number of added rows and the row count together, since a refused append must leave
// nothing behind.
Decimal d(const char *s) { return Decimal::parse(QString::fromLatin1(s)).value(); }

// Empties a table of the shared data folder (rows are soft-deleted).
void clear(Table &t)
{
    // Goes back to first() on every pass instead of next(), because remove() takes the current row
    // out of view: with three rows the loop removes the first one three times and then meets
    // eof().
    for (t.first(); !t.eof(); t.first())
        t.remove();
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data just
// before its namesake to supply the rows. Q_OBJECT in a .cpp file needs the .moc include at the
// end, or the slots are not found at build time.
class TestFixedText : public QObject {
    Q_OBJECT
private slots:
    void formatters_data();
    void formatters();
    void writesLinesWithCrLfInCodePage();
    void readsLineEndings_data();
    void readsLineEndings();
    void copiesBufferOut();
    void copiesColumnsOut();
    void appendsCensusExport();
    void appendsByColumnWidths();
    void cancelledAppendAddsNothing();
    void refusedAppendSaysWhyInPortuguese_data();
    void refusedAppendSaysWhyInPortuguese();
    // Stands after the refusal test: its closing DELETE can leave free pages in the database of
    // bkexp, and SQLite fills such pages before the file grows, so a page limit might no longer
    // stop 2,500 rows.
    void largeExportIsQuick();

private:
    // One folder for all slots, deleted with the test object. File names come back in it (pc22.txt
    // is used by two tests), so each test has to write a file before reading it.
    QTemporaryDir tmp_;
};

void TestFixedText::formatters_data()
{
    // The formatter calls sit in the rows themselves, so they run while this table is built;
    // formatters() only compares the finished strings.
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("want");
    QTest::newRow("text padded") << fixedtext::text("AB", 5) << "AB   ";
    // Text that is too long loses its right end, while a number that is too wide becomes
    // asterisks, as 123 in two columns does below: a cut number would read as another value.
    QTest::newRow("text cut") << fixedtext::text("ABCDEF", 3) << "ABC";
    QTest::newRow("text kept blanks") << fixedtext::text(" A ", 4) << " A  ";
    QTest::newRow("number") << fixedtext::number(7, 2) << " 7";
    QTest::newRow("number negative") << fixedtext::number(-42, 5) << "  -42";
    QTest::newRow("number too wide") << fixedtext::number(123, 2) << "**";
    QTest::newRow("decimal") << fixedtext::number(d("1234.5"), 11, 1) << "     1234.5";
    // Rounds to 61.2346, seven characters, and fills up to nine from the left.
    QTest::newRow("decimal four places") << fixedtext::number(d("61.23456"), 9, 4) << "  61.2346";
    // A half goes away from zero on both sides: -2.5 gives -3 here and 2.5 gives 3 in the next
    // row. Rounding halves to even would give -2 and 2.
    QTest::newRow("decimal half away") << fixedtext::number(d("-2.5"), 3, 0) << " -3";
    QTest::newRow("whole from decimal") << fixedtext::number(d("2.5"), 7, 0) << "      3";
    QTest::newRow("date") << fixedtext::date(QDate(2008, 5, 3)) << "03/05/2008";
    // An empty date still takes the ten columns of dd/mm/yyyy, so the fields after it keep their
    // places.
    QTest::newRow("empty date") << fixedtext::date(QDate()) << "          ";
    QTest::newRow("join") << fixedtext::join({" 7", "G", "2020", "  5"}) << " 7|G|2020|  5";
    // Columns count from 1 and both ends are included: two letters and ten blanks fill columns 1
    // to 12, so 13 to 14 hold the number.
    QTest::newRow("slice") << fixedtext::slice("As          12", 13, 14) << "12";
    // The result always has last - first + 1 characters in these rows: columns 2 to 6 of a
    // three-letter text give "bc" and three blanks.
    QTest::newRow("slice past end") << fixedtext::slice("abc", 2, 6) << "bc   ";
    QTest::newRow("slice beyond") << fixedtext::slice("abc", 10, 12) << "   ";
}

void TestFixedText::formatters()
{
    QFETCH(QString, got);
    QFETCH(QString, want);
    QCOMPARE(got, want);
}

void TestFixedText::writesLinesWithCrLfInCodePage()
{
    const QString path = tmp_.filePath("pc22.txt");
    QString err;
    QVERIFY2(fixedtext::writeLines(path, {"ab|ç", "", "0123456789"}, 6, textcodec::CodePage::Cp850, &err),
             qPrintable(err));
    // Width 6 works both ways: "ab|ç" has four characters and gets two blanks, the empty line
    // becomes six blanks, and the ten digits are cut to 012345. The ç is the single byte 0x87 in
    // CP850.
    QCOMPARE(formats::readFile(path), QByteArray("ab|\x87  \r\n      \r\n012345\r\n"));
    // Without a width the lines stay as they are; a character the page lacks becomes '?'.
    QVERIFY(fixedtext::writeLines(path, {"€ x"}, 0, textcodec::CodePage::Cp850, &err));
    QCOMPARE(formats::readFile(path), QByteArray("? x\r\n"));
    QVERIFY(fixedtext::writeLines(path, {"€ x"}, 0, textcodec::CodePage::Cp1252, &err));
    // The same text keeps its euro sign here because Cp1252 has one, at byte 0x80.
    QCOMPARE(formats::readFile(path), QByteArray("\x80 x\r\n"));
    // A folder that does not exist: a message, no file.
    QVERIFY(!fixedtext::writeLines(tmp_.filePath("no/such/x.txt"), {"a"}, 0, std::nullopt, &err));
    // The message must name the file that could not be written. Unlike formats::writeFile,
    // writeLines does not make parent folders.
    QVERIFY(err.contains("x.txt"));
}

void TestFixedText::readsLineEndings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("blank line inside") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
    // The byte 0x1A is the DOS end-of-file mark. It neither belongs to the text nor counts as a
    // further line, whether it follows a line end or, as in the next row, the last letter.
    QTest::newRow("end-of-file mark") << QByteArray("a\r\nb\r\n\x1A") << QStringList{"a", "b"};
    QTest::newRow("mark right after text") << QByteArray("a\r\nb\x1A") << QStringList{"a", "b"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // A lone line end is one empty line, whereas the empty file above has no lines at all.
    QTest::newRow("one blank line") << QByteArray("\r\n") << QStringList{""};
    // The letter after each \x escape must not be a hex digit, since C++ would take it into the
    // escape; the "o" after \xc6 is fine.
    QTest::newRow("cp850 text") << QByteArray("Jo\xc6o Concei\x87\xc6o\r\n") << QStringList{"João Conceição"};
}

void TestFixedText::readsLineEndings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString path = tmp_.filePath("in.txt");
    QVERIFY(formats::writeFile(path, bytes));
    QString err;
    const auto got = fixedtext::readLines(path, textcodec::CodePage::Cp850, &err);
    // QVERIFY2 returns from the test when there is no result, so the dereference below is reached
    // only with one.
    QVERIFY2(got, qPrintable(err));
    QCOMPARE(*got, lines);
}

void TestFixedText::copiesBufferOut()
{
    // A results buffer: one text column, each line filled to its width.
    Db db(formats::dataDir());
    Table bk(db, "bk2");
    QVERIFY2(bk.isOpen(), qPrintable(bk.lastError()));
    clear(bk);
    // The nine fields take 2+1+4+3+5+3+5+40+7 = 70 columns and the eight separators bring the line
    // to 78.
    const QString line = fixedtext::join({fixedtext::number(7, 2), "G", fixedtext::number(2020, 4), fixedtext::number(5, 3),
                                          fixedtext::number(1, 5), fixedtext::text("ABC", 3), fixedtext::number(42, 5),
                                          fixedtext::text(QStringLiteral("JOSÉ"), 40), fixedtext::number(120, 7)});
    QCOMPARE(line.size(), 78);
    QVERIFY(bk.append({{"texto", line}}));
    QVERIFY(bk.append({{"texto", "apagada"}}));
    // append() leaves the new row current, so this removes "apagada"; it must then be absent from
    // the copy.
    QVERIFY(bk.remove());
    QVERIFY(bk.append({{"texto", "segunda"}}));

    const QString path = tmp_.filePath("pc22.txt");
    QString err;
    QVERIFY2(fixedtext::copyOut(bk, path, {}, {}, textcodec::CodePage::Cp850, &err), qPrintable(err));
    const QByteArray bytes = formats::readFile(path);
    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 3);                           // two lines, then the empty rest
    QCOMPARE(lines[0].size(), 110 + 1);                  // the buffer's width, then CR
    // The text ends at column 78 and 32 blanks fill it to 110. Splitting at LF leaves the CR on
    // each piece, hence the 111 bytes.
    QVERIFY(lines[0].endsWith("    120" + QByteArray(110 - 78, ' ') + "\r"));
    QVERIFY(lines[0].startsWith(" 7|G|2020|  5|    1|ABC|   42|JOS\x90 "));
    QCOMPARE(lines[1], QByteArray("segunda") + QByteArray(110 - 7, ' ') + "\r");
    QVERIFY(lines[2].isEmpty());
    clear(bk);

    // An empty buffer gives an empty file.
    QVERIFY(fixedtext::copyOut(bk, path, {}, {}, std::nullopt, &err));
    // The path still holds the two lines copied above, so this also shows that copyOut replaces
    // old content when there are no rows.
    QCOMPARE(formats::readFile(path), QByteArray());
}

void TestFixedText::copiesColumnsOut()
{
    Db db(formats::dataDir());
    // The third argument puts the rows in order of numero, which the expected file relies on: 3 is
    // appended after 12 but comes out first.
    Table t(db, "bksinc", "bksincn");
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    clear(t);
    QVERIFY(t.append({{"numero", 12}, {"nome", "ANA"}, {"quota", QVariant::fromValue(d("-7.5"))},
                      {"data_adm", QDate(2024, 1, 1)}}));
    QVERIFY(t.append({{"numero", 3}, {"nome", "RUI"}}));
    const QString path = tmp_.filePath("socios.txt");
    QString err;
    QVERIFY2(fixedtext::copyOut(t, path, {"numero", "nome", "quota", "data_adm"}, "|", std::nullopt, &err),
             qPrintable(err));
    // Without a width each column takes its own: 5, 40, 8 and 8. The fields never set for RUI come
    // out as 0.00 and eight blanks, and a date is written as yyyymmdd without separators.
    QCOMPARE(formats::readFile(path), QByteArray("    3|RUI" + QByteArray(37, ' ') + "|    0.00|        \r\n"
                                                 "   12|ANA" + QByteArray(37, ' ') + "|   -7.50|20240101\r\n"));
    // One unknown column refuses the whole copy, though numero exists.
    QVERIFY(!fixedtext::copyOut(t, path, {"numero", "nada"}, {}, std::nullopt, &err));
    QVERIFY(err.contains("nada"));
    clear(t);
}

void TestFixedText::appendsCensusExport()
{
    // Lines as the census program writes them: header, separator, members of
    // any length, a blank line, DOS accents, no end on the last line.
    QByteArray member(231, ' ');
    // Offsets here count from 0 and the slices below from 1: offset 7 is column 8 and offset 204
    // is column 205.
    member.replace(0, 5, "  123");
    member.replace(7, 14, "JO\xc7O CONCEI\x80\xc7O");   // JOÃO CONCEIÇÃO in CP850
    member.replace(204, 10, "01/02/1970");
    QByteArray longLine(300, 'x');
    // Offset 253 is column 254, the last one the buffer keeps. The y marks it, so a cut one column
    // early or late shows in rows[4].
    longLine.replace(253, 1, "y");
    const QByteArray file = "As          12                123\r\n"
                            "=========\r\n" + member + "\r\n\r\n" + longLine;
    const QString path = tmp_.filePath("miskar2");
    QVERIFY(formats::writeFile(path, file));

    Db db(formats::dataDir());
    Table bkexp(db, "bkexp");
    QVERIFY2(bkexp.isOpen(), qPrintable(bkexp.lastError()));
    clear(bkexp);
    qint64 added = 0;
    QString err;
    QVERIFY2(fixedtext::appendFrom(bkexp, path, {}, textcodec::CodePage::Cp850, {}, &err, &added), qPrintable(err));
    // Header, separator, member, blank line and the long line without an end: every line becomes a
    // row, and none is skipped for its content.
    QCOMPARE(added, 5);
    QStringList rows;
    for (bkexp.first(); !bkexp.eof(); bkexp.next())
        rows << bkexp.str("texto");
    QCOMPARE(rows.size(), 5);
    for (const QString &r : rows)
        QCOMPARE(r.size(), 254);                         // the buffer's width
    QCOMPARE(fixedtext::slice(rows[0], 13, 14), QStringLiteral("12"));
    QCOMPARE(fixedtext::slice(rows[0], 31, 33), QStringLiteral("123"));
    QVERIFY(rows[1].startsWith("========="));
    QCOMPARE(fixedtext::slice(rows[2], 1, 5), QStringLiteral("  123"));
    QCOMPARE(fixedtext::slice(rows[2], 8, 37).trimmed(), QStringLiteral("JOÃO CONCEIÇÃO"));
    QCOMPARE(fixedtext::slice(rows[2], 205, 214), QStringLiteral("01/02/1970"));
    QCOMPARE(rows[3], QString(254, QLatin1Char(' ')));  // the blank line is a row
    QCOMPARE(rows[4], QString(253, QLatin1Char('x')) + QLatin1Char('y'));   // cut at the width
    clear(bkexp);

    // A missing file: a message and nothing added.
    QVERIFY(!fixedtext::appendFrom(bkexp, tmp_.filePath("nao_existe"), {}, std::nullopt, {}, &err, &added));
    QVERIFY(err.contains("nao_existe"));
    // added still holds 5 from the append above, so the 0 proves that a failing call sets it too.
    QCOMPARE(added, 0);
    QCOMPARE(bkexp.count(), 0);
}

void TestFixedText::appendsByColumnWidths()
{
    Db db(formats::dataDir());
    Table t(db, "bksinc", "bksincn");
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    clear(t);
    const QString path = tmp_.filePath("socios.sdf");
    // numero N(5), fed N(5), nome C(40), data_adm D, quota N(8,2)
    QVERIFY(formats::writeFile(path, "   12 4321ANA" + QByteArray(37, ' ') + "20240131    7.50\r\n"
                                     "  abc   -7RUI" + QByteArray(37, ' ') + "2024023x   -1.2x\r\n"
                                     "    1\r\n"));
    QString err;
    qint64 added = 0;
    QVERIFY2(fixedtext::appendFrom(t, path, {"numero", "fed", "nome", "data_adm", "quota"}, std::nullopt, {}, &err, &added),
             qPrintable(err));
    QCOMPARE(added, 3);
    // Rows are read by numero, not in file order: "abc" became 0 and comes first, then 1, then 12.
    QVERIFY(t.first());
    QCOMPARE(t.num("numero"), 0);                        // "abc" holds no number
    QCOMPARE(t.num("fed"), -7);
    QCOMPARE(t.text("nome"), QStringLiteral("RUI"));
    QVERIFY(t.date("data_adm").isNull());                // not a date
    // Reading stops at the x and the value gets the two decimals of the column. The date with an x
    // in it is dropped whole instead.
    QCOMPARE(t.dec("quota").toString(), QStringLiteral("-1.20"));   // the number it begins with
    QVERIFY(t.next());
    QCOMPARE(t.num("numero"), 1);                        // a short line: the rest blank
    QCOMPARE(t.text("nome"), QString());
    QVERIFY(t.next());
    QCOMPARE(t.num("numero"), 12);
    QCOMPARE(t.num("fed"), 4321);
    QCOMPARE(t.date("data_adm"), QDate(2024, 1, 31));
    QCOMPARE(t.dec("quota").toString(), QStringLiteral("7.50"));
    clear(t);
}

void TestFixedText::cancelledAppendAddsNothing()
{
    QByteArray file;
    for (int i = 0; i < 2500; ++i)
        file += QByteArray::number(i) + "\r\n";
    const QString path = tmp_.filePath("cancel.txt");
    QVERIFY(formats::writeFile(path, file));
    Db db(formats::dataDir());
    Table bkexp(db, "bkexp");
    clear(bkexp);
    QList<qint64> seen;
    // Called after every 1000 lines with the full total known from the start. It agrees at 1000
    // and answers false at 2000, which cancels the append.
    auto progress = [&](qint64 done, qint64 total) {
        seen << done;
        return total == 2500 && done < 2000;
    };
    QString err;
    // Starts at -1 so that the 0 below can only come from appendFrom.
    qint64 added = -1;
    QVERIFY(!fixedtext::appendFrom(bkexp, path, {}, std::nullopt, progress, &err, &added));
    QVERIFY(!err.isEmpty());
    QCOMPARE(added, 0);
    // No call follows the refusal, and the rows already taken in before it are gone again.
    QCOMPARE(seen, (QList<qint64>{1000, 2000}));
    QCOMPARE(bkexp.count(), 0);
}

void TestFixedText::refusedAppendSaysWhyInPortuguese_data()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("message");
    // The quoted name before max_page_count picks the database the limit applies to; %1 is filled
    // with its present page count when the test runs.
    QTest::newRow("disco cheio") << "PRAGMA \"bkexp\".max_page_count = %1"
                                 << "O disco está cheio: não há espaço para gravar a tabela bkexp.";
    QTest::newRow("só leitura") << "PRAGMA query_only = ON"
                                << "A pasta dos dados só permite leitura: não é possível gravar a tabela bkexp.";
}

void TestFixedText::refusedAppendSaysWhyInPortuguese()
{
    QFETCH(QString, pragma);
    QFETCH(QString, message);
    QByteArray file;
    // 2500 rows of 254 characters come to some 635,000 characters, far more than the free space in
    // pages already allocated to a small table.
    for (int i = 0; i < 2500; ++i)
        file += QByteArray::number(i) + "\r\n";
    const QString path = tmp_.filePath("refused.txt");
    QVERIFY(formats::writeFile(path, file));
    Db db(formats::dataDir());
    Table bkexp(db, "bkexp");
    clear(bkexp);
    // The file may grow no more than it is now / the connection may not write.
    const qint64 pages = db.scalar("PRAGMA \"bkexp\".page_count").toLongLong();
    // Only the page limit has a place for a number; arg() on the other text would print a warning.
    db.exec(pragma.contains("%1") ? pragma.arg(pages) : pragma);
    QString err;
    qint64 added = -1;
    QVERIFY(!fixedtext::appendFrom(bkexp, path, {}, std::nullopt, {}, &err, &added));
    QCOMPARE(err, message);
    QCOMPARE(added, 0);
    // Ends the write ban set by the second row. For the first row it changes nothing.
    db.exec("PRAGMA query_only = OFF");
    QCOMPARE(bkexp.count(), 0);
}

void TestFixedText::largeExportIsQuick()
{
    // A census export of 50,000 members goes in within seconds.
    QByteArray line(231, ' ');
    line.replace(7, 10, "NOME SOCIO");
    QByteArray file;
    // Each line is 231 characters plus CR LF, so 233 bytes; reserving them all avoids repeated
    // copying while the file grows.
    file.reserve(50000 * 233);
    for (int i = 0; i < 50000; ++i) {
        QByteArray l = line;
        l.replace(0, 5, QByteArray::number(i).rightJustified(5, ' '));
        file += l + "\r\n";
    }
    const QString path = tmp_.filePath("big");
    QVERIFY(formats::writeFile(path, file));
    Db db(formats::dataDir());
    Table bkexp(db, "bkexp");
    clear(bkexp);
    QElapsedTimer timer;
    // Started after the file is written and the table emptied, so only the append counts against
    // the five seconds.
    timer.start();
    qint64 added = 0;
    QString err;
    QVERIFY2(fixedtext::appendFrom(bkexp, path, {}, std::nullopt, {}, &err, &added), qPrintable(err));
    QCOMPARE(added, 50000);
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(bkexp.count(), 50000);
    QVERIFY(bkexp.last());
    // Members are numbered from 0, so the last of 50,000 rows carries 49999, which just fills the
    // five columns.
    QCOMPARE(fixedtext::slice(bkexp.str("texto"), 1, 5), QStringLiteral("49999"));
    // Removes the rows outright in one statement, where clear() would mark 50,000 of them one at a
    // time and leave them stored.
    QSqlQuery q = db.exec("DELETE FROM " + db.ref("bkexp"));
    q.finish();
}

// Returns what qExec gives: 0 when all tests passed.
int runFixedTextTests(int argc, char **argv)
{
    TestFixedText t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_fixedtext.moc"

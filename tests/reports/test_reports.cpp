// The report and label engine: templates, expressions, page breaks, groups and
// sums, label sheets, pictures through MYUDFB, PDF output, the preview, the
// report service and its recording double, tableclose.
#include "platform/datafolder.h"
#include "platform/db.h"
#include "platform/decimal.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "platform/table.h"
#include "progs/myudfb.h"
#include "progs/tableclose.h"
#include "reports/fonts.h"
#include "reports/layout.h"
#include "reports/paint.h"
#include "reports/preview.h"
#include "reports/recorder.h"
#include "reports/service.h"
#include "reports/template.h"
#include "ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace zrm;
using namespace zrm::reports;

namespace {

// Wraps an exact decimal in a QVariant, so amounts reach the report as numbers free of binary
// rounding. The text must be a valid number, since value() is taken straight from the parse.
QVariant dec(const char *s) { return QVariant::fromValue(Decimal::parse(QString::fromLatin1(s)).value()); }

// A template from the bands' XML, on A4 with 10 mm margins unless given.
Template tmpl(const QString &bands, const QString &page = QStringLiteral("<page size=\"A4\" margins=\"10\"/>"))
{
    // A helper that returns a value cannot use QVERIFY, whose failure path is a plain return, so a
    // faulty template stops the whole run through qFatal. Tests that expect a fault call
    // Template::parse themselves.
    QString error;
    auto t = Template::parse(("<report>" + page + bands + "</report>").toUtf8(), QStringLiteral("t"), &error);
    if (!t)
        qFatal("template: %s", qPrintable(error));
    return *t;
}

// Lays a template out over the rows and hands back the finished pages. A test that expects layout
// to fail calls layout directly, because here a failure ends the run.
Document lay(const Template &t, const Data &d)
{
    QString error;
    auto doc = layout(t, d, &error);
    if (!doc)
        qFatal("layout: %s", qPrintable(error));
    return *doc;
}

// The text one expression prints over one row.
QString show(const QString &expr, const Row &row = {}, Lookup lookup = {})
{
    // The expression travels inside an XML attribute, so characters such as & and the less-than
    // sign must be escaped or the template would not parse.
    QString x = expr.toHtmlEscaped();
    x.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    const Template t = tmpl("<detail height=\"10\"><text name=\"v\" x=\"0\" y=\"0\" w=\"180\" h=\"5\" expr=\"" + x
                            + "\"/></detail>");
    const Document d = lay(t, Data({row}, std::move(lookup)));
    // value(0) yields an empty item when nothing was printed, so the result is then an empty text.
    return d.pages.at(0).named(QStringLiteral("v")).value(0).text;
}

// Writes a picture of one colour, making its folder if needed and replacing a file already there.
// Tests tell pictures apart by their size.
void writeBmp(const QString &file, const QSize &size, const QColor &color)
{
    QDir().mkpath(QFileInfo(file).path());
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    if (!img.save(file, "BMP"))
        qFatal("cannot write %s", qPrintable(file));
}

} // namespace

// Qt Test runs initTestCase once, init before each test, and a slot ending in _data first to
// supply rows for the test of the same name. All tests share one temporary program folder, and
// init restores only the blank picture, the work folder and the Store; files written to forms/
// stay.
class TestReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void listBreaksPagesAndRepeatsHeader();
    void groupSumsAndSummaryTotal();
    void summaryMovesToOwnPageWhenFull();
    void groupNewPageAndReprint();
    void labelSheetSecondPage();
    void labelsWithoutRows();
    void stretchedTextGrowsBand();
    void expressions_data();
    void expressions();
    void parameterValuesAreData();
    void badTemplates_data();
    void badTemplates();
    void badValueAtLayout();
    void templateLoadIgnoresCase();
    void everyTemplateOfTheProgramReads();

    void myudfbBlankPicture();
    void myudfbNeverFollowsLinks();
    void missingBlankPrintsNothing();
    void pictureKeepsAspectRatio();
    void accentsSurviveIntoPdf();

    void recordingService();
    void previewDialog();
    void tablecloseKeepList();

private:
    QTemporaryDir home_;
    QString home() const { return home_.path(); }
};

void TestReports::initTestCase()
{
    QVERIFY(home_.isValid());
    // Templates in forms/ and pictures in LOGO/ are looked up from here, so it has to be set
    // before a test loads either.
    paths::setProgramFolder(home());
    QDir().mkpath(home() + "/forms");
}

void TestReports::init()
{
    // Parameters set with setPub live in this one Store; left over, they would fill names a later
    // template expects to be unknown.
    Store::instance().clear();
    // Never through a link a test left behind.
    if (QFileInfo(myudfb::workFolder()).isSymLink())
        QFile::remove(myudfb::workFolder());
    else
        QDir(myudfb::workFolder()).removeRecursively();
    // Written anew each time because one test deletes it and the picture tests recognise it by its
    // 4 x 4 size.
    writeBmp(home() + "/LOGO/_vazio.bmp", QSize(4, 4), Qt::white);
}

// 60 rows of 10 mm under a 20 mm page header and over a 10 mm page footer:
// 297 - 20 (margins) - 10 (footer) - 20 (header) = 247 mm, 24 rows a page.
void TestReports::listBreaksPagesAndRepeatsHeader()
{
    setPub("nome_socio", QStringLiteral("Clube Columbófilo"));
    // The raw string ends in )~ plus a quote because expressions such as pages() put a bracket
    // right before a quote, which would end a plain raw string.
    const Template t = tmpl(R"~(
        <pageheader height="20">
          <text name="club" x="0" y="0" w="100" h="6" expr="nome_socio"/>
          <text name="hdr" x="0" y="10" w="30" h="6">Número</text>
        </pageheader>
        <detail height="10"><text name="num" x="0" y="0" w="30" h="6" expr="numero" format="99999"/></detail>
        <pagefooter height="10"><text name="pg" x="0" y="2" w="60" h="6" expr="'Página ' + page() + ' de ' + pages()"/></pagefooter>)~");
    QList<Row> rows;
    for (int i = 1; i <= 60; ++i)
        rows << Row{{"numero", qint64(i)}};
    const Document d = lay(t, Data(rows));

    QCOMPARE(d.pageCount(), 3);
    const int expected[] = {24, 24, 12};
    int next = 1;
    for (int p = 0; p < 3; ++p) {
        const Page &page = d.pages.at(p);
        QCOMPARE(page.named("club").size(), 1);
        QCOMPARE(page.named("club").at(0).text, QStringLiteral("Clube Columbófilo"));
        QCOMPARE(page.named("club").at(0).rect.top(), 10.0);
        QCOMPARE(page.named("hdr").at(0).text, QStringLiteral("Número"));
        const QList<Item> nums = page.named("num");
        QCOMPARE(nums.size(), expected[p]);
        QCOMPARE(nums.first().rect.top(), 30.0);           // right under the header
        for (const Item &n : nums) {
            // next runs on over the pages, so a row lost or printed twice at a break shows up
            // here. The picture pads the number with blanks, hence trimmed().
            QCOMPARE(n.text.trimmed().toInt(), next++);
            // Last row of a full page: top 30 + 23 x 10 = 260, end 270, and the footer starts at
            // 277.
            QVERIFY(n.rect.top() + 10 <= 297 - 10 - 10 + 1e-6);   // the band ends above the footer
        }
        // Page 1 already prints the total, so pages() has to be filled in once the last page is
        // known.
        QCOMPARE(page.named("pg").at(0).text, QStringLiteral("Página %1 de 3").arg(p + 1));
        QCOMPARE(page.named("pg").at(0).rect.top(), 297.0 - 10 - 10 + 2);
    }
    QVERIFY(d.unknownNames.isEmpty());
}

void TestReports::groupSumsAndSummaryTotal()
{
    const Template t = tmpl(R"~(
        <group name="clube" expr="clube">
          <header height="6"><text name="gh" x="0" y="0" w="80" h="5" expr="'Clube ' + clube"/></header>
          <footer height="6">
            <text name="gname" x="0" y="0" w="60" h="5" expr="colect.nome"/>
            <text name="gsum" x="100" y="0" w="30" h="5" expr="sum(valor)" format="999999.99" align="right"/>
            <text name="gcount" x="140" y="0" w="20" h="5" expr="count()" format="9999"/>
          </footer>
        </group>
        <detail height="5"><text name="v" x="100" y="0" w="30" h="5" expr="valor" format="999999.99"/></detail>
        <summary height="8">
          <text name="total" x="100" y="0" w="30" h="5" expr="sum(valor)" format="999999.99"/>
          <text name="n" x="140" y="0" w="20" h="5" expr="count()"/>
        </summary>)~");
    // Amounts as the table layer gives them (Decimal), as integers and as text.
    const QList<Row> rows = {
        {{"clube", "A"}, {"valor", dec("10.10")}},
        {{"clube", "A"}, {"valor", dec("0.20")}},
        {{"clube", "A"}, {"valor", dec("-15.35")}},
        {{"clube", "B"}, {"valor", qint64(7)}},
        {{"clube", "B"}, {"valor", QStringLiteral("0.01")}},
        {{"clube", "C"}, {"valor", dec("-0.05")}},
    };
    int lookups = 0;
    // Stands in for a related table: it builds the name from the row it is given and returns an
    // empty row for other relations. The counter is captured by reference, so copies of the lookup
    // still count here.
    Lookup lookup = [&](const QString &rel, const Row &r) -> Row {
        ++lookups;
        return rel == "colect" ? Row{{"nome", "Nome " + r.value("clube").toString()}} : Row{};
    };
    const Document d = lay(t, Data(rows, lookup));
    QCOMPARE(d.pageCount(), 1);
    const Page &p = d.pages.at(0);
    QCOMPARE(p.named("gh").size(), 3);
    QCOMPARE(p.named("gname").size(), 3);
    // A footer belongs to the group it closes: read over the next group's first row, this would be
    // Nome B.
    QCOMPARE(p.named("gname").at(0).text, QStringLiteral("Nome A"));
    QCOMPARE(p.named("gname").at(1).text, QStringLiteral("Nome B"));
    QStringList sums;
    for (const Item &i : p.named("gsum"))
        sums << i.text;
    // A: 10.10 + 0.20 - 15.35 = -5.05. B adds an integer and a text: 7 + 0.01 = 7.01. Each sum
    // starts from zero in its group and fills the nine characters of the picture.
    QCOMPARE(sums, (QStringList{"    -5.05", "     7.01", "    -0.05"}));
    QCOMPARE(p.named("gcount").at(0).text, QStringLiteral("   3"));
    QCOMPARE(p.named("gcount").at(2).text, QStringLiteral("   1"));
    // The same sum(valor) in the summary runs over all six rows: -5.05 + 7.01 - 0.05 = 1.91.
    QCOMPARE(p.named("total").at(0).text, QStringLiteral("     1.91"));
    QCOMPARE(p.named("n").at(0).text, QStringLiteral("6"));
    QCOMPARE(p.named("v").at(2).text, QStringLiteral("   -15.35"));
    // The order of bands down the page: header, rows, footer, ... then the summary.
    double y = 0;
    QStringList order;
    for (const Item &i : p.items) {
        QVERIFY(i.rect.top() >= y - 1e-9);
        y = i.rect.top();
        if (order.isEmpty() || order.last() != i.band)
            order << i.band;
    }
    QCOMPARE(order.first(), QStringLiteral("groupheader:clube"));
    QCOMPARE(order.last(), QStringLiteral("summary"));
    QCOMPARE(lookups, 3);   // once per row that reads the relation (the footers' rows)
}

void TestReports::summaryMovesToOwnPageWhenFull()
{
    const Template t = tmpl(R"~(
        <detail height="10"><text name="r" x="0" y="0" w="30" h="5" expr="n"/></detail>
        <summary height="30"><text name="s" x="0" y="0" w="30" h="5" expr="sum(n)"/></summary>)~");
    QList<Row> rows;
    for (int i = 0; i < 26; ++i)   // 277 mm of body: 26 rows leave 17 mm
        rows << Row{{"n", qint64(1)}};
    Document d = lay(t, Data(rows));
    QCOMPARE(d.pageCount(), 2);
    // The sum carries over the break: it covers all 26 rows, though none stands on this page.
    QCOMPARE(d.pages.at(1).named("s").at(0).text, QStringLiteral("26"));
    QCOMPARE(d.pages.at(1).named("s").at(0).rect.top(), 10.0);
    // Removing one row would not do: 25 rows leave 27 mm, and the summary needs 30.
    rows.removeLast();
    rows.removeLast();   // 24 rows leave 37 mm: the summary follows the last row
    d = lay(t, Data(rows));
    QCOMPARE(d.pageCount(), 1);
    QCOMPARE(d.pages.at(0).named("s").at(0).rect.top(), 10.0 + 24 * 10);
}

void TestReports::groupNewPageAndReprint()
{
    const Template t = tmpl(R"~(
        <group name="g" expr="g" newpage="true" reprint="true">
          <header height="10"><text name="h" x="0" y="0" w="30" h="5" expr="g"/></header>
        </group>
        <detail height="100"><text name="r" x="0" y="0" w="30" h="5" expr="n"/></detail>)~");
    const QList<Row> rows = {{{"g", "A"}, {"n", 1}}, {{"g", "A"}, {"n", 2}}, {{"g", "A"}, {"n", 3}},
                             {{"g", "B"}, {"n", 4}}};
    // Page 1 holds 10 + 2 x 100 = 210 of 277 mm, so the third row moves on. Page 2 uses 110 mm and
    // would have room for group B, but newpage sends it to page 3.
    const Document d = lay(t, Data(rows));
    // A: header + 2 rows; the 3rd row breaks and the header repeats; B starts its own page.
    QCOMPARE(d.pageCount(), 3);
    QCOMPARE(d.pages.at(1).named("h").size(), 1);
    QCOMPARE(d.pages.at(1).named("h").at(0).text, QStringLiteral("A"));
    QCOMPARE(d.pages.at(1).named("r").at(0).rect.top(), 20.0);
    // newpage and reprint both apply to this page, and the header must still print only once.
    QCOMPARE(d.pages.at(2).named("h").size(), 1);
    QCOMPARE(d.pages.at(2).named("h").at(0).text, QStringLiteral("B"));
}

// 3 x 8 labels of 70 x 37 mm on A4: row 25 is the first label of page 2.
void TestReports::labelSheetSecondPage()
{
    // Three columns of 70 mm fill the 210 mm width, and 8 x 37 + 0.5 = 296.5 mm fits the 297 mm
    // height. The page has no margins attribute; positions count from the paper's edge plus the
    // sheet's top of 0.5.
    const Template t = tmpl(R"~(
        <sheet columns="3" rows="8" width="70" height="37" left="0" top="0.5"/>
        <detail>
          <text name="nome" x="5" y="5" w="60" h="5" expr="trim(nome)"/>
          <text name="clube" x="5" y="12" w="60" h="5" expr="colect.nome"/>
        </detail>)~",
                            "<page size=\"A4\"/>");
    QList<Row> rows;
    for (int i = 1; i <= 25; ++i)
        rows << Row{{"nome", QStringLiteral("Sócio %1   ").arg(i)}};
    Lookup lookup = [](const QString &, const Row &r) { return Row{{"nome", "C" + r.value("nome").toString().trimmed()}}; };
    const Document d = lay(t, Data(rows, lookup));
    QCOMPARE(d.pageCount(), 2);
    const QList<Item> first = d.pages.at(0).named("nome");
    QCOMPARE(first.size(), 24);
    QCOMPARE(first.at(0).rect.topLeft(), QPointF(5, 5.5));
    QCOMPARE(first.at(1).rect.topLeft(), QPointF(75, 5.5));     // across first
    QCOMPARE(first.at(3).rect.topLeft(), QPointF(5, 42.5));     // then down
    // Label 24 is column 3, row 8: 2 x 70 + 5 = 145 across and 0.5 + 7 x 37 + 5 = 264.5 down.
    QCOMPARE(first.at(23).rect.topLeft(), QPointF(145, 5.5 + 7 * 37));
    const QList<Item> second = d.pages.at(1).named("nome");
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.at(0).text, QStringLiteral("Sócio 25"));
    QCOMPARE(second.at(0).rect.topLeft(), QPointF(5, 5.5));
    QCOMPARE(d.pages.at(1).named("clube").at(0).text, QStringLiteral("CSócio 25"));
}

void TestReports::labelsWithoutRows()
{
    const Template t = tmpl(R"~(<sheet columns="2" rows="5" width="100" height="50"/>
        <detail><text x="0" y="0" w="50" h="5" expr="nome"/></detail>)~");
    const Document d = lay(t, Data());
    // A label sheet over no rows has no page at all, unlike a title band, which prints without
    // rows. Writing such a document must still succeed.
    QCOMPARE(d.pageCount(), 0);
    QTemporaryDir tmp;
    QVERIFY(writePdf(d, tmp.filePath("x.pdf")));
}

void TestReports::stretchedTextGrowsBand()
{
    const Template t = tmpl(R"~(
        <detail height="10">
          <text name="obs" x="0" y="0" w="30" h="5" expr="obs" stretch="true"/>
          <text name="after" x="0" y="6" w="30" h="4">fim</text>
          <text name="side" x="40" y="0" w="30" h="4">lado</text>
        </detail>)~");
    const QString longText = QStringLiteral("uma observação bastante comprida que não cabe numa linha de trinta milímetros");
    const Document d = lay(t, Data({Row{{"obs", longText}}, Row{{"obs", "curta"}}}));
    const Page &p = d.pages.at(0);
    const Item obs = p.named("obs").at(0);
    QVERIFY(obs.wrap);
    QVERIFY2(obs.rect.height() > 10, qPrintable(QString::number(obs.rect.height())));
    // Growth over the declared height of 5 mm; what stands below must move by exactly this much.
    const double extra = obs.rect.height() - 5;
    QCOMPARE(p.named("after").at(0).rect.top(), 10 + 6 + extra);   // pushed down
    QCOMPARE(p.named("side").at(0).rect.top(), 10.0);              // beside it: stays
    QCOMPARE(p.named("obs").at(1).rect.top(), 10 + 10 + extra);    // the next row follows the grown band
    // A text that fits keeps its declared height; the growth of the first row is not carried over.
    QCOMPARE(p.named("obs").at(1).rect.height(), 5.0);
}

// Each row gives an expression and the exact text it prints, leading blanks included. The names
// and values it refers to are set up in expressions().
void TestReports::expressions_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<QString>("expected");
    QTest::newRow("picture") << "format(quota, '999999.99')" << "  1234.50";
    QTest::newRow("picture negative") << "format(-quota, '999999.99')" << " -1234.50";
    // 1234500.00 needs ten characters and the picture has eight, so the field is filled with
    // asterisks instead of showing a shortened number.
    QTest::newRow("picture too wide") << "format(quota * 1000, '99999.99')" << "********";
    QTest::newRow("picture rounds") << "format(0.125, '9.99')" << "0.13";
    QTest::newRow("whole number") << "format(numero, '99999')" << "   42";
    // @Z blanks out a zero but keeps the width; the bar makes the five blanks visible.
    QTest::newRow("blank zero") << "format(0, '@Z 99999') + '|'" << "     |";
    QTest::newRow("grouping") << "format(1234567.5, '999,999,999.99')" << "  1,234,567.50";
    // The parameter total is the text 12.3; a numeric picture turns it into a number first.
    QTest::newRow("number as text") << "format(m.total, '9999.99')" << "  12.30";
    QTest::newRow("date") << "dtoc(data_adm)" << "05/03/2024";
    QTest::newRow("empty date") << "'[' + dtoc(data_per) + ']'" << "[]";
    QTest::newRow("date picture") << "format(data_adm, 'dd/mm/yyyy')" << "05/03/2024";
    QTest::newRow("trim join") << "trim(nome) + '/' + colect.nome" << "Ana/Os Pombos";
    QTest::newRow("iif") << "iif(activo = 'S', 'Activo', 'Não activo')" << "Activo";
    QTest::newRow("compare padded") << "iif(nome == 'Ana', 'sim', 'não')" << "sim";
    // 42 > 40 holds and 42 >= 43 does not, so the left side is already true. Word operators and
    // dotted ones may be mixed.
    QTest::newRow("and or not") << "iif(numero > 40 and not (numero >= 43) .or. .F., 'y', 'n')" << "y";
    QTest::newRow("str") << "str(numero, 5)" << "   42";
    // Positions count from 1: character 4 of Os Pombos is the P.
    QTest::newRow("substr upper") << "upper(substr(colect.nome, 4))" << "POMBOS";
    QTest::newRow("logical param") << "iif(_com_data, 'com', 'sem')" << "com";
    // Row and parameters both have a nome: the prefix m. picks the parameter, and the bare name in
    // the next row picks the column.
    QTest::newRow("param over column") << "m.nome" << "Parâmetro";
    QTest::newRow("column first") << "nome" << "Ana";
    // The lookup returns an empty row for categ; the missing name prints as nothing instead of
    // failing the layout.
    QTest::newRow("related missing") << "'[' + categ.nome + ']'" << "[]";
    QTest::newRow("padl") << "padl(numero, 6, '0')" << "000042";
    QTest::newRow("arith exact") << "format(0.1 + 0.2 - 0.3, '9.99')" << "0.00";
    // The row holds a column whose name contains the dot. It is found there, since the lookup for
    // colect offers only nome.
    QTest::newRow("joined key") << "colect.codigo" << "ABC";
}

void TestReports::expressions()
{
    QFETCH(QString, expr);
    QFETCH(QString, expected);
    setPub("total", QStringLiteral("12.3"));
    setPub("_com_data", true);
    setPub("nome", QStringLiteral("Parâmetro"));
    const Row row{{"quota", dec("1234.5")},     {"numero", qint64(42)},       {"nome", QStringLiteral("Ana       ")},
                  {"data_adm", QDate(2024, 3, 5)}, {"data_per", QDate()},     {"activo", "S"},
                  {"colect.codigo", "ABC"}};
    Lookup lookup = [](const QString &rel, const Row &) {
        return rel == "colect" ? Row{{"nome", QStringLiteral("Os Pombos")}} : Row{};
    };
    QCOMPARE(show(expr, row, lookup), expected);
}

void TestReports::parameterValuesAreData()
{
    // The values contain what would be calls and an unclosed quote in an expression. They must
    // print letter for letter: the template's expr is evaluated, a parameter's content is not.
    setPub("titulo", QStringLiteral("MYUDFB('x') + sum(1) + \""));
    setPub("seleccao1", QStringLiteral("pages()"));
    QCOMPARE(show("titulo"), QStringLiteral("MYUDFB('x') + sum(1) + \""));
    QCOMPARE(show("seleccao1 + ' ' + titulo").left(8), QStringLiteral("pages() "));
    // A name no row and no parameter has prints blank and is reported.
    const Template t = tmpl(R"~(<detail height="5"><text x="0" y="0" w="30" h="5" expr="naoexiste"/></detail>)~");
    const Document d = lay(t, Data({Row{{"a", 1}}}));
    QCOMPARE(d.unknownNames, QStringList{"naoexiste"});
}

// Each row pairs a faulty template with a fragment the error text must contain, often the
// offending name or value, so that the message leads to the spot.
void TestReports::badTemplates_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("fault");
    QTest::newRow("not xml") << "<report><detail height='5'>" << "linha";
    QTest::newRow("wrong root") << "<relatorio/>" << "<report>";
    QTest::newRow("unknown band") << "<report><corpo/></report>" << "<corpo>";
    // An attribute the format does not know is refused rather than ignored; otherwise a misspelt
    // height would go unnoticed.
    QTest::newRow("unknown attribute") << "<report><detail heigth='5'/></report>" << "heigth";
    QTest::newRow("bad number") << "<report><detail height='5,5'/></report>" << "5,5";
    QTest::newRow("syntax") << "<report><detail height='5'><text x='0' y='0' w='9' h='5' expr='nome +'/></detail></report>"
                            << "expressão inválida";
    QTest::newRow("open string") << "<report><detail height='5'><text x='0' y='0' w='9' h='5' expr='\"abc'/></detail></report>"
                                 << "aspas";
    QTest::newRow("unknown function") << "<report><detail height='5'><text x='0' y='0' w='9' h='5' expr='soma(x)'/></detail></report>"
                                      << "soma";
    QTest::newRow("argument count") << "<report><detail height='5'><text x='0' y='0' w='9' h='5' expr='left(x)'/></detail></report>"
                                    << "left()";
    QTest::newRow("nested sum") << "<report><summary height='5'><text x='0' y='0' w='9' h='5' expr='sum(sum(x))'/></summary></report>"
                                << "sum()";
    // The text would end at 3 + 5 = 8 mm in a band of 5 mm.
    QTest::newRow("outside band") << "<report><detail height='5'><text x='0' y='3' w='9' h='5' expr='x'/></detail></report>"
                                  << "sai da banda";
    QTest::newRow("unknown group") << "<report><summary height='5'><text x='0' y='0' w='9' h='5' expr='sum(x, \"clube\")'/></summary></report>"
                                   << "clube";
    QTest::newRow("labels too wide") << "<report><sheet columns='4' rows='1' width='70' height='30'/><detail/></report>"
                                     << "não cabem";
    QTest::newRow("labels with header") << "<report><sheet columns='1' rows='1' width='70' height='30'/><pageheader height='5'/><detail/></report>"
                                        << "etiquetas";
    QTest::newRow("element in element") << "<report><detail height='5'><text x='0' y='0' w='9' h='5'><b/></text></detail></report>"
                                         << "<text>";
    // Five thousand brackets must end in an error message; a parser that followed them without a
    // limit could run out of stack.
    QTest::newRow("too deep") << "<report><detail height='5'><text x='0' y='0' w='9' h='5' expr='" + QString(5000, '(') + "'/></detail></report>"
                              << "encaixada";
    // A run of minus signs nests just as deep without a single bracket, so the limit has to count
    // those too.
    QTest::newRow("too many minus") << "<report><detail height='5'><text x='0' y='0' w='9' h='5' expr='" + QString(5000, '-') + "1'/></detail></report>"
                                    << "encaixada";
    QTest::newRow("image without file") << "<report><detail height='5'><image x='0' y='0' w='9' h='5'/></detail></report>"
                                        << "MYUDFB";
}

void TestReports::badTemplates()
{
    QFETCH(QString, xml);
    QFETCH(QString, fault);
    QString error;
    const auto t = Template::parse(xml.toUtf8(), QStringLiteral("mau"), &error);
    QVERIFY(!t);
    QVERIFY2(error.startsWith(QStringLiteral("Modelo \"mau\"")), qPrintable(error));
    QVERIFY2(error.contains(fault), qPrintable(error));
}

void TestReports::badValueAtLayout()
{
    // Nothing is wrong with this template, so the fault appears only when the row's text abc is
    // summed. layout then returns nothing, and the message names both the value and the
    // expression.
    const Template t = tmpl(R"~(<summary height="5"><text x="0" y="0" w="30" h="5" expr="sum(valor)"/></summary>)~");
    QString error;
    const auto d = layout(t, Data({Row{{"valor", "abc"}}}), &error);
    QVERIFY(!d);
    QVERIFY2(error.contains("abc") && error.contains("sum(valor)"), qPrintable(error));
}

void TestReports::templateLoadIgnoresCase()
{
    QFile f(home() + "/forms/LASSOCI.xml");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"~(<report><detail height="5"><text x="0" y="0" w="30" h="5" expr="nome"/></detail></report>)~");
    f.close();
    QString error;
    QVERIFY2(Template::load("lassoci", &error), qPrintable(error));
    // A name carrying a path is refused, even though this one leads back to the same file.
    QVERIFY(!Template::load("../forms/lassoci", &error));
    QVERIFY(!Template::load("nada", &error));
    QVERIFY(error.contains("nada"));
}

// Every template in forms/ reads and lays out (over no rows, and the example
// over a few), and prints its fixed captions whole at their own font, so a
// broken or cut template is caught here and not by the user.
void TestReports::everyTemplateOfTheProgramReads()
{
    // This reads the program's own templates in the source tree, not the temporary folder used
    // elsewhere.
    const QDir forms(QStringLiteral(ZRM_SOURCE_DIR "/forms"));
    const QStringList files = forms.entryList({QStringLiteral("*.xml")}, QDir::Files);
    // Guards against an empty or wrong folder, over which the loop would pass without checking a
    // thing.
    QVERIFY(files.contains(QStringLiteral("exemplo.xml")));
    QStringList cut;
    for (const QString &file : files) {
        QFile f(forms.filePath(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString error;
        const auto t = Template::parse(f.readAll(), QFileInfo(file).baseName(), &error);
        QVERIFY2(t, qPrintable(error));
        QVERIFY2(layout(*t, Data(), &error), qPrintable(error));
        // Bands are listed by hand, so a new kind of band in Template has to be added here or its
        // captions go unchecked. The pointers reach into t and hold for this round of the loop
        // only.
        QList<const Band *> bands{&t->title, &t->pageHeader, &t->detail, &t->summary, &t->pageFooter};
        for (const auto &g : t->groups)
            bands << &g.header << &g.footer;
        for (const Band *band : bands)
            for (const auto &el : band->elements) {
                // Only fixed one-line captions have a width known beforehand: expressions depend
                // on data, and stretched text wraps.
                if (el.kind != Element::Text || el.expr || el.stretch || el.literal.isEmpty())
                    continue;
                // Metrics come in font units and are turned into millimetres to compare with the
                // box. The 0.01 mm allowance absorbs rounding.
                const double mm = fonts::metrics(el.font).horizontalAdvance(el.literal) / fonts::kUnitsPerMm;
                if (mm > el.rect.width() + 0.01)
                    cut << QStringLiteral("%1 line %2 \"%3\": %4 mm in %5 mm")
                               .arg(file).arg(el.line).arg(el.literal).arg(mm, 0, 'f', 1).arg(el.rect.width());
            }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QFile f(forms.filePath("exemplo.xml"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QString error;
    const auto t = Template::parse(f.readAll(), QStringLiteral("exemplo"), &error);
    setPub("nome_imagem", QStringLiteral("gg"));
    // The first two rows share one club: 2.50 - 1.25 = 1.25. With the third the total is 5.25.
    // Both appear in the texts checked below.
    const QList<Row> rows = {
        {{"numero", qint64(1)}, {"nome", "Ana"}, {"associacao", qint64(1)}, {"colectivid", "ABC"}, {"quota", dec("2.50")}},
        {{"numero", qint64(2)}, {"nome", "Rui"}, {"associacao", qint64(1)}, {"colectivid", "ABC"}, {"quota", dec("-1.25")}},
        {{"numero", qint64(3)}, {"nome", "Eva"}, {"associacao", qint64(2)}, {"colectivid", "XYZ"}, {"quota", dec("4")}}};
    const auto d = layout(*t, Data(rows, [](const QString &, const Row &) { return Row{{"nome", "Clube"}}; }), &error);
    QVERIFY2(d, qPrintable(error));
    const QStringList texts = d->pages.at(0).texts();
    QVERIFY2(texts.contains(" 1/ABC Clube") && texts.contains("     1.25") && texts.contains("     5.25")
                 && texts.contains("Sócios listados: 3") && texts.contains("Página 1 de 1"),
             qPrintable(texts.join('|')));
}

void TestReports::myudfbBlankPicture()
{
    const QString work = myudfb::workFolder();
    QVERIFY(!QFileInfo::exists(work));
    QVERIFY(work.startsWith(paths::tempFolder()));
    const QString blank = myudfb::blankCopy();

    QCOMPARE(MYUDFB("gg"), blank);                             // first call makes BMPTEMP
    QVERIFY(QFileInfo(work).isDir());
#ifdef Q_OS_UNIX
    // The masked bits must all be off: neither group nor others may read or write the folder.
    QCOMPARE(QFileInfo(work).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFileDevice::Permissions());
#endif
    QVERIFY(QImage(blank).size() == QSize(4, 4));
    // Loosens the rights on the existing folder; the next call has to tighten them again, not only
    // when it creates the folder.
    QFile::setPermissions(work, QFile::permissions(work) | QFile::WriteOther | QFile::ReadGroup);
    QCOMPARE(MYUDFB(""), blank);
#ifdef Q_OS_UNIX
    QCOMPARE(QFileInfo(work).permissions() & (QFile::WriteOther | QFile::ReadGroup), QFileDevice::Permissions());
#endif
    QCOMPARE(MYUDFB(home() + "/LOGO/logo_apagado.bmp"), blank);
    QCOMPARE(MYUDFB(home() + "/LOGO"), blank);                 // a folder is not a picture

    // Every call copies afresh, over an earlier copy.
    writeBmp(blank, QSize(9, 9), Qt::red);
    QCOMPARE(MYUDFB("gg"), blank);
    // The 9 x 9 picture written above is gone; a reused copy would still have that size.
    QCOMPARE(QImage(blank).size(), QSize(4, 4));

    // An existing file comes back character for character (also a relative name, any case).
    const QString logo = home() + "/LOGO/Logo Clube.bmp";
    writeBmp(logo, QSize(2, 1), Qt::blue);
    QCOMPARE(MYUDFB(logo), logo);
    // The file is found despite the backslash and the different case, yet the caller gets its own
    // spelling back, not the real name.
    QCOMPARE(MYUDFB("logo\\logo clube.BMP"), QStringLiteral("logo\\logo clube.BMP"));
    QCOMPARE(MYUDFB(logo + "   "), logo + "   ");               // a padded column

    // Through a template: a missing picture and "gg" print the blank picture.
    setPub("nome_imagem", home() + "/LOGO/nao_existe.bmp");
    setPub("nome_imagem_socio", QStringLiteral("gg"));
    const Template t = tmpl(R"~(<title height="40">
        <image name="logo" x="0" y="0" w="30" h="30" expr="MYUDFB(nome_imagem)"/>
        <image name="foto" x="40" y="0" w="30" h="30" expr="MYUDFB(nome_imagem_socio)" printwhen="_com_fotografia"/>
        <image name="foto2" x="80" y="0" w="30" h="30" expr="MYUDFB(nome_imagem_socio)"/></title>)~");
    setPub("_com_fotografia", false);
    Document d = lay(t, Data());
    QCOMPARE(d.pages.at(0).named("logo").at(0).image, blank);
    // printwhen false leaves no item at all, not an empty one.
    QVERIFY(d.pages.at(0).named("foto").isEmpty());
    QCOMPARE(d.pages.at(0).named("foto2").at(0).image, blank);
    setPub("_com_fotografia", true);
    // The same template is laid out again: parameters are read at layout, not when the template is
    // parsed.
    d = lay(t, Data());
    QCOMPARE(d.pages.at(0).named("foto").at(0).image, blank);
}

void TestReports::myudfbNeverFollowsLinks()
{
#ifndef Q_OS_UNIX
    QSKIP("links are a Unix matter here");
#else
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    {
        QFile v(victim);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write("keep me");
    }
    // A link in place of the copy: neither followed nor replaced.
    QVERIFY(QDir().mkpath(myudfb::workFolder()));
    QVERIFY(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(myudfb::blankCopy()).constData()) == 0);
    // Refusing gives an empty name, which prints no picture; writing through the link would have
    // overwritten victim.txt.
    QCOMPARE(MYUDFB("gg"), QString());
    QVERIFY(QFileInfo(myudfb::blankCopy()).isSymLink());
    QFile v(victim);
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("keep me"));
    v.close();
    // The one entry is the link itself, so no half-made copy stays beside it.
    QVERIFY(QDir(myudfb::workFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size() == 1);

    // A link in place of BMPTEMP: nothing written through it.
    QDir(myudfb::workFolder()).removeRecursively();
    QFile::remove(myudfb::blankCopy());
    QDir(myudfb::workFolder()).removeRecursively();
    // Now the folder itself is the link, so a copy would land in elsewhere under the name
    // _vazio.bmp.
    QVERIFY(::symlink(QFile::encodeName(elsewhere.path()).constData(), QFile::encodeName(myudfb::workFolder()).constData()) == 0);
    QCOMPARE(MYUDFB("gg"), QString());
    QVERIFY(!QFileInfo::exists(elsewhere.filePath("_vazio.bmp")));
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files).size(), 1);
    // An existing picture still comes back unchanged.
    const QString logo = home() + "/LOGO/_vazio.bmp";
    QCOMPARE(MYUDFB(logo), logo);
    QFile::remove(myudfb::workFolder());
#endif
}

void TestReports::missingBlankPrintsNothing()
{
    QFile::remove(home() + "/LOGO/_vazio.bmp");
    QCOMPARE(MYUDFB("gg"), QString());
    setPub("nome_imagem", QStringLiteral("gg"));
    const Template t = tmpl(R"~(<title height="40"><image name="logo" x="0" y="0" w="30" h="30" expr="MYUDFB(nome_imagem)"/>
        <text name="t" x="40" y="0" w="50" h="6">Relatório</text></title>)~");
    const Document d = lay(t, Data());
    // The empty name makes no image item at all, so painting has nothing to look for.
    QVERIFY(d.pages.at(0).ofKind(Item::Image).isEmpty());
    QTemporaryDir tmp;
    QString error;
    QVERIFY2(writePdf(d, tmp.filePath("r.pdf"), &error), qPrintable(error));
    // A picture that cannot be read draws nothing and does not fail.
    Document broken = d;
    // The item is added by hand to reach the painter directly, and its image names a PDF instead
    // of a picture.
    Item img;
    img.kind = Item::Image;
    img.rect = QRectF(0, 0, 30, 30);
    img.image = tmp.filePath("r.pdf");
    broken.pages[0].items << img;
    QVERIFY(writePdf(broken, tmp.filePath("s.pdf"), &error));
    const QImage page = renderPage(broken, 0, 30);
    // Centre of the 30 mm box: 15 mm at 30 dots per inch is pixel 18 in whole numbers, still the
    // white of the paper.
    QCOMPARE(page.pixelColor(15 * 30 / 25, 15 * 30 / 25), QColor(Qt::white));
}

// A 2:1 picture in a square box: drawn full width, centred, half the height.
void TestReports::pictureKeepsAspectRatio()
{
    const QString pic = home() + "/FOTOS/largo.bmp";
    writeBmp(pic, QSize(200, 100), Qt::black);
    // 25.4 mm is one inch, so at 100 dots per inch the margin is 100 pixels and the box 200 x 200.
    const Template t = tmpl(R"~(<title height="60"><image x="0" y="0" w="50.8" h="50.8" expr="MYUDFB('FOTOS/largo.bmp')"/></title>)~",
                            "<page size=\"A4\" margins=\"25.4\"/>");
    const Document d = lay(t, Data());
    QCOMPARE(d.pages.at(0).ofKind(Item::Image).at(0).image, QStringLiteral("FOTOS/largo.bmp"));
    const QImage img = renderPage(d, 0, 100);   // box: (100,100)-(300,300) px; picture 200 x 100 in its middle
    auto dark = [&](int x, int y) { return img.pixelColor(x, y).lightness() < 60; };
    QVERIFY(dark(200, 200));
    QVERIFY(dark(110, 200) && dark(290, 200));
    // The picture is 100 pixels high and centred, from 150 to 250: 160 and 240 lie inside, 130 and
    // 270 outside.
    QVERIFY(dark(200, 160) && dark(200, 240));
    QVERIFY(!dark(200, 130) && !dark(200, 270));   // above and below: blank

    // A picture column (the bytes themselves) prints the same way.
    QFile bmp(pic);
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    const Template u = tmpl(R"~(<detail height="60"><image x="0" y="0" w="50.8" h="50.8" expr="imagem"/></detail>)~",
                            "<page size=\"A4\" margins=\"25.4\"/>");
    const QImage fromRow = renderPage(lay(u, Data({Row{{"imagem", bmp.readAll()}}})), 0, 100);
    QVERIFY(fromRow.pixelColor(200, 200).lightness() < 60 && fromRow.pixelColor(200, 130).lightness() > 200);
    QVERIFY(lay(u, Data({Row{{"imagem", QByteArray()}}})).pages.at(0).ofKind(Item::Image).isEmpty());
}

void TestReports::accentsSurviveIntoPdf()
{
    // Reads the text back out of the PDF, which shows that accented letters are stored as
    // characters and not just as shapes. Without the tool the test is skipped, not failed.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    setPub("nome_socio", QStringLiteral("Associação Columbófila"));
    const Template t = tmpl(R"~(<pageheader height="10"><text x="0" y="0" w="150" h="8" size="14" bold="true" expr="nome_socio"/></pageheader>
        <detail height="6"><text x="0" y="0" w="100" h="5" expr="nome"/>
          <text x="120" y="0" w="30" h="5" expr="valor" format="999999.99" align="right"/></detail>)~");
    const Document d = lay(t, Data({Row{{"nome", QStringLiteral("João Conceição")}, {"valor", dec("-12.5")}}}));
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("a.pdf");
    QString error;
    QVERIFY2(writePdf(d, pdf, &error), qPrintable(error));
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(10000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains(QStringLiteral("Associação Columbófila")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("João Conceição")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("-12.50")), qPrintable(text));
}

void TestReports::recordingService()
{
    QFile f(home() + "/forms/exemplo_teste.xml");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"~(<report><pageheader height="8"><text name="t" x="0" y="0" w="100" h="6" expr="titulo"/></pageheader>
               <detail height="5"><text name="n" x="0" y="0" w="100" h="5" expr="colect.nome"/></detail></report>)~");
    f.close();
    RecordingService rec;
    {
        // While this object lives, preview() goes to rec; its end restores the former service.
        ServiceScope scope(&rec);
        setPub("titulo", QStringLiteral("Sócio activos por ordem numérica."));
        setPub("seleccao1", QStringLiteral("Da colectividade  1/ABC"));
        Lookup lookup = [](const QString &, const Row &r) { return Row{{"nome", "Clube " + r.value("c").toString()}}; };
        QVERIFY(preview("exemplo_teste", {Row{{"c", "X"}}, Row{{"c", "Y"}}}, lookup));
        // Changed after the first call: that call must keep the value it was made with.
        setPub("titulo", QStringLiteral("outro"));
        // The recorder reports success even for a template that does not exist; the fault is kept
        // with the call, which then has no document.
        QVERIFY(preview("nao_ha", QList<Row>{}));
    }
    QCOMPARE(&service() == &rec, false);   // the scope put the real one back
    QCOMPARE(rec.count(), 2);
    const auto &c = rec.calls().at(0);
    QCOMPARE(c.templateName, QStringLiteral("exemplo_teste"));
    QCOMPARE(c.rows.size(), 2);
    QCOMPARE(c.param("TITULO").toString(), QStringLiteral("Sócio activos por ordem numérica."));
    QCOMPARE(c.param("seleccao1").toString(), QStringLiteral("Da colectividade  1/ABC"));
    QVERIFY2(c.document, qPrintable(c.error));
    QCOMPARE(c.document->pages.at(0).named("t").at(0).text, QStringLiteral("Sócio activos por ordem numérica."));
    QCOMPARE(c.document->pages.at(0).named("n").at(1).text, QStringLiteral("Clube Y"));
    QCOMPARE(rec.last().param("titulo").toString(), QStringLiteral("outro"));
    QVERIFY(!rec.last().document);
    QVERIFY(rec.last().error.contains("nao_ha"));
    // The parameters keep their values after the preview.
    QCOMPARE(pub("titulo").toString(), QStringLiteral("outro"));
    QCOMPARE(pub("seleccao1").toString(), QStringLiteral("Da colectividade  1/ABC"));
}

void TestReports::previewDialog()
{
    // Two rows of 100 mm fit into 277 mm, so three rows make two pages.
    const Template t = tmpl(R"~(<detail height="100"><text x="0" y="0" w="100" h="5" expr="nome"/></detail>)~");
    Document d = lay(t, Data({Row{{"nome", "a"}}, Row{{"nome", "b"}}, Row{{"nome", "c"}}}));
    QCOMPARE(d.pageCount(), 2);
    PreviewDialog dlg(d);
    dlg.show();
    QCOMPARE(dlg.pageCount(), 2);
    QCOMPARE(dlg.currentPage(), 1);
    dlg.nextPage();
    QCOMPARE(dlg.currentPage(), 2);
    dlg.firstPage();
    QCOMPARE(dlg.currentPage(), 1);
    dlg.zoomIn();
    QTemporaryDir tmp;
    // Answers dialogs from a list in place of the user; without it the file picker would wait for
    // someone to act. The answer must be queued before saveAsPdf asks for it.
    ScriptedDialogs boxes;
    DialogsScope ds(&boxes);
    boxes.answerFile(tmp.filePath("guardado"));
    dlg.saveAsPdf();
    QVERIFY(QFileInfo(tmp.filePath("guardado.pdf")).size() > 0);
    QCOMPARE(boxes.boxes().size(), 1);   // the file picker, and no message
    QCOMPARE(boxes.last().kind, BoxKind::SaveFile);

    // The real service shows a bad template's fault and previews nothing.
    QFile f(home() + "/forms/estragado.xml");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<report><detail height='5'><text x='0' y='0' w='9' h='5' expr='(('/></detail></report>");
    f.close();
    QVERIFY(!PreviewService().preview("estragado", Data()));
    QCOMPARE(boxes.boxes().size(), 2);
    QCOMPARE(boxes.last().title, QStringLiteral("Aviso"));
    QVERIFY(boxes.last().text.contains("estragado"));
}

void TestReports::tablecloseKeepList()
{
    QTemporaryDir tmp;
    QString error;
    QVERIFY2(datafolder::create(tmp.filePath("data"), &error), qPrintable(error));
    Db db(tmp.filePath("data"));
    QVERIFY(db.isOpen());
    {
        TableSet set(db);
        QCOMPARE(TableSet::current(), &set);
        set.open("categ", "categ", "categ");
        set.open("Socio", "tconcorr", "tconcorr");
        set.open("colect", "colect");
        QVERIFY(set.get("categ")->isOpen());
        tableclose({QStringLiteral("SOCIO "), QStringLiteral("colect")});   // the current set
        // The keep list matches socio despite capitals and a trailing blank, so only categ is
        // closed. Aliases are held in small letters.
        QCOMPARE(set.aliases(), (QStringList{"socio", "colect"}));
        // A keep list without a text, or an empty one as further down, keeps nothing.
        tableclose({false}, set);                                           // not a text: all
        QVERIFY(set.aliases().isEmpty());
        set.open("categ", "categ");
        tableclose({}, set);
        QVERIFY(set.aliases().isEmpty());
    }
    // The set withdraws itself as the current one when it is destroyed at the end of the block.
    QCOMPARE(TableSet::current(), nullptr);
    tableclose({});   // no set: nothing happens
}

// Supplies main() and the application object that the dialog and fonts need. The class stands in a
// .cpp, so its moc file has to be included at the end, after the class.
QTEST_MAIN(TestReports)
#include "test_reports.moc"

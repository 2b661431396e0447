/*
 * Checks the web pages that racelist writes for a club's races, by running its writers on a data
 * folder and reading the results back from disk. A Site gives each test its own folder and the
 * settings that point the writers at it; the add helpers fill the tables, a writer runs, then
 * pageLines or bytes fetch a page. Many comparisons go by line number, so a line added to or
 * dropped from a page shifts those after it. Settings sit in the global Store, which init empties
 * before each test.
 */
#include "test_races2.h"

#include "forms/races/racelist.h"
#include "platform/db.h"
#include "platform/store.h"
#include "platform/table.h"
#include "support/formdriver.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace zrm;

namespace {

// Returns a page as text lines. The trailing blanks that fill the lines on disk are cut off, so
// expected strings can be written without them; blanks inside a line stay. A file that cannot be
// opened gives an empty list.
QStringList pageLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString all = QString::fromLatin1(f.readAll());
    QStringList lines = all.split(QStringLiteral("\r\n"));
    // A page that ends in CR LF leaves one empty piece after the split; dropping it makes size()
    // the number of lines, which the tests count exactly.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        while (l.endsWith(QLatin1Char(' ')))
            l.chop(1);
    return lines;
}

// Gives the file untouched, for comparing padding, encoding and line ends. A missing file and an
// empty one both give an empty array, so a caller comparing two files must first know that one has
// content.
QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY here returns from this helper only: a failed append is recorded as a failure, but the
// calling test runs on with the row missing.
void addRace(Db &db, int ano, int numero, const QString &nome, const QDate &data, const QString &tipo,
             const QString &oficial, const QString &grupo)
{
    Table t(db, QStringLiteral("concurso"), QStringLiteral("concurso"));
    QVERIFY(t.append({{"ano", ano}, {"numero", numero}, {"nome", nome}, {"data", data}, {"tipo", tipo},
                      {"oficial", oficial}, {"grupo", grupo}}));
}

void addGroup(Db &db, const QString &code, const QString &name)
{
    Table t(db, QStringLiteral("grupos"), QStringLiteral("grupos"));
    QVERIFY(t.append({{"codigo", code}, {"nome", name}}));
}

void addZone(Db &db, const QString &code, const QString &name)
{
    Table t(db, QStringLiteral("tzonas"));
    QVERIFY(t.append({{"zona", code}, {"nomezona", name}}));
}

// Test surroundings: a full program folder with an output folder inside it, and the settings the
// writers read. Create it before opening a Db, since the data folder comes from d, and after the
// Store was emptied, since the constructor puts its settings there.
struct Site {
    FormDriver d{FormDriver::Folder::Full};
    QString out;
    Site()
    {
        out = QDir(d.home()).filePath(QStringLiteral("nxr"));
        QDir().mkpath(out);
        setPub(QStringLiteral("tconfig_col_ass"), QStringLiteral("1"));
        setPub(QStringLiteral("tconfig_nxro"), out);
        setPub(QStringLiteral("tconfig_nxrco"), QDir(d.home()).filePath(QStringLiteral("other")));
        setPub(QStringLiteral("__versao"), QStringLiteral("13.01"));
    }
    QString file(const QString &n) const { return QDir(out).filePath(n); }
    bool has(const QString &n) const { return QFile::exists(file(n)); }
};

const QString PL = QStringLiteral("<p align=\"left\" style=\"word-spacing: 0; line-height: 100%; margin: 0\" ;>");
const QString SEP = PL + QString(46, QLatin1Char('_')) + QStringLiteral("</p>");

} // namespace

void TestRaces2::init() { Store::instance().clear(); }

void TestRaces2::siteWithoutZones()
{
    Site s;
    const QByteArray vazio = bytes(QDir(s.d.home()).filePath(QStringLiteral("forms/VAZIO.HTM")));
    // Without this check, a missing VAZIO.HTM would compare equal to missing placeholder pages
    // further down.
    QVERIFY(!vazio.isEmpty());
    Db db(s.d.dataDir());
    addGroup(db, QStringLiteral("A"), QStringLiteral("Taça & <Primavera>"));
    // The later race goes in first, so the 2010 row comes out on top only if the list follows key
    // order; the quotes and the & show whether names are escaped for HTML.
    addRace(db, 2011, 5, QStringLiteral("Faro \"Sul\" & Cia"), QDate(2011, 4, 3), QStringLiteral("V"),
            QStringLiteral("S"), QString());
    addRace(db, 2010, 12, QStringLiteral("Bragança"), QDate(2010, 6, 9), QStringLiteral("X"),
            QStringLiteral("N"), QStringLiteral("A"));
    QVERIFY2(racelist::writeSiteWithoutZones(db, QStringLiteral("Clube <Pombal>")), qPrintable(racelist::lastError()));

    const QStringList idx = pageLines(s.file(QStringLiteral("provas.htm")));
    QCOMPARE(idx.first(), QStringLiteral("<html><body>"));
    QVERIFY(idx.at(1).contains(QStringLiteral("<b>Clube &lt;Pombal&gt;</b>")));
    QCOMPARE(idx.at(7), PL + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<a href=\"conc1.htm\">- Intercolectividades</a></p>"));
    QCOMPARE(idx.at(20), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp; <a href=\"prova31v.htm\">&gt; Velocidade</a></p>"));
    QCOMPARE(idx.at(68), QString());                         // groups exist: an empty line, then the section
    QCOMPARE(idx.at(69), SEP);
    QVERIFY(idx.contains(QStringLiteral("- Taça &amp; &lt;Primavera&gt;") + QString(13, QLatin1Char(' ')) + QStringLiteral("</b></p>")));
    QVERIFY(idx.join('\n').contains(QStringLiteral("<a href=\"provo5a.htm\">&gt; Pombos - Borrachos</a></p>")));
    QCOMPARE(idx.at(idx.size() - 2), QStringLiteral("NXR - Brevantal (Versão 13.01)</font></b></i></p></body></html>"));

    const QStringList c1 = pageLines(s.file(QStringLiteral("conc1.htm")));
    QCOMPARE(c1.size(), 10 + 2 * 6 + 4);
    QCOMPARE(c1.at(4), QStringLiteral("Intercolectividades</font></b></p><p style=\"word-spacing: 0; line-height: 100%; margin: 0\">&nbsp;</p>"));
    // Key order: 2010 before 2011.
    QCOMPARE(c1.at(10), QStringLiteral("<td width=\"80\" align=\"center\"><font size=\"2\"><a href=\"001221.htm\">2010/ 12</a></font>  </td>"));
    QCOMPARE(c1.at(13), QStringLiteral("<td width=\"119\" align=\"center\"><font size=\"2\">Grande Fundo</font>  </td>"));
    QCOMPARE(c1.at(15), QStringLiteral("<td width=\"50\" align=\"center\"><font size=\"2\">A</font></td></tr>"));
    QCOMPARE(c1.at(16), QStringLiteral("<td width=\"80\" align=\"center\"><font size=\"2\"><a href=\"100521.htm\">2011/  5</a></font>  </td>"));
    // The name is padded to 40 before escaping: 16 characters plus 24 blanks. Padding the escaped
    // text, 30 characters long, would leave only 10 blanks.
    QCOMPARE(c1.at(17), QStringLiteral("<td width=\"349\"><font size=\"2\">Faro &quot;Sul&quot; &amp; Cia") + QString(24, QLatin1Char(' ')) + QStringLiteral("</font></td>"));
    QCOMPARE(c1.at(18), QStringLiteral("<td width=\"74\" align=\"center\"><font size=\"2\">03/04/2011</font></td>"));
    QCOMPARE(c1.at(20), QStringLiteral("<td width=\"50\" align=\"center\"><font size=\"2\">S</font></td>"));
    // An empty group prints one blank; it stands inside the tags, so pageLines does not cut it.
    QCOMPARE(c1.at(21), QStringLiteral("<td width=\"50\" align=\"center\"><font size=\"2\"> </font></td></tr>"));
    // The link ends in the number of the list it belongs to: 100521 in conc1, 100526 in conc6.
    QVERIFY(pageLines(s.file(QStringLiteral("conc6.htm"))).at(16).contains(QStringLiteral("100526.htm")));
    // The file holds Latin-1, CR LF, lines blank-filled to the buffer width.
    const QByteArray raw = bytes(s.file(QStringLiteral("conc1.htm")));
    // The word must not touch the line end, because padding comes between them. The literal is
    // split because e is a hex digit and would otherwise be read as part of the escape before it.
    QVERIFY(raw.contains("Classifica\xe7\xf5" "es de\r\n") == false);
    QVERIFY(raw.startsWith("<html><body>    "));
    QVERIFY(raw.contains("Classifica\xe7\xf5" "es de"));

    for (const QString &p : {QStringLiteral("100521.htm"), QStringLiteral("100526.htm"), QStringLiteral("001221.htm"),
                             QStringLiteral("prova31g.htm"), QStringLiteral("prova36w.htm"), QStringLiteral("provoca.htm"),
                             QStringLiteral("provooa.htm"), QStringLiteral("provopa.htm"), QStringLiteral("provo4a.htm"),
                             QStringLiteral("provo5a.htm")})
        QVERIFY2(bytes(s.file(p)) == vazio, qPrintable(p));
    QVERIFY(s.has(QStringLiteral("nota.bmp")));
    QVERIFY(!s.has(QStringLiteral("conc1g.htm")));

    // At the club level the other folder is used.
    setPub(QStringLiteral("tconfig_col_ass"), QStringLiteral("3"));
    QCOMPARE(racelist::outputFolder(), QDir(s.d.home()).filePath(QStringLiteral("other")));
}

void TestRaces2::siteWithoutGroups()
{
    Site s;
    Db db(s.d.dataDir());
    QVERIFY(racelist::writeSiteWithoutZones(db, QStringLiteral("Clube")));
    const QStringList idx = pageLines(s.file(QStringLiteral("provas.htm")));
    QCOMPARE(idx.size(), 73);
    QCOMPARE(idx.at(68), SEP);
    QVERIFY(!idx.join('\n').contains(QStringLiteral("Não Oficiais")));
    // An empty race table: header and closing lines only.
    QCOMPARE(pageLines(s.file(QStringLiteral("conc3.htm"))).size(), 14);
}

void TestRaces2::placeholdersKeepExistingPages()
{
    Site s;
    Db db(s.d.dataDir());
    addRace(db, 2011, 5, QStringLiteral("Faro"), QDate(2011, 4, 3), QStringLiteral("V"), QStringLiteral("S"), QString());
    {
        QFile f(s.file(QStringLiteral("100521.htm")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("RESULTS");
    }
    QFile nota(s.file(QStringLiteral("NOTA.BMP")));      // another case counts as present
    QVERIFY(nota.open(QIODevice::WriteOnly));
    nota.write("X");
    nota.close();
    QVERIFY(racelist::writeSiteWithoutZones(db, QStringLiteral("Clube")));
    QVERIFY(racelist::writeSiteWithoutZones(db, QStringLiteral("Clube")));
    QCOMPARE(bytes(s.file(QStringLiteral("100521.htm"))), QByteArray("RESULTS"));
    QVERIFY(!s.has(QStringLiteral("nota.bmp")));
    QCOMPARE(bytes(s.file(QStringLiteral("NOTA.BMP"))), QByteArray("X"));
    QVERIFY(s.has(QStringLiteral("100522.htm")));
    // No temporary file is left behind.
    QVERIFY(QDir(s.out).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
}

void TestRaces2::siteWithZones()
{
    Site s;
    Db db(s.d.dataDir());
    // The blanks after the name must be gone in the link text checked below, and the zone code G
    // must turn into a small g in file names.
    addZone(db, QStringLiteral("1"), QStringLiteral("Norte  "));
    addZone(db, QStringLiteral("G"), QStringLiteral("Geral"));
    addGroup(db, QStringLiteral("B"), QStringLiteral("Fundo"));
    addRace(db, 2011, 5, QStringLiteral("Faro"), QDate(2011, 4, 3), QStringLiteral("F"), QStringLiteral("S"), QString());
    QVERIFY(racelist::writeIndexWithZones(db, QStringLiteral("Clube")));
    const QString idx = pageLines(s.file(QStringLiteral("provas.htm"))).join('\n');
    QVERIFY(idx.contains(QStringLiteral("<a href=\"conc11.htm\">&gt; Norte</a></p>")));
    QVERIFY(idx.contains(QStringLiteral("<a href=\"conc6g.htm\">&gt; Geral</a></p>")));
    QVERIFY(idx.contains(QStringLiteral("<a href=\"pro35tg.htm\">- Geral</a></p>")));
    QVERIFY(idx.contains(QStringLiteral("<a href=\"rovo5b1.htm\">- Norte</a>")));
    QVERIFY(idx.contains(QStringLiteral("Classificações de Totais Não Oficiais")));
    for (const QString &p : {QStringLiteral("pro31vg.htm"), QStringLiteral("pro35t1.htm"), QStringLiteral("rovocbg.htm"),
                             QStringLiteral("rovo4b1.htm")})
        QVERIFY2(s.has(p), qPrintable(p));
    QVERIFY(!s.has(QStringLiteral("conc1.htm")));
    QVERIFY(!s.has(QStringLiteral("100521g.htm")));         // the lists are written on leaving the form

    QVERIFY(racelist::writeListsWithZones(db, QStringLiteral("Clube")));
    const QStringList c = pageLines(s.file(QStringLiteral("conc2g.htm")));
    // With zones a list has nine opening lines, six per race and three closing ones, so the first
    // race starts at 9 and not at 10.
    QCOMPARE(c.size(), 9 + 6 + 3);
    QCOMPARE(c.at(4), QStringLiteral("Concorrentes - Designados (Geral)</font></b></p><p style=\"word-spacing: 0; line-height: 100%; margin: 0\">&nbsp;</p>"));
    QCOMPARE(c.at(9), QStringLiteral("<td width=\"80\" align=\"center\"><font size=\"2\"><a href=\"100522g.htm\">2011/  5</a></font></td>"));
    QVERIFY(s.has(QStringLiteral("conc61.htm")));
    QVERIFY(s.has(QStringLiteral("100526g.htm")));
    QVERIFY(s.has(QStringLiteral("100521.htm")) == false);
}

void TestRaces2::zonesWithoutZoneRows()
{
    Site s;
    Db db(s.d.dataDir());
    // No zone rows: the index is written with its captions but without links, and the list writer
    // succeeds with nothing to write.
    QVERIFY(racelist::writeIndexWithZones(db, QStringLiteral("Clube")));
    const QString idx = pageLines(s.file(QStringLiteral("provas.htm"))).join('\n');
    QVERIFY(idx.contains(QStringLiteral("- Pombos - Borrachos</b></p>")));
    QVERIFY(idx.contains(QStringLiteral(" &gt; Grande Fundo</p>")));
    QVERIFY(!idx.contains(QStringLiteral("<a href")));
    QVERIFY(racelist::writeListsWithZones(db, QStringLiteral("Clube")));
    QCOMPARE(QDir(s.out).entryList(QDir::Files), QStringList{QStringLiteral("provas.htm")});
    // The zones setting chooses the writer.
    setPub(QStringLiteral("tconfig_temzonas"), QStringLiteral("S"));
    // The writers above ran without this setting; zonesMode tells a caller which kind to use. S
    // means zones, a blank means none.
    QVERIFY(racelist::zonesMode() == racelist::Zones::With);
    setPub(QStringLiteral("tconfig_temzonas"), QStringLiteral(" "));
    QVERIFY(racelist::zonesMode() == racelist::Zones::None);
}

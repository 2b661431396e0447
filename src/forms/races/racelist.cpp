/*
 * Writes the static web pages that list the races and link to their results, in one form with
 * zones and one without. Each public writer first calls folderReady, which starts a run with an
 * empty error text, then reads the tables into plain lists, has a builder turn them into lines of
 * markup and hands these to writePage. The pages that the written ones link to are then created as
 * copies of an empty template where they do not exist yet, so existing result pages stay
 * untouched. Failures are gathered in g_error, which decides the final result together with the
 * return values of the page writes.
 */
#include "forms/races/racelist.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "platform/table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace zrm::racelist {

namespace {

// Each thread has its own text, so lastError must be read on the thread that did the writing.
thread_local QString g_error;

// The first failure of a run is the one told: the later ones follow from it.
bool fail(const QString &m)
{
    if (g_error.isEmpty())
        g_error = m;
    // The constant false lets a caller record the message and leave in a single return statement.
    return false;
}

// The output folder must be there before anything is written into it.
bool folderReady(const QString &folder)
{
    // This is where the error text is emptied, so a writer has to call this function before its
    // other steps; otherwise an old message would make the new run count as failed.
    g_error.clear();
    if (folder.isEmpty())
        return fail(QStringLiteral("A pasta das páginas não está definida."));
    if (!paths::isDir(folder))
        return fail(QStringLiteral("A pasta das páginas %1 não existe.").arg(folder));
    return true;
}

// Fixed fragments of the pages.
const QString PL = QStringLiteral("<p align=\"left\" style=\"word-spacing: 0; line-height: 100%; margin: 0\" ;>");
const QString PC = QStringLiteral("<p align=\"center\"; style=\"word-spacing: 0; line-height: 100%; margin: 0\">");
const QString P0 = QStringLiteral("<p style=\"word-spacing: 0; line-height: 100%; margin: 0\">");
// Built from PL, which must stay defined above it: constants in one file are initialised in the
// order in which they are written.
const QString SEP = PL + QString(46, QLatin1Char('_')) + QStringLiteral("</p>");
const QString BL = PL + QStringLiteral("&nbsp;</p>");
QString sp(int n) { return QStringLiteral("&nbsp;").repeated(n); }

// Kind n takes the label at n - 1. The order is tied to the file names, as the same n goes into
// conc1.htm to conc6.htm and into the names of the result pages.
const QStringList kKindLabels = {
    QStringLiteral("Intercolectividades"), QStringLiteral("Concorrentes - Designados"),
    QStringLiteral("Pombos Designados"),   QStringLiteral("Pombos na Prova"),
    QStringLiteral("Concorrentes - Borrachos"), QStringLiteral("Pombos - Borrachos")};

// Data texts go into the markup escaped; characters outside Latin-1 (the
// pages' encoding) as numeric references.
QString esc(const QString &s)
{
    // The ampersand is replaced character by character along with the others, so text must pass
    // through here once only: a second pass would turn &lt; into &amp;lt;.
    QString out;
    out.reserve(s.size());
    for (const QChar ch : s) {
        switch (ch.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default:
            // writePage converts to Latin-1, which has no place for these characters. A euro sign,
            // for example, goes out as &#8364; and still shows in the browser.
            if (ch.unicode() > 0xFF)
                out += QStringLiteral("&#%1;").arg(ch.unicode());
            else
                out += ch;
        }
    }
    return out;
}

// A link to a total page: <a href="page">&gt; label</a></p>
QString link(const QString &page, const QString &label)
{
    // The closing paragraph tag is included but the opening one is left to the caller. The page
    // name goes in as given, so a name built from data must be escaped before the call.
    return QStringLiteral("<a href=\"") + page + QStringLiteral("\">&gt; ") + label + QStringLiteral("</a></p>");
}

QString footerVersion(const QString &version)
{
    // The bracket stays open here; each caller appends the closing one together with its own
    // closing tags.
    return QStringLiteral("NXR - Brevantal (Versão ") + esc(version);
}

// Page and file names built from data must stay plain names inside the folder.
bool safeName(const QString &name)
{
    // Capitals, blanks, separators and accented letters do not match, so codes have to be trimmed
    // and put in lower case before they enter a name. At most 16 characters may stand before the
    // extension.
    static const QRegularExpression re(QStringLiteral("^[a-z0-9_]{1,16}\\.(htm|bmp)$"));
    return re.match(name).hasMatch();
}

// "N " becomes "n". The zone list and resultPage both use this function, so links and file names
// spell a zone alike.
QString zoneCode(const QString &zone) { return zone.trimmed().toLower(); }

int lineWidth()
{
    // The width follows the column texto of the table bkexp in the catalogue; 254 applies when the
    // table or the column is not found there.
    if (const catalog::TableDef *t = catalog::find(QStringLiteral("bkexp")))
        if (const catalog::Column *c = t->column(QStringLiteral("texto")))
            return c->width;
    return 254;
}

// Writes a page whole: temporary file in the folder, then renamed over the old
// page. Each line is blank-filled to the line buffer's width, CR LF ended.
bool writePage(const QString &folder, const QString &name, const QStringList &lines)
{
    // An empty folder has to be refused here, because QDir would take it as the current directory
    // and the page would land there.
    if (folder.isEmpty())
        return fail(QStringLiteral("A pasta das páginas não está definida."));
    const QString path = QDir(folder).filePath(name);
    const int width = lineWidth();
    QByteArray bytes;
    for (const QString &l : lines) {
        // Longer lines go out whole, never cut. Padding before the conversion is exact because
        // Latin-1 uses one byte for each character.
        bytes += (l.size() < width ? l.leftJustified(width, QLatin1Char(' ')) : l).toLatin1();
        bytes += "\r\n";
    }
    // Until commit succeeds the old page stays in place. A failed write makes commit fail as well,
    // so the result of write needs no test of its own.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Não foi possível gravar %1: %2").arg(path, f.errorString()));
    f.write(bytes);
    if (!f.commit())
        return fail(QStringLiteral("Não foi possível gravar %1: %2").arg(path, f.errorString()));
    // An older copy of the page spelled in another case would shadow it.
    const QFileInfoList same = QDir(folder).entryInfoList({name}, QDir::Files | QDir::Hidden);
    // Name filters of QDir ignore case by default, so for provas.htm the list also holds a
    // PROVAS.HTM. The exact name is skipped, as that is the page just written.
    for (const QFileInfo &fi : same)
        if (fi.fileName() != name)
            QFile::remove(fi.filePath());
    return true;
}

QString templateFile(const QString &name)
{
    // The program folder first; the installation keeps VAZIO.HTM among the templates.
    QString p = paths::inProgram(name);
    // The first place that has the file wins, in the order program folder, forms, bitmaps. An
    // empty result tells the caller that none has it.
    if (QFileInfo(p).isFile())
        return p;
    p = paths::inProgram(QStringLiteral("forms/") + name);
    if (QFileInfo(p).isFile())
        return p;
    p = paths::inProgram(QStringLiteral("bitmaps/") + name);
    return QFileInfo(p).isFile() ? p : QString();
}

// One row of the table concurso. The texts are kept as stored, so comparisons trim them first.
struct Race {
    int ano = 0;
    int numero = 0;
    QString nome;     // as stored, 40 characters
    QDate data;
    QString tipo;
    QString oficial;
    QString grupo;
};
// The code is ready for use in file names, while the name is shown text and is escaped when it
// goes into a page.
struct Zone {
    QString code;     // trimmed, lower case
    QString name;     // trimmed
};
// The code is also trimmed, since it becomes part of file names; the name keeps its trailing
// blanks.
struct Group {
    QString code;     // lower case
    QString name;     // as stored, 30 characters
};

QList<Race> races(Db &db)
{
    QList<Race> out;
    Table t(db, QStringLiteral("concurso"), QStringLiteral("concurso"));
    // A table that does not open gives an empty list and records no error; the pages are then
    // built without rows. The zone and group readers below behave the same way.
    if (!t.isOpen())
        return out;
    for (t.first(); !t.eof(); t.next())
        out.append({int(t.num("ano")), int(t.num("numero")), t.str("nome"), t.date("data"), t.str("tipo"),
                    t.str("oficial"), t.str("grupo")});
    return out;
}

QList<Zone> zones(Db &db, bool byTag)
{
    QList<Zone> out;
    // With byTag the rows come in the order of the tag tzonas, otherwise no tag is named. The
    // index page uses both orders, the race lists the second.
    Table t(db, QStringLiteral("tzonas"), byTag ? QStringLiteral("tzonas") : QString());
    if (!t.isOpen())
        return out;
    for (t.first(); !t.eof(); t.next())
        out.append({zoneCode(t.str("zona")), t.text("nomezona").trimmed()});
    return out;
}

QList<Group> groups(Db &db)
{
    QList<Group> out;
    Table t(db, QStringLiteral("grupos"), QStringLiteral("grupos"));
    if (!t.isOpen())
        return out;
    for (t.first(); !t.eof(); t.next())
        out.append({t.str("codigo").trimmed().toLower(), t.str("nome")});
    return out;
}

QString typeName(const QString &tipo)
{
    const QString t = tipo.trimmed();
    if (t == QLatin1String("V")) return QStringLiteral("Velocidade");
    if (t == QLatin1String("F")) return QStringLiteral("Fundo");
    if (t == QLatin1String("M")) return QStringLiteral("Meio Fundo");
    // Everything except V, F and M ends here, a blank type included.
    return QStringLiteral("Grande Fundo");
}

QString dateText(const QDate &d)
{
    // An invalid date shows as blanks between the slashes, ten characters wide like a real one
    // such as 07/03/2024.
    if (!d.isValid())
        return QStringLiteral("  /  /    ");
    return QStringLiteral("%1/%2/%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

// Table A: the index page without zones.
QStringList indexWithoutZones(const Site &site, const QList<Group> &gs)
{
    const QString club = esc(site.clubName);
    QStringList L;
    L << QStringLiteral("<html><body>")
      << PC + QStringLiteral("<i><font size=\"5\"><font color=\"#008080\"><b>") + club + QStringLiteral("</b></font></font>")
      << QStringLiteral("</i></p>") + PC + QStringLiteral("&nbsp;</p>")
      << SEP
      << PC + QStringLiteral("&nbsp;</p>")
      << PL + QStringLiteral("<font size=\"4\"><b>Classificações de Prova</b></font></p>")
      << BL
      << PL + sp(4) + QStringLiteral("<a href=\"conc1.htm\">- Intercolectividades</a></p>")
      << PL + sp(3);
    // Each line closes its own link and opens the paragraph of the next one. The paragraph for
    // kind 2 was opened just above, and kind 6 opens none because nothing follows it.
    for (int n = 2; n <= 6; ++n)
        L << QStringLiteral("<a href=\"conc%1.htm\">- ").arg(n) + kKindLabels.at(n - 1) + QStringLiteral("</a></p>")
                 + (n < 6 ? PL + sp(3) : QString());
    L << SEP << BL
      << PL + QStringLiteral("<font size=\"4\"><b>Classificações")
      << QStringLiteral("de Totais Oficiais</b></font></p>") + BL
      << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;- Colectividades:</b></p>")
      << PL + sp(2);
    // p(1, 'v') gives prova31v.htm. The letters v, m, f, w and g must match those in the
    // placeholder loops of writeSiteWithoutZones and ensurePlaceholders, or a link would have no
    // page behind it.
    auto p = [](int k, char t) { return QStringLiteral("prova3%1%2.htm").arg(k).arg(QLatin1Char(t)); };
    // Totals 1, 2, 4 and 5 share one shape; 3 has its own.
    auto blockA = [&](int k) {
        // Serves totals 1 and 2 and includes the link to the overall total.
        L << sp(4) + QStringLiteral(" ") + link(p(k, 'v'), QStringLiteral("Velocidade"))
          << PL + sp(7)
          << link(p(k, 'm'), QStringLiteral("Meio Fundo")) + PL + sp(2)
          << sp(4) + QStringLiteral(" ") + link(p(k, 'f'), QStringLiteral("Fundo")) + PL + sp(2)
          << sp(4) + QStringLiteral(" ") + link(p(k, 'w'), QStringLiteral("Grande Fundo"))
          << PL + sp(3)
          << sp(3) + QStringLiteral(" ") + link(p(k, 'g'), QStringLiteral("Total")) + BL;
    };
    // Serves totals 3, 4 and 5. It stops after Grande Fundo, and the caller adds the Total link,
    // because the spacing around it differs between them.
    auto blockB = [&](int k) {
        L << sp(4) + QStringLiteral(" ") + link(p(k, 'v'), QStringLiteral("Velocidade"))
          << PL + sp(7)
          << link(p(k, 'm'), QStringLiteral("Meio Fundo")) + PL + sp(2)
          << sp(4) + QStringLiteral(" ") + link(p(k, 'f'), QStringLiteral("Fundo"))
          << PL + sp(2)
          << sp(4) + QStringLiteral(" ") + link(p(k, 'w'), QStringLiteral("Grande Fundo"));
    };
    blockA(1);
    L << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;")
      << QStringLiteral("- Concorrentes </b></p>") + PL + sp(2);
    blockA(2);
    L << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;")
      << QStringLiteral("- Pombos</b></p>") + PL + sp(2);
    blockB(3);
    L << PL + sp(2)
      << sp(4) + QStringLiteral(" ") + link(p(3, 'g'), QStringLiteral("Total"))
      << BL
      << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;")
      << QStringLiteral("- Concorrentes - Borrachos</b></p>") + PL + sp(2);
    blockB(4);
    L << PL + sp(3)
      << sp(3) + QStringLiteral(" ") + link(p(4, 'g'), QStringLiteral("Total")) + BL
      << BL
      << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;")
      << QStringLiteral("- Pombos - Borrachos</b></p>") + PL + sp(2);
    blockB(5);
    L << PL + sp(3)
      << sp(3) + QStringLiteral(" ") + link(p(5, 'g'), QStringLiteral("Total")) + BL;
    // Without groups the section of non-official totals is left out, heading included, and a
    // single separator closes the page body.
    if (gs.isEmpty()) {
        L << SEP;
    } else {
        L << QString()
          << SEP
          << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;")
          << PL + QStringLiteral("<font size=\"4\"><b>Classificações")
          << QStringLiteral("de Totais Não Oficiais</b></font></p>")
          << PL + sp(2);
        for (int i = 0; i < gs.size(); ++i) {
            // Escaped once here because link puts page names in unchanged. A group "ab" gives
            // provocab.htm, provooab.htm, provopab.htm, provo4ab.htm and provo5ab.htm, the same
            // names the placeholder loops build.
            const QString g = esc(gs[i].code);
            L << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;")
              << QStringLiteral("- ") + esc(gs[i].name) + QStringLiteral(" </b></p>")
              << BL
              << PL + sp(3)
              << sp(3) + QStringLiteral(" ") + link(QStringLiteral("provoc") + g + QStringLiteral(".htm"), QStringLiteral("Colectividades"))
              << PL + sp(7)
              << link(QStringLiteral("provoo") + g + QStringLiteral(".htm"), QStringLiteral("Concorrentes"))
              << PL + sp(7)
              << link(QStringLiteral("provop") + g + QStringLiteral(".htm"), QStringLiteral("Pombos"))
              << PL + sp(7)
              << link(QStringLiteral("provo4") + g + QStringLiteral(".htm"), QStringLiteral("Concorrentes - Borrachos"))
              << PL + sp(7)
              << link(QStringLiteral("provo5") + g + QStringLiteral(".htm"), QStringLiteral("Pombos - Borrachos"))
              << (i + 1 < gs.size() ? PL + sp(7) : SEP);
        }
    }
    // The empty text at the end adds one more line to the file, which writePage fills with blanks
    // like the others.
    L << BL
      << P0 + QStringLiteral("<i><b><font size=\"4\" color=\"#003300\">Sistema")
      << footerVersion(site.version) + QStringLiteral(")</font></b></i></p></body></html>")
      << QString();
    return L;
}

// Table C: the race list of kind n (zone: nullptr without zones).
QStringList raceList(const Site &site, int n, const QList<Race> &rs, const Zone *zone, QStringList *pages)
{
    QStringList L;
    // n must lie between 1 and 6, the range of the label list.
    QString label = kKindLabels.at(n - 1);
    if (zone)
        label += QStringLiteral(" (") + esc(zone->name) + QStringLiteral(")");
    L << QStringLiteral("<html><body>")
      << PC + QStringLiteral("<i><font size=\"4\"><font color=\"#008080\"><b>") + esc(site.clubName) + QStringLiteral("</b></font></i></p>")
      << P0 + QStringLiteral("&nbsp;</p>")
      << QStringLiteral("</font>") + P0 + QStringLiteral("<b><font size=\"3\">Classificações de")
      << label + QStringLiteral("</font></b></p>") + P0 + QStringLiteral("&nbsp;</p>")
      << QStringLiteral("<table border=\"1\" width=\"750\"><tr><td width=\"80\" align=\"center\"><b><font size=\"2\">Concurso</font></b></td>")
      << QStringLiteral("<td width=\"349\"><b><font size=\"2\">Nome</font></b></td><td width=\"74\" align=\"center\"><b><font size=\"2\">Data</font></b></td>");
    const QString tipo = QStringLiteral("<td width=\"119\" align=\"center\"><b><font size=\"2\">Tipo</font></b></td>");
    const QString oficial = QStringLiteral("<td width=\"50\" align=\"center\"><b><font size=\"2\">Oficial</font></b></td>");
    // The header cells are the same in both cases; only the division into lines differs, two cells
    // on one line with zones and one per line without.
    if (zone)
        L << tipo + oficial;
    else
        L << tipo << oficial;
    L << QStringLiteral("<td width=\"50\" align=\"center\"><b><font size=\"2\">Grupo</font></b></td></tr><tr>");
    for (const Race &r : rs) {
        // The zone code goes into the name, so each zone has its own result page for the same
        // race; without zones that part stays empty.
        const QString page = resultPage(r.ano, r.numero, n, zone ? zone->code : QString());
        // An official race shows a blank in the group column, even if a group is stored with it.
        const bool official = r.oficial.trimmed() == QLatin1String("S");
        L << QStringLiteral("<td width=\"80\" align=\"center\"><font size=\"2\"><a href=\"") + esc(page) + QStringLiteral("\">")
                 + QStringLiteral("%1").arg(r.ano, 4, 10, QLatin1Char('0')) + QStringLiteral("/")
                 + QStringLiteral("%1").arg(r.numero, 3, 10, QLatin1Char(' ')) + QStringLiteral("</a></font>")
                 + (zone ? QString() : QStringLiteral("  ")) + QStringLiteral("</td>")
          << QStringLiteral("<td width=\"349\"><font size=\"2\">") + esc(r.nome) + QStringLiteral("</font></td>")
          << QStringLiteral("<td width=\"74\" align=\"center\"><font size=\"2\">") + dateText(r.data) + QStringLiteral("</font></td>")
          << QStringLiteral("<td width=\"119\" align=\"center\"><font size=\"2\">") + typeName(r.tipo) + QStringLiteral("</font>  </td>")
          << QStringLiteral("<td width=\"50\" align=\"center\"><font size=\"2\">") + esc(r.oficial) + QStringLiteral("</font></td>")
          << QStringLiteral("<td width=\"50\" align=\"center\"><font size=\"2\">") + (official ? QStringLiteral(" ") : esc(r.grupo))
                 + QStringLiteral("</font></td></tr>");
        // Passing null means that the caller does not want the names. Otherwise they come in row
        // order, ready for placeholders.
        if (pages)
            pages->append(page);
    }
    L << QStringLiteral("<font size=\"3\"></table>") + P0 + QStringLiteral("&nbsp;</p>") + (zone ? QStringLiteral("</font>") : QString());
    // Without zones the font tag is closed by this extra blank paragraph; with zones it was closed
    // on the line before.
    if (!zone)
        L << PL + QStringLiteral("&nbsp;</p></font>");
    L << P0 + QStringLiteral("<i><b><font size=\"3\" color=\"#003300\">Sistema")
      << footerVersion(site.version) + QStringLiteral(")</font></b></i></p></body></html>");
    return L;
}

// Table B: the index page with zones; the total pages it links are collected.
QStringList indexWithZones(const Site &site, const QList<Zone> &zsTag, const QList<Zone> &zsStored,
                           const QList<Group> &gs, QStringList *pages)
{
    QStringList L;
    L << QStringLiteral("<html><body>")
      << PC + QStringLiteral("<i><font size=\"5\"><font color=\"#008080\"><b>") + esc(site.clubName)
             + QStringLiteral("</b></font></font></i></p>")
      << SEP
      << PC + QStringLiteral("&nbsp;</p>")
      << PL + QStringLiteral("<font size=\"4\"><b>Classificações de Provas</b></font></p>");
    // Each kind gets a heading and one link per zone, such as conc1n.htm for kind 1 and zone "n".
    // writeListsWithZones builds the same names, so both places must change together.
    for (int n = 1; n <= 6; ++n) {
        L << BL << PL + sp(2) + QStringLiteral("<b>&nbsp;") << QStringLiteral("- ") + kKindLabels.at(n - 1) + QStringLiteral("</b></p>");
        for (const Zone &z : zsTag)
            L << PL + sp(7)
              << QStringLiteral("<a href=\"conc%1").arg(n) + esc(z.code) + QStringLiteral(".htm\">&gt; ") + esc(z.name) + QStringLiteral("</a></p>");
    }
    L << SEP << BL
      << PL + QStringLiteral("<font size=\"4\"><b>Classificações")
      << QStringLiteral("de Totais Oficiais</b></font></p>") + BL;
    const QStringList headings = {QStringLiteral("- Colectividades"), QStringLiteral("- Concorrentes "),
                                  QStringLiteral("- Pombos"), QStringLiteral("- Concorrentes - Borrachos "),
                                  QStringLiteral("- Pombos - Borrachos ")};
    // The overall total has the letter t here, whereas the pages without zones use g.
    const QList<QPair<QChar, QString>> types = {
        {QLatin1Char('v'), QStringLiteral("Velocidade")}, {QLatin1Char('m'), QStringLiteral("Meio Fundo")},
        {QLatin1Char('f'), QStringLiteral("Fundo")},      {QLatin1Char('w'), QStringLiteral("Grande Fundo")},
        {QLatin1Char('t'), QStringLiteral("Total")}};
    for (int k = 1; k <= 5; ++k) {
        L << BL << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;") + headings.at(k - 1) + QStringLiteral("</b></p>");
        for (const auto &t : types) {
            L << PL + sp(2) << sp(4) + QStringLiteral(" &gt; ") + t.second + QStringLiteral("</p>");
            for (const Zone &z : zsTag) {
                // Total 2, type m and zone "n" give pro32mn.htm. The raw name is collected for the
                // placeholder, and only the copy in the link is escaped.
                const QString page = QStringLiteral("pro3%1").arg(k) + t.first + z.code + QStringLiteral(".htm");
                L << PL + sp(10)
                  << QStringLiteral("<a href=\"") + esc(page) + QStringLiteral("\">- ") + esc(z.name) + QStringLiteral("</a></p>");
                pages->append(page);
            }
            // Added even when there are no zones, so the last line after these loops is this blank
            // paragraph.
            L << BL;
        }
    }
    if (!gs.isEmpty()) {
        // Swaps the blank paragraph left by the last type for a separator. This relies on the loop
        // above ending with that line.
        L.last() = SEP;
        L << BL << PL + QStringLiteral("<font size=\"4\"><b>Classificações de Totais Não Oficiais</b></font></p>");
        const QList<QPair<QChar, QString>> kinds = {
            {QLatin1Char('c'), QStringLiteral("Colectividade")}, {QLatin1Char('o'), QStringLiteral("Concorrentes")},
            {QLatin1Char('p'), QStringLiteral("Pombos")},        {QLatin1Char('4'), QStringLiteral("Concorrentes - Borrachos")},
            {QLatin1Char('5'), QStringLiteral("Pombos - Borrachos")}};
        for (const Group &g : gs) {
            L << PL + sp(2) << PL + QStringLiteral("<b>&nbsp;&nbsp;&nbsp;- ") + esc(g.name) + QStringLiteral("</b></p>");
            for (const auto &c : kinds) {
                L << BL << PL + sp(4) + QStringLiteral("&nbsp;> ") + c.second + QStringLiteral("</p>");
                for (const Zone &z : zsStored) {
                    // Type letter c, group "ab" and zone "n" give rovocabn.htm. Group and zone
                    // codes share the 16 characters that safeName allows before the extension.
                    const QString page = QStringLiteral("rovo") + c.first + g.code + z.code + QStringLiteral(".htm");
                    L << PL + sp(10)
                      << QStringLiteral("<a href=\"") + esc(page) + QStringLiteral("\">- ") + esc(z.name) + QStringLiteral("</a>");
                    // Unlike in raceList, pages must not be null here.
                    pages->append(page);
                }
            }
        }
    }
    L << SEP << BL
      << P0 + QStringLiteral("<i><b><font size=\"4\" color=\"#003300\">Sistema")
      << footerVersion(site.version) + QStringLiteral(")</font></b></i></p>")
      << QStringLiteral("</body></html>");
    return L;
}

void placeholders(const QString &folder, const QStringList &pages)
{
    // The return values are dropped, yet nothing is lost: placeholder records its failure in
    // g_error, which the public writers test at their end. One bad name does not keep the others
    // from being created.
    for (const QString &p : pages)
        placeholder(folder, p);
}

} // namespace

Zones zonesMode()
{
    // The setting is compared as it stands, without trimming; a value other than S or N, an empty
    // one included, gives None.
    const QString z = Store::instance().text(QStringLiteral("tconfig_temzonas"));
    if (z == QLatin1String("S"))
        return Zones::With;
    if (z == QLatin1String("N"))
        return Zones::Without;
    return Zones::None;
}

QString outputFolder()
{
    const Store &s = Store::instance();
    // The value 3 selects the folder in tconfig_nxrco, every other value the one in tconfig_nxro.
    // The text is trimmed before it is mapped to a path.
    const QString folder = s.text(QStringLiteral("tconfig_col_ass")) == QLatin1String("3")
        ? s.text(QStringLiteral("tconfig_nxrco"))
        : s.text(QStringLiteral("tconfig_nxro"));
    return paths::map(folder.trimmed());
}

Site Site::fromSettings(const QString &clubName)
{
    // The values are taken as they are now; a setting changed later does not reach a Site already
    // made. Club name and version are escaped when the pages are built.
    return {outputFolder(), clubName, Store::instance().text(QStringLiteral("__versao"))};
}

// Holds the first failure on this thread since the last folderReady, so it has to be read before
// another run begins.
QString lastError() { return g_error; }

bool placeholder(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !safeName(name))
        return fail(QStringLiteral("Nome de página inválido: %1").arg(name));
    const QString target = QDir(folder).filePath(name);
    // An existing file counts as success and is left alone, which keeps real results from being
    // replaced by the empty page.
    if (paths::exists(target))
        return true;
    // The extension picks the template: nota.bmp for pictures, VAZIO.HTM for pages.
    const bool bmp = name.endsWith(QLatin1String(".bmp"));
    const QString from = templateFile(bmp ? QStringLiteral("nota.bmp") : QStringLiteral("VAZIO.HTM"));
    if (from.isEmpty())
        return fail(QStringLiteral("Falta %1 na pasta do programa.").arg(bmp ? QStringLiteral("nota.bmp") : QStringLiteral("VAZIO.HTM")));
    // Copied under a temporary name and renamed, so a page is never half there.
    const QString tmp = target + QStringLiteral(".tmp");
    // QFile::copy refuses to overwrite, so a temporary file left by an interrupted run would block
    // every later attempt.
    QFile::remove(tmp);
    if (!QFile::copy(from, tmp))
        return fail(QStringLiteral("Não foi possível copiar %1 para %2.").arg(from, target));
    // The copy inherits the permissions of the template. If that one is read-only, the new page
    // would be too, and the owner could not write to it later.
    QFile::setPermissions(tmp, QFile::permissions(tmp) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    // QFile::rename does not replace an existing file. If the page has appeared in the meantime,
    // the temporary copy is removed and the call still succeeds; fail runs only when the page is
    // missing.
    if (!QFile::rename(tmp, target)) {
        QFile::remove(tmp);
        return paths::exists(target) || fail(QStringLiteral("Não foi possível criar %1.").arg(target));
    }
    return true;
}

bool copyNota(const QString &folder) { return placeholder(folder, QStringLiteral("nota.bmp")); }
bool copyNota() { return copyNota(outputFolder()); }

QString resultPage(int year, int number, int kind, const QString &zone)
{
    // Last digit of the year, number in three digits, the digit 2, kind, zone: 2024, race 15, kind
    // 1, zone "N " gives 401521n.htm. The double remainder keeps the first digit from turning
    // negative.
    return QString::number(((year % 10) + 10) % 10) + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'))
        + QLatin1Char('2') + QString::number(kind) + zoneCode(zone) + QStringLiteral(".htm");
}

QStringList resultPages(int year, int number, const QString &zone)
{
    QStringList out;
    for (int n = 1; n <= 6; ++n)
        out << resultPage(year, number, n, zone);
    return out;
}

bool writeSiteWithoutZones(Db &db, const Site &site)
{
    if (!folderReady(site.folder))
        return false;
    // Both tables are read once before the first page is written, so the index and all six lists
    // rest on the same rows.
    const QList<Group> gs = groups(db);
    const QList<Race> rs = races(db);
    bool ok = writePage(site.folder, QStringLiteral("provas.htm"), indexWithoutZones(site, gs));
    for (int n = 1; n <= 6; ++n) {
        QStringList pages;
        // The write stands before "&& ok" so that it is carried out even after an earlier page has
        // failed.
        ok = writePage(site.folder, QStringLiteral("conc%1.htm").arg(n), raceList(site, n, rs, nullptr, &pages)) && ok;
        placeholders(site.folder, pages);
    }
    copyNota(site.folder);
    for (int k = 1; k <= 6; ++k)
        for (const char t : {'g', 'm', 'f', 'v', 'w'})
            placeholder(site.folder, QStringLiteral("prova3%1%2.htm").arg(k).arg(QLatin1Char(t)));
    for (const Group &g : gs)
        for (const char c : {'c', 'o', 'p', '4', '5'})
            placeholder(site.folder, QStringLiteral("provo") + QLatin1Char(c) + g.code + QStringLiteral(".htm"));
    // ok covers the written pages; the error text also covers the placeholders and nota.bmp, whose
    // results were not kept.
    return ok && g_error.isEmpty();
}

bool ensurePlaceholders(Db &db, const QString &folder)
{
    // This run writes no index and no list; it only fills in missing pages, so it can be repeated
    // without changing existing ones.
    if (!folderReady(folder))
        return false;
    for (int k = 1; k <= 6; ++k)
        for (const char t : {'g', 'm', 'f', 'v', 'w'})
            placeholder(folder, QStringLiteral("prova3%1%2.htm").arg(k).arg(QLatin1Char(t)));
    for (const Group &g : groups(db))
        for (const char c : {'c', 'o', 'p', '4', '5'})
            placeholder(folder, QStringLiteral("provo") + QLatin1Char(c) + g.code + QStringLiteral(".htm"));
    // All six kinds are covered for each race, under the names without a zone code.
    for (const Race &r : races(db))
        placeholders(folder, resultPages(r.ano, r.numero));
    return g_error.isEmpty();
}

bool writeIndexWithZones(Db &db, const Site &site)
{
    if (!folderReady(site.folder))
        return false;
    QStringList pages;
    // The builder fills pages while it makes the lines, so the placeholders below match exactly
    // the total pages the index links to.
    const QStringList lines = indexWithZones(site, zones(db, true), zones(db, false), groups(db), &pages);
    const bool ok = writePage(site.folder, QStringLiteral("provas.htm"), lines);
    placeholders(site.folder, pages);
    return ok && g_error.isEmpty();
}

bool writeListsWithZones(Db &db, const Site &site)
{
    if (!folderReady(site.folder))
        return false;
    const QList<Race> rs = races(db);
    const QList<Zone> zs = zones(db, false);
    bool ok = true;
    for (int n = 1; n <= 6; ++n)
        for (const Zone &z : zs) {
            QStringList pages;
            const QString name = QStringLiteral("conc%1").arg(n) + z.code + QStringLiteral(".htm");
            // writePage does not test names, so a zone code unfit for a file name is stopped here.
            // The remaining zones are still written, but the run reports failure.
            if (!safeName(name)) {
                ok = fail(QStringLiteral("Código de zona inválido: %1").arg(z.code));
                continue;
            }
            ok = writePage(site.folder, name, raceList(site, n, rs, &z, &pages)) && ok;
            placeholders(site.folder, pages);
        }
    return ok && g_error.isEmpty();
}

// These three take folder and version from the settings and leave the work to the overloads that
// receive a Site.
bool writeSiteWithoutZones(Db &db, const QString &clubName) { return writeSiteWithoutZones(db, Site::fromSettings(clubName)); }
bool writeIndexWithZones(Db &db, const QString &clubName) { return writeIndexWithZones(db, Site::fromSettings(clubName)); }
bool writeListsWithZones(Db &db, const QString &clubName) { return writeListsWithZones(db, Site::fromSettings(clubName)); }

} // namespace zrm::racelist

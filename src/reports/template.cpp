/*
 * Reads a report template from XML into a Template, refusing anything it does not recognise.
 * load() turns a name into a file and hands its bytes to parse(), which runs a Reader over them;
 * the Reader walks the elements once, filling the page, font, sheet, groups and bands as it meets
 * them. Expressions are compiled on the way, and the aggregates found in element expressions are
 * collected in the Template with a scope name. Once the whole file is read, finish() resolves
 * those names and checks that everything fits the paper. Faults inside the Reader travel as
 * exceptions, and parse() turns them into an error text.
 */
#include "reports/template.h"

#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace zrm::reports {

// The names match the top-level tags, except for the two group bands: the template writes those as
// <header> and <footer> inside <group>.
QString Band::label() const
{
    switch (kind) {
    case Title: return QStringLiteral("title");
    case PageHeader: return QStringLiteral("pageheader");
    case GroupHeader: return QStringLiteral("groupheader");
    case Detail: return QStringLiteral("detail");
    case GroupFooter: return QStringLiteral("groupfooter");
    case Summary: return QStringLiteral("summary");
    case PageFooter: return QStringLiteral("pagefooter");
    }
    return {};
}

// Landscape swaps the two sides: A4 is 210 × 297 mm upright and 297 × 210 here. The fit checks in
// finish() measure against this turned size.
QSizeF Template::pageMm() const
{
    const QSizeF s = pageSize.size(QPageSize::Millimeter);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

// Registers an aggregate met while an expression is parsed and returns its index in the list. One
// without a scope takes that of the band being read, which band() sets beforehand. The -1 is
// provisional until finish() resolves the name.
int Template::addAggregate(Aggregate a)
{
    if (a.scope.isEmpty())
        a.scope = pendingScope_;
    aggregates.append(Agg{a, -1});
    return int(aggregates.size() - 1);
}

namespace {

// Thrown by Reader::fail() and caught in Template::parse(). A line of 0 means the fault belongs to
// no single line, and the message then leaves the line out.
struct Fault {
    int line;
    QString message;
};

// Walks the XML forward only, so each handler must read the attributes it needs before moving to
// the children, and must read up to its own end tag before returning. A handler that stopped early
// would leave its end tag to the caller's next(), which would take it for the end of the parent.
class Reader {
public:
    Reader(const QByteArray &xml, Template &t) : x_(xml), t_(t) {}

    void run()
    {
        // Passes over the XML declaration and any comments ahead of the root element.
        while (!x_.atEnd() && !x_.isStartElement())
            x_.readNext();
        if (x_.hasError() || !x_.isStartElement())
            fail(x_.hasError() ? x_.errorString() : QStringLiteral("o ficheiro está vazio"));
        if (x_.name() != QLatin1String("report"))
            fail(QStringLiteral("o elemento principal tem de ser <report>, não <%1>").arg(x_.name().toString()));
        // A name attribute is accepted on the root but not read: the template's name is the one
        // given to parse().
        allow({"name"});
        while (next()) {
            const QString tag = x_.name().toString();
            if (tag == QLatin1String("page"))
                page();
            else if (tag == QLatin1String("font")) {
                allow({"family", "size", "bold", "italic", "underline"});
                // Elements copy t_.font when they are read, so a <font> changes only the bands
                // that come after it. Attributes it leaves out keep their earlier values.
                t_.font = font(t_.font);
                skip();
            } else if (tag == QLatin1String("sheet"))
                sheet();
            else if (tag == QLatin1String("title"))
                band(t_.title, Band::Title, QStringLiteral("report"));
            else if (tag == QLatin1String("pageheader"))
                band(t_.pageHeader, Band::PageHeader, QStringLiteral("page"));
            else if (tag == QLatin1String("detail"))
                band(t_.detail, Band::Detail, QStringLiteral("report"));
            else if (tag == QLatin1String("summary"))
                band(t_.summary, Band::Summary, QStringLiteral("report"));
            else if (tag == QLatin1String("pagefooter"))
                band(t_.pageFooter, Band::PageFooter, QStringLiteral("page"));
            else if (tag == QLatin1String("group"))
                group();
            else
                fail(QStringLiteral("elemento <%1> desconhecido").arg(tag));
        }
        if (x_.hasError())
            fail(x_.errorString());
        // Runs last because groups and margins may be written after the bands that depend on them.
        finish();
    }

private:
    [[noreturn]] void fail(const QString &m, int line = -1)
    {
        // The default of -1 means the reader's present line. Checks made after the reader has
        // moved on pass a remembered line instead, or 0 for none.
        throw Fault{line >= 0 ? line : int(x_.lineNumber()), m};
    }

    // The next child start element of the current element; false at its end.
    bool next()
    {
        // An end tag met here closes the current element, given that each child has been read to
        // its own end. Whitespace and comments are passed over, but stray text is a fault.
        while (!x_.atEnd()) {
            x_.readNext();
            if (x_.isStartElement())
                return true;
            if (x_.isEndElement())
                return false;
            if (x_.isCharacters() && !x_.isWhitespace())
                fail(QStringLiteral("texto \"%1\" fora de um elemento").arg(x_.text().toString().trimmed()));
        }
        if (x_.hasError())
            fail(x_.errorString());
        return false;
    }
    void skip()
    {
        // Finishes an element that takes no children; being built on next(), it refuses text
        // inside it as well.
        if (next())
            fail(QStringLiteral("<%1> não leva elementos dentro").arg(x_.name().toString()));
    }

    void allow(std::initializer_list<const char *> names)
    {
        // A misspelt attribute stops the reading with a message instead of being ignored and
        // leaving a default in force.
        for (const QXmlStreamAttribute &a : x_.attributes()) {
            bool ok = false;
            for (const char *n : names)
                ok = ok || a.name() == QLatin1String(n);
            if (!ok)
                fail(QStringLiteral("<%1> não tem o atributo \"%2\"").arg(x_.name().toString(), a.name().toString()));
        }
    }

    bool has(const char *n) const { return x_.attributes().hasAttribute(QLatin1String(n)); }
    // A missing attribute and an empty one both give an empty string here, so callers that must
    // tell them apart ask has() first.
    QString attr(const char *n) const { return x_.attributes().value(QLatin1String(n)).toString(); }

    double number(const char *n, double fallback, bool required = false, bool allowNegative = false)
    {
        if (!has(n)) {
            if (required)
                fail(QStringLiteral("<%1> precisa do atributo \"%2\"").arg(x_.name().toString(), QLatin1String(n)));
            // The fallback is returned without the range check below.
            return fallback;
        }
        bool ok = false;
        const double v = attr(n).trimmed().toDouble(&ok);   // always the C locale
        if (!ok || !qIsFinite(v) || (!allowNegative && v < 0) || qAbs(v) > 10000)
            fail(QStringLiteral("o atributo \"%1\" de <%2> tem de ser um número%3, não \"%4\"")
                     .arg(QLatin1String(n), x_.name().toString(),
                          allowNegative ? QString() : QStringLiteral(" não negativo"), attr(n)));
        return v;
    }

    int integer(const char *n, int min, int max)
    {
        // Unlike number(), there is no fallback: the attribute is required, and both limits are
        // themselves allowed.
        if (!has(n))
            fail(QStringLiteral("<%1> precisa do atributo \"%2\"").arg(x_.name().toString(), QLatin1String(n)));
        bool ok = false;
        const int v = attr(n).trimmed().toInt(&ok);
        if (!ok || v < min || v > max)
            fail(QStringLiteral("o atributo \"%1\" de <%2> tem de ser um número inteiro de %3 a %4, não \"%5\"")
                     .arg(QLatin1String(n), x_.name().toString())
                     .arg(min)
                     .arg(max)
                     .arg(attr(n)));
        return v;
    }

    bool flag(const char *n, bool fallback)
    {
        if (!has(n))
            return fallback;
        const QString v = attr(n).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("0"))
            return false;
        // No return is needed after this, since fail() is declared noreturn; expr() and element()
        // end the same way.
        fail(QStringLiteral("o atributo \"%1\" tem de ser true ou false, não \"%2\"").arg(QLatin1String(n), attr(n)));
    }

    QColor color(const char *n, const QColor &fallback)
    {
        if (!has(n))
            return fallback;
        const QColor c = QColor::fromString(attr(n).trimmed());
        if (!c.isValid())
            fail(QStringLiteral("cor \"%1\" inválida").arg(attr(n)));
        return c;
    }

    std::shared_ptr<const Expr> expr(const char *n, AggregateSink *sink)
    {
        const QString text = attr(n);
        // An empty expression is reported here under its attribute's name, before the parser sees
        // it.
        if (text.trimmed().isEmpty())
            fail(QStringLiteral("o atributo \"%1\" está vazio").arg(QLatin1String(n)));
        try {
            return Expr::parse(text, sink);
        } catch (const ExprError &e) {
            // Turns the parser's exception into a Fault, the only type parse() catches, and so
            // adds the line number.
            fail(QStringLiteral("expressão inválida em \"%1\": %2").arg(QLatin1String(n), e.message()));
        }
    }

    // Takes the inherited font by value and overrides only what the element states. The face is
    // called "family" on <font> and "font" on <text>; each tag's allow() list admits just one of
    // the two.
    FontSpec font(FontSpec f)
    {
        if (has("family")) {
            f.family = attr("family").trimmed();
            if (f.family.isEmpty())
                fail(QStringLiteral("o atributo \"family\" está vazio"));
        }
        if (has("font")) {
            f.family = attr("font").trimmed();
            if (f.family.isEmpty())
                fail(QStringLiteral("o atributo \"font\" está vazio"));
        }
        f.size = number("size", f.size);
        // Stricter than number(), which would let a size of 0 through.
        if (f.size < 1 || f.size > 200)
            fail(QStringLiteral("tamanho de letra %1 fora de 1 a 200").arg(attr("size")));
        f.bold = flag("bold", f.bold);
        f.italic = flag("italic", f.italic);
        f.underline = flag("underline", f.underline);
        return f;
    }

    void page()
    {
        allow({"size", "width", "height", "orientation", "margins"});
        // Explicit measures win over a size name given alongside them, and stating one of the two
        // makes the other required.
        if (has("width") || has("height")) {
            const double w = number("width", 0, true), h = number("height", 0, true);
            if (w < 20 || h < 20)
                fail(QStringLiteral("página de %1 × %2 mm pequena demais").arg(w).arg(h));
            t_.pageSize = QPageSize(QSizeF(w, h), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        } else if (has("size")) {
            const QString s = attr("size").trimmed().toUpper();
            static const struct { const char *n; QPageSize::PageSizeId id; } sizes[] = {
                {"A3", QPageSize::A3}, {"A4", QPageSize::A4}, {"A5", QPageSize::A5}, {"A6", QPageSize::A6},
                {"LETTER", QPageSize::Letter}, {"LEGAL", QPageSize::Legal}};
            bool found = false;
            for (const auto &z : sizes) {
                if (s == QLatin1String(z.n)) {
                    t_.pageSize = QPageSize(z.id);
                    found = true;
                }
            }
            if (!found)
                fail(QStringLiteral("tamanho de página \"%1\" desconhecido (A3, A4, A5, A6, Letter, Legal, ou width e height)")
                         .arg(attr("size")));
        }
        if (has("orientation")) {
            const QString o = attr("orientation").trimmed().toLower();
            if (o == QLatin1String("portrait"))
                t_.orientation = QPageLayout::Portrait;
            else if (o == QLatin1String("landscape"))
                t_.orientation = QPageLayout::Landscape;
            else
                fail(QStringLiteral("orientação \"%1\" desconhecida (portrait ou landscape)").arg(attr("orientation")));
        }
        if (has("margins")) {
            // Spaces and commas both separate, alone or mixed, so "10, 15 10 20" gives left 10,
            // top 15, right 10 and bottom 20. A single value serves all four sides.
            const QStringList parts = attr("margins").split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
            QList<double> m;
            for (const QString &p : parts) {
                bool ok = false;
                const double v = p.toDouble(&ok);
                if (!ok || v < 0 || v > 200)
                    fail(QStringLiteral("margens \"%1\" inválidas").arg(attr("margins")));
                m << v;
            }
            if (m.size() == 1)
                t_.margins = QMarginsF(m[0], m[0], m[0], m[0]);
            else if (m.size() == 4)
                t_.margins = QMarginsF(m[0], m[1], m[2], m[3]);
            else
                fail(QStringLiteral("margens \"%1\": um valor, ou quatro (esquerda cima direita baixo)").arg(attr("margins")));
        }
        skip();
    }

    void sheet()
    {
        allow({"columns", "rows", "width", "height", "hgap", "vgap", "left", "top", "order"});
        Sheet s;
        s.columns = integer("columns", 1, 50);
        s.rows = integer("rows", 1, 100);
        s.width = number("width", 0, true);
        s.height = number("height", 0, true);
        // number() accepts 0, so empty labels have to be refused separately.
        if (s.width <= 0 || s.height <= 0)
            fail(QStringLiteral("a etiqueta precisa de largura e altura"));
        s.hgap = number("hgap", 0);
        s.vgap = number("vgap", 0);
        s.left = number("left", 0);
        s.top = number("top", 0);
        if (has("order")) {
            const QString o = attr("order").trimmed().toLower();
            if (o == QLatin1String("across"))
                s.across = true;
            else if (o == QLatin1String("down"))
                s.across = false;
            else
                fail(QStringLiteral("ordem \"%1\" desconhecida (across ou down)").arg(attr("order")));
        }
        // Kept for finish(), which checks the sheet when the reader already stands at the end of
        // the file.
        sheetLine_ = int(x_.lineNumber());
        t_.sheet = s;
        skip();
    }

    void group()
    {
        allow({"name", "expr", "newpage", "reprint"});
        Group g;
        g.name = attr("name").trimmed().toLower();
        // Unnamed groups are numbered by position: the second group in the file becomes "group2".
        // The duplicate check below covers these made-up names too.
        if (g.name.isEmpty())
            g.name = QStringLiteral("group%1").arg(t_.groups.size() + 1);
        for (const Group &o : t_.groups)
            if (o.name == g.name)
                fail(QStringLiteral("dois grupos com o nome \"%1\"").arg(g.name));
        // These two names are scopes of their own in finish(), so a group called "page" could
        // never be reached by an aggregate.
        if (g.name == QLatin1String("report") || g.name == QLatin1String("page"))
            fail(QStringLiteral("\"%1\" não pode ser nome de grupo").arg(g.name));
        if (!has("expr"))
            fail(QStringLiteral("<group> precisa do atributo \"expr\""));
        g.expr = expr("expr", nullptr);
        g.newPage = flag("newpage", false);
        g.reprint = flag("reprint", false);
        // The group joins the list before its bands are read and is then reached by index.
        const int index = int(t_.groups.size());
        t_.groups.append(g);
        while (next()) {
            const QString tag = x_.name().toString();
            Group &gg = t_.groups[index];
            if (tag == QLatin1String("header"))
                band(gg.header, Band::GroupHeader, gg.name);
            else if (tag == QLatin1String("footer"))
                band(t_.groups[index].footer, Band::GroupFooter, gg.name);
            else
                fail(QStringLiteral("<group> só leva <header> e <footer>, não <%1>").arg(tag));
            // Must follow band(), which replaces the whole Band and would wipe an index set
            // earlier.
            t_.groups[index].header.group = index;
            t_.groups[index].footer.group = index;
        }
    }

    void band(Band &b, Band::Kind kind, const QString &defaultScope)
    {
        allow({"height", "printwhen"});
        if (b.present)
            fail(QStringLiteral("a banda <%1> aparece duas vezes").arg(x_.name().toString()));
        Band nb;
        nb.kind = kind;
        nb.present = true;
        // Remembered now because the loop below moves the reader on, after which has() would look
        // at another element's attributes.
        const bool hasHeight = has("height");
        nb.height = number("height", 0);
        const int bandLine = int(x_.lineNumber());
        const QString bandTag = x_.name().toString();
        // Set before the elements are parsed, so that a sum without a scope in a group's footer
        // totals that group, and one in the page footer totals the page.
        scope(defaultScope);
        if (has("printwhen"))
            nb.printWhen = expr("printwhen", nullptr);
        double bottom = 0;
        while (next()) {
            Element e = element();
            // A line has no rectangle, so its lower end counts, whichever way it is drawn. The
            // 0.01 mm in the test below absorbs rounding in the decimal measures.
            const double eb = e.kind == Element::Line ? qMax(e.segment.y1(), e.segment.y2()) : e.rect.bottom();
            if (hasHeight && eb > nb.height + 0.01)
                fail(QStringLiteral("o elemento sai da banda <%1> (%2 mm abaixo de %3 mm)")
                         .arg(bandTag).arg(eb).arg(nb.height),
                     e.line);
            bottom = qMax(bottom, eb);
            nb.elements.append(e);
        }
        // Without a stated height the band ends at its lowest element: one at y 2 with height 5
        // and another at y 6 with height 4 give 10 mm.
        if (!hasHeight)
            nb.height = bottom;
        Q_UNUSED(bandLine);
        // Stored only once the band is complete; until then b.present stays false.
        b = nb;
    }

    void scope(const QString &s) { t_.setDefaultScope(s); }

    Element element()
    {
        Element e;
        // Taken at the start tag, since a text running over several lines would leave the reader
        // further down when a fault is found.
        e.line = int(x_.lineNumber());
        e.font = t_.font;
        const QString tag = x_.name().toString();
        if (tag == QLatin1String("text")) {
            allow({"name", "x", "y", "w", "h", "expr", "format", "align", "valign", "font", "size", "bold",
                   "italic", "underline", "stretch", "color", "printwhen"});
            e.kind = Element::Text;
            rect(e);
            // Passing the template as sink is what registers any aggregates of this expression
            // through addAggregate().
            if (has("expr"))
                e.expr = expr("expr", &t_);
            e.format = attr("format");
            e.font = font(e.font);
            e.stretch = flag("stretch", false);
            e.color = color("color", e.color);
            Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
            if (has("align")) {
                const QString a = attr("align").trimmed().toLower();
                if (a == QLatin1String("left")) h = Qt::AlignLeft;
                else if (a == QLatin1String("center") || a == QLatin1String("centre")) h = Qt::AlignHCenter;
                else if (a == QLatin1String("right")) h = Qt::AlignRight;
                else fail(QStringLiteral("alinhamento \"%1\" desconhecido (left, center, right)").arg(attr("align")));
            }
            if (has("valign")) {
                const QString a = attr("valign").trimmed().toLower();
                if (a == QLatin1String("top")) v = Qt::AlignTop;
                else if (a == QLatin1String("middle") || a == QLatin1String("center")) v = Qt::AlignVCenter;
                else if (a == QLatin1String("bottom")) v = Qt::AlignBottom;
                else fail(QStringLiteral("alinhamento vertical \"%1\" desconhecido (top, middle, bottom)").arg(attr("valign")));
            }
            e.align = h | v;
            // Has to come before the content is read, while the attributes of the start tag are
            // still at hand.
            common(e);
            // The element's content is its literal text.
            QString literal;
            // Text can arrive in several pieces, for example around a comment, so they are joined
            // until the end tag. This loop also does the work of skip(), which would refuse the
            // text.
            while (!x_.atEnd()) {
                x_.readNext();
                if (x_.isCharacters())
                    literal += x_.text();
                else if (x_.isStartElement())
                    fail(QStringLiteral("<text> não leva elementos dentro"));
                else if (x_.isEndElement())
                    break;
            }
            if (x_.hasError())
                fail(x_.errorString());
            // Whitespace alone does not count as text, so an element with an expression may have
            // its end tag on the next line.
            if (e.expr && !literal.trimmed().isEmpty())
                fail(QStringLiteral("<text> tem expressão e texto ao mesmo tempo"), e.line);
            e.literal = literal.trimmed();
            return e;
        }
        if (tag == QLatin1String("image")) {
            allow({"name", "x", "y", "w", "h", "expr", "printwhen"});
            e.kind = Element::Image;
            rect(e);
            if (!has("expr"))
                fail(QStringLiteral("<image> precisa do atributo \"expr\" (o nome do ficheiro, p. ex. MYUDFB(nome_imagem))"));
            e.expr = expr("expr", &t_);
            common(e);
            skip();
            return e;
        }
        if (tag == QLatin1String("line")) {
            allow({"name", "x1", "y1", "x2", "y2", "width", "color", "printwhen"});
            e.kind = Element::Line;
            e.segment = QLineF(number("x1", 0, true), number("y1", 0, true), number("x2", 0, true), number("y2", 0, true));
            e.penWidth = number("width", e.penWidth);
            e.color = color("color", e.color);
            common(e);
            skip();
            return e;
        }
        if (tag == QLatin1String("box")) {
            allow({"name", "x", "y", "w", "h", "width", "color", "fill", "printwhen"});
            e.kind = Element::Box;
            rect(e);
            e.penWidth = number("width", e.penWidth);
            e.color = color("color", e.color);
            // With no fill attribute the colour stays invalid, which tells an unfilled box from
            // one filled with a real colour.
            e.fill = color("fill", QColor());
            common(e);
            skip();
            return e;
        }
        fail(QStringLiteral("elemento <%1> desconhecido numa banda (text, image, line, box)").arg(tag));
    }

    void rect(Element &e)
    {
        e.rect = QRectF(number("x", 0, true), number("y", 0, true), number("w", 0, true), number("h", 0, true));
        // Zero passes number() but would give an element with no area.
        if (e.rect.width() <= 0 || e.rect.height() <= 0)
            fail(QStringLiteral("<%1> precisa de largura e altura").arg(x_.name().toString()));
    }

    void common(Element &e)
    {
        e.name = attr("name");
        if (has("printwhen"))
            e.printWhen = expr("printwhen", &t_);
    }

    void finish()
    {
        // Resolves scope names to numbers: -1 for the whole report, -2 for the page, and 0 upwards
        // for a position in the group list. Doing it here lets a title sum over a group that is
        // declared further down.
        for (Template::Agg &a : t_.aggregates) {
            const QString s = a.def.scope;
            if (s == QLatin1String("report"))
                a.scope = -1;
            else if (s == QLatin1String("page"))
                a.scope = -2;
            else {
                // Marks a name not found yet; no aggregate leaves the loop with this value,
                // because the check below stops the reading.
                a.scope = -3;
                for (int i = 0; i < t_.groups.size(); ++i)
                    if (t_.groups[i].name == s)
                        a.scope = i;
                if (a.scope == -3)
                    fail(QStringLiteral("sum()/count() sobre o grupo \"%1\", que não existe").arg(s), 0);
            }
        }
        if (t_.sheet) {
            if (t_.title.present || t_.pageHeader.present || t_.summary.present || t_.pageFooter.present
                || !t_.groups.isEmpty())
                fail(QStringLiteral("um modelo de etiquetas (<sheet>) só tem a banda <detail>, a etiqueta"), sheetLine_);
            if (!t_.detail.present)
                fail(QStringLiteral("o modelo de etiquetas não tem <detail>"), sheetLine_);
            const Sheet &s = *t_.sheet;
            for (const Element &e : t_.detail.elements) {
                // Normalized so that a line drawn from right to left or upwards still gives its
                // true right and bottom edges.
                const QRectF r = e.kind == Element::Line ? QRectF(e.segment.p1(), e.segment.p2()).normalized() : e.rect;
                if (r.right() > s.width + 0.01 || r.bottom() > s.height + 0.01)
                    fail(QStringLiteral("o elemento sai da etiqueta de %1 × %2 mm").arg(s.width).arg(s.height), e.line);
            }
            // Each label takes the full height set on the sheet, whatever height the band stated
            // or its elements reached.
            t_.detail.height = s.height;
            const QSizeF page = t_.pageMm();
            // Gaps count only between labels: three columns of 70 mm with no gap and no left
            // offset need 210 mm and just fit upright A4, while a gap of 2 mm makes it 214 and is
            // refused.
            if (s.left + s.columns * s.width + (s.columns - 1) * s.hgap > page.width() + 0.01
                || s.top + s.rows * s.height + (s.rows - 1) * s.vgap > page.height() + 0.01)
                fail(QStringLiteral("as etiquetas não cabem na folha de %1 × %2 mm").arg(page.width()).arg(page.height()),
                     sheetLine_);
        } else {
            if (!t_.detail.present && !t_.title.present && !t_.summary.present)
                fail(QStringLiteral("o modelo não tem bandas"), 0);
            const double body = t_.pageMm().height() - t_.margins.top() - t_.margins.bottom();
            // At least 5 mm must remain for the other bands. Upright A4 with 10 mm margins above
            // and below, a 20 mm header and a 10 mm footer leaves 297 - 20 - 30 = 247.
            if (body - t_.pageHeader.height - t_.pageFooter.height < 5)
                fail(QStringLiteral("as margens, o cabeçalho e o rodapé não deixam lugar na página"), 0);
        }
    }

    QXmlStreamReader x_;
    Template &t_;
    int sheetLine_ = 0;
};

} // namespace

std::optional<Template> Template::parse(const QByteArray &xml, const QString &name, QString *error)
{
    Template t;
    t.name = name;
    try {
        Reader(xml, t).run();
    } catch (const Fault &f) {
        // The caller may pass no error pointer, and then learns of the failure only from the empty
        // result.
        if (error)
            *error = f.line > 0 ? QStringLiteral("Modelo \"%1\", linha %2: %3").arg(name).arg(f.line).arg(f.message)
                                : QStringLiteral("Modelo \"%1\": %2").arg(name, f.message);
        return std::nullopt;
    }
    // The default scope has meaning only while bands are being read, so the finished template does
    // not carry the last one along.
    t.pendingScope_.clear();
    return t;
}

// Accepts 1 to 40 unaccented letters, digits and underscores, so a name cannot hold a slash or a
// dot and lead out of the forms folder. Any other name gives an empty string, which load() reports
// as not being a template name.
QString Template::fileOf(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,40}$"));
    if (!plain.match(name).hasMatch())
        return {};
    return paths::inProgram(QStringLiteral("forms/") + name + QStringLiteral(".xml"));
}

std::optional<Template> Template::load(const QString &name, QString *error)
{
    const QString file = fileOf(name);
    if (file.isEmpty()) {
        if (error)
            *error = QStringLiteral("\"%1\" não é um nome de modelo de relatório.").arg(name);
        return std::nullopt;
    }
    QFile f(file);
    // The isFile() test turns away a folder that happens to bear the template's name.
    if (!QFileInfo(file).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("O modelo de relatório \"%1\" não existe na pasta forms.").arg(name);
        return std::nullopt;
    }
    // Checked before readAll(), so an oversized file is never brought into memory; exactly 4194304
    // bytes still passes.
    if (f.size() > 4 * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("O modelo de relatório \"%1\" é grande demais.").arg(name);
        return std::nullopt;
    }
    return parse(f.readAll(), name, error);
}

} // namespace zrm::reports

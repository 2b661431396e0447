/*
 * Turns a template and its rows into pages of positioned items. The engine is itself the Env its
 * expressions read, so the current row, page number and accumulators must be set before a band is
 * measured or placed. Bands are measured, moved to a new page if they don't fit, then placed as
 * items on the last page. Texts that use page numbers stay empty until all pages exist and are
 * filled in at the end. A fault anywhere unwinds as LayoutFault to layout(), which turns it into a
 * message and no document.
 */
#include "reports/layout.h"

#include "platform/store.h"
#include "reports/fonts.h"

#include <QSet>
#include <vector>

namespace zrm::reports {

namespace {

// Slack in mm, so that rounding in added heights does not break the page before a band that fits
// exactly.
constexpr double kEps = 1e-6;

struct LayoutFault {
    int line;
    QString message;
};

QString rtrim(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return n == s.size() ? s : s.left(n);
}

// Tries the exact key first, then scans the row ignoring case, for rows whose keys are not in
// lower case.
QVariant findIn(const Row &r, const QString &lower, bool *found)
{
    auto it = r.constFind(lower);
    if (it != r.cend()) {
        *found = true;
        return it.value();
    }
    for (auto i = r.cbegin(); i != r.cend(); ++i) {
        if (i.key().compare(lower, Qt::CaseInsensitive) == 0) {
            *found = true;
            return i.value();
        }
    }
    *found = false;
    return {};
}

class Engine : public Env {
public:
    // Template and data are held by reference and must outlive the engine. There is one
    // accumulator per aggregate slot, at the same index.
    Engine(const Template &t, const Data &d) : t_(t), d_(d)
    {
        acc_.resize(t.aggregates.size());
        doc_.name = t.name;
        doc_.pageSize = t.pageSize;
        doc_.orientation = t.orientation;
        doc_.size = t.pageMm();
    }

    Document run()
    {
        if (t_.isLabels())
            labels();
        else
            report();
        resolveDeferred();
        // Read after resolveDeferred(), which may still meet unknown names. The set has no fixed
        // order, hence the sort.
        QStringList unknown(unknown_.cbegin(), unknown_.cend());
        unknown.sort();
        doc_.unknownNames = unknown;
        // Moves the document out, so an engine runs once.
        return std::move(doc_);
    }

    // Env
    QVariant name(const QString &lower, bool *found) override
    {
        // A column hides a parameter of the same name. Without a row (row_ is -1) only parameters
        // are left.
        if (row_ >= 0) {
            QVariant v = findIn(d_.rows.at(row_), lower, found);
            if (*found)
                return v;
        }
        return param(lower, found);
    }

    QVariant related(const QString &alias, const QString &column, bool *found) override
    {
        if (row_ < 0) {
            *found = false;
            return {};
        }
        const Row &r = d_.rows.at(row_);
        QVariant v = findIn(r, alias + QLatin1Char('.') + column, found);
        if (*found)
            return v;
        if (!d_.lookup) {
            unknown_.insert(alias + QLatin1Char('.') + column);
            return {};
        }
        // The lookup depends on the whole row, so its results are kept for one row only. Stepping
        // back a row for a group footer empties the cache too. relatedRow_ starts at -2, which
        // matches no row.
        if (relatedRow_ != row_) {
            related_.clear();
            relatedRow_ = row_;
        }
        auto it = related_.find(alias);
        if (it == related_.end())
            it = related_.insert(alias, d_.lookup(alias, r));
        v = findIn(it.value(), column, found);
        *found = true;   // a missing related row reads blank
        return v;
    }

    QVariant param(const QString &lower, bool *found) override
    {
        const Store &s = Store::instance();
        if (s.contains(lower)) {
            *found = true;
            return s.value(lower);   // data: never evaluated
        }
        *found = false;
        unknown_.insert(lower);
        return {};
    }

    int page() override { return pageNo_; }
    int pages() override { return pageTotal_; }

    QVariant aggregate(int slot) override
    {
        const Acc &a = acc_.at(slot);
        if (t_.aggregates.at(slot).def.kind == Aggregate::Count)
            return QVariant::fromValue(Decimal(a.count, 0));
        return QVariant::fromValue(a.sum);
    }

private:
    struct Acc {
        Decimal sum;
        qint64 count = 0;
    };
    // A text waiting for the page total, with the state it must be evaluated in. Page and item are
    // indexes because the lists still grow; acc is a copy because the sums run on.
    struct Deferred {
        int page, item, row, pageNo;
        const Element *element;
        std::vector<Acc> acc;
    };
    // Both vectors run parallel to the band's elements. Labels pass an empty Measure, which
    // place() reads as no shift and no growth.
    struct Measure {
        double height = 0;
        std::vector<double> shift;     // per element: how far it moves down
        std::vector<double> grown;     // per element: its height (stretched texts grow)
    };

    // ------------------------------------------------------------ evaluation

    QVariant eval(const Expr &e, int line)
    {
        try {
            return e.eval(*this);
        } catch (const ExprError &err) {
            // Adds the template line to the fault. Callers without a line pass 0, and layout()
            // then leaves it out of the message.
            throw LayoutFault{line, err.message()};
        }
    }

    bool when(const std::shared_ptr<const Expr> &e, int line)
    {
        return !e || value::toBool(eval(*e, line));
    }

    // Trailing spaces of a computed text are dropped, so padded columns neither wrap nor upset
    // right alignment; a literal is returned as it stands.
    QString textOf(const Element &e)
    {
        if (!e.expr)
            return e.literal;
        const QVariant v = eval(*e.expr, e.line);
        try {
            return rtrim(e.format.isEmpty() ? value::display(v) : value::format(v, e.format));
        } catch (const ExprError &err) {
            throw LayoutFault{e.line, err.message()};
        }
    }

    // Adds the current row to every slot, so it must run once per counted row, with row_ already
    // set. The count rises for sums too but is read only for count().
    void accumulate()
    {
        for (int i = 0; i < t_.aggregates.size(); ++i) {
            const Template::Agg &a = t_.aggregates.at(i);
            Acc &acc = acc_[size_t(i)];
            ++acc.count;
            if (a.def.kind == Aggregate::Sum) {
                const QVariant v = eval(*a.def.arg, 0);
                try {
                    acc.sum += value::toDecimal(v);
                } catch (const ExprError &err) {
                    throw LayoutFault{0, QStringLiteral("sum(%1): %2").arg(a.def.arg->text(), err.message())};
                }
            }
        }
    }

    // The scope is a group's index, or -2 for the page.
    void resetScope(int scope)
    {
        for (int i = 0; i < t_.aggregates.size(); ++i)
            if (t_.aggregates.at(i).scope == scope)
                acc_[size_t(i)] = Acc();
    }

    // ------------------------------------------------------------ bands

    Measure measure(const Band &b)
    {
        Measure m;
        const size_t n = size_t(b.elements.size());
        m.shift.assign(n, 0.0);
        m.grown.resize(n);
        double extraMax = 0;
        std::vector<std::pair<const Element *, double>> stretched;
        for (size_t i = 0; i < n; ++i) {
            const Element &e = b.elements.at(qsizetype(i));
            m.grown[i] = e.rect.height();
            if (e.kind != Element::Text || !e.stretch)
                continue;
            const double need = fonts::wrappedHeightMm(e.font, textOf(e), e.rect.width(), e.align);
            if (need > e.rect.height() + kEps) {
                m.grown[i] = need;
                stretched.emplace_back(&e, need - e.rect.height());
                extraMax = qMax(extraMax, need - e.rect.height());
            }
        }
        if (!stretched.empty()) {
            for (size_t i = 0; i < n; ++i) {
                const Element &e = b.elements.at(qsizetype(i));
                // A line is positioned by its segment, which may be drawn upwards, so its upper
                // end counts as the top.
                const double top = e.kind == Element::Line ? qMin(e.segment.y1(), e.segment.y2()) : e.rect.top();
                for (const auto &s : stretched)
                    if (&e != s.first && top >= s.first->rect.bottom() - kEps)
                        m.shift[i] = qMax(m.shift[i], s.second);
            }
        }
        m.height = b.height + extraMax;
        return m;
    }

    // Appends the band's items to the last page, which must exist. Expressions are read from the
    // current row and sums; origin is the band's top left corner in mm on the page.
    void place(const Band &b, const QPointF &origin, const Measure &m, const QString &label)
    {
        Page &page = doc_.pages.last();
        for (qsizetype i = 0; i < b.elements.size(); ++i) {
            const Element &e = b.elements.at(i);
            if (!when(e.printWhen, e.line))
                continue;
            const QPointF at = origin + QPointF(0, m.shift.empty() ? 0.0 : m.shift[size_t(i)]);
            Item it;
            it.band = label;
            it.name = e.name;
            it.color = e.color;
            switch (e.kind) {
            case Element::Text:
                it.kind = Item::Text;
                it.rect = QRectF(e.rect.topLeft() + at,
                                 QSizeF(e.rect.width(), m.grown.empty() ? e.rect.height() : m.grown[size_t(i)]));
                it.font = e.font;
                it.align = e.align;
                it.wrap = e.stretch;
                if (e.expr && e.expr->usesPages()) {
                    // The item's index is the list's present size, because the item is appended
                    // right after the switch. No path may skip that append once the entry is
                    // pushed.
                    deferred_.push_back({int(doc_.pages.size() - 1), int(page.items.size()), row_, pageNo_, &e,
                                         std::vector<Acc>(acc_)});
                    it.text = QString();
                } else {
                    it.text = textOf(e);
                }
                break;
            case Element::Image: {
                it.kind = Item::Image;
                it.rect = e.rect.translated(at);
                const QVariant v = eval(*e.expr, e.line);
                // A column holding bytes is the picture itself; any other value is taken as the
                // picture's name.
                if (v.typeId() == QMetaType::QByteArray)
                    it.imageData = v.toByteArray();
                else
                    it.image = value::display(v).trimmed();
                if (it.image.isEmpty() && it.imageData.isEmpty())
                    continue;   // no picture: nothing printed
                break;
            }
            case Element::Line:
                it.kind = Item::Line;
                it.line = e.segment.translated(at);
                it.penWidth = e.penWidth;
                break;
            case Element::Box:
                it.kind = Item::Box;
                it.rect = e.rect.translated(at);
                it.penWidth = e.penWidth;
                it.fill = e.fill;
                break;
            }
            page.items.append(it);
        }
    }

    static QString labelOf(const Band &b, const Template &t)
    {
        if (b.group >= 0 && (b.kind == Band::GroupHeader || b.kind == Band::GroupFooter))
            return b.label() + QLatin1Char(':') + t.groups.at(b.group).name;
        return b.label();
    }

    // ------------------------------------------------------------ reports

    double bodyBottom() const
    {
        return doc_.size.height() - t_.margins.bottom() - (t_.pageFooter.present ? t_.pageFooter.height : 0.0);
    }

    void startPage()
    {
        doc_.pages.append(Page());
        ++pageNo_;
        // Page sums restart here, after finishPage() has printed them in the old footer and before
        // the new page's bands read them.
        resetScope(-2);
        y_ = t_.margins.top();
        content_ = 0;
        if (pageNo_ == 1 && t_.title.present)
            fixedBand(t_.title, true);
        if (t_.pageHeader.present)
            fixedBand(t_.pageHeader, false);
        // Only groups already opened repeat their header. One whose own header is just being
        // placed is still inactive, so it is not printed twice.
        if (inBody_) {
            for (int g = 0; g < t_.groups.size(); ++g)
                if (active_[size_t(g)] && t_.groups.at(g).reprint && t_.groups.at(g).header.present)
                    fixedBand(t_.groups.at(g).header, false);
        }
    }

    void finishPage()
    {
        if (!t_.pageFooter.present)
            return;
        if (!when(t_.pageFooter.printWhen, 0))
            return;
        const Measure m = measure(t_.pageFooter);
        place(t_.pageFooter, QPointF(t_.margins.left(), bodyBottom()), m, labelOf(t_.pageFooter, t_));
    }

    // The footer must come first: startPage() appends the next page and clears the page sums.
    void pageBreak()
    {
        finishPage();
        startPage();
    }

    // A band placed where the page stands, with no break (title, headers).
    void fixedBand(const Band &b, bool counts)
    {
        if (!when(b.printWhen, 0))
            return;
        const Measure m = measure(b);
        place(b, QPointF(t_.margins.left(), y_), m, labelOf(b, t_));
        y_ += m.height;
        // Only the title counts as content. Headers do not, or a band too tall for the page would
        // break again on each new one.
        if (counts)
            ++content_;
    }

    // Prints a band at y_, breaking the page first if needed. A detail row is added to the sums
    // even when its band is absent or suppressed.
    void flowBand(const Band &b, bool isDetail = false)
    {
        if (!b.present || !when(b.printWhen, 0)) {
            if (isDetail)
                accumulate();
            return;
        }
        const Measure m0 = measure(b);
        // With the body ending at 275 and y_ at 270, a band of 6 breaks and one of 5 stays. If
        // nothing but headers stands on the page, a break would gain no room, so the band is
        // placed regardless.
        if (y_ + m0.height > bodyBottom() + kEps && content_ > 0)
            pageBreak();
        // After the break, so that the old page's footer leaves this row out and the new page
        // counts it; before placing, so that running sums include it.
        if (isDetail)
            accumulate();
        const Measure m = isDetail ? measure(b) : m0;   // running sums in a stretched text
        place(b, QPointF(t_.margins.left(), y_), m, labelOf(b, t_));
        y_ += m.height;
        ++content_;
    }

    QString groupKey(int g)
    {
        return value::key(eval(*t_.groups.at(g).expr, 0));
    }

    void report()
    {
        const int groups = int(t_.groups.size());
        const int rows = int(d_.rows.size());
        // Set before the first page starts, so that the title and page header can read the first
        // row.
        row_ = rows > 0 ? 0 : -1;
        active_.assign(size_t(groups), false);
        startPage();
        inBody_ = true;
        QStringList keys;
        for (int i = 0; i < rows; ++i) {
            row_ = i;
            QStringList now;
            for (int g = 0; g < groups; ++g)
                now << groupKey(g);
            // The outermost group whose key differs; every group inside it changes with it. Going
            // from A, 1, x to A, 2, x gives 1, so the third group closes and reopens although its
            // key is the same.
            int changed = groups;
            if (i == 0)
                changed = 0;
            else
                for (int g = 0; g < groups && changed == groups; ++g)
                    if (now.at(g) != keys.at(g))
                        changed = g;
            if (i > 0 && changed < groups) {
                // Footers go from the innermost group outwards, on the last row of the closing
                // groups and before their sums are reset. The groups are still active, so a page
                // break here repeats their headers with that row.
                row_ = i - 1;
                for (int g = groups - 1; g >= changed; --g)
                    flowBand(t_.groups.at(g).footer);
                row_ = i;
            }
            // All changed groups are closed before any header is placed, so a break in the loop
            // below repeats only headers already printed for the new row.
            for (int g = changed; g < groups; ++g)
                active_[size_t(g)] = false;
            for (int g = changed; g < groups; ++g) {
                resetScope(g);
                // A page that has only headers so far is used as it is, so no empty page comes
                // out.
                if (t_.groups.at(g).newPage && i > 0 && content_ > 0)
                    pageBreak();
                flowBand(t_.groups.at(g).header);
                active_[size_t(g)] = true;
            }
            keys = now;
            flowBand(t_.detail, true);
        }
        if (rows > 0) {
            row_ = rows - 1;
            for (int g = groups - 1; g >= 0; --g)
                flowBand(t_.groups.at(g).footer);
        }
        // A break before the summary must not repeat group headers. row_ stays on the last row,
        // which the summary and last page footer read.
        inBody_ = false;
        flowBand(t_.summary);
        finishPage();
    }

    // ------------------------------------------------------------ labels

    void labels()
    {
        const Sheet &s = *t_.sheet;
        const int perPage = s.columns * s.rows;
        const Measure none;
        int placed = 0;
        for (int i = 0; i < d_.rows.size(); ++i) {
            row_ = i;
            if (!when(t_.detail.printWhen, 0))
                continue;
            const int pos = placed % perPage;
            if (pos == 0) {
                doc_.pages.append(Page());
                ++pageNo_;
                resetScope(-2);
            }
            accumulate();
            const int col = s.across ? pos % s.columns : pos / s.rows;
            const int line = s.across ? pos / s.columns : pos % s.rows;
            const QPointF origin(s.left + col * (s.width + s.hgap), s.top + line * (s.height + s.vgap));
            place(t_.detail, origin, none, QStringLiteral("detail"));
            ++placed;
        }
    }

    // Evaluates the waiting texts now that the page total is known. It overwrites the row, page
    // number and sums with each entry's own, so nothing may be laid out after it.
    void resolveDeferred()
    {
        pageTotal_ = int(doc_.pages.size());
        for (Deferred &d : deferred_) {
            row_ = d.row;
            pageNo_ = d.pageNo;
            acc_ = d.acc;
            doc_.pages[d.page].items[d.item].text = textOf(*d.element);
        }
    }

    const Template &t_;
    const Data &d_;
    Document doc_;
    int row_ = -1;
    int relatedRow_ = -2;
    QHash<QString, Row> related_;
    int pageNo_ = 0;
    int pageTotal_ = 0;
    std::vector<Acc> acc_;
    std::vector<Deferred> deferred_;
    QSet<QString> unknown_;
    // In mm from the top of the page: where the next band goes.
    double y_ = 0;
    // Bands on the current page other than headers; pages break only when it is above zero.
    int content_ = 0;
    bool inBody_ = false;
    std::vector<bool> active_;   // groups whose header stands for the rows being printed
};

} // namespace

// On a fault the pages built so far are dropped. error may be null and is left untouched on
// success.
std::optional<Document> layout(const Template &t, const Data &data, QString *error)
{
    try {
        return Engine(t, data).run();
    } catch (const LayoutFault &f) {
        if (error)
            *error = f.line > 0 ? QStringLiteral("Modelo \"%1\", linha %2: %3").arg(t.name).arg(f.line).arg(f.message)
                                : QStringLiteral("Modelo \"%1\": %2").arg(t.name, f.message);
        return std::nullopt;
    }
}

std::optional<Document> layout(const QString &templateName, const Data &data, QString *error)
{
    auto t = Template::load(templateName, error);
    if (!t)
        return std::nullopt;
    return layout(*t, data, error);
}

} // namespace zrm::reports

#pragma once
// A report or label template: the file forms/<name>.xml (see forms/README.md).
//
//   QString error;
//   auto t = zrm::reports::Template::load("lassoci", &error);   // forms/lassoci.xml, any case
//   auto u = zrm::reports::Template::parse(xmlBytes, "test", &error);
//
// Lengths are millimetres; an element's position is relative to its band's top
// left corner (a label's top left corner in a label template). Font sizes are points.
#include "reports/expr.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

namespace zrm::reports {

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9.0;      // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &o) const
    {
        return family == o.family && size == o.size && bold == o.bold && italic == o.italic
            && underline == o.underline;
    }
};

struct Element {
    enum Kind { Text, Image, Line, Box } kind = Text;
    QString name;                              // the element's name attribute, for tests
    int line = 0;                              // line in the template file
    QRectF rect;                               // text, image, box
    QLineF segment;                            // line
    QString literal;                           // a text without expression
    std::shared_ptr<const Expr> expr;          // text value, image file name
    QString format;                            // picture applied to the value
    std::shared_ptr<const Expr> printWhen;     // printed only when true
    FontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool stretch = false;                      // wraps and grows down with its text
    double penWidth = 0.2;                     // mm (line, box border; 0 for no border)
    QColor color = Qt::black;
    QColor fill;                               // box: invalid for none
};

struct Band {
    enum Kind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter } kind = Detail;
    bool present = false;
    double height = 0;
    int group = -1;                            // group bands: index into Template::groups
    std::shared_ptr<const Expr> printWhen;
    QList<Element> elements;
    QString label() const;                     // "detail", "groupheader:<name>", ...
};

struct Group {
    QString name;
    std::shared_ptr<const Expr> expr;
    bool newPage = false;                      // each group after the first starts a page
    bool reprint = false;                      // its header repeats after a page break
    Band header, footer;
};

// Label templates: one label per row, across the sheet then down (or down then across).
struct Sheet {
    int columns = 1, rows = 1;
    double width = 0, height = 0;              // one label
    double hgap = 0, vgap = 0;                 // between labels
    double left = 0, top = 0;                  // first label's corner, from the paper's corner
    bool across = true;
};

struct Template : AggregateSink {
    QString name;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(10, 10, 10, 10);   // mm: left, top, right, bottom
    FontSpec font;
    Band title, pageHeader, detail, summary, pageFooter;
    QList<Group> groups;
    std::optional<Sheet> sheet;
    // Every sum()/count() of the template; scope resolved to
    // -1 report, -2 page, >= 0 a group index.
    struct Agg {
        Aggregate def;
        int scope = -1;
    };
    QList<Agg> aggregates;

    bool isLabels() const { return sheet.has_value(); }
    QSizeF pageMm() const;                     // paper size as oriented

    // A template from XML; nullopt with *error naming the fault (and its line).
    static std::optional<Template> parse(const QByteArray &xml, const QString &name, QString *error);
    // forms/<name>.xml under the program folder, without regard to case. The
    // name must be a plain template name (letters, digits, "_").
    static std::optional<Template> load(const QString &name, QString *error);
    // The file load() reads ("" when the name is not a template name).
    static QString fileOf(const QString &name);

    int addAggregate(Aggregate a) override;
    // The scope sum()/count() take when they name none (set while a band is read).
    void setDefaultScope(const QString &scope) { pendingScope_ = scope; }

    Template() = default;
    Template(const Template &) = default;
    Template &operator=(const Template &) = default;
    Template(Template &&) = default;
    Template &operator=(Template &&) = default;

private:
    QString pendingScope_;                     // default scope while a band is read
};

} // namespace zrm::reports

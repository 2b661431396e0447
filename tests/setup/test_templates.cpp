// The fixed captions of the set-up and member report templates are printed
// whole: each fits the width of its box at its own font.
#include "setup_test.h"

#include "reports/fonts.h"
#include "reports/template.h"

#include <QtTest>

namespace {
// Gathers the fixed bands and then the header and footer of each group, so the caller needs a
// single loop. The pointers lead into t, which must outlive the list.
QList<const zrm::reports::Band *> bandsOf(const zrm::reports::Template &t)
{
    QList<const zrm::reports::Band *> out{&t.title, &t.pageHeader, &t.detail, &t.summary, &t.pageFooter};
    for (const auto &g : t.groups)
        out << &g.header << &g.footer;
    return out;
}
} // namespace

void SetupTest::templates_captionsFit_data()
{
    QTest::addColumn<QString>("name");
    for (const char *n : {"lassoci", "lcolect", "lcolects", "lcateg", "lcus_pro", "lcon", "lcon_nlf",
                          "lcon_nom", "lcon_v", "cartao", "mailing", "mailing1", "mailing2"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void SetupTest::templates_captionsFit()
{
    QFETCH(QString, name);
    FormDriver d;
    QString error;
    // A template that fails to load ends this row here with the loader's own message, before t is
    // dereferenced below.
    const auto t = zrm::reports::Template::load(name, &error);
    QVERIFY2(t, qPrintable(error));
    QStringList cut;
    for (const auto *band : bandsOf(*t))
        for (const auto &el : band->elements) {
            // Only fixed, non-empty texts are measured. An expression has no known width before
            // printing, and a stretching element is not held to its box.
            if (el.kind != zrm::reports::Element::Text || el.expr || el.stretch || el.literal.isEmpty())
                continue;
            const double mm = zrm::reports::fonts::metrics(el.font).horizontalAdvance(el.literal)
                              / zrm::reports::fonts::kUnitsPerMm;
            // The margin of 0.01 mm absorbs rounding: in a box of 30 mm, 30.005 passes and 30.02
            // is reported.
            if (mm > el.rect.width() + 0.01)
                cut << QStringLiteral("line %1 \"%2\": %3 mm in %4 mm")
                           .arg(el.line).arg(el.literal).arg(mm, 0, 'f', 1).arg(el.rect.width());
        }
    // Checked after all bands, so one run names every caption that is too wide.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

/*
 * Builds the QFont for a FontSpec at layout scale and caches its metrics per spec, so that texts
 * are wrapped and drawn with the same settings.
 */
#include "reports/fonts.h"

#include <QHash>
#include <memory>

namespace zrm::reports::fonts {

static QString keyOf(const FontSpec &s)
{
    return s.family + QLatin1Char('|') + QString::number(s.size) + QLatin1Char('|') + QLatin1Char(s.bold ? 'b' : '-')
         + QLatin1Char(s.italic ? 'i' : '-') + QLatin1Char(s.underline ? 'u' : '-');
}

QFont font(const FontSpec &spec)
{
    QFont f(spec.family);
    // Ten units to the point: a size of 10.5 becomes 105 pixels. The floor of 1 is there because
    // QFont takes only positive pixel sizes.
    f.setPixelSize(qMax(1, qRound(spec.size * 10.0)));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    // No shaping: no ligatures, so a PDF's text reads back letter by letter
    // ("Columbófila", not a "ﬁ" glyph), and the same advances everywhere.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

const QFontMetricsF &metrics(const FontSpec &spec)
{
    // The shared_ptr keeps each metrics object in place when the hash grows, so references handed
    // out earlier stay valid.
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString k = keyOf(spec);
    auto it = cache.find(k);
    if (it == cache.end())
        it = cache.insert(k, std::make_shared<QFontMetricsF>(font(spec)));
    return *it.value();
}

double wrappedHeightMm(const FontSpec &spec, const QString &text, double widthMm, Qt::Alignment align)
{
    const QFontMetricsF &fm = metrics(spec);
    if (text.isEmpty())
        return 0;
    // The height of 1e7 is practically no limit; only the width makes the text wrap.
    const QRectF r = fm.boundingRect(QRectF(0, 0, widthMm * kUnitsPerMm, 1e7),
                                     int(Qt::TextWordWrap | (align & Qt::AlignHorizontal_Mask)), text);
    return r.height() / kUnitsPerMm;
}

} // namespace zrm::reports::fonts

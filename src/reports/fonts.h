#pragma once
// Text is measured and painted in one device-independent space: 720 units to
// the inch (a tenth of a point), fonts set by pixel size in those units, so the
// layout's measures hold on the screen, the printer and the PDF alike.
#include "reports/template.h"

#include <QFont>
#include <QFontMetricsF>

namespace zrm::reports::fonts {

constexpr double kUnitsPerInch = 720.0;
constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;

QFont font(const FontSpec &spec);
// Cached metrics of a spec (main thread).
const QFontMetricsF &metrics(const FontSpec &spec);
// Height in mm of text wrapped into a width in mm.
double wrappedHeightMm(const FontSpec &spec, const QString &text, double widthMm, Qt::Alignment align);

} // namespace zrm::reports::fonts

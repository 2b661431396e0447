#pragma once
// Template + ordered rows + the report parameters (zrm::Store) -> laid-out pages.
//
//   QString error;
//   auto doc = zrm::reports::layout("lassoci", data, &error);
//   if (!doc) { ... error names the template, the line and the fault ... }
//   doc->pages[0].texts()
//
// Reports: the title on the first page, the page header on every page, group
// headers and footers when a group expression changes (footers read the last
// row of their group), the detail band per row, the summary after the last
// band (on a page of its own when it does not fit there), the page footer at the
// bottom of every page. A band that no longer fits starts a new page; a band
// taller than an empty page is placed anyway.
// Labels: one label per row, across the sheet and then down; a full sheet
// starts a new page. No row, no label and no page.
// sum()/count() add up the rows of their scope: a group footer's those of its
// group, a page header's or footer's those of the page, elsewhere the rows so far.
#include "reports/data.h"
#include "reports/document.h"
#include "reports/template.h"

#include <QString>
#include <optional>

namespace zrm::reports {

std::optional<Document> layout(const Template &t, const Data &data, QString *error);
// Template::load, then layout.
std::optional<Document> layout(const QString &templateName, const Data &data, QString *error);

} // namespace zrm::reports

#pragma once
// A fresh data folder made from the catalog: data/tlw.db with every lasting
// table, its tags and the initial rows (categ, cus_pro, bal_tes, i_param's blank
// row), and every scratch table as data/<name>.db with its template in data/bk
// (bklogo's template holds one row). Atomic: built in a temporary folder beside
// dataDir, then renamed; dataDir must not exist or be an empty folder.
#include <QString>

namespace zrm::datafolder {

bool create(const QString &dataDir, QString *error = nullptr);

} // namespace zrm::datafolder

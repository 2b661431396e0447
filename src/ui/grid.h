#pragma once
// zrm::QueryGrid — a read-only grid over a query: the same rows and key
// handling as QueryList, drawn with column titles and lines between cells.
#include "ui/list.h"

namespace zrm {

class QueryGrid : public QueryList {
    Q_OBJECT
public:
    explicit QueryGrid(QWidget *parent = nullptr);
};

} // namespace zrm

#pragma once
// `reog`: the rebuild ("Reconstrução de Ficheiros"): every scratch-table
// template of data/bk is copied over its working copy (nothing deleted first)
// and the database is compacted (the memo file of `pagina`). The program goes on.
#include "ui/form.h"

class QLabel;
class QPushButton;

namespace zrm {

class Reog : public Form {
    Q_OBJECT
public:
    Reog();

    QLabel *linha1 = nullptr;
    QLabel *linha2 = nullptr;
    QPushButton *confirma = nullptr;
    QPushButton *sair = nullptr;

private:
    void rebuild();
};

} // namespace zrm

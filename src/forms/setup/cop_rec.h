#pragma once
// `cop_rec`: the copy of the census program's files ("Cópia de ficheiros de
// TAVREL") to the removable medium, by script cop_rec. Nothing opens it but
// its name.
#include "ui/form.h"

class QPushButton;

namespace zrm {

class CopRec : public Form {
    Q_OBJECT
public:
    CopRec();

    QPushButton *confirmar = nullptr;
    QPushButton *sair = nullptr;

    // The census program's folder (drive mapping of "C:\VKT") and its export file.
    static QString censusFolder();
    static bool censusReady();

private:
    void copy();
    // Without the census export: the message, and the form closes.
    bool checkCensus();
};

} // namespace zrm

#pragma once
// cop_fic — "Cópia de ficheiros de Classificações Gerais": hands the
// classification pages of one race, or of all races, to a copy script that puts
// them on the floppy (drive A:) or into a folder, after making sure the results
// folder holds nota.bmp and (without zones) every placeholder page. The script
// is waited for: a copy that failed is told, not reported as done.
#include "ui/form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zrm {

class MaskedEdit;
class NumberEdit;
class OptionGroup;
class Picker;
namespace memprint {
class Activation;
}

namespace cop_fic {
// The race code handed to the scripts: last digit of the year, number in three digits.
QString raceCode(int year, int number);
// The script for the choices: floppy or folder, one race or all, and for one
// race "T" (Todos), "P" (Prova) or "S" (Totais).
QString scriptFor(bool floppy, bool oneRace, const QString &files);
}

class CopFicForm : public Form {
    Q_OBJECT
public:
    CopFicForm();

protected:
    void opened() override;

private:
    void start();
    void onOneRace();
    void destinationChosen();
    void scopeChosen();
    bool findRace();
    void showRace();
    void clearRace(bool alsoName);
    bool confirmChecks();
    void confirm();
    void afterConfirm();
    bool floppy() const;
    bool oneRace() const;

    OptionGroup *destino = nullptr, *dados = nullptr, *ficheiros = nullptr;
    QRadioButton *disquete = nullptr, *outra = nullptr, *uma = nullptr, *todas = nullptr;
    QRadioButton *todos = nullptr, *prova = nullptr, *totais = nullptr;
    MaskedEdit *xlocal = nullptr;
    NumberEdit *xano = nullptr, *xnumero = nullptr;
    Picker *vis_con = nullptr;
    memprint::Activation *activation = nullptr;
    QLineEdit *xnome = nullptr, *xdata = nullptr, *xtipo = nullptr, *xcoord1 = nullptr, *xcoord2 = nullptr;
    QLabel *lcoord1 = nullptr, *lcoord2 = nullptr;
    QPushButton *confirmar = nullptr, *sair = nullptr;
};

} // namespace zrm

#pragma once
// alojarc — "Alojamento de Classificações na internet - Colectividades": the
// club names the race up to which its season's results go, picks its account
// on the results site, and "Confirmar" builds the results files
// (results_files.h) and delivers them (delivery.h).
#include "platform/ftp.h"
#include "ui/form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace zrm {

class CheckField;
class MaskedEdit;
class NumberEdit;
class OptionGroup;

class AlojarcForm : public Form {
    Q_OBJECT
public:
    AlojarcForm();

protected:
    void opened() override;

private:
    void activate();
    void enterYear();
    void clearRace();
    void clearPick();
    void fillRace();
    bool raceChecks();
    void saveSettings();
    void openRaceList();
    void fillRaces(const QString &tag);
    void pickRace(int row);
    void download();
    void showClubs();
    void pickClub(int row);
    void confirm();
    void destinationChanged();
    void showList(QWidget *panel);
    void print(const QString &text);

    NumberEdit *xano = nullptr, *xnumero = nullptr;
    QPushButton *vis_concurso = nullptr;
    QWidget *racesPanel = nullptr, *clubsPanel = nullptr;   // title and list of each pick list
    QTableWidget *racesList = nullptr;
    QLineEdit *xnome = nullptr, *xdata = nullptr, *xtipo = nullptr;
    QLineEdit *xmeridiana = nullptr, *xperpendic = nullptr, *xlatitude = nullptr, *xlongitude = nullptr;
    QLabel *lmeridiana = nullptr, *lperpendic = nullptr, *llatitude = nullptr, *llongitude = nullptr;
    CheckField *Check1 = nullptr, *Check3 = nullptr, *Check5 = nullptr;
    QSpinBox *Spinner1 = nullptr;
    OptionGroup *Optiongroup4 = nullptr, *Optiongroup3 = nullptr, *Optiongroup1 = nullptr;
    MaskedEdit *xdestino = nullptr, *xtexto = nullptr;
    QPushButton *seleccionar = nullptr, *mail = nullptr, *confirmar = nullptr, *sair = nullptr;
    QTableWidget *clubsList = nullptr;
    QLabel *nome_clube = nullptr, *Label15 = nullptr;
    QLineEdit *clube_aloja = nullptr, *xprogresso = nullptr;
    QGroupBox *Ligacao = nullptr;
    FtpClient ftp;             // one client for the whole publication run
    bool running = false;
    bool leaving = false;      // closing for want of races
};

} // namespace zrm

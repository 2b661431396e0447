#pragma once
// concurso — "Tabela de Concursos": the season's races. The user types a race
// key (year and number); the form loads the stored race or starts a new one,
// edits it on "Editar", keeps the release time of each zone on "Horas de
// Solta" (working copy `horast`), stores it after its final check, deletes it
// behind the guards of the draws, sent pigeons and movements, lists it on
// "Consultar" and prints the list of races ("lconcurs").
#include "platform/table.h"
#include "ui/maintenance.h"

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QToolButton;

namespace zrm {

class DateEdit;
class MaskedEdit;
class NumberEdit;
class OptionGroup;
class Picker;

class ConcursoForm : public MaintenanceForm {
    Q_OBJECT
public:
    ConcursoForm();
    ~ConcursoForm() override;

    bool isNewRace() const { return novo_; }

protected:
    void opened() override;
    QString seekKey() const override;
    bool keyEmpty() const override;
    void keyFromRow() override;
    void resetKey() override;
    Table::Values keyValues() const override;
    void showRow() override;
    void clearDetails() override;
    Table::Values detailValues() const override;
    QVariantList listKey() const override;
    void keyFromList(int row) override;
    QString deleteGuard() override;
    bool deleteRow() override;
    void print(QPushButton *button) override;
    bool saveChecks() override;
    bool writeDetails() override;

    void keyEntered() override;
    void showStored() override;
    void lookUp() override;
    void detailEntered(QWidget *control) override;
    void enterEditState() override;
    void save() override;
    void browse() override;
    // "Desfazer" of a new race keeps the key typed.
    void afterUndoNew() override {}

private:
    void build();
    void buildZonePage();
    // Rebuilds the working copy of the zone times for the key on the form.
    void rebuildHorast();
    void loadZoneGrid();
    void zoneCellLeft(int row);
    // Entry checks before the editing state (time of the field before, key).
    bool entryBefore(QWidget *control);
    void entryAfter(QWidget *control);
    bool groupCheck();
    bool groupExists(const QString &code);
    void groupLeft();
    void officialRules();
    void deadTimeDefaults();
    void placePicked(int row);
    void finalCheck();
    void normaliseCoordinates();
    void showCoordinateKind();
    bool zonesInUse() const;
    QWidget *page3() const { return page3_; }

    NumberEdit *xano, *xnumero;
    MaskedEdit *xnome;
    OptionGroup *Optiongroup1;             // race type
    DateEdit *xdata;
    MaskedEdit *xhorasolta, *xtempomorto, *xtempomort1, *xtempomort2;
    NumberEdit *xmeridiana, *xperpendic;
    MaskedEdit *xgrau1, *xmin1, *xseg1, *xgrau2, *xmin2, *xseg2;
    QList<QWidget *> rectangular_, geographic_;   // fields with their captions
    NumberEdit *xn_concorr;
    OptionGroup *Optiongroup2, *Optiongroup3, *Optiongroup4, *Optiongroup5;
    MaskedEdit *xGRUPO;
    QLineEdit *nome_grupo;
    QToolButton *VIS_grupo;
    Picker *groupPicker = nullptr;
    Picker *vis_locals = nullptr;
    QPushButton *imprimir = nullptr;
    QWidget *page3_ = nullptr;
    QTableWidget *Grid2 = nullptr;
    QList<qint64> gridRows_;               // horast row of each grid row
    bool fillingGrid_ = false;
    bool finalCheckPassed_ = false;
    QString indexError_;            // the zones' index page not written by the last final check
    bool second_ = false;           // another copy of the form was open first
    static int openCopies_;

    Table concurso;
    Table horast;
    Table grupos;
};

} // namespace zrm

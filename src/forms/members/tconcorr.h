#pragma once
// tconcorr — "Tabela de Sócios": the member register, one member at a time,
// keyed by the member number the user types. The maintenance cycle with the
// member's own steps: every edit control (and the picker and photo buttons)
// refuses number 0, "Guardar" checks name, club, category and admission date
// when it receives the focus, "Anular" runs the five deletion guards and always
// ends in the key state, and the save writes the photo row with the member.
#include "ui/maintenance.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace zrm {

class AmountEdit;
class DateEdit;
class MaskedEdit;
class NumberEdit;
class OptionGroup;
class Picker;

class TconcorrForm : public MaintenanceForm {
    Q_OBJECT
public:
    TconcorrForm();
    ~TconcorrForm() override;

    // `__foto`: the full path of the picture the photo box shows ("" in the
    // older form, which keeps no photos).
    QString photoPath() const { return foto_; }

    // What tells the older form from this one.
    struct Variant {
        QString name = QStringLiteral("tconcorr");
        QString icon = QStringLiteral("ficha.ico");
        QString clubCaption = QStringLiteral("Ass/Colec. :");
        QString quotaCaption = QStringLiteral("Quota mensal :");
        QString obsCaption;                 // none
        bool photos = true;                 // photo box, "Seleccionar Foto", pimagem
        bool reportsUnknownCodes = true;    // club and category checks on leaving
    };

protected:
    explicit TconcorrForm(const Variant &variant);

    QString seekKey() const override;
    bool keyEmpty() const override;
    void keyFromRow() override;
    void resetKey() override;
    Table::Values keyValues() const override;
    void showRow() override;
    void clearDetails() override;
    void clearForNoRow() override;
    void clearForFresh() override;
    Table::Values detailValues() const override;
    bool entryChecks(QWidget *entered) override;
    bool saveChecks() override;
    QVariantList listKey() const override;
    void keyFromList(int row) override;

    void keyEntered() override;
    void showStored() override;
    void lookUp() override;
    void save() override;
    void remove() override;
    void afterUndoNew() override;

private:
    void build();
    // Every field empty; with the new member's defaults (the only club) or not.
    void clearFields(bool newMember);
    void showNames();
    void showPhoto(const QString &path);
    void clubLeft();
    void categoryLeft();
    void proposerLeft();
    // The checks of "Guardar", in order (from its focus and again on the click).
    void saveCheckList();
    void choosePhoto();
    bool clubFound();
    bool categoryFound();
    void placePanel(Picker *p, QWidget *under);

    Variant v_;
    QString foto_;      // `__foto`

    NumberEdit *xnumero = nullptr;
    NumberEdit *xassociacao = nullptr;
    MaskedEdit *xcolectivid = nullptr;
    QLineEdit *nome_colectividade = nullptr;
    MaskedEdit *xnome = nullptr, *xmorada_1 = nullptr, *xmorada_2 = nullptr;
    NumberEdit *xcod_post1 = nullptr;
    MaskedEdit *xcod_post2 = nullptr, *xlocalidade = nullptr, *xtelefone = nullptr, *xfax = nullptr,
               *xtelemovel = nullptr, *xemail = nullptr;
    OptionGroup *optiongroup2 = nullptr;
    QRadioButton *option1 = nullptr, *option2 = nullptr;
    DateEdit *xdata_adm = nullptr, *xdata_per = nullptr, *xdata_nasc = nullptr;
    AmountEdit *xquota = nullptr, *xquotaf = nullptr, *xseguro = nullptr;
    NumberEdit *xcateg = nullptr;
    QLineEdit *nome_categoria = nullptr;
    MaskedEdit *xnc = nullptr, *xbi = nullptr, *xcc = nullptr;
    NumberEdit *xfed = nullptr, *xsocpro = nullptr;
    QLineEdit *nome_proponente = nullptr;
    MaskedEdit *xobs = nullptr;
    QLabel *imgdisplay = nullptr;
    QPushButton *command1 = nullptr;
    Picker *vis_tconcorr = nullptr, *vis_categ = nullptr, *vis_socio = nullptr;

    // The form's set of open tables, in the order they are opened.
    Table categ;
    Table colect;
    Table associ;
    Table tconcorr;
    Table socios;       // a second cursor for the proposer, so the member stays current
    Table pimagem;
};

} // namespace zrm

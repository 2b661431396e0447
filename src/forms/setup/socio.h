#pragma once
// socio — "Dados Próprios": the club's own data, the one row of `socio`, with
// its logo picture and whether reports print it.
#include "ui/form.h"
#include "platform/table.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

namespace zrm {

class MaskedEdit;
class NumberEdit;
class OptionGroup;

class SocioForm : public Form {
    Q_OBJECT
public:
    SocioForm();
    ~SocioForm() override;

    // The pending logo: what "Guardar" writes to `imagem`.
    QString pendingLogo() const { return pending_; }
    // The blank picture's full path (LOGO/_VAZIO.BMP under the program folder).
    static QString blankPicture();

private:
    void load();                  // the stored row into the fields
    void showPicture(const QString &file);
    void save();
    void undo();
    void openPicker();
    void hidePicker();
    void fitWindow();
    void fillList(const QString &folder);
    void entryChosen(QListWidgetItem *item);
    void entryActivated(QListWidgetItem *item);

    NumberEdit *xcodigo, *xcod_post1;
    MaskedEdit *xnome, *xmorada_1, *xmorada_2, *xcod_post2, *xlocalidade, *xtelefone, *xfax, *xemail;
    OptionGroup *ximp_i;
    QRadioButton *option1, *option2;
    QLabel *logo;
    QPushButton *seleccionar, *guardar, *reverter, *sair;
    QWidget *picker;
    QLabel *pasta;
    QListWidget *lista;
    QPushButton *aceitar, *sair_ficheiros;
    QString folder_;              // the folder the file list shows
    QString pending_;
    Table socio;
};

} // namespace zrm

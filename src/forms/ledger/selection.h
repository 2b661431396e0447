#pragma once
// The selection forms of the club's money (movement listing, totals by code,
// Modelo 22 map, both treasury maps): a code window with the designations, a
// period and up to four Sim/Não options. They check nothing and show no
// message, and restore every default each time their first field receives the
// focus (when they open, after every preview, whenever the user comes back).
#include "forms/ledger/money.h"
#include "ui/form.h"

#include <QList>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace zrm {

class DateEdit;
class NumberEdit;
class OptionGroup;

namespace ledger {

class SelectionForm : public Form {
    Q_OBJECT
public:
    struct Option {
        QString name;       // "Optiongroup1"
        QString label;      // "Com contas correntes : "
        bool sim;           // default
    };
    // codes: the code window is shown (otherwise the whole chart, fixed).
    SelectionForm(const QString &name, const QString &caption, bool codes, const QString &data2Label,
                  const QList<Option> &options);

    // The selection as the fields hold it.
    Selection selection() const;
    bool option(const QString &name) const;     // "Sim"
    // Sets the report parameters common to every listing and map: clears
    // titulo, tipo and seleccao1-6, then nome_socio and nome_imagem.
    void commonParameters();
    // "Do código  123-Name ao código 456-Name" and "Da data de lançamento ... à data ...".
    QString seleccao1(qint64 c1, const QString &n1, qint64 c2, const QString &n2) const;
    QString seleccao2() const;

protected:
    // "Imprimir": the form's own work; the focus then goes back to the first field.
    virtual void print() = 0;
    void restoreDefaults();

    NumberEdit *xcp1 = nullptr, *xcp2 = nullptr;
    QLineEdit *nome_cp1 = nullptr, *nome_cp2 = nullptr;
    DateEdit *xDATA1 = nullptr, *xdata2 = nullptr;
    QList<OptionGroup *> groups;
    QList<Option> options_;
    QPushButton *Command1 = nullptr, *sair = nullptr;

private:
    QString codeName(qint64 codigo);
    void printNow();
    bool codes_;
};

// The Sim/Não option group's values.
constexpr int kSim = 1;
constexpr int kNao = 2;

} // namespace ledger
} // namespace zrm

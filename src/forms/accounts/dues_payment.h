#pragma once
// The payment cycle the monthly and the yearly dues forms share: the grid of
// dues rows, the row buttons, the payment entry (new payment or change), its
// saving, the cancelling of a payment and the receipt of a payment document.
// A form builds its own steps before the rows and says where it differs.
#include "platform/table.h"
#include "ui/form.h"

#include <QDate>
#include <QList>

class QLayout;
class QPushButton;

namespace zrm {

class DateEdit;
class NumberEdit;
class QueryGrid;

class DuesPaymentForm : public Form {
    Q_OBJECT
public:
    // The kind of entry open (None: no entry).
    enum class Op { None, Pay, PayYear, Change };

    // Where the forms differ.
    struct Settings {
        QString form;
        QString table;            // the dues table (its tag has the same name)
        QString gridColumns;      // SQL select list of the columns before the amount, with their comma
        QString keyTail;          // what closes the key range after the form's prefix
        QString receiptTemplate;
        QString removedMessage;   // the row went away while the entry was open
        QString paidMessage;      // the row was paid while the entry was open
    };

    ~DuesPaymentForm() override;

    QDate proposedDate() const { return xdata; }

protected:
    explicit DuesPaymentForm(const Settings &settings);

    // The form's step is the rows (with or without the entry open).
    virtual bool rowsShown() const = 0;
    // The payment entry is open.
    virtual bool entryOpen() const = 0;
    // Put the form in its rows step.
    virtual void setRowsStep() = 0;
    // Called as the entry opens.
    virtual void entryOpening() {}
    // The key prefix of the rows shown (grid and receipt).
    virtual QString rowsPrefix() const = 0;
    // The receipt's line for the current dues row.
    virtual QString receiptText() = 0;
    // Write the payment of the open entry (the transaction is open).
    virtual bool writePayment(qint64 doc, const QDate &date);
    // The "Sair" button.
    virtual void leave() = 0;

    // The payment field, date and buttons; `extraPay` (created by the form)
    // go with "Pagar" in the row buttons.
    void makePaymentControls();
    // The window: `top` (the form's steps before the rows), the grid with the
    // row buttons and the entry at its side, "Guardar", "Desfazer", "Sair".
    // gridGrows: the grid takes the room the window gains.
    void layOut(QLayout *top, bool gridGrows);
    // Tab from the grid through the entry to "Guardar" (after the form's own order up to the grid).
    void entryTabOrder();
    void wirePayment();

    void loadGrid();
    void toRows();
    void rowButtons();
    bool currentRow();
    void startPayment(Op which);
    void startChange();
    void cancelPayment();
    bool entryComplete();
    void save();
    void undo();
    void receipt();
    void lockAll();
    void backToGrid();

    Settings settings_;
    Op op = Op::None;
    QDate xdata;
    qint64 entryRow = 0;            // the row the entry was opened on

    QueryGrid *Grid1 = nullptr;
    NumberEdit *xdocpag = nullptr;
    DateEdit *xdatapag = nullptr;
    QPushButton *pagar = nullptr, *ALTERAR = nullptr, *anular = nullptr, *Comprovativo = nullptr,
                *guardar = nullptr, *reverter = nullptr, *sair = nullptr;
    QList<QPushButton *> extraPay;

    Table tconcorr;
    Table dues;
    Table categ;

private:
    void openEntry(qint64 doc, const QDate &date);
    // The entry emptied and shut, its buttons off.
    void closeEntry();
    QList<QPushButton *> rowButtonList() const;
};

} // namespace zrm

#pragma once
// zrm::MaintenanceForm — the edit cycle shared by the forms that keep a table
// whose rows the user names by a typed key (associations, clubs, categories,
// cost/income codes, members).
//
// Two pages, "Editar" and "Consultar". On the first the user types the key;
// leaving the key looks it up and shows the existing-row or the new-row caption
// in `estado`; entering any detail field runs the form's entry checks and, when
// they pass, locks the key and the second page (the edit state) until
// "Guardar", "Desfazer" or "Anular" ends the edit. The second page lists every
// row; choosing a row brings its key to the first page.
//
// A form brings its table, key, fields, checks, guards and reports:
//
//   class AssociForm : public zrm::MaintenanceForm {
//   public:
//       AssociForm() : MaintenanceForm("associ") {
//           setCaption(...); setIconPicture("assoc.ico");
//           xcodigo = new NumberEdit(2, editPage()); ...
//           addRow("Associação :", {xcodigo});        // captions and fields on the grid
//           setKeyFields({xcodigo});                   // entry and look-up field
//           addDetails({xnome, ...});                  // entry check on each
//           addPrintButton("imprimir", "Imprimir");
//           setTable(&associ, "associ");
//           list1()->setSource(...); list1()->addColumn(...); addOrderButton(...);
//           finish();                                  // wires the cycle; focus to the key
//       }
//       // the virtual parts below
//   };
//
// The member form follows the same cycle with its own settings: the empty key
// looked up too (cycle().lookUpEmptyKey), its pickers enabled in both states
// (addPicker(p, true)) and their buttons as detail controls (addDetail), the
// checks of "Guardar" on its focus (onEnter(guardar(), ...) and saveChecks()
// running checks(guardar())), every deletion ending in the key state
// (cycle().refusalKeepsState = false), the dependants deleted by deleteRow()
// and the photo row written by writeDetails().
//
// Every step that writes runs in one transaction. "Guardar" checks the key
// again before it writes: another copy of the form may have saved the same new
// key, or deleted the row being changed, in the meantime; both are refused with
// a message instead of writing a second row (or nothing at all).
#include "ui/form.h"
#include "platform/table.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace zrm {

class MaskedEdit;
class NumberEdit;
class Picker;
class QueryList;

class MaintenanceForm : public Form {
    Q_OBJECT
public:
    enum class State { Key, Edit };

    // The documented variations between the forms of the cycle.
    struct Cycle {
        QString existingCaption = QStringLiteral("Alteração");
        QString newCaption = QStringLiteral("Novo");
        // Leaving the key field with the empty key starts a new row too (members).
        bool lookUpEmptyKey = false;
        // A look-up that finds no row disables "Anular".
        bool newKeyDisablesAnular = true;
        // Entering the edit state enables "Anular" (otherwise it keeps the look-up's state).
        bool editEnablesAnular = true;
        // A refused deletion leaves the state as it was (otherwise: back to the key state).
        bool refusalKeepsState = true;
        // The delete question; empty when the form asks its own.
        QString deleteQuestion;
        QString deleteTitle;
        // Refusals of "Guardar" when the key changed under the form (another copy).
        QString duplicateMessage = QStringLiteral(
            "Este código já foi gravado noutra janela entretanto. Nada foi gravado.");
        QString vanishedMessage = QStringLiteral(
            "Este registo foi anulado noutra janela entretanto. Nada foi gravado.");
    };

    explicit MaintenanceForm(const QString &name, QWidget *parent = nullptr);
    ~MaintenanceForm() override;

    State state() const { return state_; }
    bool isNewRow() const { return novo_; }
    bool isFreshEntry() const { return introducao_; }

    // The parts every form of the cycle has, by their names.
    QTabWidget *pages() const { return pages_; }          // "pageframe1"
    QWidget *editPage() const { return page1_; }          // "&Editar"
    QWidget *browsePage() const { return page2_; }        // "&Consultar"
    QLineEdit *estado() const { return estado_; }
    QPushButton *guardar() const { return guardar_; }
    QPushButton *reverter() const { return reverter_; }
    QPushButton *anular() const { return anular_; }
    QPushButton *novo() const { return novo_btn_; }
    QPushButton *sair() const { return sair_; }
    const QList<QPushButton *> &printButtons() const { return print_; }
    QueryList *list1() const { return list1_; }

    // Sizes a text field to n characters of its font.
    static void fitChars(QWidget *field, int chars);

protected:
    // ---- building, from the form's constructor ----
    Cycle &cycle() { return cycle_; }
    // The grid of captions and fields on the first page (column 0 captions).
    QGridLayout *grid() const { return grid_; }
    // A row of the grid: the caption, then the widgets side by side. Returns the row.
    int addRow(const QString &caption, const QList<QWidget *> &widgets);
    // A caption that belongs to no field, on its own row.
    QLabel *addCaptionRow(const QString &caption, const QString &name = {});
    // The key field(s) in order: the first receives the key state's entry, the
    // last runs the look-up when left.
    void setKeyFields(const QList<QWidget *> &keys);
    void setLookUpField(QWidget *field);       // when it is not the last key field
    // Controls whose entry runs the entry checks (fields, options, buttons).
    void addDetail(QWidget *control);
    void addDetails(const QList<QWidget *> &controls);
    // A print button ("imprimir"), placed among the buttons; calls print(button).
    QPushButton *addPrintButton(const QString &name, const QString &caption);
    // A picker of the form: hidden whenever a key or detail field receives the
    // focus; its button enabled in the key state and, unless keepEnabled,
    // disabled in the edit state.
    void addPicker(Picker *picker, bool keepEnabled = false);
    // A button above List1 (order buttons; also buttons with no action), as
    // wide as its column; width 0 for the column that takes the rest.
    void addOrderButton(QPushButton *button, int width);
    // The form's own table and the tag of its key.
    void setTable(Table *table, const QString &keyTag);
    Table *table() const { return table_; }
    // Wires the cycle and puts the key field in its opening state (last step
    // of the form's constructor).
    void finish();

    // ---- the variable parts ----
    // The key as the key tag seeks it, from the key fields.
    virtual QString seekKey() const = 0;
    virtual bool keyEmpty() const = 0;
    // Key fields from the table's current row / to the empty key.
    virtual void keyFromRow() = 0;
    virtual void resetKey() = 0;
    // The key columns a new row is appended with.
    virtual Table::Values keyValues() const = 0;
    // Detail fields from the table's current row. By default each detail field
    // named "x" + column shows that column (texts without trailing blanks).
    virtual void showRow();
    // Detail fields of a new row (the look-up of a key without row): by
    // default every detail field is emptied.
    virtual void clearDetails();
    // The key state's entry on a key without row (default: clearDetails()).
    virtual void clearForNoRow() { clearDetails(); }
    // The fresh entry (opening, "Novo"): default clearDetails().
    virtual void clearForFresh() { clearDetails(); }
    // The detail columns a save writes: by default each detail field named
    // "x" + column of the table, with its typed value.
    virtual Table::Values detailValues() const;
    // The entry checks, in order: call fail(message, target) and return false
    // on the first that fails. `entered` is the control that received the focus.
    virtual bool entryChecks(QWidget *entered) { Q_UNUSED(entered); return true; }
    // Checks "Guardar" makes before writing (default none).
    virtual bool saveChecks() { return true; }
    // The key of the first page as List1's key columns; the key from a List1 row.
    virtual QVariantList listKey() const = 0;
    virtual void keyFromList(int row) = 0;
    // The delete guard: a refusal message, or empty when the row may go.
    virtual QString deleteGuard() { return {}; }
    // A check before the delete question (internal codes): false refuses.
    virtual bool beforeDelete() { return true; }
    // Deletes the key's row (the table is on it) and its dependants.
    virtual bool deleteRow() { return table_->remove(); }
    // Previews the form's report for the print button pressed.
    virtual void print(QPushButton *button) { Q_UNUSED(button); }

    // ---- the steps, for forms that replace one ----
    // Entering the key state's entry field (step "key state").
    virtual void keyEntered();
    // What the key state's entry shows when no fresh entry is pending.
    virtual void showStored();
    // Leaving the look-up field.
    virtual void lookUp();
    // A detail control received the focus.
    virtual void detailEntered(QWidget *control);
    virtual void enterEditState();
    // "Guardar", "Desfazer", "Anular", "Novo".
    virtual void save();
    virtual void undo();
    virtual void remove();
    virtual void fresh();
    // After "Desfazer" of a new row and after a deletion (default: the first row's key).
    virtual void afterUndoNew() { keyToFirstRow(); }
    virtual void afterDelete() { keyToFirstRow(); }
    // The second page was activated: the list's rows in key order, on the key.
    virtual void browse();

    // ---- helpers the steps are made of ----
    // Seeks the key on the key tag (the table in key order).
    bool seekOwn();
    // Opens the own row for the save: appends the key row when new (refused
    // when the key now exists), seeks it otherwise (refused when it is gone).
    // Call inside a Transaction; false with *refusal set (to show once the
    // transaction is over) or, on a write fault, with *refusal empty.
    bool openRowForSave(QString *refusal);
    // Writes the detail columns on the current row (and, in a form that keeps
    // rows of another table with each save, those too: same transaction).
    virtual bool writeDetails();
    // The table in key order at its first row; its key into the key fields (the empty key when none).
    void keyToFirstRow();
    // Back to the key state: key fields and second page enabled, "Guardar" and
    // "Desfazer" disabled, the list on the key, the focus on the key field.
    void toKeyState();
    // The focus to the key state's entry field (its entry runs even when it has the focus).
    void focusKey();
    // The list on the current key (re-read).
    void listToKey();
    void setEstado(const QString &text);
    void setPickersEnabled(bool on);
    void hideAllPickers();
    // A write that failed: why (the database's own words when not given), and
    // that nothing was written.
    void showWriteError(QString why = {});
    // `nome` of the first row of `socio`, as stored (the report parameter nome_socio).
    QString clubName();

    QWidget *keyEntry() const { return keys_.value(0); }
    const QList<QWidget *> &keyFields() const { return keys_; }
    bool introducao_ = true;    // the fresh-entry flag
    bool novo_ = false;         // the new-row flag

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void setKeysEnabled(bool on);

    Cycle cycle_;
    State state_ = State::Key;
    Table *table_ = nullptr;
    QString keyTag_;
    QTabWidget *pages_ = nullptr;
    QWidget *page1_ = nullptr;
    QWidget *page2_ = nullptr;
    QGridLayout *grid_ = nullptr;
    QHBoxLayout *buttonRow_ = nullptr;
    QHBoxLayout *orderRow_ = nullptr;
    QLineEdit *estado_ = nullptr;
    QPushButton *guardar_ = nullptr;
    QPushButton *reverter_ = nullptr;
    QPushButton *anular_ = nullptr;
    QPushButton *novo_btn_ = nullptr;
    QPushButton *sair_ = nullptr;
    QList<QPushButton *> print_;
    QueryList *list1_ = nullptr;
    QList<QWidget *> keys_;
    QPointer<QWidget> lookUpField_;
    QList<QWidget *> details_;
    struct ManagedPicker {
        Picker *picker;
        bool keepEnabled;
    };
    QList<ManagedPicker> pickers_;
    int printInsertAt_ = 0;
    bool flexibleOrder_ = false;
};

// A button with a picture of the bitmaps folder, for the forms' button rows
// (outside the tab order: reached with the mouse).
QPushButton *pictureButton(const QString &name, const QString &caption, const QString &picture,
                           QWidget *parent);
// The fields of the maintenance forms, named and sized: a text of `chars`
// characters of any kind, and a number of `digits` digits (format "K").
MaskedEdit *textField(const QString &name, int chars, QWidget *parent, const QString &format = {});
NumberEdit *numberField(const QString &name, int digits, QWidget *parent,
                        const QString &format = QStringLiteral("K"));

} // namespace zrm

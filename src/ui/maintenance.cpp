/*
 * Runs the edit cycle of a form over one table, with key and detail fields on the first page and a
 * browse list on the second. Fields, pickers, buttons, table and list source are set up after
 * construction, then finish() wires the handlers and reads the list. In the key state, entering
 * the key shows the stored row and leaving it looks the key up; entering a detail field locks the
 * key and starts the edit state. Saving, undoing and deleting lead back through toKeyState().
 * state_, novo_ and introducao_ carry the cycle from one handler to the next, and seekOwn() puts
 * the table on the form's row before it is read or written.
 */
#include "ui/maintenance.h"

#include "platform/db.h"
#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/picker.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

QPushButton *pictureButton(const QString &name, const QString &caption, const QString &picture,
                           QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (!picture.isEmpty()) {
        const QString file = paths::inProgram(QStringLiteral("bitmaps/") + picture);
        QPixmap pm(file);
        // A missing or unreadable picture leaves the button with its caption alone.
        if (!pm.isNull()) {
            b->setIcon(QIcon(pm));
            b->setIconSize(QSize(20, 20));
        }
    }
    // Buttons are reached with the mouse; the form puts the few that are in
    // the tab order back in it.
    b->setFocusPolicy(Qt::ClickFocus);
    b->setAutoDefault(false);
    return b;
}

MaskedEdit *textField(const QString &name, int chars, QWidget *parent, const QString &format)
{
    // The mask has one X per character, so 4 gives "XXXX".
    auto *f = new MaskedEdit(QString(chars, QLatin1Char('X')), format, parent);
    f->setObjectName(name);
    MaintenanceForm::fitChars(f, chars);
    return f;
}

NumberEdit *numberField(const QString &name, int digits, QWidget *parent, const QString &format)
{
    auto *f = new NumberEdit(digits, parent);
    f->setObjectName(name);
    f->setFormat(format);
    // The width leaves room for one character more than the digits: 6 digits are sized as 7
    // characters.
    MaintenanceForm::fitChars(f, digits + 1);
    return f;
}

namespace {
// The column a detail field edits: its name without the leading "x".
QString columnOf(const QWidget *w)
{
    // "xnome" edits the column nome. A name without the small x gives an empty text, and the
    // callers then skip the control.
    const QString n = w->objectName();
    return n.startsWith(QLatin1Char('x')) ? n.mid(1) : QString();
}
} // namespace

void MaintenanceForm::showRow()
{
    // The table must already be on the wanted row, as it is after a successful seekOwn(). Controls
    // that have no column in the table, or are not fields, are left as they are.
    for (QWidget *w : details_) {
        const QString c = columnOf(w);
        const catalog::Column *col = table_ && !c.isEmpty() ? table_->column(c) : nullptr;
        if (!col || !asField(w))
            continue;
        setFieldValue(w, col->kind == catalog::Kind::C ? QVariant(table_->text(c)) : table_->value(c));
    }
}

void MaintenanceForm::clearDetails()
{
    for (QWidget *w : details_)
        clearField(w);
}

Table::Values MaintenanceForm::detailValues() const
{
    // Uses the same naming rule as showRow(), so what is shown is what is written. Key fields are
    // not in it unless they were also added as details; a new row gets its key from keyValues().
    Table::Values v;
    for (QWidget *w : details_) {
        const QString c = columnOf(w);
        if (table_ && !c.isEmpty() && table_->hasColumn(c) && asField(w))
            v.append({c, fieldValue(w)});
    }
    return v;
}

MaintenanceForm::MaintenanceForm(const QString &name, QWidget *parent) : Form(name, parent)
{
    build();
}

MaintenanceForm::~MaintenanceForm()
{
    // The lists read through the form's connection: they go before it closes.
    for (const ManagedPicker &p : pickers_) {
        // The panel is reached through its picker, so it has to be deleted first.
        delete p.picker->panel();
        delete p.picker;
    }
    // Takes list1_ and the other controls of both pages with it while the base, and so the
    // connection, still exists.
    delete pages_;
}

void MaintenanceForm::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pageframe1"));
    outer->addWidget(pages_);

    page1_ = new QWidget;
    page1_->setObjectName(QStringLiteral("page1"));
    page2_ = new QWidget;
    page2_->setObjectName(QStringLiteral("page2"));
    pages_->addTab(page1_, QStringLiteral("&Editar"));
    pages_->addTab(page2_, QStringLiteral("&Consultar"));

    auto *v1 = new QVBoxLayout(page1_);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    estado_ = new QLineEdit(page1_);
    estado_->setObjectName(QStringLiteral("estado"));
    estado_->setReadOnly(true);
    // It only displays the state, so it must not take the focus and set off the form's handlers.
    estado_->setEnabled(false);
    estado_->setFocusPolicy(Qt::NoFocus);
    estado_->setAlignment(Qt::AlignCenter);
    fitChars(estado_, 20);
    top->addWidget(estado_);
    v1->addLayout(top);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(4);
    // The third column takes the spare width; the rows of fields span it, so captions stay narrow.
    grid_->setColumnStretch(2, 1);
    v1->addLayout(grid_);
    v1->addStretch(1);

    buttonRow_ = new QHBoxLayout;
    guardar_ = pictureButton(QStringLiteral("guardar"), QStringLiteral("Guardar"), QStringLiteral("wzsave.bmp"), page1_);
    reverter_ = pictureButton(QStringLiteral("reverter"), QStringLiteral("Desfazer"), QStringLiteral("wzundo.bmp"), page1_);
    anular_ = pictureButton(QStringLiteral("anular"), QStringLiteral("Anular"), QStringLiteral("wzdelete.bmp"), page1_);
    novo_btn_ = pictureButton(QStringLiteral("novo"), QStringLiteral("Novo"), QStringLiteral("wznew.bmp"), page1_);
    novo_btn_->setFocusPolicy(Qt::StrongFocus);     // the one button in the tab order
    sair_ = pictureButton(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), page1_);
    buttonRow_->addWidget(guardar_);
    buttonRow_->addWidget(reverter_);
    buttonRow_->addWidget(anular_);
    buttonRow_->addWidget(novo_btn_);
    // This is 4 here, the place just after "Novo" and before the stretch. addPrintButton() inserts
    // at it and moves it on, so print buttons stand in the order they were added.
    printInsertAt_ = buttonRow_->count();
    buttonRow_->addStretch(1);
    buttonRow_->addWidget(sair_);
    v1->addLayout(buttonRow_);

    auto *v2 = new QVBoxLayout(page2_);
    orderRow_ = new QHBoxLayout;
    orderRow_->setSpacing(0);
    v2->addLayout(orderRow_);
    list1_ = new QueryList(page2_);
    list1_->setObjectName(QStringLiteral("List1"));
    v2->addWidget(list1_, 1);
    v2->setSpacing(0);

    guardar_->setEnabled(false);
    reverter_->setEnabled(false);
}

int MaintenanceForm::addRow(const QString &caption, const QList<QWidget *> &widgets)
{
    const int row = grid_->rowCount();
    if (!caption.isEmpty()) {
        auto *l = new QLabel(caption, page1_);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // With a buddy set, a shortcut letter in the caption moves the focus to the first field of
        // the row.
        if (!widgets.isEmpty())
            l->setBuddy(widgets.first());
        grid_->addWidget(l, row, 0);
    }
    auto *h = new QHBoxLayout;
    h->setSpacing(6);
    for (QWidget *w : widgets) {
        // Controls may be created with another parent, such as the form itself; on the page they
        // show and hide with it.
        if (w->parentWidget() != page1_)
            w->setParent(page1_);
        h->addWidget(w);
    }
    h->addStretch(1);
    grid_->addLayout(h, row, 1, 1, 2);
    return row;
}

QLabel *MaintenanceForm::addCaptionRow(const QString &caption, const QString &name)
{
    auto *l = new QLabel(caption, page1_);
    if (!name.isEmpty())
        l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    grid_->addWidget(l, grid_->rowCount(), 0, 1, 3);
    return l;
}

void MaintenanceForm::setKeyFields(const QList<QWidget *> &keys) { keys_ = keys; }
void MaintenanceForm::setLookUpField(QWidget *field) { lookUpField_ = field; }
void MaintenanceForm::addDetail(QWidget *control) { details_ << control; }
void MaintenanceForm::addDetails(const QList<QWidget *> &controls) { details_ << controls; }

QPushButton *MaintenanceForm::addPrintButton(const QString &name, const QString &caption)
{
    // Must be called before finish(), which connects the buttons collected in print_.
    auto *b = pictureButton(name, caption, QStringLiteral("wzprint.bmp"), page1_);
    buttonRow_->insertWidget(printInsertAt_++, b);
    print_ << b;
    return b;
}

// The form takes the picker over: its destructor deletes both the picker and its panel.
// keepEnabled leaves the picker's button usable in the edit state.
void MaintenanceForm::addPicker(Picker *picker, bool keepEnabled) { pickers_ << ManagedPicker{picker, keepEnabled}; }

void MaintenanceForm::addOrderButton(QPushButton *button, int width)
{
    button->setParent(page2_);
    button->setAutoDefault(false);
    if (width > 0) {
        button->setFixedWidth(width);
        orderRow_->addWidget(button);
    } else {
        // Over the column that takes the rest of the list's width.
        orderRow_->addWidget(button, 1);
        // Tells finish() that this button already fills the row, so no stretch is added after it.
        flexibleOrder_ = true;
    }
}

void MaintenanceForm::setTable(Table *table, const QString &keyTag)
{
    // The table is only pointed to and is not deleted here. It has to be set before finish(),
    // which puts it in the key's order.
    table_ = table;
    keyTag_ = keyTag;
}

void MaintenanceForm::fitChars(QWidget *field, int chars)
{
    const QFontMetrics fm(field->font());
    // Fields are sized for 1 to 45 characters, so one of 60 gets the width of 45. With an N of 8
    // pixels, 10 characters give 80 * 9 / 10 + 14 = 86.
    const int n = qBound(1, chars, 45);
    field->setFixedWidth(fm.horizontalAdvance(QString(n, QLatin1Char('N'))) * 9 / 10 + 14);
}

void MaintenanceForm::finish()
{
    // By default the look-up runs on leaving the last key field, when a key of several fields is
    // complete.
    if (!lookUpField_ && !keys_.isEmpty())
        lookUpField_ = keys_.last();

    if (QWidget *k = keyEntry())
        onEnter(k, [this] { keyEntered(); });
    // The other key fields only close open pickers; showing the stored row belongs to the entry
    // field alone.
    for (QWidget *k : keys_)
        if (k != keyEntry())
            onEnter(k, [this] { hideAllPickers(); });
    if (lookUpField_)
        onLeave(lookUpField_, [this] { lookUp(); });
    for (QWidget *d : details_) {
        onEnter(d, [this, d] { detailEntered(d); });
        // An option or check box whose entry was refused keeps its value: the
        // click that moved the focus there must not change it.
        if (auto *b = qobject_cast<QAbstractButton *>(d); b && b->isCheckable())
            b->installEventFilter(this);
    }

    onClick(guardar_, [this] { save(); });
    onClick(reverter_, [this] { undo(); });
    onClick(anular_, [this] { remove(); });
    onClick(novo_btn_, [this] { fresh(); });
    onClick(sair_, [this] { closeForm(); });
    for (QPushButton *b : print_)
        onClick(b, [this, b] {
            print(b);
            // The way back to the key runs its entry again, which sets the buttons and shows the
            // stored row.
            focusKey();
        });

    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1) {
            browse();
        } else {
            // Qt may already have given the key field the focus with the page.
            later([this] {
                // If the key field has the focus already, its entry has run, and focusKey() would
                // run it a second time.
                if (QApplication::focusWidget() != keyEntry())
                    focusKey();
            });
        }
    });
    connect(list1_, &QueryList::rowChosen, this, [this](int row) { keyFromList(row); });

    // Tab order: the key fields, the detail fields, then "Novo".
    QList<QWidget *> chain = keys_;
    // Details that cannot be reached with Tab are left out of the chain but keep their enter
    // handlers.
    for (QWidget *d : details_)
        if (d->focusPolicy() & Qt::TabFocus)
            chain << d;
    chain << novo_btn_;
    for (int i = 0; i + 1 < chain.size(); ++i)
        setTabOrder(chain[i], chain[i + 1]);

    if (!flexibleOrder_)
        orderRow_->addStretch(1);
    if (table_)
        table_->setOrder(keyTag_);
    // The first read of the list, so its source and columns must be set by now.
    list1_->setOrder(0);

    // Makes the first entry into the key field start with an empty form instead of looking for a
    // stored row.
    introducao_ = true;
    novo_ = false;
    resetKey();
    if (QWidget *k = keyEntry())
        k->setFocus();
}

bool MaintenanceForm::eventFilter(QObject *watched, QEvent *event)
{
    // A checkable button changes on the release, so swallowing that event keeps its value.
    // setDown(false) then ends the pressed look that the release would have ended.
    if (event->type() == QEvent::MouseButtonRelease && failurePending()) {
        if (auto *b = qobject_cast<QAbstractButton *>(watched)) {
            b->setDown(false);
            return true;
        }
    }
    return Form::eventFilter(watched, event);
}

// ---- the steps ----

void MaintenanceForm::keyEntered()
{
    // Sets each button anew whatever the state was before, because focusKey() can also call this
    // without any focus move.
    hideAllPickers();
    state_ = State::Key;
    setEstado({});
    guardar_->setEnabled(false);
    reverter_->setEnabled(false);
    novo_btn_->setEnabled(true);
    pages_->setTabEnabled(1, true);
    anular_->setEnabled(true);
    for (QPushButton *b : print_)
        b->setEnabled(true);
    setPickersEnabled(true);
    // The flag works once: set by finish() and fresh(), used up here, so later entries show the
    // row stored under the key.
    if (introducao_) {
        introducao_ = false;
        clearForFresh();
    } else {
        showStored();
    }
}

void MaintenanceForm::showStored()
{
    // The list follows the key, so that both pages stand on the same row.
    if (seekOwn()) {
        showRow();
        listToKey();
    } else {
        clearForNoRow();
    }
}

void MaintenanceForm::lookUp()
{
    // In the edit state the key is locked and novo_ is settled, so leaving the field then must not
    // change them.
    if (state_ != State::Key)
        return;
    if (seekOwn()) {
        novo_ = false;
        showRow();
        listToKey();
        // Leave handlers run before the next control's enter handlers, so novo_ and the caption
        // are set when a detail's checks run. A key that is found edits its row, one that is not
        // found starts a new row, and an empty one does nothing unless lookUpEmptyKey is set.
        setEstado(cycle_.existingCaption);
    } else if (!keyEmpty() || cycle_.lookUpEmptyKey) {
        novo_ = true;
        clearDetails();
        setEstado(cycle_.newCaption);
        if (cycle_.newKeyDisablesAnular)
            anular_->setEnabled(false);
    }
}

void MaintenanceForm::detailEntered(QWidget *control)
{
    hideAllPickers();
    for (const ManagedPicker &p : pickers_)
        if (!p.keepEnabled)
            p.picker->button()->setEnabled(false);
    // A failed check leaves the form in the key state with the key fields enabled, so the focus
    // can still go back to them.
    if (!entryChecks(control))
        return;
    enterEditState();
}

void MaintenanceForm::enterEditState()
{
    state_ = State::Edit;
    // save() finds the row by the key fields, so they must not change while the details are being
    // edited. The second page is closed as well, so the list cannot be reached.
    setKeysEnabled(false);
    pages_->setTabEnabled(1, false);
    guardar_->setEnabled(true);
    reverter_->setEnabled(true);
    sair_->setEnabled(true);
    // Can undo what lookUp() did under newKeyDisablesAnular.
    if (cycle_.editEnablesAnular)
        anular_->setEnabled(true);
    novo_btn_->setEnabled(false);
    for (QPushButton *b : print_)
        b->setEnabled(false);
    for (const ManagedPicker &p : pickers_)
        if (!p.keepEnabled)
            p.picker->button()->setEnabled(false);
}

void MaintenanceForm::save()
{
    if (state_ != State::Edit || !saveChecks())
        return;
    bool written = false;
    QString refusal;
    {
        Transaction tx(db());
        // The chain stops at the first step that fails, so commit() runs only when the row was
        // opened and its details were written.
        written = tx.ok() && openRowForSave(&refusal) && writeDetails() && tx.commit();
    }
    // Boxes only once the transaction is over.
    if (!refusal.isEmpty())
        dialogs().info(refusal);
    else if (!written)
        showWriteError();
    // After a refusal or an error the form stays in the edit state, with the typed values kept for
    // another try.
    if (written)
        toKeyState();
}

bool MaintenanceForm::openRowForSave(QString *refusal)
{
    // The key is sought again inside the transaction, because another user may have changed the
    // table since lookUp(). If key 15 was free then and exists now, the save is refused as a
    // duplicate.
    if (novo_) {
        if (seekOwn()) {
            *refusal = cycle_.duplicateMessage;
            return false;
        }
        return table_->append(keyValues());
    }
    // The opposite case: the row being edited has been deleted in the meantime.
    if (!seekOwn()) {
        *refusal = cycle_.vanishedMessage;
        return false;
    }
    return true;
}

bool MaintenanceForm::writeDetails()
{
    const Table::Values v = detailValues();
    // A form without detail values has nothing more to write, and that counts as success.
    return v.isEmpty() || table_->replace(v);
}

void MaintenanceForm::undo()
{
    // Nothing is written before save(), so going back needs no database work; the key's entry
    // shows the stored row again.
    if (novo_)
        afterUndoNew();
    toKeyState();
}

void MaintenanceForm::remove()
{
    if (!beforeDelete())
        return;
    // Asked before the transaction begins, so none stays open while the user decides.
    if (!dialogs().question(cycle_.deleteQuestion, cycle_.deleteTitle)) {
        toKeyState();
        return;
    }
    QString refusal;
    bool failed = false;
    {
        Transaction tx(db());
        if (!tx.ok()) {
            failed = true;
        } else {
            // The guard runs in the same transaction as the deletion. A text from it means a
            // refusal, and then neither deleteRow() nor commit() is called.
            refusal = deleteGuard();
            if (refusal.isEmpty()) {
                // A row that is already gone is not a failure: the transaction is committed and
                // the form goes on as after a deletion.
                if (seekOwn() && !deleteRow())
                    failed = true;
                else if (!tx.commit())
                    failed = true;
            }
        }
    }
    if (failed) {
        showWriteError();
        toKeyState();
        return;
    }
    if (!refusal.isEmpty()) {
        dialogs().info(refusal);
        if (cycle_.refusalKeepsState) {
            // In the key state the key field's entry follows; in the edit state
            // the key is locked and the typed values stay.
            if (state_ == State::Key)
                focusKey();
            else
                activateWindow();
        } else {
            toKeyState();
        }
        return;
    }
    novo_ = false;
    // Comes before toKeyState(), so a key set in this step is the one shown next.
    afterDelete();
    toKeyState();
}

void MaintenanceForm::fresh()
{
    // With the flag set, the entry that focusKey() brings about clears the form instead of showing
    // a stored row.
    introducao_ = true;
    resetKey();
    focusKey();
}

void MaintenanceForm::browse()
{
    // Rows are read again at each visit, in the first column's order, whichever order was chosen
    // before. The moves below are the program's, so they emit no rowChosen and the key fields stay
    // unchanged.
    list1_->setOrder(0);
    if (!list1_->setCurrentKey(listKey()))
        list1_->setCurrentRow(0);
    list1_->setFocus();
}

// ---- helpers ----

bool MaintenanceForm::seekOwn()
{
    if (!table_)
        return false;
    // The seek works in the table's current order, so the key's order is restored if something
    // else has changed it. The tag is compared without regard to case.
    if (table_->order().compare(keyTag_, Qt::CaseInsensitive) != 0)
        table_->setOrder(keyTag_);
    return table_->seek(seekKey());
}

void MaintenanceForm::keyToFirstRow()
{
    if (!table_)
        return;
    // An empty table has no first row, and the key fields are then reset.
    table_->setOrder(keyTag_);
    if (table_->first())
        keyFromRow();
    else
        resetKey();
}

void MaintenanceForm::toKeyState()
{
    state_ = State::Key;
    // Must come before focusKey(), whose queued step gives up when the key field is disabled.
    setKeysEnabled(true);
    pages_->setTabEnabled(1, true);
    guardar_->setEnabled(false);
    reverter_->setEnabled(false);
    sair_->setEnabled(true);
    // Reads the list again so that a saved or deleted row shows. refresh() keeps the list's old
    // key, so listToKey() then moves it to the form's.
    list1_->refresh();
    listToKey();
    focusKey();
}

void MaintenanceForm::focusKey()
{
    // Queued, so the handler that asked for the move ends first. By then the form may be closing
    // or the key field disabled, hence the test.
    later([this] {
        QWidget *k = keyEntry();
        if (!k || !k->isEnabled() || isClosing())
            return;
        if (pages_->currentIndex() != 0) {
            // Otherwise the page change would run the currentChanged handler, which would queue
            // focusKey() again.
            QSignalBlocker block(pages_);
            pages_->setCurrentIndex(0);
        }
        if (current() == k) {
            // The field holds the form's focus already: no focus move would run
            // its entry, so run it here.
            activateWindow();
            k->setFocus(Qt::OtherFocusReason);
            keyEntered();
        } else {
            focusNow(k);
        }
    });
}

void MaintenanceForm::listToKey()
{
    list1_->setCurrentKey(listKey());
}

void MaintenanceForm::setEstado(const QString &text) { estado_->setText(text); }

void MaintenanceForm::setPickersEnabled(bool on)
{
    for (const ManagedPicker &p : pickers_)
        if (!p.keepEnabled || on)
            p.picker->button()->setEnabled(on);
}

void MaintenanceForm::hideAllPickers()
{
    for (const ManagedPicker &p : pickers_)
        p.picker->hide();
}

void MaintenanceForm::setKeysEnabled(bool on)
{
    for (QWidget *k : keys_)
        k->setEnabled(on);
}

void MaintenanceForm::showWriteError(QString why)
{
    // The text given by the caller comes first, then the connection's error for this table, then
    // the table's own last error.
    if (why.isEmpty())
        why = db().lastErrorOn(table_ ? table_->name() : QString());
    if (why.isEmpty() && table_)
        why = table_->lastError();
    dialogs().info(why + QStringLiteral("\nNada foi gravado."));
}

QString MaintenanceForm::clubName()
{
    // Reads the name from the first row of socio, through a Table object that lives only for this
    // call.
    Table socio(db(), QStringLiteral("socio"));
    socio.first();
    return socio.str(QStringLiteral("nome"));
}

} // namespace zrm

/*
 * Builds a button and a hidden list panel from a Spec, and copies the chosen row into the form's
 * fields. The button leads to open(), which closes the form's other panels, orders the list and
 * shows it when it has rows. A double click leads to pick(), which fills the fields, emits
 * picked() and then moves the focus. Both steps also work without a form, using plain Qt signals
 * and focus calls.
 */
#include "ui/picker.h"

#include "platform/paths.h"
#include "ui/fields.h"
#include "ui/form.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zrm {

Picker::Picker(Form *form, const Spec &spec, const QSqlDatabase &db)
    : QObject(form), form_(form), spec_(spec)
{
    // Settled once here because both the empty message and pick() use it. With no fills and no
    // target given it stays null, and a pick leaves the focus alone.
    if (!spec_.focusTarget && !spec_.fills.isEmpty())
        spec_.focusTarget = spec_.fills.first().field;

    button_ = new QToolButton(form);
    button_->setObjectName(spec_.name);
    const QIcon icon(paths::inProgram(QStringLiteral("bitmaps/") + spec_.picture));
    // An icon made from a missing file is not null but offers no sizes, so this is the test that
    // tells whether the picture loaded.
    if (!icon.availableSizes().isEmpty())
        button_->setIcon(icon);
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Outside the tab order; a click still gives it the focus, so the form's
    // enter handler on the button runs first.
    button_->setFocusPolicy(Qt::ClickFocus);

    panel_ = new QFrame(form);
    panel_->setObjectName(spec_.panelName.isEmpty() ? spec_.name + QStringLiteral("_panel") : spec_.panelName);
    panel_->setFrameShape(QFrame::Box);
    panel_->setAutoFillBackground(true);
    auto *v = new QVBoxLayout(panel_);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);

    title_ = new QPushButton(spec_.title, panel_);
    if (!spec_.titleName.isEmpty())
        title_->setObjectName(spec_.titleName);
    title_->setFocusPolicy(Qt::NoFocus);    // a caption: it does nothing
    v->addWidget(title_);

    list_ = new QueryList(panel_);
    if (!spec_.listName.isEmpty())
        list_->setObjectName(spec_.listName);
    for (const QueryList::Column &c : spec_.columns)
        list_->addColumn(c);
    // The columns that fill fields double as the list's key columns.
    QStringList keys;
    for (const Fill &f : spec_.fills)
        keys << f.column;
    if (!keys.isEmpty())
        list_->setKeyColumns(keys);
    list_->setSource(db, spec_.select, spec_.binds);

    auto *h = new QHBoxLayout;
    h->setSpacing(0);
    for (const Order &o : spec_.orders) {
        QPushButton *b = list_->makeOrderButton(o.caption, o.orderBy, panel_, o.name);
        orderButtons_ << b;
        h->addWidget(b);
    }
    v->addLayout(h);
    v->addWidget(list_, 1);
    panel_->hide();

    if (form) {
        form->onClick(button_, [this] { open(); });
    } else {
        connect(button_, &QToolButton::clicked, this, [this] { open(); });
    }
    connect(list_, &QueryList::rowDoubleClicked, this, &Picker::pick);
}

Picker::~Picker() = default;

void Picker::open()
{
    // This hides the picker's own panel too, so it stays closed if the list turns out empty.
    if (form_)
        hidePickers(form_);
    const QString order = spec_.orders.isEmpty() ? QString() : spec_.orders.first().orderBy;
    // A failure is only logged; the row count below then decides whether the panel opens.
    if (!list_->setOrderBy(order)) {
        qWarning("zrm: picker %s: %s", qPrintable(spec_.name), qPrintable(list_->lastError()));
    }
    if (list_->rowCount() == 0) {
        if (form_)
            form_->fail(spec_.emptyMessage, spec_.focusTarget);
        return;
    }
    panel_->show();
    panel_->raise();
    list_->setCurrentRow(0);
    if (form_)
        form_->focusNow(list_);
    else
        list_->setFocus(Qt::OtherFocusReason);
    emit opened();
}

void Picker::hide()
{
    panel_->hide();
}

// Qt counts a widget as visible only when its parents are, so this is false while the form is
// hidden, even with the panel open.
bool Picker::isOpen() const
{
    return panel_->isVisible();
}

void Picker::pick(int row)
{
    if (row < 0 || row >= list_->rowCount())
        return;
    for (const Fill &f : spec_.fills) {
        if (!f.field)
            continue;
        const QVariant v = list_->value(row, f.column);
        // A disabled field is enabled before it is filled and stays enabled after the pick.
        f.field->setEnabled(true);
        // Field is tried first, so a control that is also a QLineEdit receives the value itself; a
        // plain line edit or label gets trimmed text, "AB  " becoming "AB".
        if (Field *fld = asField(f.field))
            fld->setFieldValue(v);
        else if (auto *e = qobject_cast<QLineEdit *>(f.field))
            e->setText(v.toString().trimmed());
        else if (auto *l = qobject_cast<QLabel *>(f.field))
            l->setText(v.toString().trimmed());
    }
    // Emitted before the focus moves, so directly connected slots can set flags that the target's
    // enter handler will read.
    emit picked(row);
    if (onPick) {
        onPick(row);
    } else if (spec_.focusTarget) {
        if (form_)
            form_->focusNow(spec_.focusTarget);
        else
            spec_.focusTarget->setFocus(Qt::OtherFocusReason);
    }
}

void hidePickers(QWidget *form)
{
    if (!form)
        return;
    // Pickers are found as children of the form, which the constructor makes them; one built
    // without a form is not reached.
    for (Picker *p : form->findChildren<Picker *>())
        p->hide();
}

} // namespace zrm

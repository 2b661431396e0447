/*
 * Turns Qt focus changes inside a form into leave and enter checks, and shows what those checks
 * report. onFocusChanged records the new control and calls dispatch, which runs the old control's
 * check and leave hooks, then the new one's enter hooks. A hook reports through fail, which stores
 * the message; a zero timer later lets runFailure show the box and put the focus back through
 * moveFocus. The flags dispatching_, pending_, boxUp_ and resolving_ keep these stages from
 * starting one another again, and closing_ stops them once closeForm has begun.
 */
#include "ui/form.h"

#include "platform/db.h"
#include "platform/paths.h"
#include "ui/dialogs.h"
#include "ui/fields.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QTimer>

namespace zrm {

Form::Form(const QString &name, QWidget *parent) : QWidget(parent), name_(name)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The signal covers the whole application, so onFocusChanged has to filter out widgets of
    // other windows.
    connect(qApp, &QApplication::focusChanged, this, &Form::onFocusChanged);
}

Form::~Form()
{
    // Destroying child widgets can move the focus, so the slot is cut off before the members go
    // away.
    closing_ = true;
    disconnect(qApp, nullptr, this, nullptr);
}

void Form::keyPressEvent(QKeyEvent *e)
{
    // Enter on the numeric keypad carries KeypadModifier, which is masked out so that both Enter
    // keys count as unmodified.
    const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QWidget *w = QApplication::focusWidget();
    if (enter && w && isAncestorOf(w)) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) {
            focusNextChild();
            e->accept();
            return;
        }
        auto *button = qobject_cast<QPushButton *>(w);
        // An autoDefault button already clicks itself on Enter, so only the others are clicked
        // from here.
        if (button && !button->autoDefault() && button->isEnabled()) {
            button->click();
            e->accept();
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

void Form::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

QIcon Form::programIconPicture()
{
    return QIcon(paths::inProgram(QStringLiteral("bitmaps/") + QLatin1String(programIcon)));
}

void Form::setIconPicture(const QString &picture)
{
    const QString file = paths::inProgram(QStringLiteral("bitmaps/") + picture);
    QIcon icon(file);
    // A QIcon made from a missing file is not null, so the list of sizes is tested as well.
    if (icon.isNull() || icon.availableSizes().isEmpty())
        // A picture that does not ship: the program's own icon, not the toolkit's.
        icon = programIconPicture();
    setWindowIcon(icon);
}

Db &Form::db()
{
    // The Db is created on first use, then kept and shared by later calls on this form.
    if (!db_)
        db_ = std::make_unique<Db>();
    return *db_;
}

QWidget *Form::control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

void Form::onEnter(QWidget *control, Handler handler)
{
    enter_.push_back({control, std::move(handler)});
}

void Form::onLeave(QWidget *control, Handler handler)
{
    leave_.push_back({control, std::move(handler)});
}

void Form::onClick(QAbstractButton *button, Handler handler)
{
    QPointer<QAbstractButton> b(button);
    connect(button, &QAbstractButton::clicked, this, [this, b, handler] {
        // A click whose press moved the focus onto a failing check does nothing.
        if (closing_ || failurePending() || !b || !b->isEnabled())
            return;
        handler();
    });
}

// Moving onto an exit control skips the check and leave hooks of the field being left, so a form
// holding a bad date can still be abandoned. May be called for several controls.
void Form::setExitControl(QWidget *control)
{
    exits_.push_back(control);
}

bool Form::owns(QWidget *w) const
{
    return w && w != this && isAncestorOf(w);
}

void Form::runHooks(const std::vector<Hook> &hooks, QWidget *control)
{
    // A copy: a handler may add hooks.
    const std::vector<Hook> list = hooks;
    for (const Hook &h : list) {
        if (h.control != control || !h.handler)
            continue;
        h.handler();
        // A failure with a target, or the form closing, stops the remaining hooks of this control.
        if (targetInDispatch_ || closing_)
            break;
    }
}

void Form::onFocusChanged(QWidget *, QWidget *now)
{
    if (closing_ || !owns(now))
        return;     // the focus went to another window or a box: no field was left
    if (now == current_)
        return;     // back to the same control (a box closed, the window re-activated)
    QWidget *prev = current_;
    // Recorded before the tests below, so current_ follows the real focus even when no hooks run.
    current_ = now;
    if (quiet_ > 0 || dispatching_ || failurePending())
        return;     // a handler's own moves, and the user's moves while a failure waits
    dispatch(prev, now);
}

void Form::dispatch(QWidget *prev, QWidget *now)
{
    dispatching_ = true;
    targetInDispatch_ = false;
    bool toExit = false;
    for (const QPointer<QWidget> &e : exits_)
        toExit = toExit || (e && e == now);
    if (prev && owns(prev) && !toExit) {
        Field *f = asField(prev);
        const QString problem = f ? f->problem() : QString();
        // With 31/02/2024 in a DateEdit, fail gets that field as target and sets
        // targetInDispatch_; the leave hooks are replaced by the message and the enter hooks below
        // are skipped.
        if (!problem.isEmpty())
            fail(problem, prev);
        else
            runHooks(leave_, prev);
    }
    if (!targetInDispatch_ && !closing_ && now)
        runHooks(enter_, now);
    dispatching_ = false;
    targetInDispatch_ = false;
    queueFailures();
}

void Form::queueFailures()
{
    if (failures_.empty() || pending_ || closing_)
        return;
    pending_ = true;
    // The zero timer lets the focus change finish before a modal box opens.
    QTimer::singleShot(0, this, &Form::runFailure);
}

void Form::fail(const QString &message, QWidget *target, const QString &title)
{
    if (closing_ || resolving_ || boxUp_ || targetInDispatch_)
        return;
    if (pending_ && !dispatching_)
        return;     // one failure at a time
    failures_.push_back({message, title, target, target != nullptr});
    // Within a dispatch, the first failure with a target makes later ones be dropped, while
    // failures without a target add up and are shown in turn.
    if (target)
        targetInDispatch_ = dispatching_;
    if (!dispatching_)
        queueFailures();
}

// Runs the enter hooks of a control without moving the focus, and returns true when they added no
// failure. Setting dispatching_ makes fail store messages, which are queued once the hooks are
// done.
bool Form::checks(QWidget *control)
{
    if (closing_ || failurePending())
        return false;
    const size_t before = failures_.size();
    const bool wasDispatching = dispatching_;
    dispatching_ = true;
    targetInDispatch_ = false;
    runHooks(enter_, control);
    dispatching_ = wasDispatching;
    targetInDispatch_ = false;
    const bool ok = failures_.size() == before;
    if (!wasDispatching)
        queueFailures();
    return ok;
}

void Form::runFailure()
{
    if (closing_) {
        failures_.clear();
        pending_ = false;
        return;
    }
    const std::vector<Failure> list = std::move(failures_);
    failures_.clear();
    QPointer<QWidget> target;
    bool hasTarget = false;
    for (const Failure &f : list) {
        if (f.hasTarget) {
            target = f.target;
            hasTarget = true;
        }
    }
    // The box runs its own event loop, in which the form may be deleted; members are touched again
    // only if self still holds.
    QPointer<Form> self(this);
    boxUp_ = true;
    for (const Failure &f : list) {
        dialogs().info(f.message, f.title);
        if (!self)
            return;
    }
    boxUp_ = false;
    // Neither platform gives the focus back to the form after a modal box.
    resolving_ = true;
    if (hasTarget && target && owns(target))
        moveFocus(target);
    else
        moveFocus(current_);
    // Until here fail ignores new reports, so the enter hooks run by moveFocus cannot start a
    // second box.
    resolving_ = false;
    pending_ = false;
}

void Form::activate()
{
    if (QMdiSubWindow *s = subWindow()) {
        if (QMdiArea *area = s->mdiArea(); area && area->activeSubWindow() != s)
            area->setActiveSubWindow(s);
    }
    if (QWidget *w = window(); w && !w->isActiveWindow())
        w->activateWindow();
}

void Form::moveFocus(QWidget *target)
{
    activate();
    // A target that cannot take the focus (locked, hidden): the focus stays.
    if (!target || !owns(target) || !target->isEnabled() || !target->isVisible())
        return;
    QWidget *prev = current_;
    // Returning to the control already recorded as current sets the focus but runs no hooks.
    if (target == prev) {
        QuietFocus q(this);
        target->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set before setFocus, so onFocusChanged sees no change and the hooks run once, from the code
    // below.
    current_ = target;
    {
        QuietFocus q(this);
        target->setFocus(Qt::OtherFocusReason);
    }
    if (resolving_) {
        // The failure's own move: the target is entered, nothing was left by the user.
        dispatching_ = true;
        runHooks(enter_, target);
        dispatching_ = false;
        targetInDispatch_ = false;
        failures_.clear();
    } else {
        dispatch(prev, target);
    }
}

void Form::later(Handler work)
{
    QPointer<Form> self(this);
    QTimer::singleShot(0, this, [self, work] {
        if (self && !self->closing_)
            work();
    });
}

void Form::focusLater(QWidget *target)
{
    QPointer<QWidget> t(target);
    later([this, t] {
        // The move is dropped when a failure is waiting, since runFailure will place the focus
        // itself.
        if (t && !failurePending())
            moveFocus(t);
    });
}

void Form::focusNow(QWidget *target)
{
    // Called from a hook, the move waits for the event loop, so that one dispatch does not start
    // inside another.
    if (dispatching_) {
        focusLater(target);
        return;
    }
    moveFocus(target);
}

QMdiSubWindow *Form::subWindow() const
{
    for (QWidget *p = parentWidget(); p; p = p->parentWidget()) {
        if (auto *s = qobject_cast<QMdiSubWindow *>(p))
            return s;
    }
    return nullptr;
}

void Form::closeForm()
{
    if (closing_)
        return;
    // Must come before close(), because closeEvent refuses while closing_ is false. It also makes
    // a second call do nothing.
    closing_ = true;
    failures_.clear();
    disconnect(qApp, nullptr, this, nullptr);
    emit closing();
    if (QMdiSubWindow *s = subWindow()) {
        // The subwindow is deleted on close and takes the form, its descendant, with it; a form
        // without one deletes itself below.
        s->setAttribute(Qt::WA_DeleteOnClose, true);
        s->close();
    } else {
        close();
        deleteLater();
    }
}

void Form::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A form can be shown again after being hidden, but opened() runs for the first show only.
    if (!shownOnce_) {
        shownOnce_ = true;
        opened();
    }
}

void Form::closeEvent(QCloseEvent *e)
{
    // "Sair" is the only way out of a form.
    if (!closing_) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

} // namespace zrm

#include "ui/form.h"

#include "platform/db.h"
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QShowEvent>
#include <QTimer>

namespace zrm {

Form::Form(const QString &name, QWidget *parent) : QWidget(parent), name_(name)
{
    setObjectName(name);
    connect(qApp, &QApplication::focusChanged, this, &Form::onFocusChanged);
}

Form::~Form() = default;

void Form::setCaption(const QString &caption) { setWindowTitle(caption); }
void Form::setIconPicture(const QString &) {}

Db &Form::db()
{
    if (!db_)
        db_ = std::make_unique<Db>();
    return *db_;
}

QWidget *Form::control(const QString &name) const { return findChild<QWidget *>(name); }
void Form::onEnter(QWidget *c, Handler h) { enter_.push_back({c, std::move(h)}); }
void Form::onLeave(QWidget *c, Handler h) { leave_.push_back({c, std::move(h)}); }
void Form::onClick(QAbstractButton *b, Handler h)
{
    connect(b, &QAbstractButton::clicked, this, [this, h] { if (!failurePending()) h(); });
}
void Form::fail(const QString &, QWidget *, const QString &) {}
bool Form::checks(QWidget *) { return true; }
void Form::later(Handler work) { QTimer::singleShot(0, this, std::move(work)); }
void Form::focusLater(QWidget *) {}
void Form::focusNow(QWidget *t) { if (t) t->setFocus(); }
void Form::closeForm() {}
QMdiSubWindow *Form::subWindow() const { return nullptr; }
void Form::showEvent(QShowEvent *e) { QWidget::showEvent(e); }
void Form::closeEvent(QCloseEvent *e) { QWidget::closeEvent(e); }
void Form::onFocusChanged(QWidget *, QWidget *) {}
bool Form::owns(QWidget *) const { return false; }
void Form::runHooks(const std::vector<Hook> &, QWidget *) {}
void Form::runFailure() {}
void Form::moveFocus(QWidget *, bool) {}

} // namespace zrm

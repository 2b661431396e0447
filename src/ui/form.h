#pragma once
// zrm::Form — the base of every form: a widget shown as an MDI sub-window, with
// its name, caption and icon, its private set of open tables (its own database
// connection), and the focus-driven checks.
//
//   class AssociForm : public zrm::Form {
//   public:
//       AssociForm() : Form("associ") {
//           setCaption("Tabela de Associações Distritais");
//           setIconPicture("assoc.ico");
//           ... build controls, each with setObjectName(<its name>) ...
//           onEnter(xnome, [this] { if (xcodigo->value() == 0)
//                                       fail("Preencha o código de Associação.", xcodigo); });
//           onLeave(xcodigo, [this] { lookUp(); });
//           onClick(guardar, [this] { save(); });
//           onClick(sair, [this] { close(); });
//           xcodigo->setFocus();          // the first control; its onEnter runs when shown
//       }
//       zrm::Table associ{db(), "associ", "associ"};   // after the Form base: db() is ready
//   };
//
// Focus rules (the forms' checks depend on them):
//  - Handlers run from QApplication::focusChanged for moves of the focus between
//    two different controls of this form: leave(old) first, then enter(new).
//    Focus leaving the form (another window, a message box) and coming back to
//    the same control runs nothing: closing a box is not the user's move.
//  - fail(message, target) inside a handler records the failure; the box and the
//    focus move run after the handler, queued (never a modal box inside
//    focusChanged). A failure that names a target ends the dispatch (the
//    remaining handlers, e.g. the enter handlers of the control the user went
//    to, do not run); one without a target lets it go on, and its box comes
//    first. While failures are pending or a box is up, fail() is ignored and
//    no handler runs, so two failing fields cannot ping-pong.
//  - After the box the window is activated again and the focus goes to the
//    target (or stays where the user went when the target is null). That move
//    runs the target's enter handlers (not the leave handlers of the control it
//    leaves), with fail() ignored.
//  - onClick handlers do nothing while a failure is pending (the mouse press
//    moved the focus to the button, its enter check failed, and the release
//    clicks before the queued box runs). A button can re-check with checks().
//  - Disabling the focused control makes Qt move the focus to the next one; move
//    the focus first, then disable, or wrap the change in a QuietFocus guard.
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QMdiSubWindow;

namespace zrm {

class Db;

class Form : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void()>;

    explicit Form(const QString &name, QWidget *parent = nullptr);
    ~Form() override;

    // The form's name ("associ"), also its objectName.
    QString name() const { return name_; }
    void setCaption(const QString &caption);               // the window title
    QString caption() const { return windowTitle(); }
    // The icon, from a picture of the bitmaps folder ("assoc.ico"); a missing file gives the program's own icon.
    void setIconPicture(const QString &picture);
    // The program's own icon (that of the main window), for the utilities' windows.
    void setProgramIcon() { setIconPicture(QString::fromLatin1(programIcon)); }
    static constexpr const char *programIcon = "pombo.ico";
    static QIcon programIconPicture();                     // that icon, from the bitmaps folder

    // The form's private set of open tables: its own connection on the data
    // folder, made on first use and closed with the form. Declare zrm::Table
    // members after the base (or create them in the constructor body).
    // The connection closes when the form is deleted, after the derived
    // form's zrm::Table members (members are destroyed before the base).
    Db &db();
    bool hasDb() const { return db_ != nullptr; }

    // A control of this form by objectName (nullptr when none).
    QWidget *control(const QString &name) const;
    template <class T> T *control(const QString &name) const
    {
        return qobject_cast<T *>(control(name));
    }

    // Focus-driven handlers, per control; several per control run in order.
    void onEnter(QWidget *control, Handler handler);
    void onLeave(QWidget *control, Handler handler);
    // A button's action; nothing happens while a failure is pending or the
    // button is disabled.
    void onClick(QAbstractButton *button, Handler handler);
    // A control that leaves the form ("Sair"): moving the focus into it runs no
    // leave handler and no field check of the control left, so an unfinished
    // field (an impossible date, a failing look-up) never keeps the user in.
    void setExitControl(QWidget *control);

    // A failing check: shows `message` ("Aviso", information icon, OK) after
    // the current handler and then puts the focus on `target` (nullptr, or a
    // control that is disabled or hidden by then: the focus stays where the
    // user went). See the rules above. fail() returns at once: the handler
    // returns after it. Called outside a focus handler (a click), the box
    // comes right after that handler.
    void fail(const QString &message, QWidget *target = nullptr,
              const QString &title = QStringLiteral("Aviso"));
    // Runs the enter handlers of `control` as if it received the focus and
    // returns true when none of them failed (a failure is shown as usual).
    bool checks(QWidget *control);
    // True while a failure is waiting for its box or its focus move.
    bool failurePending() const { return pending_ || boxUp_; }

    // Work after the current handler (queued): e.g. a focus move asked for
    // inside a handler without a message.
    void later(Handler work);
    // Focus move after the current handler: activates the window, then sets the
    // focus; the target's enter handlers run as for a user's move.
    void focusLater(QWidget *target);
    // Puts the focus on a control now (activating the window first).
    void focusNow(QWidget *target);

    // The control that holds the form's focus as the handlers see it.
    QWidget *current() const { return current_; }

    // "Sair": closes the form (and its sub-window). The set of open tables
    // closes with the form. Returns at once; the form is deleted later.
    void closeForm();
    bool isClosing() const { return closing_; }

    // The MDI sub-window holding the form, when it is in one.
    QMdiSubWindow *subWindow() const;

    // Suppresses the handlers while alive: focus moves still update current().
    class QuietFocus {
    public:
        explicit QuietFocus(Form *f) : f_(f) { ++f_->quiet_; }
        ~QuietFocus() { --f_->quiet_; }
        QuietFocus(const QuietFocus &) = delete;
        QuietFocus &operator=(const QuietFocus &) = delete;

    private:
        Form *f_;
    };

signals:
    // Emitted once when the form is being closed ("Sair").
    void closing();

protected:
    // Called once, the first time the form is shown.
    virtual void opened() {}
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    // Enter moves on from a field to the next control, and presses the button
    // that has the focus, as the program's users have always worked.
    void keyPressEvent(QKeyEvent *e) override;

private:
    struct Hook {
        QPointer<QWidget> control;
        Handler handler;
    };
    struct Failure {
        QString message;
        QString title;
        QPointer<QWidget> target;
        bool hasTarget = false;
    };

    void onFocusChanged(QWidget *old, QWidget *now);
    void dispatch(QWidget *prev, QWidget *now);
    bool owns(QWidget *w) const;
    void runHooks(const std::vector<Hook> &hooks, QWidget *control);
    void queueFailures();
    void runFailure();
    void activate();
    void moveFocus(QWidget *target);

    QString name_;
    std::unique_ptr<Db> db_;
    std::vector<Hook> enter_, leave_;
    std::vector<QPointer<QWidget>> exits_;
    QPointer<QWidget> current_;
    bool dispatching_ = false;
    bool pending_ = false;
    bool boxUp_ = false;
    bool resolving_ = false;    // the failure's own focus move
    bool targetInDispatch_ = false;
    int quiet_ = 0;
    bool closing_ = false;
    bool shownOnce_ = false;
    std::vector<Failure> failures_;
};

} // namespace zrm

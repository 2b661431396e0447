/*
 * Checks a typed name and password against the first row of `user` and, once they fit, hands over
 * to the shell's start-up work. The free functions do this without widgets; the form runs the same
 * checks in steps, the name on entering the password field and the whole pair on entering "Ok".
 * Opening the form first makes sure that an empty table gets its default user and publishes the
 * zone setting. Pressing "Ok" repeats the checks, renews an outdated stored password, forgets the
 * remembered pair and only then starts the program. The form accepts once: after that, further
 * presses do nothing.
 */
#include "libs/login.h"

#include "libs/shell.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/keys.h"
#include "platform/password.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "platform/table.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace zrm {

namespace login {

// The cut comes after the change of case because upper case can be longer: "straße99" becomes
// "STRASSE99", nine characters, and is kept as "STRASSE9".
QString asTyped(const QString &raw) { return raw.toUpper().left(8); }

// An empty table counts as read. Its eight blanks match no typed name, since blank names are
// refused earlier, so the outcome is a wrong name and not an unreadable table. On false neither
// output has been touched.
bool readUser(Db &db, QString *name, QString *stored)
{
    Table user(db, QStringLiteral("user"));
    if (!user.isOpen())
        return false;
    if (user.first()) {
        *name = user.str(QStringLiteral("utilizador"));
        *stored = user.str(QStringLiteral("senha"));
    } else {
        *name = QString(8, u' ');
        stored->clear();
    }
    return true;
}

// Padding both sides makes a short name equal to the stored one with trailing blanks: "ZRM" fits
// "ZRM" plus five blanks. Case is not folded here, so callers pass the name as asTyped() gives it.
bool nameMatches(const QString &typed, const QString &stored) { return keys::pad(typed, 8) == keys::pad(stored, 8); }

// Blank input is answered before the table is opened, and the password is verified only when the
// name fits. It only reads: an old stored password is renewed by a separate call to
// upgradeStoredPassword().
Check checkPair(Db &db, const QString &name, const QString &password)
{
    if (name.trimmed().isEmpty())
        return Check::NoName;
    if (password.trimmed().isEmpty())
        return Check::NoPassword;
    QString storedName, stored;
    if (!readUser(db, &storedName, &stored))
        return Check::NoTable;
    if (!nameMatches(name, storedName))
        return Check::BadName;
    return password::verify(stored, password) ? Check::Ok : Check::BadPassword;
}

// Takes its texts from the form's own functions, so both ways of logging in say the same.
QString message(Check c)
{
    switch (c) {
    case Check::Ok: return {};
    case Check::NoName: return Login::noName();
    case Check::NoPassword: return Login::noPassword();
    case Check::BadName: return Login::badName();
    case Check::BadPassword: return Login::badPassword();
    case Check::NoTable: return QStringLiteral("Não foi possível abrir a tabela user.");
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new Check has no text.
    return {};
}

// Call it only after `typed` was verified against `stored`: it hashes the text without checking it
// and would otherwise store a wrong password. A stored form that is already up to date is left
// alone.
void upgradeStoredPassword(Db &db, const QString &stored, const QString &typed)
{
    if (!password::isLegacyPlain(stored) && !password::needsRehash(stored))
        return;
    // Hashed before the transaction begins; an empty result means failure, and the old stored form
    // stays in place.
    const QString fresh = password::hash(typed);
    if (fresh.isEmpty())
        return;
    Table user(db, QStringLiteral("user"));
    Transaction tx(db);
    // Commits only when every step worked. A failure is not reported and does not stop the login;
    // as long as the row keeps its old form, the next login tries again.
    if (user.isOpen() && user.first() && user.set(QStringLiteral("senha"), fresh))
        tx.commit();
}

} // namespace login

namespace {
// If the image file is missing the icon draws nothing, and the button still shows its text.
QIcon picture(const QString &name)
{
    return QIcon(paths::resolve(paths::inProgram(QStringLiteral("bitmaps/") + name)));
}
} // namespace

Login::Login() : Form(QStringLiteral("login"))
{
    setCaption(formCaption());

    auto *frame = new QGroupBox(QStringLiteral("Autenticação"), this);
    frame->setObjectName(QStringLiteral("autenticacao"));
    xutilizador_ = new MaskedEdit(QStringLiteral("XXXXXXXX"), QStringLiteral("!"), frame);
    xutilizador_->setObjectName(QStringLiteral("xutilizador"));
    xsenha_ = new PasswordEdit(QStringLiteral("XXXXXXXX"), QStringLiteral("!"), frame);
    xsenha_->setObjectName(QStringLiteral("xsenha"));
    auto *lu = new QLabel(QStringLiteral("Utilizador :"), frame);
    lu->setObjectName(QStringLiteral("lutilizador"));
    lu->setBuddy(xutilizador_);
    auto *ls = new QLabel(QStringLiteral("Senha :"), frame);
    ls->setObjectName(QStringLiteral("lsenha"));
    ls->setBuddy(xsenha_);
    // Ten of a wide letter leave room for the eight characters a field takes.
    const int fieldWidth = xutilizador_->fontMetrics().horizontalAdvance(QString(10, u'W'));
    xutilizador_->setFixedWidth(fieldWidth);
    xsenha_->setFixedWidth(fieldWidth);
    auto *grid = new QGridLayout(frame);
    grid->addWidget(lu, 0, 0, Qt::AlignRight);
    grid->addWidget(xutilizador_, 0, 1);
    grid->addWidget(ls, 1, 0, Qt::AlignRight);
    grid->addWidget(xsenha_, 1, 1);

    ok_ = new QPushButton(picture(QStringLiteral("pushb.bmp")), QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("ok"));
    ok_->setAutoDefault(true); // Enter presses it while it has the focus
    sair_ = new QPushButton(picture(QStringLiteral("wzclose.bmp")), QStringLiteral("Sair"), this);
    sair_->setObjectName(QStringLiteral("sair"));
    sair_->setAutoDefault(true);
    for (QPushButton *b : {ok_, sair_}) {
        b->setIconSize(QSize(24, 24));
        b->setMinimumWidth(90);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(sair_);
    buttons->addStretch();
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(frame);
    lay->addLayout(buttons);
    // The order matters to the checks, which hang on entering a control: Tab goes from the name
    // through the password to "Ok", so each step is checked on the way.
    setTabOrder(xutilizador_, xsenha_);
    setTabOrder(xsenha_, ok_);
    setTabOrder(ok_, sair_);

    // "Sair" has no check on entry, so the form can be left with empty or wrong fields.
    onEnter(xutilizador_, [this] { disableMenu(); });
    onEnter(xsenha_, [this] { checkName(xutilizador_); });
    onEnter(ok_, [this] { checkAll(); });
    onClick(ok_, [this] { onOk(); });
    onClick(sair_, [this] { onSair(); });
    xutilizador_->setFocus();
}

Login::~Login() = default;

void Login::opened()
{
    // No title-bar controls: the form is left through its buttons only.
    if (QMdiSubWindow *s = subWindow()) {
        // Changing window flags hides a widget in Qt, hence the show() at the end of this block.
        s->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        s->adjustSize();
        if (QMdiArea *area = s->mdiArea()) {
            // Centres the form; qMax keeps its top left corner in view when the area is smaller.
            // An area 800 wide and a form 300 wide give x = 250; an area 200 wide would give -50
            // and gets 0.
            const QSize room = area->viewport()->size();
            s->move(qMax(0, (room.width() - s->width()) / 2), qMax(0, (room.height() - s->height()) / 2));
        }
        s->show();
    }

    {
        // The first start of a data folder: the default user, whose password is
        // the installation's setting (zrm.ini), stored hashed.
        Table user(db(), QStringLiteral("user"));
        // The error text is captured by value, because `user` is gone once this block ends.
        if (!user.isOpen())
            later([e = user.lastError()] { dialogs().info(QStringLiteral("Não foi possível abrir a tabela user.\n") + e); });
        else if (!user.first())
            appendDefaultUser(user);

        // The race parts read whether races use zones.
        Table tconfig(db(), QStringLiteral("tconfig"));
        // One blank is published when tconfig cannot be opened or has no row, so the setting is
        // set in every case.
        QString zones = QStringLiteral(" ");
        if (tconfig.isOpen() && tconfig.first())
            zones = tconfig.str(QStringLiteral("temzonas"));
        setPub(QStringLiteral("tconfig_temzonas"), zones);
    }
    focusNow(xutilizador_);
    disableMenu();
}

// Called only when `user` is open and has no row. Without a usable initial password no row is
// added, and then no name can pass the checks.
void Login::appendDefaultUser(Table &user)
{
    const QString initial = ini::defaultPassword();
    if (initial.trimmed().isEmpty()) {
        later([] {
            dialogs().info(QStringLiteral("O ficheiro zrm.ini não define a senha inicial (default_password);"
                                          " o utilizador inicial não foi criado."));
        });
        return;
    }
    // An empty hash means failure; it is tested first below, so that no row without a password is
    // added. The same message covers a failed hash, append or commit.
    const QString stored = password::hash(initial);
    Transaction tx(db());
    if (stored.isEmpty()
        || !user.append({{QStringLiteral("utilizador"), QStringLiteral("ZRM")}, {QStringLiteral("senha"), stored}})
        || !tx.commit())
        later([] { dialogs().info(QStringLiteral("Não foi possível criar o utilizador inicial na tabela user.")); });
}

// Does nothing when the form is not inside a main window. Nothing in this class enables the menu
// again.
void Login::disableMenu()
{
    if (auto *mw = qobject_cast<QMainWindow *>(window()))
        mw->menuBar()->setEnabled(false);
}

bool Login::readUser(QString *name, QString *stored) { return login::readUser(db(), name, stored); }

void Login::clearBoth()
{
    QuietFocus quiet(this);
    xutilizador_->clearValue();
    xsenha_->clearValue();
}

// `back` goes with the message for a blank name or an unreadable table. A wrong name clears both
// fields and always uses the name field, since the entry starts over from there.
bool Login::checkName(QWidget *back)
{
    const QString typed = xutilizador_->value();
    if (typed.trimmed().isEmpty()) {
        fail(noName(), back);
        return false;
    }
    QString name, stored;
    if (!readUser(&name, &stored)) {
        fail(QStringLiteral("Não foi possível abrir a tabela user."), back);
        return false;
    }
    if (!login::nameMatches(typed, name)) {
        clearBoth();
        fail(badName(), xutilizador_);
        return false;
    }
    return true;
}

// Remembers successes only. The stored form is compared as well as the typed text, so a change of
// either leads to a new verification; an empty verifiedTyped_ means that nothing is remembered.
bool Login::passwordMatches(const QString &stored, const QString &typed)
{
    if (!verifiedTyped_.isEmpty() && stored == verifiedStored_ && typed == verifiedTyped_)
        return true;
    const bool ok = password::verify(stored, typed);
    if (ok) {
        verifiedStored_ = stored;
        verifiedTyped_ = typed;
    }
    return ok;
}

// Reports the first failure only, in the order of login::checkPair(): a blank password is told
// before a wrong name. A wrong password clears the name too, so both have to be typed again.
void Login::checkAll()
{
    if (xutilizador_->value().trimmed().isEmpty()) {
        fail(noName(), xutilizador_);
        return;
    }
    const QString typed = xsenha_->value();
    if (typed.trimmed().isEmpty()) {
        fail(noPassword(), xsenha_);
        return;
    }
    if (!checkName(xutilizador_))
        return;
    QString name, stored;
    readUser(&name, &stored);
    if (!passwordMatches(stored, typed)) {
        clearBoth();
        fail(badPassword(), xutilizador_);
    }
}

void Login::onOk()
{
    // What the fields hold now must pass every check (a mouse click can change
    // the name after the password was accepted).
    if (accepted_ || !checks(ok_))
        return;
    QString name, stored;
    if (!readUser(&name, &stored))
        return;
    // Comes after the checks, as this call relies on a verified password. The remembered pair is
    // cleared next, so the form's members no longer hold the typed password or a stored form that
    // may just have been replaced.
    login::upgradeStoredPassword(db(), stored, xsenha_->value());
    verifiedStored_.clear();
    verifiedTyped_.clear();
    // Set before the signal and the start-up work, so that another press of "Ok" during either is
    // ignored.
    accepted_ = true;
    emit loggedIn();
    // Without a shell there is no start-up work to run, and the form just closes.
    if (Shell *shell = Shell::instance())
        shell->runStartup(this);
    else
        closeForm();
}

void Login::onSair()
{
    if (Shell *shell = Shell::instance())
        shell->quit();
    else
        closeForm();
}

} // namespace zrm

// Stands outside the namespace, hence the qualified class name. The name is the same one the
// constructor passes to Form.
ZRM_REGISTER_FORM("login", zrm::Login)

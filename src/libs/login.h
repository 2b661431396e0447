#pragma once
// The login form: lets the single user in against the first row of `user`,
// then runs the start-up work. While it is up the main menu bar is disabled.
#include "ui/form.h"

#include <QString>

class QPushButton;

namespace zrm {

class Db;

// The checks of the pair typed at the login, without widgets: the login form
// runs them step by step, the command-line caller all at once.
namespace login {

enum class Check { Ok, NoName, NoPassword, BadName, BadPassword, NoTable };

// What the login's fields keep of a typed text: upper case, at most eight characters.
QString asTyped(const QString &raw);
// The stored pair of the first row of `user` (a table without rows: eight blanks
// and no password); false when the table cannot be read.
bool readUser(Db &db, QString *name, QString *stored);
// Whether the typed name is the stored one (compared padded to eight characters).
bool nameMatches(const QString &typed, const QString &stored);
// Every check of the login, in its order.
Check checkPair(Db &db, const QString &name, const QString &password);
// The login's message for a failed check (empty for Ok).
QString message(Check c);
// A row of older data held the password itself: it is replaced by its hash
// once that password has let the user in.
void upgradeStoredPassword(Db &db, const QString &stored, const QString &typed);

} // namespace login

class MaskedEdit;
class Table;
class PasswordEdit;

class Login : public Form {
    Q_OBJECT
public:
    Login();
    ~Login() override;

    static QString formCaption() { return QStringLiteral("Entrada no Sistema de Solmarim"); }

    // The messages, in the order the checks run.
    static QString noName() { return QStringLiteral("Introduza o utilizador S.F.F."); }
    static QString noPassword() { return QStringLiteral("Introduza a senha S.F.F."); }
    static QString badName() { return QStringLiteral("Utilizador invalido."); }
    static QString badPassword() { return QStringLiteral("Senha invalida."); }

    // Whether the start-up work has run from this form.
    bool accepted() const { return accepted_; }

signals:
    // The checks passed and "Ok" was pressed: the start-up work runs now.
    void loggedIn();

protected:
    void opened() override;

private:
    void disableMenu();
    void appendDefaultUser(Table &user);
    bool checkName(QWidget *back);     // steps of the name (leaving it / on "Ok")
    void checkAll();
    void onOk();
    void onSair();
    void clearBoth();
    // The stored pair of the first row of `user` (false when the table cannot be read).
    bool readUser(QString *name, QString *stored);
    bool passwordMatches(const QString &stored, const QString &typed);

    MaskedEdit *xutilizador_;
    PasswordEdit *xsenha_;
    QPushButton *ok_;
    QPushButton *sair_;
    bool accepted_ = false;
    // The last password that verified against the stored form it was checked
    // with: the checks on entering "Ok" and on pressing it need one hash, not two.
    QString verifiedStored_, verifiedTyped_;
};

} // namespace zrm

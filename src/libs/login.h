#pragma once
// The login form: lets the single user in against the first row of `user`,
// then runs the start-up work. While it is up the main menu bar is disabled.
#include "ui/form.h"

#include <QString>

class QPushButton;

namespace zrm {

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
    void upgradeStoredPassword(const QString &stored, const QString &typed);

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

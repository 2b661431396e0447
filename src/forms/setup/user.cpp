/*
 * Changes the name and password in the first row of table `user`. Entering the name field loads
 * the stored name, and entering or clicking the save button runs checksAtSave(). save() then asks
 * for confirmation, hashes the password and writes both values in one transaction. The password
 * itself is never written to the table, only its hash.
 */
#include "forms/setup/user.h"

#include "platform/db.h"
#include "platform/password.h"
#include "platform/table.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zrm {

UserForm::UserForm() : Form(QStringLiteral("user"))
{
    setCaption(QStringLiteral("Alterar Utilizador"));
    setIconPicture(QStringLiteral("emply.ico"));
    setMinimumWidth(320);

    xutilizador = new MaskedEdit(QStringLiteral("XXXXXXXX"), QStringLiteral("!"), this);
    xutilizador->setObjectName(QStringLiteral("xutilizador"));
    xnovasenha = new PasswordEdit(QStringLiteral("XXXXXXXX"), QStringLiteral("!"), this);
    xnovasenha->setObjectName(QStringLiteral("xnovasenha"));
    xconfirmacao = new PasswordEdit(QStringLiteral("XXXXXXXX"), QStringLiteral("!"), this);
    xconfirmacao->setObjectName(QStringLiteral("xconfirmacao"));
    // The casts give the list a single element type, since the fields belong to different classes.
    for (QWidget *w : {static_cast<QWidget *>(xutilizador), static_cast<QWidget *>(xnovasenha),
                       static_cast<QWidget *>(xconfirmacao)})
        MaintenanceForm::fitChars(w, 10);

    guardar = pictureButton(QStringLiteral("guardar"), QStringLiteral("Guardar"), QStringLiteral("wzsave.bmp"), this);
    // In the tab order: tabbing onto it runs the checks too.
    guardar->setFocusPolicy(Qt::StrongFocus);
    sair = pictureButton(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const QList<std::pair<QString, QWidget *>> rows{{QStringLiteral("Utilizador :"), xutilizador},
                                                    {QStringLiteral("Nova Senha :"), xnovasenha},
                                                    {QStringLiteral("Confirmação :"), xconfirmacao}};
    for (int r = 0; r < rows.size(); ++r) {
        auto *l = new QLabel(rows[r].first, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(rows[r].second);
        grid->addWidget(l, r, 0);
        grid->addWidget(rows[r].second, r, 1, Qt::AlignLeft);
    }
    grid->setColumnStretch(2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(guardar);
    buttons->addStretch(1);
    buttons->addWidget(sair);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addSpacing(8);
    outer->addLayout(buttons);

    setTabOrder(xutilizador, xnovasenha);
    setTabOrder(xnovasenha, xconfirmacao);
    setTabOrder(xconfirmacao, guardar);

    onEnter(xutilizador, [this] { showStoredName(); });
    // The result is not needed here: a failed check reports itself and names the field to go back
    // to. save() asks for the verdict again through checks().
    onEnter(guardar, [this] { checksAtSave(); });
    onClick(guardar, [this] { save(); });
    onClick(sair, [this] { closeForm(); });
    xutilizador->setFocus();
}

UserForm::~UserForm() = default;

// Runs on each entry into the name field, so a name typed there but not saved gives way to the
// stored one. The table is opened only for this reading.
void UserForm::showStoredName()
{
    Table user(db(), QStringLiteral("user"));
    user.first();
    xutilizador->setValue(user.text(QStringLiteral("utilizador")));
}

bool UserForm::checksAtSave()
{
    // The login refuses a blank name: saving one would lock the only user out.
    if (xutilizador->value().trimmed().isEmpty()) {
        fail(QStringLiteral("Introduza o utilizador S.F.F."), xutilizador);
        return false;
    }
    QString refusal;
    // Equality is tested first, so two different short entries get the mismatch message. The
    // length limit refuses three characters ("ABC") and accepts four ("ABCD").
    if (xnovasenha->value() != xconfirmacao->value())
        refusal = QStringLiteral("A nova senha não é igual á confirmação.");
    else if (xnovasenha->value().size() <= 3)
        refusal = QStringLiteral("A nova senha tem de ter mais de três caracteres.");
    if (refusal.isEmpty())
        return true;
    // Both entries are emptied, so the new password has to be typed twice again from the start.
    xnovasenha->setValue({});
    xconfirmacao->setValue({});
    fail(refusal, xnovasenha);
    return false;
}

void UserForm::save()
{
    // A mouse release may click before the box of the focus check has run.
    if (!checks(guardar))
        return;
    // Answering no drops the change and closes the form; it does not return to the fields.
    if (!dialogs().question(QStringLiteral("Confirma alteração de senha ?"), QStringLiteral("Gravação de Alterações"))) {
        closeForm();
        return;
    }
    const QString stored = password::hash(xnovasenha->value());
    // An empty hash means hashing failed; the table is then not touched and the failure message
    // below is shown.
    bool ok = !stored.isEmpty();
    if (ok) {
        Transaction tx(db());
        Table user(db(), QStringLiteral("user"));
        user.first();
        // With no user row yet, one is added inside the same transaction, so the new row and its
        // contents are committed together.
        if (user.eof())
            user.appendBlank();
        // Each step runs only if the one before it succeeded, which keeps commit() from storing a
        // name without its password.
        ok = tx.ok() && !user.eof()
             && user.replace({{QStringLiteral("utilizador"), xutilizador->value().toUpper()},
                              {QStringLiteral("senha"), stored}})
             && tx.commit();
    }
    if (!ok) {
        // Nothing written: the old name and password still let the user in.
        dialogs().info(QStringLiteral("Não foi possível gravar a nova senha: ") + db().lastError());
        // The form stays open after a failure, so the user can try again.
        return;
    }
    closeForm();
}

} // namespace zrm

ZRM_REGISTER_FORM("user", zrm::UserForm)

/*
 * Shows a confirmation form and, once confirmed, runs the rebuild in one blocking pass and closes.
 * The template copy comes first and the compaction only follows if it succeeded; one flag and one
 * error text carry the result of both steps to the closing message. The form closes whether the
 * work succeeded or not, so a new attempt means opening it again.
 */
#include "forms/setup/reog.h"

#include "platform/db.h"
#include "platform/paths.h"
#include "platform/scratch.h"
#include "ui/dialogs.h"
#include "ui/registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zrm {

Reog::Reog() : Form(QStringLiteral("reog"))
{
    setCaption(QStringLiteral("Reconstrução de Ficheiros"));
    setProgramIcon();
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Vai proceder à reconstrução de Ficheiros"), this);
    title->setObjectName(QStringLiteral("aviso1"));
    layout->addWidget(title);
    linha1 = new QLabel(this);
    linha1->setObjectName(QStringLiteral("linha1"));
    linha2 = new QLabel(this);
    linha2->setObjectName(QStringLiteral("linha2"));
    for (QLabel *l : {linha1, linha2}) {
        // Room for forty wide letters is reserved while both lines are still empty, so the texts
        // set by rebuild() fit.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('M'))));
        layout->addWidget(l);
    }
    auto *buttons = new QHBoxLayout;
    confirma = new QPushButton(QStringLiteral("Confirma"), this);
    confirma->setObjectName(QStringLiteral("confirma"));
    sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("sair"));
    buttons->addStretch();
    buttons->addWidget(confirma);
    buttons->addWidget(sair);
    layout->addLayout(buttons);

    onClick(confirma, [this] { rebuild(); });
    onClick(sair, [this] { closeForm(); });
    confirma->setFocus();
}

void Reog::rebuild()
{
    linha1->setText(QStringLiteral("Reconstrução de Ficheiros"));
    linha2->setText(QStringLiteral("-> bk*.dbf"));
    // The work below blocks the event loop, so the two lines are painted at once; update() would
    // only show them afterwards.
    repaint();

    QString error;
    // The templates over the working copies: open forms read the new files.
    bool ok = scratch::copyTemplates(paths::dataFolder(), &error);
    if (ok) {
        // The memo file of `pagina`: SQLite compacts the whole database file; no row changes.
        Db &d = db();
        ok = d.isOpen();
        // SQLite refuses VACUUM inside a transaction, so none may be open on this connection here.
        if (ok)
            d.exec(QStringLiteral("VACUUM"), {}, &ok);
        if (!ok)
            error = d.lastError();
    }
    if (ok)
        dialogs().done();
    else
        dialogs().info(QStringLiteral("A reconstrução de ficheiros não terminou. %1").arg(error).trimmed());
    closeForm();
}

} // namespace zrm

ZRM_REGISTER_FORM("reog", zrm::Reog)

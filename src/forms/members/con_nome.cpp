/*
 * Searches the members by part of their name and previews those found. confirm() pads and titles
 * the typed text, then gather() scans tconcorr and copies the matches, with their club's name,
 * into bk_c_p, from which the report rows are read. The scratch table is opened by the first
 * search and reused by the later ones. As on the licence form, activate() empties the box when the
 * form opens and after a preview closes.
 */
#include "forms/members/con_nome.h"

#include "forms/members/print_common.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/maintenance.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace zrm {

namespace {
// Shared by the input box and the padding in confirm(), so the title holds the text at the full
// width of the box.
constexpr int kWidth = 25;
}

ConNomeForm::ConNomeForm()
    : Form(QStringLiteral("con_nome")),
      concurso(db(), QStringLiteral("concurso"), QStringLiteral("concurso")),
      colect(db(), QStringLiteral("colect"), QStringLiteral("colect")),
      tconcorr(db(), QStringLiteral("tconcorr"), QStringLiteral("tconcorr"))
{
    setCaption(QStringLiteral("Consulta por Nome"));
    setIconPicture(QStringLiteral("lista.ico"));

    // 25 characters of any kind, upper case as typed, selected on entry.
    xnlf = textField(QStringLiteral("xnlf"), kWidth, this, QStringLiteral("K!"));
    const memprint::LookupButtons b = memprint::lookupLayout(this, QStringLiteral("Nome :"), xnlf);
    confirmar = b.confirmar;
    sair = b.sair;

    activation = new memprint::Activation(this, [this] { activate(); });
    onClick(confirmar, [this] { confirm(); });
    onClick(sair, [this] { closeForm(); });
    xnlf->setFocus();
}

ConNomeForm::~ConNomeForm() = default;

void ConNomeForm::opened() { activation->start(); }

void ConNomeForm::activate()
{
    xnlf->setValue(QString());
    focusNow(xnlf);
    xnlf->selectAll();
}

bool ConNomeForm::gather(const QString &search, QString *error)
{
    // Created on first use. If opening fails, the pointer is reset below so that the next
    // confirmation tries again instead of keeping a table that is not open.
    if (!bk_c_p)
        bk_c_p = std::make_unique<Table>(db(), QStringLiteral("bk_c_p"));
    if (!bk_c_p->isOpen()) {
        *error = bk_c_p->lastError();
        bk_c_p.reset();
        return false;
    }
    // Emptying and refilling share one transaction, so the new list is committed as a whole.
    Transaction tx(db());
    if (!tx.ok()) {
        *error = db().lastError();
        return false;
    }
    if (!scratch::limpa_bk(db(), QStringLiteral("bk_c_p"), error))
        return false;
    // An empty text is contained in every name and would list the whole register; it is left out,
    // so the table stays empty and confirm() reports that nobody was found.
    if (!search.isEmpty()) {
        tconcorr.setOrder(QStringLiteral("tconcorr"));
        for (tconcorr.first(); !tconcorr.eof(); tconcorr.next()) {
            // The name is raised to upper case because search already is. The match may lie
            // anywhere: "SILVA" finds "Maria da Silva Costa".
            if (!tconcorr.str(QStringLiteral("nome")).toUpper().contains(search))
                continue;
            const qint64 assoc = tconcorr.num(QStringLiteral("associacao"));
            const QString club = tconcorr.str(QStringLiteral("colectivid"));
            // The club's name is looked up now and stored in the row, so the preview needs no
            // lookup over colect.
            if (!bk_c_p->append({{QStringLiteral("associacao"), assoc},
                                 {QStringLiteral("colectivid"), club},
                                 {QStringLiteral("numero"), tconcorr.num(QStringLiteral("numero"))},
                                 {QStringLiteral("nome_colec"), memprint::clubName(colect, assoc, club)},
                                 {QStringLiteral("nome_conco"), tconcorr.str(QStringLiteral("nome"))}})) {
                *error = bk_c_p->lastError();
                return false;
            }
        }
    }
    if (!tx.commit()) {
        *error = db().lastError();
        return false;
    }
    return true;
}

void ConNomeForm::confirm()
{
    const QString typed = keys::pad(xnlf->value(), kWidth);
    setPub(QStringLiteral("titulo"), QStringLiteral("Listagem de Sócios com o nome : ") + typed);
    setPub(QStringLiteral("tipo"), QString());
    memprint::setClubName(memprint::readClub(db()));

    QString error;
    // The padding is for the title only: "ANA" is padded to 25 characters there and trimmed back
    // to "ANA" for the search.
    const bool ok = gather(typed.trimmed().toUpper(), &error);
    // The scan leaves tconcorr past its last row, so it is moved back to the start whether
    // gather() succeeded or not.
    tconcorr.first();
    if (!ok) {
        fail(QStringLiteral("Não foi possível preparar a lista: ") + error, xnlf);
        return;
    }
    // Reached only when gather() returned true, so bk_c_p exists and is open; after a failed
    // opening the pointer would be null.
    bk_c_p->setOrder(QString());
    const QList<reports::Row> rows = reports::rowsOf(*bk_c_p);
    if (rows.isEmpty()) {
        fail(QStringLiteral("Não existe nenhum concorrente com este Nome."), xnlf);
        return;
    }
    const bool shown = reports::preview(QStringLiteral("lcon_nom"), rows);
    focusNow(xnlf);
    if (shown)
        activation->activated();    // the preview closed: the form is active again
}

} // namespace zrm

ZRM_REGISTER_FORM("con_nome", zrm::ConNomeForm)

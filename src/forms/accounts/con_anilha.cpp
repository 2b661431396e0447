/*
 * Finds out who bought a ring: the number typed is looked for in the ring ranges of the member
 * movements, and the buyers are shown in a report. The form checks the entry and hands it to
 * searchRing, which rewrites the scratch table bk_c_p with one row per matching movement. The form
 * then opens that table again and passes its rows to the preview. bk_c_p is the one link between
 * search and report, so its column names must suit both.
 */
#include "forms/accounts/con_anilha.h"

#include "forms/members/print_common.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/scratch.h"
#include "platform/store.h"
#include "platform/table.h"
#include "reports/service.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace zrm::accounts {

// Returns the number of rows written to bk_c_p, 0 when no range holds the ring, or -1 on a fault
// with the reason in *error. It counts movements, not members: a member with two matching ranges
// gets two rows.
int searchRing(Db &db, const QString &ring, QString *error)
{
    // Callers may pass no error pointer; the -1 then tells of the fault alone.
    auto fault = [error](const QString &m) {
        if (error)
            *error = m;
        return -1;
    };
    if (!db.use(QStringLiteral("bk_c_p")))
        return fault(db.lastError());
    Table tconcorr(db, QStringLiteral("tconcorr"), QStringLiteral("tconcorr"));
    Table colect(db, QStringLiteral("colect"), QStringLiteral("colect"));
    Table bk(db, QStringLiteral("bk_c_p"));
    // All three tables are tried before the transaction begins, and their error texts are joined,
    // so one message can name several failures.
    if (!tconcorr.isOpen() || !colect.isOpen() || !bk.isOpen())
        return fault(QStringLiteral("%1 %2 %3").arg(tconcorr.lastError(), colect.lastError(), bk.lastError()).trimmed());
    Transaction tx(db);
    QString err;
    if (!scratch::limpa_bk(db, QStringLiteral("bk_c_p"), &err))
        return fault(err);
    // The keys are compared as text: the year first, then the number as typed.
    // Only a movement with both ends of its range is a range: a blank end has a
    // blank key, below every ring, and would name its buyer for nearly any ring.
    const QString k1 = keys::sql::chave_anilha(QStringLiteral("anilha1")).sql;
    const QString k2 = keys::sql::chave_anilha(QStringLiteral("anilha2")).sql;
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    // The three-argument arg fills all places in one pass, so a percent sign inside the key
    // expressions is not taken for a placeholder. Both ends are inclusive: a ring equal to anilha1
    // or anilha2 matches.
    q.prepare(QStringLiteral("SELECT \"socio\" FROM %1 WHERE \"_deleted\" = 0 AND trim(%2) <> '' AND trim(%3) <> '' "
                             "AND %2 <= ? AND ? <= %3 ORDER BY \"socio\", \"data\", \"doc\", rowid")
                  .arg(db.ref(QStringLiteral("cp_socio")), k1, k2));
    // Padded to 10, the full length of the mask #######/99 (7 + 1 + 2). The key is bound twice,
    // once for each end of the range.
    const QString key = keys::chave_anilha(keys::pad(ring, 10));
    q.addBindValue(key);
    q.addBindValue(key);
    if (!q.exec())
        return fault(errorText(q.lastError(), QStringLiteral("cp_socio")));
    // The buyers are gathered first and the query finished, so no SELECT is still open while rows
    // are appended to bk_c_p.
    QList<qint64> socios;
    while (q.next())
        socios << q.value(0).toLongLong();
    q.finish();
    for (qint64 socio : socios) {
        // A buyer no longer found in tconcorr still gets a row, with the number alone, and still
        // counts. A missing club leaves just nome_colec unset.
        Table::Values v{{QStringLiteral("numero"), socio}};
        if (tconcorr.seek(keys::str(socio, 5))) {
            const qint64 assoc = tconcorr.num(QStringLiteral("associacao"));
            const QString club = tconcorr.str(QStringLiteral("colectivid"));
            v << std::pair{QStringLiteral("associacao"), QVariant(assoc)}
              << std::pair{QStringLiteral("colectivid"), QVariant(club)}
              << std::pair{QStringLiteral("nome_conco"), QVariant(tconcorr.str(QStringLiteral("nome")))}
              << std::pair{QStringLiteral("fed"), QVariant(tconcorr.num(QStringLiteral("fed")))};
            if (colect.seek(keys::chave_clube(assoc, club)))
                v << std::pair{QStringLiteral("nome_colec"), QVariant(colect.str(QStringLiteral("nome")))};
        }
        if (!bk.append(v))
            return fault(bk.lastError());
    }
    // Reached after the last append has succeeded; the earlier returns leave without a commit.
    if (!tx.commit())
        return fault(db.lastError());
    return int(socios.size());
}

ConAnilhaForm::ConAnilhaForm() : Form(QStringLiteral("con_anilha"))
{
    setCaption(QStringLiteral("Consulta de anilha"));
    setIconPicture(QStringLiteral("lista.ico"));
    anilha = new MaskedEdit(QStringLiteral("#######/99"), QStringLiteral("K"), this);
    anilha->setObjectName(QStringLiteral("anilha"));
    confirmarB = memprint::button(QStringLiteral("confirmar"), QStringLiteral("Confirmar"), QStringLiteral("wzlocate.bmp"),
                                  this, false);
    sairB = memprint::button(QStringLiteral("sair"), QStringLiteral("Sair"), QStringLiteral("wzclose.bmp"), this, true);
    auto *g = new QGridLayout(this);
    g->setContentsMargins(14, 12, 14, 10);
    g->addWidget(new QLabel(QStringLiteral("Anilha :"), this), 0, 0);
    g->addWidget(anilha, 0, 1, Qt::AlignLeft);
    g->setRowStretch(1, 1);
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(confirmarB);
    b->addWidget(sairB);
    g->addLayout(b, 2, 0, 1, 2);
    g->setColumnStretch(1, 1);
    setTabOrder(anilha, confirmarB);
    onClick(confirmarB, [this] { confirmar(); });
    setExitControl(sairB);
    onClick(sairB, [this] { closeForm(); });
    // Handed to Activation as the step that readies the form for the next ring: field emptied,
    // cursor in it.
    activation = new memprint::Activation(this, [this] {
        anilha->setValue(QString());
        focusNow(anilha);
    });
    anilha->setFocus();
}

void ConAnilhaForm::opened() { activation->start(); }

// The club and title values are published before the entry is checked, so they are set even when
// the ring is refused. The preview call itself receives just the report name and the rows.
void ConAnilhaForm::confirmar()
{
    const memprint::ClubData club = memprint::readClub(db());
    memprint::setClubName(club);
    setPub(QStringLiteral("nome_imagem"), memprint::logoParam(club));
    setPub(QStringLiteral("titulo"), QStringLiteral("Pesquisa de anilha."));
    setPub(QStringLiteral("tipo"), QString());
    QString err;
    // The value can hold the mask's slash with nothing typed, so the slash is removed before
    // testing for blank.
    if (QString(anilha->value()).remove(QLatin1Char('/')).trimmed().isEmpty()) {
        fail(QStringLiteral("Tem de introduzir o número da anilha."), anilha);
        return;
    }
    const int n = searchRing(db(), anilha->value(), &err);
    if (n < 0) {
        fail(err, anilha);
        return;
    }
    if (n == 0) {
        fail(QStringLiteral("Esta anilha não está registada."), anilha);
        return;
    }
    bool shown = false;
    {
        // The table is opened after searchRing has committed, and closed at the end of the block,
        // before the focus goes back to the field.
        Table bk(db(), QStringLiteral("bk_c_p"));
        shown = reports::preview(QStringLiteral("lcon_ani"), reports::rowsOf(bk));
    }
    focusNow(anilha);
    // Skipped when no preview was shown.
    if (shown)
        activation->activated();
}

} // namespace zrm::accounts

// The registered name is the same one the constructor gives to Form.
ZRM_REGISTER_FORM("con_anilha", zrm::accounts::ConAnilhaForm)

#include "forms/races/grupos.h"

#include "platform/db.h"
#include "platform/store.h"
#include "reports/service.h"
#include "ui/fields.h"
#include "ui/list.h"
#include "ui/registry.h"

#include <QPushButton>

namespace zrm {

namespace {

// The code names the group's result pages ("provoc" + code + ".htm"): one
// plain letter or digit only.
bool codeValid(const QString &code)
{
    if (code.size() != 1)
        return false;
    const char16_t c = code.at(0).unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

GruposForm::GruposForm()
    : MaintenanceForm(QStringLiteral("grupos")), grupos(db(), QStringLiteral("grupos"), QStringLiteral("grupos"))
{
    setCaption(QStringLiteral("Manutenção de Grupos para Concursos não Oficiais"));
    cycle().deleteQuestion = QStringLiteral("Deseja anular grupo ?");
    cycle().deleteTitle = QStringLiteral("Anulação de Grupo");
    // "Anular" stays available at all times, also for a key not stored.
    cycle().newKeyDisablesAnular = false;
    cycle().duplicateMessage = QStringLiteral("Este grupo já foi gravado noutra janela entretanto. Nada foi gravado.");
    cycle().vanishedMessage = QStringLiteral("Este grupo foi anulado noutra janela entretanto. Nada foi gravado.");

    QWidget *p = editPage();
    xcodigo = textField(QStringLiteral("xcodigo"), 1, p, QStringLiteral("K!"));
    xnome = textField(QStringLiteral("xnome"), 30, p);
    addRow(QStringLiteral("Grupo :"), {xcodigo});
    addRow(QStringLiteral("Designação :"), {xnome});

    // The key field is registered apart from the detail field, as the key decides which row the
    // details belong to.
    setKeyFields({xcodigo});
    addDetails({xnome});
    addPrintButton(QStringLiteral("imprimir"), QStringLiteral("Imprimir"));
    setTable(&grupos, QStringLiteral("grupos"));

    QueryList *l = list1();
    // Deleted groups stay in the table with _deleted set, so the list has to filter them out
    // itself.
    l->setSource(db().sql(), QStringLiteral("SELECT codigo, nome FROM ") + db().ref(QStringLiteral("grupos"))
                                 + QStringLiteral(" WHERE _deleted = 0"));
    l->addColumn(QStringLiteral("codigo"), QStringLiteral("Grupo"), 70, QStringLiteral("codigo"));
    // Sorting by name adds the code as a second term, so groups with equal names keep a steady
    // order.
    l->addColumn(QStringLiteral("nome"), QStringLiteral("Designacao"), 0, QStringLiteral("nome, codigo"));
    l->setKeyColumns({QStringLiteral("codigo")});
    addOrderButton(l->makeOrderButton(0, this, QStringLiteral("ordem_codigo")), 70);
    addOrderButton(l->makeOrderButton(1, this, QStringLiteral("ordem_nome")), 0);

    finish();
    // The form opens on the first group's code (its name shows once the key is left).
    keyToFirstRow();
}

GruposForm::~GruposForm() = default;

// The one place where the key is normalised: " ab" becomes "A", and blanks alone give an empty
// text, which keyEmpty() reports as no key.
QString GruposForm::code() const { return xcodigo->value().trimmed().toUpper().left(1); }
QString GruposForm::seekKey() const { return code(); }
bool GruposForm::keyEmpty() const { return code().isEmpty(); }
void GruposForm::keyFromRow() { xcodigo->setValue(grupos.text(QStringLiteral("codigo"))); }
void GruposForm::resetKey() { xcodigo->setValue(QString()); }
Table::Values GruposForm::keyValues() const { return {{QStringLiteral("codigo"), code()}}; }

bool GruposForm::entryChecks(QWidget *)
{
    if (keyEmpty()) {
        fail(QStringLiteral("Preencha o código de Grupo."), xcodigo);
        return false;
    }
    if (!codeValid(xcodigo->value().trimmed())) {
        fail(QStringLiteral("O código de Grupo só pode ser uma letra (A a Z) ou um algarismo."), xcodigo);
        return false;
    }
    return true;
}

bool GruposForm::saveChecks()
{
    // A press of "Guardar" checks the key again: nothing else may be stored.
    return codeValid(xcodigo->value().trimmed());
}

QVariantList GruposForm::listKey() const { return {code()}; }

// Trimmed because the column may carry padding, which has no place in the key field.
void GruposForm::keyFromList(int row)
{
    xcodigo->setValue(list1()->value(row, QStringLiteral("codigo")).toString().trimmed());
}

// A returned text refuses the deletion and an empty one lets it go on. Since "Anular" stays
// enabled without a stored key, an empty code can arrive here and is let through without a search.
QString GruposForm::deleteGuard()
{
    if (keyEmpty())
        return {};
    Table concurso(db(), QStringLiteral("concurso"), QStringLiteral("concurso"));
    if (concurso.exists(QStringLiteral("\"grupo\" = ?"), {code()}))
        return QStringLiteral("Este grupo não pode ser anulado porque está referenciado no Concursos.");
    return {};
}

// Uses a Table of its own, so the order and position of the grupos member are not disturbed. With
// no group left, the key is emptied.
void GruposForm::afterDelete()
{
    // The first group left, in stored order.
    Table t(db(), QStringLiteral("grupos"));
    xcodigo->setValue(t.first() ? t.text(QStringLiteral("codigo")) : QString());
}

// The club's name must be public before the preview is built, and the order is set before the rows
// are collected, so the report does not depend on an order left by earlier work.
void GruposForm::print(QPushButton *)
{
    setPub(QStringLiteral("nome_socio"), clubName());
    grupos.setOrder(QStringLiteral("grupos"));
    reports::preview(QStringLiteral("lgrupos"), reports::rowsOf(grupos));
}

} // namespace zrm

ZRM_REGISTER_FORM("grupos", zrm::GruposForm)

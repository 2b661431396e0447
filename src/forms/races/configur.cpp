/*
 * Reads and edits the first row of tconfig and publishes its settings as public values whose names
 * begin with tconfig_. Entering xq_tipo3 runs load(), which fills the fields from the row,
 * creating it if the table is empty. Clicks on the entity and on the fourth championship switch
 * the fields that depend on them. Saving writes the row and its effects on tmov and tconcorr in
 * one transaction, then calls refreshSettings() and sends the focus back to xq_tipo3, so the form
 * shows what was stored. refreshSettings() needs only the database, not the form.
 */
#include "forms/races/configur.h"

#include "platform/db.h"
#include "platform/store.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/registry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zrm {

namespace {

// Empty text gives an empty string, so a setting never filled in matches no letter and falls to
// the default of the comparison that uses it.
QString first(const QString &s) { return s.left(1); }

// Text of a stored setting: only its first character counts where the field
// is a one-letter choice.
QString one(const Table &t, const char *column) { return first(t.str(QLatin1String(column))); }

} // namespace

namespace configur {

// Returns false when the table is not open or has no row. Nothing has been published by then, so
// values from an earlier call stay in force.
bool refreshSettings(Db &db)
{
    Table t(db, QStringLiteral("tconfig"));
    if (!t.isOpen() || !t.first())
        return false;
    // Both helpers add the prefix: text("inter", ...) sets tconfig_inter. The published name is
    // not always the column's: col_ass, e_virtual, inter and td_tipo5 come from the nometipo
    // columns, so changing a column here means checking the name its readers use.
    auto text = [&](const char *name, const QString &v) { setPub(QStringLiteral("tconfig_") + QLatin1String(name), v); };
    auto num = [&](const char *name, const char *col) {
        setPub(QStringLiteral("tconfig_") + QLatin1String(name), t.num(QLatin1String(col)));
    };
    // A row whose zones choice was never made (the settings form not yet
    // saved, as on a new installation) counts as "Não", the form's own
    // default: the race pages are then written from the first race on.
    text("temzonas", one(t, "temzonas") == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
    text("col_ass", one(t, "nometipo5"));
    // Columns read with str() directly are passed on whole, without the cut to one character and
    // without the defaults load() applies. A blank coord is published blank, although the form
    // would show "C" for it.
    text("coord", t.str("coord"));
    text("bor_sep", t.str("bor_sep"));
    text("e_virtual", one(t, "nometipo6"));
    text("inter", one(t, "nometipo4"));
    num("q_tipo6", "q_tipo6");
    // Published as stored: the fallback to 1 for an unknown order exists only in load() and
    // reaches this value once the form has been saved.
    num("order", "order");
    text("des_sep", t.str("des_sep"));
    num("q_tipo3", "q_tipo3");
    num("q_tipo4", "q_tipo4");
    num("q_tipo5", "q_tipo5");
    num("q_tipo7", "q_tipo7");
    text("td_tipo5", one(t, "nometipo7"));
    text("tem_tipo4", one(t, "tem_tipo4"));
    text("nome_tipo4", t.str("nome_tipo4").trimmed());
    text("premios", t.str("premios"));
    num("pm_perc", "pm_perc");
    num("pm_lugar", "pm_lugar");
    text("zeropontos", t.str("zeropontos"));
    // The form has no field for zeroespaco and save() does not write it, so only the stored value
    // counts here.
    text("zeroespaco", t.str("zeroespaco"));
    text("sexo", t.str("sexo"));
    return true;
}

} // namespace configur

// Builds a group of radio buttons from pairs of stored code and caption. Each button is named
// after the group and the code in lower case, so code "S" of temzonas gives temzonas_s, while the
// group's value keeps the code as written.
OptionGroup *ConfigurForm::choice(const QString &name, const QList<std::pair<QString, QString>> &options)
{
    auto *g = new OptionGroup(this);
    g->setObjectName(name);
    for (const auto &o : options)
        g->addOption(name + QLatin1Char('_') + o.first.toLower(), o.second, o.first);
    // Buttons as wide as their captions: a click beside a caption is no choice.
    if (auto *l = qobject_cast<QHBoxLayout *>(g->layout()))
        l->addStretch();
    return g;
}

ConfigurForm::ConfigurForm() : Form(QStringLiteral("configur"))
{
    setCaption(QStringLiteral("Configuração da Aplicação"));
    // The object name given here equals the member's name, so a field can be found by it.
    auto num = [this](const char *name, int width) {
        auto *e = new NumberEdit(width, this);
        e->setObjectName(QLatin1String(name));
        e->setFormat(QStringLiteral("K"));
        return e;
    };
    xq_tipo3 = num("xq_tipo3", 2);
    xq_tipo5 = num("xq_tipo5", 4);
    xq_tipo7 = num("xq_tipo7", 4);
    xq_tipo4 = num("xq_tipo4", 4);
    xpm_perc = num("xpm_perc", 3);
    xpm_lugar = num("xpm_lugar", 5);
    xq_tipo6 = num("xq_tipo6", 2);
    xnome_tipo4 = new MaskedEdit(QString(20, QLatin1Char('X')), QStringLiteral("K"), this);
    xnome_tipo4->setObjectName(QStringLiteral("xnome_tipo4"));

    const QString S = QStringLiteral("S"), N = QStringLiteral("N");
    const QString sim = QStringLiteral("Sim"), nao = QStringLiteral("Não");
    des_sep = choice(QStringLiteral("des_sep"), {{N, nao}, {S, sim}});
    nometipo7 = choice(QStringLiteral("nometipo7"), {{S, QStringLiteral("Todos")}, {N, QStringLiteral("Designados")}});
    bor_sep = choice(QStringLiteral("bor_sep"), {{N, QStringLiteral("Geral")}, {S, QStringLiteral("Própria")}});
    tem_tipo4 = choice(QStringLiteral("tem_tipo4"), {{S, sim}, {N, nao}});
    premios = choice(QStringLiteral("premios"), {{QStringLiteral("T"), QStringLiteral("Todos")}, {QStringLiteral("D"), QStringLiteral("Designados")}});
    zeropontos = choice(QStringLiteral("zeropontos"), {{S, sim}, {N, nao}});
    nometipo4 = choice(QStringLiteral("nometipo4"),
                       {{QStringLiteral("1"), QStringLiteral("Por melhores Pombos Geral")},
                        {QStringLiteral("2"), QStringLiteral("Por melhores Pombos Designados")},
                        {QStringLiteral("3"), QStringLiteral("Por melhores Concorrentes")},
                        {QStringLiteral("4"), QStringLiteral("Por percentagem")}});
    nometipo5 = choice(QStringLiteral("nometipo5"),
                       {{QStringLiteral("1"), QStringLiteral("Federação")}, {QStringLiteral("2"), QStringLiteral("Associação")},
                        {QStringLiteral("3"), QStringLiteral("Colectividade")}, {QStringLiteral("4"), QStringLiteral("Grupo de Fundo")}});
    temzonas = choice(QStringLiteral("temzonas"), {{S, sim}, {N, nao}});
    nometipo6 = choice(QStringLiteral("nometipo6"), {{S, sim}, {N, nao}});
    coord = choice(QStringLiteral("coord"), {{QStringLiteral("C"), QStringLiteral("Cartográficas")}, {QStringLiteral("G"), QStringLiteral("Geográficas")}});
    sexo = choice(QStringLiteral("sexo"), {{S, sim}, {N, nao}});
    order = choice(QStringLiteral("order"), {{QStringLiteral("1"), QStringLiteral("Hora")},
                                             {QStringLiteral("2"), QStringLiteral("Lançamento")},
                                             {QStringLiteral("3"), QStringLiteral("Anilha")}});

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    guardar = button("guardar", QStringLiteral("Guardar"));
    desfazer = button("desfazer", QStringLiteral("Desfazer"));
    sair = button("sair", QStringLiteral("Sair"));

    // Layout: the boxes of the settings in two columns, in the order the user fills them.
    for (NumberEdit *e : {xq_tipo3, xq_tipo5, xq_tipo7, xq_tipo4, xpm_perc, xpm_lugar, xq_tipo6})
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QString(e->width() + 3, QLatin1Char('9'))) + 12);
    xnome_tipo4->setFixedWidth(xnome_tipo4->fontMetrics().horizontalAdvance(QString(22, QLatin1Char('M'))) * 3 / 4);
    // The long choices one under the other.
    for (OptionGroup *g : {nometipo4, nometipo5, order})
        if (auto *l = qobject_cast<QBoxLayout *>(g->layout())) {
            // The groups are built horizontal by choice(), so turning the direction also moves the
            // stretch added there to the bottom.
            l->setDirection(QBoxLayout::TopToBottom);
            // In a vertical layout a button would otherwise fill the whole width of the group and
            // take clicks far from its caption.
            for (QRadioButton *b : g->options())
                l->setAlignment(b, Qt::AlignLeft);
        }
    auto *outer = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    outer->addLayout(columns);
    auto box = [&](QVBoxLayout *side, const QString &title) {
        auto *b = new QGroupBox(title, this);
        auto *g = new QGridLayout(b);
        // The empty third column takes the spare width, which keeps captions and fields together
        // on the left.
        g->setColumnStretch(2, 1);
        side->addWidget(b);
        return g;
    };
    auto row = [](QGridLayout *g, const QString &caption, QWidget *w) {
        // Read once, before anything is added: placing the caption makes the grid grow, and a
        // second rowCount() would put the field one row lower than its caption.
        const int r = g->rowCount();
        g->addWidget(new QLabel(caption), r, 0);
        g->addWidget(w, r, 1);
    };
    QGridLayout *gen = box(left, QString());
    row(gen, QStringLiteral("Nº de pombos para Equipas Variáveis :"), xq_tipo3);
    row(gen, QStringLiteral("Pombos designados separados ?"), des_sep);
    row(gen, QStringLiteral("Equipas Virtuais ?"), nometipo6);
    QGridLayout *col = box(left, QStringLiteral("Campeonato de Colónias"));
    row(col, QStringLiteral("Quantos pontuam ?"), xq_tipo5);
    row(col, QStringLiteral("Que pombos pontuam?"), nometipo7);
    QGridLayout *bor = box(left, QStringLiteral("Campeonato de Borrachos"));
    row(bor, QStringLiteral("Tipo de classificação :"), bor_sep);
    row(bor, QStringLiteral("Quantos pontuam ? :"), xq_tipo7);
    QGridLayout *c4 = box(left, QStringLiteral("4º Campeonato"));
    row(c4, QStringLiteral("Activo ?"), tem_tipo4);
    row(c4, QStringLiteral("Nome de campeonato :"), xnome_tipo4);
    row(c4, QStringLiteral("Quantos Pontuam ?"), xq_tipo4);
    QGridLayout *pm = box(left, QStringLiteral("Prémios Monetários"));
    row(pm, QStringLiteral("Prémios para pombos :"), premios);
    row(pm, QStringLiteral("Percentagem dos pombos enviados :"), xpm_perc);
    row(pm, QStringLiteral("Prémios até ao lugar :"), xpm_lugar);
    row(pm, QStringLiteral("Para pombos com 0 pontos?"), zeropontos);
    QGridLayout *ic = box(right, QStringLiteral("Cálculo de Intercolectividades"));
    row(ic, QStringLiteral("Método :"), nometipo4);
    row(ic, QStringLiteral("Nº de ocorrências para o método seleccionado :"), xq_tipo6);
    QGridLayout *other = box(right, QString());
    row(other, QStringLiteral("Entidade :"), nometipo5);
    row(other, QStringLiteral("Utiliza Zonas ?"), temzonas);
    row(other, QStringLiteral("Tipo Coordenadas:"), coord);
    row(other, QStringLiteral("Pede sexo?"), sexo);
    row(other, QStringLiteral("Ordem de Movim.:"), order);
    left->addStretch();
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(guardar);
    buttons->addWidget(desfazer);
    buttons->addWidget(sair);
    outer->addLayout(buttons);

    // Qt's default tab order is the order of creation, which would lead from xq_tipo3 to xq_tipo5.
    // On screen des_sep stands next.
    setTabOrder(xq_tipo3, des_sep);
    // Loading hangs on the entry into this field, not on the constructor. Any code that moves the
    // focus here therefore replaces what is on the form with the stored row.
    onEnter(xq_tipo3, [this] { load(); });
    // The messages appear as soon as the focus reaches the button. The click below goes through
    // checks() again before it saves.
    onEnter(guardar, [this] { saveChecks(); });
    // clicked is not emitted by setChecked(), so these handlers answer the user only. For that
    // reason load() sets the enabled states itself.
    for (QRadioButton *b : nometipo5->options())
        connect(b, &QRadioButton::clicked, this, [this] { entityChosen(); });
    for (QRadioButton *b : tem_tipo4->options())
        connect(b, &QRadioButton::clicked, this, [this] { fourthChosen(); });
    onClick(guardar, [this] {
        if (checks(guardar))
            save();
    });
    // Undo needs no copy of the old values: the focus returns to xq_tipo3 and load() reads the row
    // again.
    onClick(desfazer, [this] { focusLater(xq_tipo3); });
    setExitControl(sair);
    onClick(sair, [this] { closeForm(); });
    xq_tipo3->setFocus();
}

void ConfigurForm::load()
{
    Db &d = db();
    // Only the existence of a movement not marked deleted matters, so one row is enough. The
    // answer is used at the end to lock the coordinate buttons.
    const bool movements = d.scalar(QStringLiteral("SELECT 1 FROM ") + d.ref(QStringLiteral("tmov"))
                                    + QStringLiteral(" WHERE \"_deleted\" = 0 LIMIT 1")).isValid();
    Table t(d, QStringLiteral("tconfig"));
    // An empty table gets a blank row, committed at once, so the rest of the method always has a
    // row to read. If that fails, the fields are left as they were.
    if (!t.first()) {
        Transaction tx(d);
        if (!t.appendBlank() || !tx.commit()) {
            dialogs().info(QStringLiteral("Não foi possível criar a configuração: %1").arg(d.lastError()));
            return;
        }
    }
    xq_tipo3->setValue(t.num("q_tipo3"));
    xq_tipo5->setValue(t.num("q_tipo5"));
    xq_tipo7->setValue(t.num("q_tipo7"));
    xq_tipo6->setValue(t.num("q_tipo6"));
    xq_tipo4->setValue(t.num("q_tipo4"));
    xpm_perc->setValue(t.num("pm_perc"));
    xpm_lugar->setValue(t.num("pm_lugar"));

    // Keeps a known code and turns anything else into the default. The default is left out of the
    // list, since it gives the same result either way: a blank nometipo5 becomes "3", and so does
    // a stored "3".
    auto pick = [](const QString &v, const QStringList &known, const QString &otherwise) {
        return known.contains(v) ? v : otherwise;
    };
    nometipo4->setValue(pick(one(t, "nometipo4"), {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}, QStringLiteral("1")));
    nometipo5->setValue(pick(one(t, "nometipo5"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}, QStringLiteral("3")));
    // For the two-way choices the letter compared decides the default: here anything but "N"
    // counts as "S", while tem_tipo4 below is "S" only when "S" is stored.
    des_sep->setValue(one(t, "des_sep") == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("S"));
    const bool fourth = one(t, "tem_tipo4") == QLatin1String("S");
    tem_tipo4->setValue(fourth ? QStringLiteral("S") : QStringLiteral("N"));
    xnome_tipo4->setEnabled(fourth);
    xq_tipo4->setEnabled(fourth);
    nometipo6->setValue(one(t, "nometipo6") == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
    bor_sep->setValue(one(t, "bor_sep") == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("S"));
    premios->setValue(one(t, "premios") == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("D"));
    // Taken from the group, not the row, so that the default "3" counts too; nometipo5 must be set
    // before this. On a blank row the entity becomes "3", and zones are then shown as "N" and
    // locked.
    const bool club = nometipo5->value().toString() == QLatin1String("3");
    temzonas->setValue(!club && one(t, "temzonas") != QLatin1String("N") ? QStringLiteral("S") : QStringLiteral("N"));
    temzonas->setEnabled(!club);
    nometipo7->setValue(one(t, "nometipo7") == QLatin1String("N") ? QStringLiteral("N") : QStringLiteral("S"));
    coord->setValue(one(t, "coord") == QLatin1String("G") ? QStringLiteral("G") : QStringLiteral("C"));
    sexo->setValue(one(t, "sexo") == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
    zeropontos->setValue(one(t, "zeropontos") == QLatin1String("S") ? QStringLiteral("S") : QStringLiteral("N"));
    // Cut to the 20 places of the field's mask.
    xnome_tipo4->setValue(t.str("nome_tipo4").left(20));
    const qint64 ord = t.num("order");
    // Only 2 and 3 are kept; a new row's 0 or any other number shows as 1.
    order->setValue(ord == 3 ? QStringLiteral("3") : ord == 2 ? QStringLiteral("2") : QStringLiteral("1"));
    // Once movements exist the coordinate kind cannot change.
    for (QRadioButton *b : coord->options())
        b->setEnabled(!movements);
}

// Entity "3" cannot use zones, the same rule load() applies. Choosing another entity only unlocks
// the choice: it stays on "N" until the user changes it, even if it was "S" before.
void ConfigurForm::entityChosen()
{
    if (nometipo5->value().toString() == QLatin1String("3")) {
        temzonas->setValue(QStringLiteral("N"));
        temzonas->setEnabled(false);
    } else {
        temzonas->setEnabled(true);
    }
}

// Only enables or disables the two fields. Their contents stay, so switching off and on again
// before saving loses nothing; save() is what clears them in the row.
void ConfigurForm::fourthChosen()
{
    const bool on = tem_tipo4->value().toString() == QLatin1String("S");
    xnome_tipo4->setEnabled(on);
    xq_tipo4->setEnabled(on);
}

bool ConfigurForm::saveChecks()
{
    const bool noName = tem_tipo4->value().toString() == QLatin1String("S") && xnome_tipo4->value().trimmed().isEmpty();
    // 100 is still accepted, 101 is refused.
    const bool badPerc = xpm_perc->value() > 100;
    // Both messages are shown in turn; the focus ends on the last field that failed.
    if (noName)
        fail(QStringLiteral("Tem de indicar o nome do 4º campeonato."), badPerc ? nullptr : xnome_tipo4);
    if (badPerc)
        fail(QStringLiteral("Introduza uma percentagem correcta."), xpm_perc);
    return !noName && !badPerc;
}

// The settings row and the updates of other tables stand or fall together. Each step runs only if
// those before it succeeded, and a failure leaves both the database and the published values as
// they were.
void ConfigurForm::save()
{
    Db &d = db();
    const bool fourth = tem_tipo4->value().toString() == QLatin1String("S");
    const bool zones = temzonas->value().toString() == QLatin1String("S");
    {
        Table t(d, QStringLiteral("tconfig"));
        Transaction tx(d);
        // Covers a table that has lost its row since load().
        bool ok = t.first() || t.appendBlank();
        // With the fourth championship off, its count and name are stored as 0 and empty whatever
        // the disabled fields still show. The order is kept as a number, so the group's text "2"
        // is stored as 2.
        ok = ok && t.replace({{"q_tipo3", xq_tipo3->value()}, {"q_tipo5", xq_tipo5->value()},
                              {"q_tipo7", xq_tipo7->value()}, {"q_tipo6", xq_tipo6->value()},
                              {"des_sep", des_sep->value()}, {"premios", premios->value()},
                              {"pm_perc", xpm_perc->value()}, {"pm_lugar", xpm_lugar->value()},
                              {"nometipo4", nometipo4->value()}, {"nometipo5", nometipo5->value()},
                              {"temzonas", temzonas->value()}, {"nometipo7", nometipo7->value()},
                              {"bor_sep", bor_sep->value()}, {"tem_tipo4", tem_tipo4->value()},
                              {"q_tipo4", fourth ? xq_tipo4->value() : 0},
                              {"nome_tipo4", fourth ? xnome_tipo4->value() : QString()},
                              {"nometipo6", nometipo6->value()}, {"coord", coord->value()},
                              {"sexo", sexo->value()}, {"zeropontos", zeropontos->value()},
                              {"order", order->value().toString().toInt()}});
        // Switching the fourth championship off also clears its mark and points in the movements
        // not marked deleted. Switching it on later does not bring them back, as nothing here
        // restores them.
        if (ok && !fourth)
            d.exec(QStringLiteral("UPDATE ") + d.ref(QStringLiteral("tmov"))
                       + QStringLiteral(" SET \"tipo4\" = 'N', \"p_tipo4g\" = 0, \"p_tipo4z\" = 0, \"p_tipo4t\" = 0"
                                        " WHERE \"_deleted\" = 0"), {}, &ok);
        // Without zones, participa is set to 'T' in each row of tconcorr not marked deleted,
        // replacing whatever was chosen there.
        if (ok && !zones)
            d.exec(QStringLiteral("UPDATE ") + d.ref(QStringLiteral("tconcorr"))
                       + QStringLiteral(" SET \"participa\" = 'T' WHERE \"_deleted\" = 0"), {}, &ok);
        if (!ok || !tx.commit()) {
            // The reason is collected before the rollback, which could replace the last error. The
            // table's own message serves when the database has none.
            const QString why = d.lastError().isEmpty() ? t.lastError() : d.lastError();
            tx.rollback();
            dialogs().info(QStringLiteral("Não foi possível gravar a configuração: %1").arg(why));
            return;
        }
    }
    // Runs after the block above has closed the table and ended the transaction, so it publishes
    // committed values.
    configur::refreshSettings(d);
    focusLater(xq_tipo3);
}

} // namespace zrm

ZRM_REGISTER_FORM("configur", zrm::ConfigurForm)

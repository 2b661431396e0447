/*
 * Keeps the main menu as one static table of pads and entries and builds a QMenuBar from it.
 * install() walks pads(), turns each prompt into Qt's form with qtText() and connects each entry
 * to Handlers::open with its form name; the About and Quit pads call their own handlers. The
 * object names set there are what entryAction() and padAction() search for afterwards, so both
 * need an installed bar.
 */
#include "menus/tlw_main.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace zrm::tlw_main {

namespace {
Entry sep() { return Entry{}; }
// Prompts hold accented letters and are read as UTF-8; form names are plain ASCII, for which
// Latin-1 is enough.
Entry e(const char *prompt, const char *form) { return Entry{QString::fromUtf8(prompt), QString::fromLatin1(form)}; }
} // namespace

const QList<Pad> &pads()
{
    static const QList<Pad> table = {
        {"socios", QString::fromUtf8("\\<Sócios"), PadKind::Popup,
         {e("\\<Manutenção de Sócios", "tconcorr"), sep(),
          e("\\<Consulta por Licença", "con_nlf"), e("\\<Consulta por Nome", "con_nome"), sep(),
          e("\\<Listagem de Sócios", "lconcorr"), e("\\<Emissão de Etiquetas", "mailing"),
          e("\\<Emissão de Cartão", "lcs"), sep(),
          e("\\<Sincronização com Sistema NXR e Tavrel", "sinc")}},
        {"contas", QString::fromUtf8("\\<Contas-Correntes"), PadKind::Popup,
         {e("\\<Movimentos", "cp_socio"), e("\\<Pagamentos", "cp_pag"), e("\\<Extracto de Sócio", "lcc"), sep(),
          e("\\<Pesquisa de Anilha", "con_anilha"), e("\\<Listagem de Anilhas Vendidas", "lcp_gv")}},
        {"quotas", QString::fromUtf8("\\<Quotas"), PadKind::Popup,
         {e("\\<Lançamento de Quotas", "quotas"), e("\\<Listagem de Pagamentos", "lpag_sn")}},
        {"quotasf", QString::fromUtf8("\\<Quotas Fed."), PadKind::Popup,
         {e("\\<Lançamento de Quotas de Federação", "quotasf"), e("\\<Listagem de Pagamentos", "lpag_snf")}},
        {"seguro", QString::fromUtf8("\\<Seguro Desportivo"), PadKind::Popup,
         {e("\\<Lançamento de Seguro Desportivo", "quotass"), e("\\<Listagem de Pagamento", "lpag_sns")}},
        {"custos", QString::fromUtf8("\\<Custos e Proveitos"), PadKind::Popup,
         {e("\\<Movimentos", "cp_geral"), e("\\<Listagem de movimentos", "lcp_g"),
          e("\\<Listagem por código", "lcp_c"), sep(),
          e("\\<Mapa de apoio ao Modelo 22", "lmod22"), e("\\<Mapa de Tesouraria", "anexo2")}},
        {"config", QString::fromUtf8("\\<Configuraçao"), PadKind::Popup,
         {e("\\<Dados Próprios", "socio"), sep(),
          e("\\<Associação", "associ"), e("\\<Colectividades", "colect"), sep(),
          e("\\<Categorias de Sócios", "categ"),
          e("\\<Códigos de Custos \\ Proveitos e Conta Corrente", "cus_pro")}},
        {"utilitarios", QString::fromUtf8("\\<Utilitários"), PadKind::Popup,
         {e("\\<Alterar Utilizador", "user"), sep(),
          e("\\<Cópia de Segurança Total", "segur"), e("\\<Cópia de Segurança de Dados", "segurd"),
          e("\\<Reposição de Cópias", "repor"), sep(),
          e("R\\<econstrução de ficheiros", "reog")}},
        {"sobre", QString::fromUtf8("S\\<obre ..."), PadKind::About, {}},
        {"sair", QString::fromUtf8("\\<Sair"), PadKind::Quit, {}},
    };
    return table;
}

QString qtText(const QString &prompt)
{
    QString out;
    out.reserve(prompt.size() + 1);
    for (qsizetype i = 0; i < prompt.size(); ++i) {
        const QChar c = prompt.at(i);
        if (c == u'\\' && i + 1 < prompt.size() && prompt.at(i + 1) == u'<') {
            out += u'&';
            ++i;
        } else if (c == u'&') {
            out += QStringLiteral("&&");
        } else {
            out += c;
        }
    }
    return out;
}

// In "S\<obre ..." the marker is at index 1, so the letter is the one at index 3, "o". A prompt
// without a marker, or one that ends with it, gives the null character.
QChar accessLetter(const QString &prompt)
{
    const qsizetype at = prompt.indexOf(QStringLiteral("\\<"));
    return at >= 0 && at + 2 < prompt.size() ? prompt.at(at + 2) : QChar();
}

void install(QMenuBar *bar, const Handlers &h)
{
    // The bar is emptied: the pads and pop-ups of an earlier install go.
    const QList<QAction *> old = bar->actions();
    // QMenuBar::clear() takes the actions off the bar but does not delete them, so the list is
    // copied first and the objects are freed below. A pop-up owns its own action and goes as a
    // menu; a pad without a pop-up is a child of the bar. deleteLater() lets install() be called
    // from one of these very actions.
    bar->clear();
    for (QAction *a : old) {
        if (QMenu *m = a->menu(); m && m->parent() == bar)
            m->deleteLater();
        if (a->parent() == bar)
            a->deleteLater();
    }
    for (const Pad &pad : pads()) {
        if (pad.kind == PadKind::Popup) {
            auto *menu = new QMenu(qtText(pad.prompt), bar);
            menu->setObjectName(pad.name);
            for (const Entry &entry : pad.entries) {
                if (entry.isSeparator()) {
                    menu->addSeparator();
                    continue;
                }
                QAction *a = menu->addAction(qtText(entry.prompt));
                a->setObjectName(entry.form);
                // Availability is asked once, here; a form registered later stays disabled until
                // the menu is installed again. Without an available handler every entry is
                // enabled.
                a->setEnabled(!h.available || h.available(entry.form));
                const QString form = entry.form;
                // The handlers and the form name are captured by value, so they outlive the
                // caller's Handlers object and this loop. With the bar as context, the connection
                // ends when the bar is destroyed.
                QObject::connect(a, &QAction::triggered, bar, [h, form] {
                    if (h.open)
                        h.open(form);
                });
            }
            QAction *padAct = bar->addMenu(menu);
            padAct->setObjectName(pad.name);
        } else {
            // A pad that acts at once, without a pop-up.
            QAction *a = bar->addAction(qtText(pad.prompt));
            a->setObjectName(pad.name);
            const PadKind kind = pad.kind;
            QObject::connect(a, &QAction::triggered, bar, [h, kind] {
                if (kind == PadKind::About && h.about)
                    h.about();
                else if (kind == PadKind::Quit && h.quit)
                    h.quit();
            });
        }
    }
}

// Looks inside the pop-ups, not at the pads themselves: "quotas" is both a pad and a form, and
// this returns the form's entry while padAction() returns the pad. The first match wins.
QAction *entryAction(QMenuBar *bar, const QString &form)
{
    for (QAction *pad : bar->actions())
        if (QMenu *menu = pad->menu())
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->objectName() == form)
                    return a;
    return nullptr;
}

QAction *padAction(QMenuBar *bar, const QString &padName)
{
    for (QAction *a : bar->actions())
        if (a->objectName() == padName)
            return a;
    return nullptr;
}

} // namespace zrm::tlw_main

// The application shell: the login's checks, the start-up work on an older
// data folder, the titles, the main menu and the toolbar, the start itself.
#include "libs/botoes.h"
#include "libs/login.h"
#include "libs/shell.h"
#include "libs/startup.h"
#include "libs/tlw_app.h"
#include "menus/tlw_main.h"
#include "olddata.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/instancelock.h"
#include "platform/password.h"
#include "platform/paths.h"
#include "platform/schema.h"
#include "platform/store.h"
#include "support/formdriver.h"
#include "ui/mainwindow.h"
#include "ui/registry.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace zrm;

namespace {

// Text alone does not tell a setting loaded blank from one never set, so tests that need the
// difference also ask the Store's contains().
QString pub(const char *name) { return Store::instance().text(QString::fromLatin1(name)); }

// Lines into zrm.ini's [racing] as the user would type them, each replacing
// the line of its key.
void racingLines(const FormDriver &d, const QStringList &lines)
{
    // The file is changed line by line rather than written anew: its other lines must survive,
    // among them the drive folders that keep drive C inside the test's own folders.
    QFile f(d.home() + QStringLiteral("/zrm.ini"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QStringList text = QString::fromUtf8(f.readAll()).split(u'\n');
    f.close();
    for (const QString &l : lines) {
        // The key keeps its "=", so that a key which is only the beginning of a longer one does
        // not match it. The cut is at the first "=": "results_folder=C:\NXR\RES\" gives
        // "results_folder=", whatever the value holds.
        const QString key = l.section(u'=', 0, 0) + u'=';
        const auto at = std::find_if(text.begin(), text.end(), [&](const QString &t) { return t.startsWith(key); });
        // The first line that starts with the key is replaced. A key without a line goes directly
        // under the [racing] heading, which keeps it inside that section wherever the section
        // stands in the file.
        if (at != text.end())
            *at = l;
        else
            text.insert(text.indexOf(QStringLiteral("[racing]")) + 1, l);
    }
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.join(u'\n').toUtf8());
    f.close();
    // Read again only after close(), when the whole text is in the file; without this call the
    // settings read before the edit could still be in use.
    ini::reload();
}

// A login form on the driver's main window, with the shell over that window.
struct LoginRig {
    // The driver is declared before the shell, so it is destroyed after it: the shell was given
    // the driver's main window and must not outlive it.
    FormDriver d;
    std::unique_ptr<Shell> shell;
    // Times the shell asked to quit. The handler set in start() counts here instead of ending the
    // test process.
    int quits = 0;

    // With open false the rig stops after making the data folder, so a test can age the tables,
    // add a user or edit zrm.ini before the login reads them; it then calls start() itself.
    explicit LoginRig(bool open = true)
    {
        // The Store is one per process. It is emptied before the login opens, because opening the
        // login already loads settings into it.
        Store::instance().clear();
        if (open)
            start();
    }
    // The form comes first and the shell second, since the shell is built over the window that
    // holds the form. When the form does not open the result is false and no shell is made.
    bool start()
    {
        if (!d.open(QStringLiteral("login")))
            return false;
        shell = std::make_unique<Shell>(d.mainWindow());
        // Set before the menu is installed, so that "Sair" finds this handler whenever it is used.
        shell->setQuitHandler([this] { ++quits; });
        shell->installMenu();
        return true;
    }
    // Null when the driver has no current form or when that form is not a login;
    // successRunsStartup counts on this once the login has closed.
    Login *login() const { return qobject_cast<Login *>(d.form()); }
    bool menuEnabled() const { return d.mainWindow()->menuBar()->isEnabled(); }
    // Name, Tab, password, Tab (to "Ok").
    void typeBoth(const QString &name, const QString &pass)
    {
        // Each Tab leaves a field as a user would, and leaving is when the login checks it: an
        // unknown name is refused at the first Tab, a wrong password at the second. With a right
        // pair the focus ends on "Ok", which still has to be pressed.
        d.type(QStringLiteral("xutilizador"), name);
        d.tab();
        d.type(QStringLiteral("xsenha"), pass);
        d.tab();
    }
    // The first row in storage order. The tests that call this also check that user has exactly
    // one row.
    QString stored() const { return d.scalar(QStringLiteral("SELECT senha FROM user ORDER BY rowid LIMIT 1")).toString(); }
};

} // namespace

// Qt Test runs the private slots; one ending in _data supplies the rows for the slot of the same
// name, which then runs once per row. Tests that need a data folder make their own FormDriver or
// LoginRig, so changes to tables and files do not pass from one to the next. The Store does pass
// on, hence init().
class TestShell : public QObject {
    Q_OBJECT
private slots:
    // Called by Qt Test before each test function and each data row. Settings left by an earlier
    // start would mislead later tests: sairQuitsWithoutWork, for one, takes the absence of
    // __versao as proof that no start-up work ran.
    void init() { Store::instance().clear(); }

    // The menu and the toolbar against their tables.
    void menuPads();
    void menuEntries_data();
    void menuEntries();
    void installedMenu();
    void toolbar();
    void aboutAndSair();

    // The login.
    void defaultUserRow();
    void lowerCaseNameShownUpper();
    void emptyNameOnLeaving();
    void wrongNameRefusedOnLeaving();
    void wrongPasswordClearsBoth();
    void emptyPasswordClickedOk();
    void nameChangedThenOkClicked();
    void menuDisabledThroughout();
    void successRunsStartup();
    void olderPlainRowRewrittenHashed();
    void sairQuitsWithoutWork();
    void existingRowNotAppended();

    // The start-up work.
    void titles();
    void cutPassword_data();
    void cutPassword();
    void publicSettings();
    void upgradesOlderDataFolder();
    void bklcpWithAnilhasOnly();
    void upgradeIsOneTransaction();
    void migrationIsOneTransaction();
    void cpPagPresentNoMigration();
    void logoStored();
    void folderThatCannotBeMade();
    void tableThatCannotBeOpened();
    void programFolderWithSpaces();
    void racingSettings_data();
    void racingSettings();
    void racingSettingAfterLogin();

    // The start.
    void splashWaitEndsOnKey();
    void splashNoWaitWhenLate();
    void startShowsLoginMenuDisabled();
    void namedFormsOpenAfterLogin();
    void desktopActionsAreTheRacingForms();
    void secondStartRefused();
    void realWindowLogIn();
};

// ---------------------------------------------------------------- menu

void TestShell::menuPads()
{
    // In a prompt "\<" stands before the access letter; the second backslash here is only C++
    // escaping. The order matters beyond this test: menuEntries and installedMenu address the pads
    // by these positions, 0 to 9.
    const QStringList expected = {"\\<Sócios",        "\\<Contas-Correntes",  "\\<Quotas",         "\\<Quotas Fed.",
                                  "\\<Seguro Desportivo", "\\<Custos e Proveitos", "\\<Configuraçao", "\\<Utilitários",
                                  "S\\<obre ...",     "\\<Sair"};
    QStringList got;
    for (const tlw_main::Pad &p : tlw_main::pads())
        got << p.prompt;
    QCOMPARE(got, expected);
    // Shared access letters on the bar: S for 1, 5 and 10; C for 2, 6, 7; Q for 3, 4; o for "Sobre".
    QString letters;
    // The letter is returned as written, without changing its case: "S\<obre ..." gives a small o
    // among the capitals.
    for (const tlw_main::Pad &p : tlw_main::pads())
        letters += tlw_main::accessLetter(p.prompt);
    QCOMPARE(letters, QStringLiteral("SCQQSCCUoS"));
    QCOMPARE(tlw_main::qtText(QStringLiteral("S\\<obre ...")), QStringLiteral("S&obre ..."));
    // Only the pair "\<" turns into Qt's "&". The lone backslash between "Custos" and "Proveitos"
    // is part of the text and stays.
    QCOMPARE(tlw_main::qtText(QStringLiteral("\\<Códigos de Custos \\ Proveitos e Conta Corrente")),
             QStringLiteral("&Códigos de Custos \\ Proveitos e Conta Corrente"));
    // Positions count from 0, so these are the last two pads. They act directly when triggered and
    // have no pop-up; installedMenu checks that on the bar.
    QCOMPARE(tlw_main::pads().at(8).kind, tlw_main::PadKind::About);
    QCOMPARE(tlw_main::pads().at(9).kind, tlw_main::PadKind::Quit);
}

// Each row is one pad, by its position from 0, with its pop-up flattened to strings so that one
// comparison covers prompts, form names, order and separators. Pads 8 and 9 have no pop-up and so
// no row.
void TestShell::menuEntries_data()
{
    QTest::addColumn<int>("pad");
    QTest::addColumn<QStringList>("entries"); // "prompt=form", "-" for a separator
    QTest::newRow("Sócios") << 0
                            << QStringList{"\\<Manutenção de Sócios=tconcorr", "-", "\\<Consulta por Licença=con_nlf",
                                           "\\<Consulta por Nome=con_nome", "-", "\\<Listagem de Sócios=lconcorr",
                                           "\\<Emissão de Etiquetas=mailing", "\\<Emissão de Cartão=lcs", "-",
                                           "\\<Sincronização com Sistema NXR e Tavrel=sinc"};
    QTest::newRow("Contas-Correntes")
        << 1
        << QStringList{"\\<Movimentos=cp_socio", "\\<Pagamentos=cp_pag", "\\<Extracto de Sócio=lcc", "-",
                       "\\<Pesquisa de Anilha=con_anilha", "\\<Listagem de Anilhas Vendidas=lcp_gv"};
    QTest::newRow("Quotas") << 2 << QStringList{"\\<Lançamento de Quotas=quotas", "\\<Listagem de Pagamentos=lpag_sn"};
    QTest::newRow("Quotas Fed.") << 3
                                 << QStringList{"\\<Lançamento de Quotas de Federação=quotasf",
                                                "\\<Listagem de Pagamentos=lpag_snf"};
    QTest::newRow("Seguro") << 4
                            << QStringList{"\\<Lançamento de Seguro Desportivo=quotass",
                                           "\\<Listagem de Pagamento=lpag_sns"};
    QTest::newRow("Custos") << 5
                            << QStringList{"\\<Movimentos=cp_geral", "\\<Listagem de movimentos=lcp_g",
                                           "\\<Listagem por código=lcp_c", "-", "\\<Mapa de apoio ao Modelo 22=lmod22",
                                           "\\<Mapa de Tesouraria=anexo2"};
    QTest::newRow("Configuraçao") << 6
                                  << QStringList{"\\<Dados Próprios=socio", "-", "\\<Associação=associ",
                                                 "\\<Colectividades=colect", "-", "\\<Categorias de Sócios=categ",
                                                 "\\<Códigos de Custos \\ Proveitos e Conta Corrente=cus_pro"};
    // "Reconstrução" takes its second letter, e, as access letter, while "Reposição" has the R.
    // The two "Cópia" entries share the C.
    QTest::newRow("Utilitários") << 7
                                 << QStringList{"\\<Alterar Utilizador=user", "-",
                                                "\\<Cópia de Segurança Total=segur",
                                                "\\<Cópia de Segurança de Dados=segurd",
                                                "\\<Reposição de Cópias=repor", "-", "R\\<econstrução de ficheiros=reog"};
}

void TestShell::menuEntries()
{
    QFETCH(int, pad);
    QFETCH(QStringList, entries);
    QStringList got;
    // A separator has no form and becomes "-"; an entry becomes, for example,
    // "\<Movimentos=cp_socio".
    for (const tlw_main::Entry &e : tlw_main::pads().at(pad).entries)
        got << (e.isSeparator() ? QStringLiteral("-") : e.prompt + u'=' + e.form);
    QCOMPARE(got, entries);
}

void TestShell::installedMenu()
{
    // A bar of its own with handlers made here: opening only records the form's name, so the
    // wiring is tested without creating a form.
    QMenuBar bar;
    QStringList opened;
    tlw_main::Handlers h;
    h.open = [&](const QString &f) { opened << f; };
    // Answers no for one form alone, which gives a disabled entry next to live ones whatever the
    // registry holds.
    h.available = [](const QString &f) { return f != QLatin1String("sinc"); };
    tlw_main::install(&bar, h);
    QCOMPARE(bar.actions().size(), 10);
    QCOMPARE(bar.actions().at(0)->text(), QStringLiteral("&Sócios"));
    QCOMPARE(bar.actions().at(8)->text(), QStringLiteral("S&obre ..."));
    QCOMPARE(bar.actions().at(9)->text(), QStringLiteral("&Sair"));
    QVERIFY(!bar.actions().at(8)->menu() && !bar.actions().at(9)->menu());
    QMenu *socios = bar.actions().at(0)->menu();
    QVERIFY(socios);
    // Seven entries and three separators: separators are actions too and take up positions, so
    // position 1 is the first of them.
    QCOMPARE(socios->actions().size(), 10);
    QVERIFY(socios->actions().at(1)->isSeparator());
    QCOMPARE(socios->actions().at(0)->text(), QStringLiteral("&Manutenção de Sócios"));
    // An entry whose form is not there yet is disabled; the others are live.
    QVERIFY(!tlw_main::entryAction(&bar, QStringLiteral("sinc"))->isEnabled());
    QAction *ficha = tlw_main::entryAction(&bar, QStringLiteral("tconcorr"));
    QVERIFY(ficha->isEnabled());
    // Two triggers must give two openings: the menu does not hold back a form because it was
    // opened before.
    ficha->trigger();
    ficha->trigger();
    QCOMPARE(opened, (QStringList{"tconcorr", "tconcorr"}));
    // Installing again empties the bar first.
    tlw_main::install(&bar, h);
    // Ten again and not twenty. The pointers socios and ficha were taken from the first
    // installation and are not used after this one.
    QCOMPARE(bar.actions().size(), 10);

    // Over the real registry: every entry is live exactly when its form is registered.
    tlw_main::Handlers real;
    // Only the question whether a form is available is set; nothing is triggered in this part, so
    // the open handler stays empty.
    real.available = [](const QString &f) { return registry::has(f); };
    tlw_main::install(&bar, real);
    // Compared in both directions: an entry without a registered form must be disabled just as one
    // with a form must be live. The check needs no change when a form joins the registry.
    for (const tlw_main::Pad &p : tlw_main::pads())
        for (const tlw_main::Entry &e : p.entries)
            if (!e.isSeparator())
                QCOMPARE(tlw_main::entryAction(&bar, e.form)->isEnabled(), registry::has(e.form));
}

void TestShell::toolbar()
{
    // The toolbar is made directly here, without logging in; in the normal course it appears once
    // the login has been accepted.
    LoginRig rig;
    Botoes *bar = rig.shell->createToolbar();
    QCOMPARE(bar->objectName(), QStringLiteral("tbrDesktop"));
    QCOMPARE(bar->windowTitle(), QStringLiteral("Toolbar"));
    QCOMPARE(rig.d.mainWindow()->toolBarArea(bar), Qt::TopToolBarArea);
    const QList<QPair<QString, QString>> buttons = {
        {"tconcorr", "Fichas de Sócios"},          {"quotas", "Quotas do Clube"},
        {"quotasf", "Quotas Federativas"},         {"quotass", "Seguro Desportivo"},
        {"cp_socio", "Conta Corrente de Sócio"},   {"cp_geral", "Custos e Proveitos do Clube"}};
    // Order: four buttons, a separator, two buttons, four separators.
    QStringList shape;
    // Separators and buttons go into one list, a button standing as its tooltip, so that the
    // position of the separators is compared along with the order of the buttons.
    for (QAction *a : bar->actions())
        shape << (a->isSeparator() ? QStringLiteral("-") : a->toolTip());
    QCOMPARE(shape, (QStringList{"Fichas de Sócios", "Quotas do Clube", "Quotas Federativas", "Seguro Desportivo", "-",
                                 "Conta Corrente de Sócio", "Custos e Proveitos do Clube", "-", "-", "-", "-"}));
    for (const auto &[form, tip] : buttons) {
        QToolButton *b = bar->button(form);
        QVERIFY2(b, qPrintable(form));
        QCOMPARE(b->toolTip(), tip);
        // Either condition will do: a button may carry a text as long as its style shows the icon
        // alone.
        QVERIFY(b->text().isEmpty() || b->toolButtonStyle() == Qt::ToolButtonIconOnly);
        QVERIFY2(!b->icon().isNull(), qPrintable(form + " has no picture"));
        QCOMPARE(b->isEnabled(), registry::has(form));
    }
    QCOMPARE(Botoes::layout().at(0).picture, QStringLiteral("list_peq.bmp"));
    QCOMPARE(Botoes::layout().at(5).picture, QStringLiteral("sit_peq.bmp"));
    // The buttons for quotas and quotass have the same picture, which leaves the tooltip to tell
    // them apart.
    QCOMPARE(Botoes::layout().at(1).picture, Botoes::layout().at(3).picture);

    // "Fichas de Sócios" twice: two independent copies.
    if (registry::has(QStringLiteral("tconcorr"))) {
        // Counted from what is already open, because the login of the rig is itself among the main
        // window's forms.
        const int before = rig.d.mainWindow()->forms().size();
        QTest::mouseClick(bar->button(QStringLiteral("tconcorr")), Qt::LeftButton);
        QTest::mouseClick(bar->button(QStringLiteral("tconcorr")), Qt::LeftButton);
        rig.d.settle();
        QCOMPARE(rig.d.mainWindow()->forms().size(), before + 2);
    }
}

void TestShell::aboutAndSair()
{
    LoginRig rig;
    QMenuBar *bar = rig.d.mainWindow()->menuBar();
    // Taken before the about box opens. The box is a dialog belonging to the main window, not one
    // of its forms, so it must not change this number.
    const int forms = rig.d.mainWindow()->forms().size();
    tlw_main::padAction(bar, QStringLiteral("sobre"))->trigger();
    auto *box = rig.d.mainWindow()->findChild<QDialog *>(QStringLiteral("app_aboutbox"));
    // The test goes on while the box is open: it is modal, but triggering the pad returns instead
    // of waiting for the box to be closed.
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QVERIFY(box->isModal());
    QCOMPARE(box->windowTitle(), QStringLiteral("Sistema ZRM - Solmarim"));
    QCOMPARE(rig.d.mainWindow()->forms().size(), forms); // the open forms stay as they were
    box->accept();
    // Objects left to deleteLater() are deleted now instead of at some later turn of the event
    // loop, so nothing of the box remains when "Sair" is tried.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // "Sair": every form closes at once, nothing is asked, the program ends.
    tlw_main::padAction(bar, QStringLiteral("sair"))->trigger();
    rig.d.settle();
    // The login is still open at this point and nobody has logged in; it closes with the rest, and
    // no message is shown.
    QCOMPARE(rig.quits, 1);
    QVERIFY(rig.d.mainWindow()->forms().isEmpty());
    QVERIFY(rig.d.messages().isEmpty());
}

// ---------------------------------------------------------------- login

void TestShell::defaultUserRow()
{
    LoginRig rig;
    // The test inserts nothing: opening the login over an empty user table is what adds this row.
    const QList<QVariantMap> rows = rig.d.rows(QStringLiteral("SELECT utilizador, senha FROM user"));
    QCOMPARE(rows.size(), 1);
    // The name is stored filled with blanks to eight characters, here three letters and five
    // blanks. Queries on this column must allow for them.
    QCOMPARE(rows[0]["utilizador"].toString(), QStringLiteral("ZRM     "));
    const QString stored = rows[0]["senha"].toString();
    // Three separate points: the column holds a hash, the plain password does not appear anywhere
    // in it, and the default password still matches it.
    QVERIFY(password::isHash(stored));
    QVERIFY(!stored.contains(ini::defaultPassword()));
    QVERIFY(password::verify(stored, ini::defaultPassword()));
    // tconfig has no row: the zone setting is blank.
    QCOMPARE(pub("tconfig_temzonas").trimmed(), QString());
    // The blank text above would not by itself show that the login had loaded the setting; this
    // does.
    QVERIFY(Store::instance().contains(QStringLiteral("tconfig_temzonas")));
    // The form as given: caption, frame, focus.
    QCOMPARE(rig.login()->windowTitle(), QStringLiteral("Entrada no Sistema de Solmarim"));
    QCOMPARE(rig.d.focused(), QStringLiteral("xutilizador"));
    QCOMPARE(rig.d.text(QStringLiteral("ok")), QStringLiteral("Ok"));
    QCOMPARE(rig.d.text(QStringLiteral("sair")), QStringLiteral("Sair"));
    QCOMPARE(rig.d.get<QGroupBox>(QStringLiteral("autenticacao"))->title(), QStringLiteral("Autenticação"));
    QCOMPARE(rig.d.get<QLineEdit>(QStringLiteral("xsenha"))->echoMode(), QLineEdit::Password);
    // The flags are read from the MDI subwindow, since that is what carries the frame. With none
    // of these four, the frame offers no button to get past "Ok" and "Sair".
    const Qt::WindowFlags f = rig.login()->subWindow()->windowFlags();
    QVERIFY(!(f & Qt::WindowCloseButtonHint) && !(f & Qt::WindowMinimizeButtonHint) && !(f & Qt::WindowMaximizeButtonHint)
            && !(f & Qt::WindowSystemMenuHint));
}

void TestShell::lowerCaseNameShownUpper()
{
    LoginRig rig;
    rig.d.type(QStringLiteral("xutilizador"), QStringLiteral("zrm"));
    QCOMPARE(rig.d.text(QStringLiteral("xutilizador")).trimmed(), QStringLiteral("ZRM"));
    rig.d.tab();
    QVERIFY(rig.d.messages().isEmpty()); // compared in upper case: accepted
    QCOMPARE(rig.d.focused(), QStringLiteral("xsenha"));
    // The password is accepted in small letters as well; the other tests type the same one in
    // capitals.
    rig.d.type(QStringLiteral("xsenha"), QStringLiteral("sol"));
    rig.d.tab();
    QVERIFY(rig.d.messages().isEmpty());
    QCOMPARE(rig.d.focused(), QStringLiteral("ok"));
}

void TestShell::emptyNameOnLeaving()
{
    LoginRig rig;
    rig.d.tab();
    // The comparison is with the whole list, so it also shows that no second message came, such as
    // one about the password.
    QCOMPARE(rig.d.messages(), QStringList{Login::noName()});
    QCOMPARE(rig.d.boxes().at(0).title, QStringLiteral("Aviso"));
    QCOMPARE(rig.d.boxes().at(0).icon, BoxIcon::Information);
    QCOMPARE(rig.d.focused(), QStringLiteral("xutilizador"));
}

void TestShell::wrongNameRefusedOnLeaving()
{
    LoginRig rig;
    rig.d.type(QStringLiteral("xutilizador"), QStringLiteral("ZRX"));
    rig.d.tab(); // refused before the password is asked for
    // One message only, and the focus goes back to the name. The fields are trimmed before they
    // are compared with an empty text, since a field's value may be filled with blanks.
    QCOMPARE(rig.d.messages(), QStringList{Login::badName()});
    QCOMPARE(rig.d.focused(), QStringLiteral("xutilizador"));
    QCOMPARE(rig.d.value(QStringLiteral("xutilizador")).toString().trimmed(), QString());
    QCOMPARE(rig.d.value(QStringLiteral("xsenha")).toString().trimmed(), QString());
}

void TestShell::wrongPasswordClearsBoth()
{
    LoginRig rig;
    // The name is right, so the first Tab passes and the refusal comes at the second. Both fields
    // are emptied, not just the password, and the user starts again from the name.
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("NAO"));
    QCOMPARE(rig.d.messages(), QStringList{Login::badPassword()});
    QCOMPARE(rig.d.focused(), QStringLiteral("xutilizador"));
    QCOMPARE(rig.d.value(QStringLiteral("xutilizador")).toString().trimmed(), QString());
    QCOMPARE(rig.d.value(QStringLiteral("xsenha")).toString().trimmed(), QString());
    QVERIFY(!rig.login()->accepted());
    // No limit on the attempts: the right pair goes in next.
    rig.d.clearMessages();
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("SOL"));
    QVERIFY(rig.d.messages().isEmpty());
    QVERIFY(rig.d.click(QStringLiteral("ok")));
    // The toolbar stands for a login that went through: refused attempts leave it null, as the
    // next two tests check.
    QTRY_VERIFY(rig.shell->toolbar());
}

void TestShell::emptyPasswordClickedOk()
{
    LoginRig rig;
    rig.d.type(QStringLiteral("xutilizador"), QStringLiteral("ZRM"));
    // The click goes straight from the name to "Ok" with no password typed. "Ok" has to catch the
    // gap itself, and it puts the focus on the field that is missing.
    QVERIFY(rig.d.click(QStringLiteral("ok")));
    QCOMPARE(rig.d.messages(), QStringList{Login::noPassword()});
    QCOMPARE(rig.d.focused(), QStringLiteral("xsenha"));
    QVERIFY(!rig.login()->accepted());
    QVERIFY(!rig.shell->toolbar());
}

void TestShell::nameChangedThenOkClicked()
{
    LoginRig rig;
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("SOL"));
    QCOMPARE(rig.d.focused(), QStringLiteral("ok"));
    QVERIFY(rig.d.messages().isEmpty());
    // Back to the name with the mouse, a wrong one, then "Ok" with the mouse.
    rig.d.replace(QStringLiteral("xutilizador"), QStringLiteral("OUTRO"));
    // The earlier pair had passed its checks, so "Ok" must check again what the fields hold now
    // and not rely on that first result.
    QVERIFY(rig.d.click(QStringLiteral("ok")));
    QCOMPARE(rig.d.messages(), QStringList{Login::badName()});
    QVERIFY(!rig.login()->accepted());
    QVERIFY(!rig.shell->toolbar());
    // The start-up work creates EXP in the program folder; its absence shows that the work was not
    // begun.
    QVERIFY(!QFileInfo::exists(rig.d.home() + QStringLiteral("/EXP")));
    QCOMPARE(rig.d.focused(), QStringLiteral("xutilizador"));
}

void TestShell::menuDisabledThroughout()
{
    LoginRig rig;
    QVERIFY(!rig.menuEnabled());
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("MAL"));
    QVERIFY(!rig.menuEnabled());
    rig.d.tab(); // to "Sair" and round again
    rig.d.focus(QStringLiteral("xutilizador"));
    QVERIFY(!rig.menuEnabled());
    // Even when something enabled it meanwhile, entering the name disables it again.
    rig.d.mainWindow()->menuBar()->setEnabled(true);
    // The focus has to leave the name first, because it is already there: the menu is disabled on
    // entering that field, and no entering would take place otherwise.
    rig.d.focus(QStringLiteral("xsenha"));
    rig.d.focus(QStringLiteral("xutilizador"));
    QVERIFY(!rig.menuEnabled());
    rig.d.clearMessages();
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("SOL"));
    // A right pair is not enough; the menu comes alive only with "Ok".
    QVERIFY(!rig.menuEnabled());
    rig.d.click(QStringLiteral("ok"));
    QVERIFY(rig.menuEnabled());
}

void TestShell::successRunsStartup()
{
    LoginRig rig;
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("SOL"));
    QVERIFY(rig.d.key(Qt::Key_Return)); // Enter on "Ok" presses it
    // The login may already be gone or may still be waiting for its deletion; both are right at
    // this point. The next line carries out the deletion.
    QVERIFY(rig.login() == nullptr || rig.login()->isClosing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(rig.menuEnabled());
    QVERIFY(rig.shell->toolbar());
    QCOMPARE(rig.d.mainWindow()->windowTitle(), QStringLiteral("Sistema Solmarim"));
    // There is no row in socio, so the club's name is blank and the title above ends without one.
    QCOMPARE(pub("_nome_socio"), QString());
    QVERIFY(QFileInfo(rig.d.home() + QStringLiteral("/EXP")).isDir());
    QVERIFY(QFileInfo(rig.d.home() + QStringLiteral("/ajuda")).isDir());
    // Messages of the start-up work are shown after the login has gone. Letting the events run
    // first makes an empty list mean that there were none, not that they had yet to come.
    rig.d.settle();
    QVERIFY2(rig.d.messages().isEmpty(), qPrintable(rig.d.messages().join('\n')));
}

void TestShell::olderPlainRowRewrittenHashed()
{
    // The login is held back so that this row is there when it opens; otherwise it would find the
    // table empty and add the default user.
    LoginRig rig(false);
    rig.d.exec(QStringLiteral("INSERT INTO user (utilizador, senha) VALUES ('CLUBE   ', 'ABCD')"));
    QVERIFY(rig.start());
    // Still one row: a user table that holds a row does not get the default user as well.
    QCOMPARE(rig.d.scalar(QStringLiteral("SELECT count(*) FROM user")).toInt(), 1);
    rig.typeBoth(QStringLiteral("CLUBE"), QStringLiteral("ABCD"));
    QVERIFY(rig.d.messages().isEmpty());
    QVERIFY(rig.d.click(QStringLiteral("ok")));
    QVERIFY(rig.shell->toolbar());
    // Read after the login has been accepted. The same password must still match, so the user
    // notices nothing of the change.
    const QString stored = rig.stored();
    QVERIFY(password::isHash(stored));
    QVERIFY(!stored.contains(QStringLiteral("ABCD")));
    QVERIFY(password::verify(stored, QStringLiteral("ABCD")));
}

void TestShell::sairQuitsWithoutWork()
{
    LoginRig rig;
    // Listed with the login already open, so whatever opening it creates is not mistaken for work
    // done by "Sair".
    const QStringList before = QDir(rig.d.home()).entryList();
    QVERIFY(rig.d.click(QStringLiteral("sair")));
    QCOMPARE(rig.quits, 1);
    QVERIFY(!rig.shell->toolbar());
    QCOMPARE(QDir(rig.d.home()).entryList(), before); // no EXP, no ajuda
    QVERIFY(!Store::instance().contains(QStringLiteral("__versao")));
}

void TestShell::existingRowNotAppended()
{
    LoginRig rig;
    const QString first = rig.stored();
    // A second login over the same folder finds the row of the first. The stored text must be
    // identical, so the row is neither added to nor written again.
    rig.d.closeForm();
    QVERIFY(rig.d.open(QStringLiteral("login")));
    QCOMPARE(rig.d.scalar(QStringLiteral("SELECT count(*) FROM user")).toInt(), 1);
    QCOMPARE(rig.stored(), first);
}

// ---------------------------------------------------------------- start-up work

void TestShell::titles()
{
    // The first argument tells whether socio has a row, not whether the name is blank. That is why
    // a row with a blank name still gives "Sistema Solmarim - " at the end of this test.
    QCOMPARE(startup::mainTitle(false, {}), QStringLiteral("Sistema Solmarim"));
    QCOMPARE(startup::mainTitle(true, QStringLiteral("Clube Columbófilo")), QStringLiteral("Sistema Solmarim - Clube Columbófilo"));
    QCOMPARE(tlw_app::startTitle(), QStringLiteral("Sistema ZRM (Versão 13.01)"));

    FormDriver d;
    QCOMPARE(startup::prepare(d.home()).title, QStringLiteral("Sistema Solmarim"));
    // The name is stored with blanks up to 39 characters: 26 of text and 13 blanks. The title must
    // show it trimmed, while the setting is trimmed here by the test.
    d.exec(QStringLiteral("INSERT INTO socio (nome, imp_i) VALUES (?, 'S')"), {QStringLiteral("Clube Columbófilo de Teste").leftJustified(39)});
    const startup::Result r = startup::prepare(d.home());
    QCOMPARE(r.title, QStringLiteral("Sistema Solmarim - Clube Columbófilo de Teste"));
    QCOMPARE(pub("_nome_socio").trimmed(), QStringLiteral("Clube Columbófilo de Teste"));
    QCOMPARE(pub("__socio_logo"), QStringLiteral("S"));
    // A row with a blank name still carries the separator.
    d.exec(QStringLiteral("UPDATE socio SET nome = ?"), {QString(39, u' ')});
    QCOMPARE(startup::prepare(d.home()).title, QStringLiteral("Sistema Solmarim - "));
}

void TestShell::cutPassword_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("setting");
    // The password is made of the 3rd, 6th, 9th and 12th characters of the column: ab1 cd2 ef3 gh4
    // gives 1234.
    QTest::newRow("positions 3 6 9 12") << "ab1cd2ef3gh4" << "1234";
    // Trimming has to come before counting. With the three leading blanks counted, the same
    // positions would give a blank followed by 123. Characters after the 12th, here xyz, are
    // ignored.
    QTest::newRow("trimmed first") << "   ab1cd2ef3gh4xyz   " << "1234";
    // A position beyond the end adds nothing: of five characters only the 3rd can be taken.
    QTest::newRow("short") << "ab1cd" << "1";
    QTest::newRow("empty") << "" << "";
}

void TestShell::cutPassword()
{
    QFETCH(QString, column);
    QFETCH(QString, setting);
    QCOMPARE(startup::cutPassword(column), setting);
}

void TestShell::publicSettings()
{
    FormDriver d;
    // Set beforehand to show that the start-up work leaves it alone. It differs by one underscore
    // from _nome_socio, which that work does fill.
    Store::instance().set(QStringLiteral("nome_socio"), QStringLiteral("antes"));
    // An UPDATE, because i_param already has a row in a fresh data folder. The columns not named
    // here stay blank and are checked as such further down.
    d.exec(QStringLiteral("UPDATE i_param SET nxr_user = ?, nxr_pass = ?, nxr_prox = ?, nxr_port = ?, tlw_user = ?, "
                          "tlw_pass = ?, nxr_userh = ?, nxr_passh = ?"),
           {QStringLiteral("  utilizador "), QStringLiteral("xxAxxBxxCxxDxx"), QStringLiteral("ftp.exemplo.pt"),
            QStringLiteral("21"), QStringLiteral("membro"), QStringLiteral("..1..2..3..4"), QStringLiteral("hist"),
            QStringLiteral("zzWzzXzzYzzZ")});
    d.exec(QStringLiteral("INSERT INTO tconfig (associacao, anoepoca, distrito, temzonas, premios) VALUES (7, 2024, ?, 'S', 'S')"),
           {QStringLiteral("Leiria").leftJustified(30)});
    // The zrm.ini of a new installation carries a season_year, which would replace the 2024 just
    // put into tconfig. A blank key leaves the data's own value standing.
    QVERIFY(ini::setRacing(QStringLiteral("season_year"), {})); // the data's season stays
    const startup::Result r = startup::prepare(d.home());
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    QCOMPARE(pub("__nxr_user"), QStringLiteral("utilizador"));
    // Cut by the same rule as in cutPassword: "xxAxxBxxCxxDxx" has A, B, C and D at positions 3,
    // 6, 9 and 12. The user names are trimmed but otherwise taken whole.
    QCOMPARE(pub("__nxr_pass"), QStringLiteral("ABCD"));
    QCOMPARE(pub("__nxr_prox"), QStringLiteral("ftp.exemplo.pt"));
    QCOMPARE(pub("__nxr_port"), QStringLiteral("21"));
    QCOMPARE(pub("__tlw_user"), QStringLiteral("membro"));
    QCOMPARE(pub("__tlw_pass"), QStringLiteral("1234"));
    QCOMPARE(pub("__tlw_prox"), QString());
    QCOMPARE(pub("__nxr_userh"), QStringLiteral("hist"));
    QCOMPARE(pub("__nxr_passh"), QStringLiteral("WXYZ"));
    QCOMPARE(pub("__nxr_aloja"), QString());
    QCOMPARE(pub("__nxr_acttlw"), QString());
    QVERIFY(Store::instance().contains(QStringLiteral("__nxr_acttlw")));
    QCOMPARE(pub("__versao"), QStringLiteral("13.01"));
    QCOMPARE(pub("__rodape"), QString());
    QCOMPARE(Store::instance().value(QStringLiteral("imprime_pontos")).toBool(), false);
    QCOMPARE(Store::instance().value(QStringLiteral("tconfig_associacao")).toLongLong(), 7);
    // The setting's name has one underscore more than its column, anoepoca.
    QCOMPARE(Store::instance().value(QStringLiteral("tconfig_ano_epoca")).toLongLong(), 2024);
    QCOMPARE(pub("tconfig_distrito").trimmed(), QStringLiteral("Leiria"));
    QCOMPARE(pub("tconfig_premios"), QStringLiteral("S"));   // the race settings are loaded too
    QCOMPARE(pub("nome_socio"), QStringLiteral("antes")); // the printing forms' own parameter
    // The setting may hold the path with the platform's own separators, so it is brought to
    // forward slashes before it is compared.
    QCOMPARE(QDir::fromNativeSeparators(pub("__local_pasta")), d.home() + QStringLiteral("/EXP"));
    // paths::map() turns a path on drive C into the folder that stands for it. The first check
    // makes sure that folder lies among the test's own, so that no real folder on the machine is
    // taken for the result.
    for (const char *w : {"C:\\ZRMOUT", "C:\\ZRMIN"}) {
        const QString made = paths::map(QLatin1String(w));
        QVERIFY(made.startsWith(QFileInfo(d.home()).path())); // inside the test's own folders
        QVERIFY2(QFileInfo(made).isDir(), w);
    }

    // Empty i_param and tconfig: every setting blank, numbers 0.
    d.exec(QStringLiteral("DELETE FROM i_param"));
    d.exec(QStringLiteral("DELETE FROM tconfig"));
    // The Store still holds the values of the first run, so this shows that a start overwrites
    // them with blanks and zeros. The season is 0 and not the current year because season_year is
    // still blank in zrm.ini.
    startup::prepare(d.home());
    for (const QString &name : startup::internetSettings())
        QCOMPARE(Store::instance().text(name), QString());
    QCOMPARE(Store::instance().value(QStringLiteral("tconfig_associacao")).toLongLong(), 0);
    QCOMPARE(Store::instance().value(QStringLiteral("tconfig_ano_epoca")).toLongLong(), 0);
    QCOMPARE(pub("tconfig_distrito").trimmed(), QString());
}

void TestShell::upgradesOlderDataFolder()
{
    // The login is held back until the tables have been turned into older ones; it opens over the
    // aged folder, as it would for a user who has just updated.
    LoginRig rig(false);
    const QString data = rig.d.dataDir();
    QString err;
    QVERIFY2(olddata::oldBklcp(data, false, &err), qPrintable(err));
    QVERIFY2(olddata::oldCpSocio(data, &err), qPrintable(err));
    QVERIFY2(olddata::oldCusPro(data, &err), qPrintable(err));
    QVERIFY2(olddata::dropCpPag(data, &err), qPrintable(err));
    QVERIFY(olddata::dropBkpag(data));
    // Makes sure the helper really removed the column. Without this the test could pass on tables
    // that never needed the work.
    QVERIFY(!olddata::columns(data, "cp_socio").contains("vpago"));
    // 34 characters, more than the 20 that desc_s keeps; the line in cp_pag must end at "Anilhas
    // de 2024 para".
    const QString longName = QStringLiteral("Anilhas de 2024 para o pombal novo");
    // One movement of each kind matters here: paid, unpaid, deleted and paid again. A doc_pag of 0
    // means unpaid, so two payments are to be carried over, those of the first and the last row.
    QVERIFY2(olddata::addOldMovements(data,
                                      {{12, "2024-01-10", 111, longName, 2550, 123, "2024-02-01"},
                                       {12, "2024-03-05", 112, "Artigos", 1000, 0, ""},
                                       {40, "2023-12-30", 111, "Anilhas", 700, 0, "", true},
                                       {40, "2024-04-01", 112, "Revista", 350, 124, "2024-04-02"}},
                                      &err),
             qPrintable(err));
    QVERIFY(rig.start());
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("SOL"));
    QVERIFY(rig.d.click(QStringLiteral("ok")));
    rig.d.settle();
    QVERIFY2(rig.d.messages().isEmpty(), qPrintable(rig.d.messages().join('\n')));
    const startup::Result &r = rig.shell->lastStartup();
    // Each step of the start-up work reports for itself whether it changed something. On this
    // folder every one of the seven had to; on the second start below none may.
    QVERIFY(r.bklcpAnilhas && r.bklcpModelo22 && r.bklcpTemplate && r.cpSocioUpgraded && r.cusProUpgraded
            && r.cpPagCreated && r.bkpagCreated);
    QCOMPARE(r.paymentsMigrated, 2);

    // bklcp: the four columns and both tags, in the working copy and its template.
    for (const QStringList &cols : {olddata::columns(data, "bklcp"), olddata::templateColumns(data, "bklcp")})
        for (const char *c : {"anilha1", "anilha2", "modelo22", "totmod"})
            QVERIFY2(cols.contains(QLatin1String(c)), c);
    QVERIFY(olddata::hasTag(data, "bklcp", "bklcpm"));
    QVERIFY(olddata::hasTag(data, "bklcp", "bklpom"));
    // cus_pro kept its rows and gained modelo22 (blank).
    QVERIFY(olddata::columns(data, "cus_pro").contains("modelo22"));
    // The new column is filled with blanks and not left NULL: a NULL would not equal the blanks,
    // and the two counts would differ.
    QCOMPARE(rig.d.scalar("SELECT count(*) FROM cus_pro WHERE modelo22 = '          '").toInt(),
             rig.d.scalar("SELECT count(*) FROM cus_pro").toInt());
    // Two empty counts would also be equal, so this shows that the rows themselves are still
    // there.
    QVERIFY(rig.d.scalar("SELECT count(*) FROM cus_pro").toInt() >= 9);

    // cp_socio: doc 1..n in storage order (the hidden row too), vpago on the paid rows only.
    const QList<QVariantMap> mov =
        rig.d.rows("SELECT doc, vpago, total, _deleted FROM cp_socio ORDER BY rowid");
    QCOMPARE(mov.size(), 4);
    // The deleted third row takes number 3 as well, so the last movement gets 4. That number is
    // what its payment refers to further down.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(mov[i]["doc"].toLongLong(), qint64(i + 1));
    // A paid movement gets its whole total, in cents, as the amount paid. The deleted row is
    // unpaid and stays at 0, as does the second.
    QCOMPARE(mov[0]["vpago"].toLongLong(), 2550);
    QCOMPARE(mov[1]["vpago"].toLongLong(), 0);
    QCOMPARE(mov[2]["vpago"].toLongLong(), 0);
    QCOMPARE(mov[3]["vpago"].toLongLong(), 350);
    QVERIFY(olddata::hasTag(data, "cp_socio", "cp_socio"));

    // cp_pag: one line per paid movement of the older model.
    const QList<QVariantMap> pag = rig.d.rows(
        "SELECT data_s, codigo_s, desc_s, total_s, doc_pag, data_pag, valor, descricao, socio, doc_s FROM cp_pag ORDER BY rowid");
    QCOMPARE(pag.size(), 2);
    QCOMPARE(pag[0]["doc_pag"].toLongLong(), 123);
    QCOMPARE(pag[0]["data_pag"].toString(), QStringLiteral("2024-02-01"));
    QCOMPARE(pag[0]["data_s"].toString(), QStringLiteral("2024-01-10"));
    QCOMPARE(pag[0]["codigo_s"].toLongLong(), 111);
    QCOMPARE(pag[0]["desc_s"].toString(), longName.left(20));
    // In the older rows a movement is either paid or not, so the amount of the payment equals the
    // movement's total.
    QCOMPARE(pag[0]["total_s"].toLongLong(), 2550);
    QCOMPARE(pag[0]["valor"].toLongLong(), 2550);
    // The older movement has nothing to put here, so the column is filled with its 30 blanks.
    QCOMPARE(pag[0]["descricao"].toString(), QString(30, u' '));
    QCOMPARE(pag[0]["socio"].toLongLong(), 12);
    QCOMPARE(pag[0]["doc_s"].toLongLong(), 1);
    QCOMPARE(pag[1]["doc_pag"].toLongLong(), 124);
    // The payment points to the movement by the number given in the same start. The movements must
    // therefore be numbered before the payments are made from them.
    QCOMPARE(pag[1]["doc_s"].toLongLong(), 4);
    QCOMPARE(pag[1]["desc_s"].toString(), QStringLiteral("Revista").leftJustified(20));
    QVERIFY(olddata::hasTag(data, "cp_pag", "cp_pag"));

    // bkpag created, with its tag, and in the templates.
    QVERIFY(QFileInfo::exists(data + "/bkpag.db"));
    QVERIFY(QFileInfo::exists(data + "/bk/bkpag.db"));
    QVERIFY(olddata::hasTag(data, "bkpag", "bkpag"));
    QCOMPARE(olddata::templateColumns(data, "bkpag"),
             (QStringList{"socio", "data", "codigo", "tipo", "nome_cp", "quant", "preco_un", "total", "doc", "vpago", "_deleted"}));

    // The next start finds everything in place and changes nothing.
    const QList<QVariantMap> pagBefore = rig.d.rows("SELECT * FROM cp_pag ORDER BY rowid");
    const QList<QVariantMap> movBefore = rig.d.rows("SELECT * FROM cp_socio ORDER BY rowid");
    // Called directly this time, with the shell out of the way, on the folder that has just been
    // brought up to date.
    const startup::Result again = startup::prepare(rig.d.home());
    QVERIFY2(again.problems.isEmpty(), qPrintable(again.problems.join('\n')));
    QVERIFY(!again.bklcpAnilhas && !again.bklcpModelo22 && !again.bklcpTemplate && !again.cpSocioUpgraded
            && !again.cusProUpgraded && !again.cpPagCreated && !again.bkpagCreated);
    QCOMPARE(again.paymentsMigrated, 0);
    // Whole rows are compared, not counts. Carrying the payments over a second time would show
    // here as four lines instead of two.
    QCOMPARE(rig.d.rows("SELECT * FROM cp_pag ORDER BY rowid"), pagBefore);
    QCOMPARE(rig.d.rows("SELECT * FROM cp_socio ORDER BY rowid"), movBefore);
    QVERIFY(olddata::columns(data, "bklcp").contains("modelo22")); // restored from the refreshed template
}

void TestShell::bklcpWithAnilhasOnly()
{
    FormDriver d;
    QString err;
    // A folder from in between: anilha1 and anilha2 are there, modelo22 and totmod are not. Each
    // pair is looked for separately, so only the second one may be reported as added.
    QVERIFY2(olddata::oldBklcp(d.dataDir(), true, &err), qPrintable(err));
    QVERIFY(olddata::columns(d.dataDir(), "bklcp").contains("anilha1"));
    const startup::Result r = startup::prepare(d.home());
    // The template has to change with the working file, because a start restores bklcp from it; an
    // old template would bring the old columns back.
    QVERIFY(!r.bklcpAnilhas && r.bklcpModelo22 && r.bklcpTemplate);
    QVERIFY(olddata::templateColumns(d.dataDir(), "bklcp").contains("totmod"));
    QVERIFY(olddata::hasTag(d.dataDir(), "bklcp", "bklpom"));
    // A fresh data folder is already current: nothing to do.
    QVERIFY(!r.cpSocioUpgraded && !r.cpPagCreated && !r.bkpagCreated && !r.cusProUpgraded);
}

void TestShell::upgradeIsOneTransaction()
{
    FormDriver d;
    QString err;
    QVERIFY2(olddata::oldCpSocio(d.dataDir(), &err), qPrintable(err));
    QVERIFY(olddata::dropCpPag(d.dataDir()));
    QVERIFY(olddata::addOldMovements(d.dataDir(), {{1, "2024-01-01", 111, "A", 100, 9, "2024-01-02"},
                                                    {2, "2024-01-01", 111, "B", 200, 0, ""}}));
    // The numbering breaks in the middle of the table (as a crash would).
    QVERIFY(d.exec("CREATE TRIGGER crash BEFORE UPDATE ON cp_socio WHEN old.rowid = 2 BEGIN SELECT RAISE(ABORT, 'crash'); END"));
    // By the time the trigger fires the new columns must already exist, since the numbering writes
    // into them. The failure thus leaves something half done to undo.
    startup::Result r = startup::prepare(d.home());
    QVERIFY(!r.cpSocioUpgraded && !r.cpPagCreated);
    // A single message, although cp_pag is missing too: with cp_socio not upgraded its payments
    // are not attempted, and nothing further is said about them.
    QCOMPARE(r.problems.size(), 1);
    QVERIFY2(r.problems[0].contains("cp_socio"), qPrintable(r.problems[0]));
    // The table is as it was: no column added, no row numbered, no cp_pag.
    QVERIFY(!olddata::columns(d.dataDir(), "cp_socio").contains("vpago"));
    QVERIFY(!olddata::columns(d.dataDir(), "cp_socio").contains("doc"));
    // No value at all means that the query found no row, so the table does not exist.
    QVERIFY(!d.scalar("SELECT 1 FROM sqlite_master WHERE name = 'cp_pag'").isValid());
    // The next start does the step again.
    QVERIFY(d.exec("DROP TRIGGER crash"));
    r = startup::prepare(d.home());
    // A failed step leaves no mark behind that would keep it from being tried again.
    QVERIFY(r.cpSocioUpgraded && r.cpPagCreated);
    QCOMPARE(r.paymentsMigrated, 1);
    // The numbers start at 1 without a gap, so nothing of the failed attempt was kept.
    QCOMPARE(d.scalar("SELECT group_concat(doc) FROM cp_socio").toString(), QStringLiteral("1,2"));
}

void TestShell::migrationIsOneTransaction()
{
    FormDriver d;
    // Here cp_socio is already current and only cp_pag is missing, so the failure falls in
    // carrying the payments over and not in adding columns.
    QVERIFY(olddata::dropCpPag(d.dataDir()));
    QVERIFY(d.exec("INSERT INTO cp_socio (socio, data, codigo, nome_cp, total, doc, doc_pag, data_pag) "
                   "VALUES (1, '2024-01-01', 111, 'A', 100, 1, 5, '2024-01-03'), (2, '2024-01-02', 111, 'B', 300, 2, 6, '2024-01-04')"));
    // The migration breaks on the second movement.
    QVERIFY(d.exec("CREATE TRIGGER crash BEFORE UPDATE OF vpago ON cp_socio WHEN old.doc = 2 BEGIN SELECT RAISE(ABORT, 'crash'); END"));
    startup::Result r = startup::prepare(d.home());
    QVERIFY(!r.cpPagCreated);
    QVERIFY(r.problems.join('\n').contains("cp_pag"));
    QVERIFY(!d.scalar("SELECT 1 FROM sqlite_master WHERE name = 'cp_pag'").isValid());
    // The sum covers both movements: had the first been kept on its own, it would be 100.
    QCOMPARE(d.scalar("SELECT sum(vpago) FROM cp_socio").toLongLong(), 0);
    QVERIFY(d.exec("DROP TRIGGER crash"));
    r = startup::prepare(d.home());
    QVERIFY(r.cpPagCreated);
    QCOMPARE(r.paymentsMigrated, 2);
    // 100 and 300, each once. The amounts in cp_pag and those marked as paid in cp_socio must
    // agree.
    QCOMPARE(d.scalar("SELECT sum(valor) FROM cp_pag").toLongLong(), 400);
    QCOMPARE(d.scalar("SELECT sum(vpago) FROM cp_socio").toLongLong(), 400);
}

void TestShell::cpPagPresentNoMigration()
{
    FormDriver d;
    QString err;
    QVERIFY2(olddata::oldCpSocio(d.dataDir(), &err), qPrintable(err));
    QVERIFY(olddata::addOldMovements(d.dataDir(), {{1, "2024-01-01", 111, "A", 100, 9, "2024-01-02"}}));
    // The old movement has a payment, number 9, but cp_pag already exists. Payments are carried
    // over only when the start itself creates that table; doing it over an existing one could
    // enter them twice.
    const startup::Result r = startup::prepare(d.home());
    QVERIFY(r.cpSocioUpgraded && !r.cpPagCreated);
    QCOMPARE(d.scalar("SELECT count(*) FROM cp_pag").toInt(), 0);
    // Upgrading cp_socio adds and numbers, but it does not mark anything as paid; that belongs to
    // carrying the payments over.
    QCOMPARE(d.scalar("SELECT vpago FROM cp_socio").toLongLong(), 0);
}

void TestShell::logoStored()
{
    FormDriver d;
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(d.home() + "/LOGO.BMP", "BMP")); // found without regard to case
    QFile f(d.home() + "/LOGO.BMP");
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The bytes of the file itself are kept for the comparison: the picture must be stored as it
    // is, not decoded and encoded again.
    const QByteArray bytes = f.readAll();
    startup::Result r = startup::prepare(d.home());
    QVERIFY(r.logoStored);
    QCOMPARE(readRows(d.dataDir(), "SELECT 1").size(), 1);
    {
        // The inner block closes this connection before the next start works on the same folder.
        Db db(d.dataDir());
        QCOMPARE(db.scalar("SELECT logos FROM " + db.ref("bklogo") + " ORDER BY rowid LIMIT 1").toByteArray(), bytes);
        db.detachScratch();
    }
    // Not a picture: a clear message, nothing stored.
    QFile::remove(d.home() + "/LOGO.BMP");
    // The good picture has to be gone first: the name is matched without regard to case, so it
    // could be found instead of this one. The name alone does not make a picture, and the content
    // is checked.
    QFile bad(d.home() + "/logo.bmp");
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    r = startup::prepare(d.home());
    QVERIFY(!r.logoStored);
    QVERIFY(r.problems.join('\n').contains("logo.bmp"));
}

void TestShell::folderThatCannotBeMade()
{
    FormDriver d;
    // Drive C stands for a folder under a plain file: nothing can be made there.
    QFile blocker(d.home() + "/bloqueio");
    // A plain file in the way stops a folder from being made whatever rights the test runs with; a
    // write-protected folder would not stop an administrator.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(ini::setDriveFolder(QLatin1Char('C'), d.home() + "/bloqueio/c"));
    ini::reload();
    const startup::Result r = startup::prepare(d.home());
    // One message for each of the two folders, in the order in which they are made, naming the
    // path as on drive C and not the folder it is mapped to.
    QCOMPARE(r.problems.size(), 2);
    QVERIFY2(r.problems[0].contains("C:\\ZRMOUT"), qPrintable(r.problems[0]));
    QVERIFY2(r.problems[1].contains("C:\\ZRMIN"), qPrintable(r.problems[1]));
    // The rest of the work went on.
    QCOMPARE(pub("__versao"), QStringLiteral("13.01"));
    QVERIFY(QFileInfo(d.home() + "/ajuda").isDir());
}

void TestShell::tableThatCannotBeOpened()
{
    LoginRig rig;
    // Dropped only now, because opening the login already reads tconfig for the zone setting. The
    // failure is meant to come from the start-up work.
    QVERIFY(rig.d.exec("DROP TABLE tconfig"));
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("SOL"));
    QVERIFY(rig.d.click(QStringLiteral("ok")));
    rig.d.settle();
    // Shown after the login has gone, titled "Aviso", naming the table.
    QCOMPARE(rig.d.messages().size(), 1);
    QVERIFY2(rig.d.messages()[0].contains("tabela tconfig"), qPrintable(rig.d.messages()[0]));
    QCOMPARE(rig.d.boxes()[0].title, QStringLiteral("Aviso"));
    // The numbers of a table that cannot be read fall back to 0, and the program goes on with its
    // toolbar.
    QCOMPARE(Store::instance().value(QStringLiteral("tconfig_associacao")).toLongLong(), 0);
    QVERIFY(rig.shell->toolbar());
}

// zrm.ini's [racing] into the race settings: what a new installation writes,
// and each kind of key as the user would write it.
void TestShell::racingSettings_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVariantMap>("settings");     // public setting -> text
    QTest::addColumn<QStringList>("folders");      // made, mapped like the readers map them
    QTest::addColumn<QStringList>("badKeys");      // named by the start-up's messages
    // Worked out when the test runs, since a new installation gets the current year as its season.
    const QString year = QString::number(QDate::currentDate().year());
    // No line is changed, so this is zrm.ini as the driver's new folder has it. Plain names such
    // as "resultados" become folders inside the program folder.
    QTest::newRow("new installation")
        << QStringList{}
        << QVariantMap{{"tconfig_nxro", "resultados"}, {"tconfig_nxrco", "resultados_clube"}, {"tconfig_ano_epoca", year},
                       {"tconfig_associacao", "0"}, {"tconfig_geral", ""}, {"tconfig_pontos_g", ""}, {"__nxr_acttlw", ""}}
        << QStringList{"resultados", "resultados_clube"} << QStringList{};
    // Both ways of writing a path give the same form: unquoted, the backslashes count as they are
    // and the last one is dropped; in quotes, each doubled backslash stands for one.
    QTest::newRow("drive paths")
        << QStringList{"results_folder=C:\\NXR\\RES\\", "club_results_folder=\"C:\\\\NXR\\\\CLUBE\""}
        << QVariantMap{{"tconfig_nxro", "C:\\NXR\\RES"}, {"tconfig_nxrco", "C:\\NXR\\CLUBE"}}
        << QStringList{"C:\\NXR\\RES", "C:\\NXR\\CLUBE"} << QStringList{};
    // The choices are translated on the way in: combined_types=4 becomes "1", while
    // total_points=P_TIPO2T and member_upload=yes each become "S". Year, association and district
    // arrive as written.
    QTest::newRow("choices and the season")
        << QStringList{"combined_types=4", "total_points=P_TIPO2T", "member_upload=yes", "season_year=2031",
                       "association=7", "district=Leiria"}
        << QVariantMap{{"tconfig_geral", "1"}, {"tconfig_pontos_g", "S"}, {"__nxr_acttlw", "S"},
                       {"tconfig_ano_epoca", "2031"}, {"tconfig_associacao", "7"}, {"tconfig_distrito", "Leiria"}}
        << QStringList{} << QStringList{};
    // A blank key changes nothing, and there is no row in tconfig to supply a value, so the season
    // reads 0.
    QTest::newRow("blank keys keep the data's")
        << QStringList{"season_year=", "combined_types=", "results_folder="}
        << QVariantMap{{"tconfig_ano_epoca", "0"}, {"tconfig_geral", ""}, {"tconfig_nxro", ""}} << QStringList{}
        << QStringList{};
    // Four ways to fail: a year that is not all digits, an association number that is not
    // accepted, an unknown choice and a folder below a plain file. The club's results folder is
    // not touched by these and must still be made.
    QTest::newRow("unreadable")
        << QStringList{"season_year=20x7", "association=700", "total_points=p_tipo9", "results_folder=bloqueio/res"}
        << QVariantMap{{"tconfig_ano_epoca", "0"}, {"tconfig_associacao", "0"}, {"tconfig_pontos_g", ""}}
        << QStringList{"resultados_clube"}
        << QStringList{"season_year", "association", "total_points", "results_folder"};
}

void TestShell::racingSettings()
{
    QFETCH(QStringList, lines);
    QFETCH(QVariantMap, settings);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, badKeys);
    FormDriver d;
    QFile blocker(d.home() + "/bloqueio"); // a plain file: no folder can be made under it
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Written before the start, which is what reads them.
    racingLines(d, lines);
    const startup::Result r = startup::prepare(d.home());
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        QCOMPARE(Store::instance().text(it.key()).trimmed(), it.value().toString());
    for (const QString &f : folders)
        QVERIFY2(QFileInfo(paths::map(f)).isDir(), qPrintable(f));
    QCOMPARE(r.problems.size(), badKeys.size());
    // The messages are matched by position, so they must come in the order of badKeys. The sizes
    // are compared first; that keeps the index inside the list.
    for (int i = 0; i < badKeys.size(); ++i)
        QVERIFY2(r.problems[i].contains(QStringLiteral("A definição %1 da secção [racing]").arg(badKeys[i])),
                 qPrintable(r.problems[i]));
    // The season keys land in tconfig's one row, made when there was none.
    QCOMPARE(d.scalar("SELECT count(*) FROM tconfig").toInt(), settings.value("tconfig_ano_epoca") == "0" ? 0 : 1);
    if (settings.contains("tconfig_distrito"))
        QCOMPARE(d.scalar("SELECT distrito FROM tconfig").toString().trimmed(), QStringLiteral("Leiria"));
}

// A key that cannot be read: its message after the login, and the start goes on.
void TestShell::racingSettingAfterLogin()
{
    // The login is held back until the bad line is in zrm.ini.
    LoginRig rig(false);
    racingLines(rig.d, {QStringLiteral("season_year=dois mil")});
    QVERIFY(rig.start());
    rig.typeBoth(QStringLiteral("ZRM"), QStringLiteral("SOL"));
    QVERIFY(rig.d.click(QStringLiteral("ok")));
    rig.d.settle();
    QCOMPARE(rig.d.messages(),
             QStringList{"A definição season_year da secção [racing] do ficheiro zrm.ini não pôde ser lida: "
                         "\"dois mil\" não é um ano de quatro algarismos."});
    QVERIFY(rig.shell->toolbar());
    // The bad key spoils only itself: the results folder, from the same section, has been made.
    QVERIFY(QFileInfo(rig.d.home() + "/resultados").isDir());
}

void TestShell::programFolderWithSpaces()
{
    FormDriver d;
    const QString spaced = d.home() + "/Pasta do Programa";
    QVERIFY(QDir().mkpath(spaced));
    // The data folder is moved, not copied, so the driver's own path is empty until the last line
    // of this test moves it back.
    QVERIFY(QFile::rename(d.dataDir(), spaced + "/data"));
    QVERIFY(QFile::copy(d.home() + "/zrm.ini", spaced + "/zrm.ini")); // its drives stay the test's
    // The program folder is a setting of the whole process. It is put back directly after the
    // start, before the checks, because a failing check leaves the function and would skip it.
    paths::setProgramFolder(spaced);
    const startup::Result r = startup::prepare(spaced);
    paths::setProgramFolder(d.home());
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
    QVERIFY(QFileInfo(spaced + "/EXP").isDir());
    QVERIFY(QFileInfo(spaced + "/ajuda").isDir());
    // Back to where the driver expects it, for its own clearing up.
    QVERIFY(QFile::rename(spaced + "/data", d.dataDir()));
}

// ---------------------------------------------------------------- the start

void TestShell::splashWaitEndsOnKey()
{
    tlw_app::Splash splash;
    splash.start();
    // The key is sent by a timer because waitRest() does not return until the wait is over; it can
    // only arrive while that wait handles events.
    QTimer::singleShot(150, [&] { QTest::keyClick(&splash, Qt::Key_Space); });
    QElapsedTimer t;
    t.start();
    splash.waitRest(3000);
    // Half of the 3000 ms asked for: ample for a slow machine, yet out of reach if the key at 150
    // ms had no effect.
    QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    // A click ends it as well.
    tlw_app::Splash second;
    // A new splash, since the first one has already been ended by its key.
    second.start();
    QTimer::singleShot(150, [&] { QTest::mouseClick(&second, Qt::LeftButton); });
    t.restart();
    second.waitRest(3000);
    QVERIFY(t.elapsed() < 1500);
    QCOMPARE(second.windowTitle(), QStringLiteral("Sistema ZRM - Solmarim"));
}

void TestShell::splashNoWaitWhenLate()
{
    tlw_app::Splash splash;
    splash.start();
    QTest::qWait(120);
    QElapsedTimer t;
    t.start();
    // The time asked for counts from start(), not from this call: 120 ms have passed, more than
    // the 100 wanted.
    splash.waitRest(100); // the time already taken counts: nothing left to wait
    QVERIFY(t.elapsed() < 50);
    t.restart();
    // Of 400 ms about 280 remain. The lower limit of 200 allows for the time lost before this
    // call, and the upper one for a busy machine.
    splash.waitRest(400);
    QVERIFY(t.elapsed() >= 200 && t.elapsed() < 1000);
}

void TestShell::startShowsLoginMenuDisabled()
{
    // The driver comes first: it provides the program and data folders that the shell finds when
    // it starts, and it is destroyed after the shell.
    FormDriver d;
    Shell shell;
    int quits = 0;
    shell.setQuitHandler([&] { ++quits; });
    QVERIFY(shell.start({0, false, false, {}}));
    MainWindow *w = shell.window();
    // The title with the version belongs to the time before the login; the start-up work replaces
    // it.
    QCOMPARE(w->windowTitle(), QStringLiteral("Sistema ZRM (Versão 13.01)"));
    QVERIFY(shell.app());
    QCOMPARE(shell.app()->referenceName(), QStringLiteral("goApp"));
    QCOMPARE(shell.app()->mediatorName(), QStringLiteral("app_mediator"));
    QCOMPARE(shell.app()->caption(), QStringLiteral("Sistema ZRM - Solmarim"));
    QCOMPARE(shell.app()->settings().version, QStringLiteral("Versão 13.01"));
    QVERIFY(shell.login());
    QVERIFY(!w->menuBar()->isEnabled());
    QCOMPARE(w->menuBar()->actions().size(), 10);
    QVERIFY(!shell.toolbar());
    QVERIFY(!shell.logo()->logo().isNull()); // tlw.bmp of the program folder
    // The lock on the data folder is taken by the start itself and is already held while the login
    // waits. A second start is refused because of it.
    QVERIFY(InstanceLock::isHeld(d.dataDir()));
}

// The names given to the start open after the login and the start-up work, in
// their order; an unknown one (or the login itself) gets its message.
void TestShell::namedFormsOpenAfterLogin()
{
    FormDriver d;
    Shell shell;
    shell.setQuitHandler([] {});
    // Two names that open, one unknown and the login, which may not be asked for by name. The last
    // is in capitals, so names are matched without regard to case.
    QVERIFY(shell.start({0, false, false, {"grupos", "nada", "login", "CONFIGUR"}}));
    MainWindow *w = shell.window();
    QCOMPARE(w->forms().size(), 1); // the login alone until it lets the user in
    shell.runStartup(shell.login()); // what its "Ok" does once the pair is right
    // Waited for, because forms and messages come after runStartup() has returned control. The
    // refused names do not stop the ones after them: "CONFIGUR" still opens.
    QTRY_COMPARE(d.messages(), (QStringList{Shell::noSuchForm("nada"), Shell::noSuchForm("login")}));
    QStringList open;
    for (Form *f : w->forms())
        open << f->windowTitle();
    QCOMPARE(open, (QStringList{"Manutenção de Grupos para Concursos não Oficiais", "Configuração da Aplicação"}));
}

// The desktop entry's actions: each racing form, under its own caption.
void TestShell::desktopActionsAreTheRacingForms()
{
    // Read from the source tree, whose path the build passes in as ZRM_SOURCE_DIR.
    QFile f(QStringLiteral(ZRM_SOURCE_DIR "/src/app/zrm.desktop.in"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A QMap sorts its keys, so the list compared further down is alphabetical and says nothing
    // about the order in the file.
    QMap<QString, QString> captions; // form -> action's name
    QString name;
    // Within an action Name= must come before Exec=. The heading clears the name, so the main
    // entry's own name cannot be paired with the first action. Only an Exec= line with something
    // after the program counts, and that remainder is the form's name.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(QLatin1String("[Desktop Action ")))
            name.clear();
        else if (line.startsWith(QLatin1String("Name=")))
            name = line.mid(5);
        else if (line.startsWith(QLatin1String("Exec=@ZRM_EXEC@ ")) && !name.isEmpty())
            captions.insert(line.section(u' ', 1), name);
    }
    QCOMPARE(captions.keys(), (QStringList{"alojarc", "concurso", "configur", "cop_fic", "grupos"}));
    for (auto it = captions.cbegin(); it != captions.cend(); ++it) {
        // Created without being opened, and deleted at the end of each pass. An action naming a
        // form the registry does not know fails on the next line.
        std::unique_ptr<Form> form(registry::create(it.key()));
        QVERIFY2(form, qPrintable(it.key()));
        QCOMPARE(form->windowTitle(), it.value());
    }
}

void TestShell::secondStartRefused()
{
    FormDriver d;
    // Stands for the copy already running: the lock works between two holders in one process as
    // well.
    InstanceLock running(d.dataDir());
    QCOMPARE(running.tryLock(), InstanceLock::Result::Acquired);
    Shell shell;
    QVERIFY(!shell.start({0, false, false, {}}));
    QCOMPARE(d.messages(), QStringList{Shell::alreadyRunning()});
    QCOMPARE(d.boxes()[0].title, QStringLiteral("Sistema ZRM - Solmarim"));
    QCOMPARE(d.boxes()[0].icon, BoxIcon::Exclamation);
    // Nothing changed: no window shown, no login, nothing written.
    QVERIFY(!shell.window()->isVisible());
    QVERIFY(!shell.login());
    QVERIFY(!shell.app());
    // Opening the login would have added the default user to this table, so a count of 0 shows
    // that it was never opened.
    QCOMPARE(d.scalar("SELECT count(*) FROM user").toInt(), 0);
    // The refused start must not release the lock of the copy that is running.
    QVERIFY(running.isLocked());
}

// The whole start on the shell's own maximised window, then a login as the user
// would type it. With ZRM_SHELL_SHOT set, the screen is saved there afterwards.
void TestShell::realWindowLogIn()
{
    FormDriver d;
    Shell shell;
    shell.setQuitHandler([] {});
    QVERIFY(shell.start({0, false, true, {}}));
    MainWindow *w = shell.window();
    w->activateWindow();
    // Keyboard focus is given only in an active window; without this wait the checks of hasFocus()
    // below could fail.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // The 20 pixels leave room for frames and rounding by the window manager.
    QVERIFY(w->geometry().width() >= w->screen()->availableGeometry().width() - 20);
    Login *login = shell.login();
    auto *name = login->findChild<QLineEdit *>(QStringLiteral("xutilizador"));
    auto *pass = login->findChild<QLineEdit *>(QStringLiteral("xsenha"));
    QTRY_VERIFY(name->hasFocus());
    // The keys go straight to the field, not through the driver's helpers, because this window
    // belongs to the shell and not to the driver.
    QTest::keyClicks(name, QStringLiteral("zrm"));
    QTest::keyClick(name, Qt::Key_Tab);
    QTRY_VERIFY(pass->hasFocus());
    QTest::keyClicks(pass, QStringLiteral("sol"));
    // displayText() is what the field shows: one star for each character typed, never the
    // password.
    QCOMPARE(pass->displayText().trimmed(), QStringLiteral("***"));
    QTest::keyClick(pass, Qt::Key_Tab);
    auto *ok = login->findChild<QPushButton *>(QStringLiteral("ok"));
    QTRY_VERIFY(ok->hasFocus());
    QVERIFY(!w->menuBar()->isEnabled());
    // The space bar presses the button here; the Enter key is covered by successRunsStartup.
    QTest::keyClick(ok, Qt::Key_Space);
    QTRY_VERIFY(shell.toolbar());
    QCOMPARE(w->windowTitle(), QStringLiteral("Sistema Solmarim"));
    QVERIFY(w->menuBar()->isEnabled());
    QTRY_VERIFY(shell.toolbar()->isVisible());
    // The login's deletion may take another turn of the event loop, and the counts below need a
    // window without forms.
    QTRY_VERIFY(w->forms().isEmpty()); // the login is gone
    QVERIFY2(d.messages().isEmpty(), qPrintable(d.messages().join('\n')));
    // A live entry opens its form by name, a new copy each time, the menu staying live.
    for (const tlw_main::Pad &p : tlw_main::pads()) {
        // One form per pad is tried, the first that is registered: the break at the end leaves the
        // inner loop. Pads without such an entry are passed over.
        for (const tlw_main::Entry &e : p.entries) {
            if (e.isSeparator() || !registry::has(e.form))
                continue;
            QAction *a = tlw_main::entryAction(w->menuBar(), e.form);
            QVERIFY(a->isEnabled());
            a->trigger();
            a->trigger();
            // Exactly two, because the window was empty before the triggers. Two different objects
            // show that the second trigger did not just bring the first form forward.
            QCOMPARE(w->forms().size(), 2);
            QCOMPARE(w->forms().at(0)->name(), e.form);
            QVERIFY(w->forms().at(0) != w->forms().at(1));
            QVERIFY(w->menuBar()->isEnabled());
            w->closeAllForms();
            // Waited for before the next pad, whose count starts from none.
            QTRY_VERIFY(w->forms().isEmpty());
            d.dialogs().reset(); // whatever the forms said as they opened
            break;
        }
    }
    const QString shot = qEnvironmentVariable("ZRM_SHELL_SHOT");
    if (!shot.isEmpty()) {
        // Gives the window time to be painted before its picture is taken.
        QTest::qWait(200);
        w->grab().save(shot + QStringLiteral("-window.png"));
        // A picture of the whole screen, unlike grab(), which draws only the window itself and
        // would lack the pop-up shown next.
        if (QScreen *s = w->screen())
            s->grabWindow(0).save(shot + QStringLiteral("-screen.png"));
        // The first pop-up open, as the user sees it.
        QMenu *socios = w->menuBar()->actions().at(0)->menu();
        // popup() returns at once, where exec() would hold the test until the menu closed; the
        // picture is taken while it is open.
        socios->popup(w->mapToGlobal(w->menuBar()->actionGeometry(w->menuBar()->actions().at(0)).bottomLeft()));
        QTest::qWait(300);
        if (QScreen *s = w->screen())
            s->grabWindow(0).save(shot + QStringLiteral("-menu.png"));
        socios->hide();
    }
}

// Supplies main() with a QApplication, which the windows here need. The test class is declared in
// a .cpp file, so its generated moc code is included after it.
QTEST_MAIN(TestShell)
#include "test_shell.moc"

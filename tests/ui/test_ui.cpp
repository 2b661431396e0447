// The forms toolkit: focus-driven checks, masks and typed fields, lists,
// pickers, the main window's sub-windows, the registry and the dialogs double.
#include "support/formdriver.h"
#include "ui/dialogs.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/list.h"
#include "ui/mainwindow.h"
#include "ui/picker.h"
#include "ui/registry.h"
#include "platform/db.h"
#include "menus/tlw_main.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace zrm;

namespace {

// A form with a few fields and checks, counting what its handlers saw.
class CheckForm : public Form {
public:
    // Handlers are wired here once. The tests then move the focus with the driver and read the
    // counters, so a count off by one means a handler ran twice or not at all.
    CheckForm() : Form(QStringLiteral("checkform"))
    {
        setCaption(QStringLiteral("Formulário de ensaio"));
        auto *v = new QVBoxLayout(this);
        a = add(new NumberEdit(3), "a");
        b = add(new MaskedEdit(QString(10, QLatin1Char('X'))), "b");
        c = add(new MaskedEdit(QString(10, QLatin1Char('X'))), "c");
        p1 = add(new MaskedEdit(QString(10, QLatin1Char('X'))), "p1");
        p2 = add(new MaskedEdit(QString(10, QLatin1Char('X'))), "p2");
        x = add(new MaskedEdit(QString(10, QLatin1Char('X'))), "x");
        guardar = new QPushButton(QStringLiteral("Guardar"), this);
        guardar->setObjectName(QStringLiteral("guardar"));
        // With click focus, Tab passes the button by, but a mouse press gives it the focus. Its
        // entry check therefore runs on the press, before the release that makes the click.
        guardar->setFocusPolicy(Qt::ClickFocus);
        v->addWidget(guardar);
        for (QWidget *w : {static_cast<QWidget *>(a), static_cast<QWidget *>(b), static_cast<QWidget *>(c),
                           static_cast<QWidget *>(p1), static_cast<QWidget *>(p2), static_cast<QWidget *>(x)})
            v->addWidget(w);
        // The K format selects the content on entry, so a typed digit replaces the initial 0
        // instead of joining it; selectOnEntry checks the same behaviour.
        a->setFormat(QStringLiteral("K"));

        onEnter(a, [this] { ++enterA; });
        // Naming a as the second argument of fail sends the focus back there after the message.
        // The entry is counted before the check, so enterB rises even when the entry fails.
        onEnter(b, [this] {
            ++enterB;
            if (a->value() == 0)
                fail(QStringLiteral("Preencha A."), a);
        });
        onLeave(b, [this] { ++leaveB; });
        onLeave(c, [this] {
            if (c->value() == QLatin1String("bad"))
                fail(QStringLiteral("C errado."));     // focus stays where the user went
        });
        onEnter(x, [this] { ++enterX; });
        // p1 and p2 refuse to be left only while pingPong is set, so the other tests can pass
        // through them freely.
        onLeave(p1, [this] {
            if (pingPong)
                fail(QStringLiteral("P1 errado."), p1);
        });
        onLeave(p2, [this] {
            if (pingPong)
                fail(QStringLiteral("P2 errado."), p2);
        });
        onEnter(guardar, [this] {
            if (a->value() == 0)
                fail(QStringLiteral("Preencha A."), a);
        });
        // saved counts clicks that got through. A press whose entry check fails must leave it
        // unchanged.
        onClick(guardar, [this] { ++saved; });
        sair = new QPushButton(QStringLiteral("Sair"), this);
        sair->setObjectName(QStringLiteral("sair"));
        sair->setFocusPolicy(Qt::ClickFocus);
        v->addWidget(sair);
        data = add(new DateEdit, "data");
        v->addWidget(data);
        // Naming sair as the exit control lets a click on it leave the form while a field still
        // holds input that would be refused, such as the half-typed date in
        // sairLeavesWithAnUnfinishedField.
        setExitControl(sair);
        onClick(sair, [this] { closeForm(); });
        // The first focus is set before the form is shown, and it still counts as an entry: enterA
        // is 1 once the form is open.
        a->setFocus();
    }
    // Gives the widget its parent, and so its owner, and the object name by which the driver finds
    // it. It returns the pointer with its own type, so creation and assignment fit on one line.
    template <class T> T *add(T *w, const char *name)
    {
        w->setParent(this);
        w->setObjectName(QLatin1String(name));
        return w;
    }

    NumberEdit *a;
    MaskedEdit *b, *c, *p1, *p2, *x;
    QPushButton *guardar, *sair;
    DateEdit *data;
    int enterA = 0, enterB = 0, leaveB = 0, enterX = 0, saved = 0;
    // Off at the start; a test turns it on once the focus is where it wants it.
    bool pingPong = false;
};

// One field, for the mask cases.
class FieldForm : public Form {
public:
    // The test makes the field and keeps its pointer for later checks, but the form becomes its
    // parent and owner. The second field, other, gives the focus somewhere to go, so that leaving
    // and entering f can be tried.
    explicit FieldForm(QWidget *field) : Form(QStringLiteral("fieldform"))
    {
        auto *v = new QVBoxLayout(this);
        field->setParent(this);
        field->setObjectName(QStringLiteral("f"));
        v->addWidget(field);
        auto *other = new QLineEdit(this);
        other->setObjectName(QStringLiteral("other"));
        v->addWidget(other);
        field->setFocus();
    }
};

// An association field with its picker over `associ`.
class PickForm : public Form {
public:
    PickForm() : Form(QStringLiteral("pickform"))
    {
        auto *v = new QVBoxLayout(this);
        xassoci = new NumberEdit(2, this);
        xassoci->setObjectName(QStringLiteral("xassoci"));
        xassoci->setFormat(QStringLiteral("K"));
        v->addWidget(xassoci);
        xnome = new MaskedEdit(QString(40, QLatin1Char('X')), {}, this);
        xnome->setObjectName(QStringLiteral("xnome"));
        v->addWidget(xnome);
        // The names in the spec become object names: the driver clicks vis_ASS for the button,
        // looks for C_LIST, and uses C_CODIGO and C_NOME to change the order.
        Picker::Spec s;
        s.name = QStringLiteral("vis_ASS");
        s.title = QStringLiteral("Visualização de Associações Distritais");
        s.titleName = QStringLiteral("C_TITULO");
        s.listName = QStringLiteral("C_LIST");
        // Rows marked as deleted are filtered out in the query itself, so a table holding nothing
        // but such rows counts as empty for the picker.
        s.select = QStringLiteral("SELECT codigo, nome FROM ") + db().ref(QStringLiteral("associ"))
            + QStringLiteral(" WHERE _deleted = 0");
        // Each column has its source name, heading, width and sort key. The name column sorts by
        // nome and then codigo, so equal names still come in a fixed order.
        s.columns = {{QStringLiteral("codigo"), QStringLiteral("Código"), 50, QStringLiteral("codigo")},
                     {QStringLiteral("nome"), QStringLiteral("Nome"), 250, QStringLiteral("nome, codigo")}};
        s.orders = {{QStringLiteral("C_CODIGO"), QStringLiteral("Código"), QStringLiteral("codigo")},
                    {QStringLiteral("C_NOME"), QStringLiteral("Nome"), QStringLiteral("nome, codigo")}};
        // A double click on a row copies its codigo into xassoci. The focus then goes to that
        // field.
        s.fills = {{QStringLiteral("codigo"), xassoci}};
        s.emptyMessage = QStringLiteral("Tem de preencher a Tabela de Associações.");
        picker = new Picker(this, s, db().sql());
        v->addWidget(picker->button());
        picker->panel()->setGeometry(10, 120, 320, 200);
        // Entry into the field is what closes the panel after a choice: the picker moves the focus
        // here and this handler hides it. Without it the list would stay open over the form.
        onEnter(xassoci, [this] { picker->hide(); ++enterAssoci; });
        onEnter(xnome, [this] { picker->hide(); });
        xassoci->setFocus();
    }
    NumberEdit *xassoci;
    MaskedEdit *xnome;
    Picker *picker;
    int enterAssoci = 0;
};

// A small form that the registry can create by name: one field, and a button that closes it.
class RegForm : public Form {
public:
    RegForm() : Form(QStringLiteral("ui_regform"))
    {
        setCaption(QStringLiteral("Registada"));
        auto *v = new QVBoxLayout(this);
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("campo"));
        v->addWidget(e);
        auto *sair = new QPushButton(QStringLiteral("Sair"), this);
        sair->setObjectName(QStringLiteral("sair"));
        v->addWidget(sair);
        onClick(sair, [this] { closeForm(); });
    }
};

} // namespace

// Registers the class at file scope, so the name is known before the tests run. It matches the
// name the form gives itself, which the registry test compares.
ZRM_REGISTER_FORM("ui_regform", RegForm)

class TestUi : public QObject {
    Q_OBJECT
private slots:
    // ---- focus framework
    void tabRunsLeaveAndEnter();
    void enterMovesOnAndPresses();
    void failingEntryShowsOneBoxAndMovesBack();
    void failureWithoutTargetKeepsUsersPlace();
    void twoFailingFieldsDoNotPingPong();
    void clickDuringPendingFailureDoesNothing();
    void closingARealBoxIsNotAUserMove();
    void formCannotBeClosedButBySair();
    void sairLeavesWithAnUnfinishedField();

    // ---- fields
    void masks_data();
    void masks();
    void maskValueWithR();
    void selectOnEntry();
    void amountField();
    void dateField_data();
    void dateField();
    void invalidDateRefusedOnLeaving();
    void passwordShowsStars();
    void optionsAndCheck();
    void typedValues();

    // ---- lists, pickers
    void listKeepsColumnWidths();
    void listOrderKeyAndSpeed();
    void pickerEmptyTable();
    void pickerDoubleClick();

    // ---- main window, registry, dialogs
    void subWindowButtons();
    void logoFromProgramFolder();
    void registry();
    void scriptedDialogs();

    // ---- access letters, lists, options, faults in the forms of the cycle
    void formsAccessLettersWin();
    void currentRowChosenByClickOrEnter_data();
    void currentRowChosenByClickOrEnter();
    void clickedOptionStaysOutOfTabOrder_data();
    void clickedOptionStaysOutOfTabOrder();
    void diskFullSaysSoInPortuguese();
    void filePickerPrompt();
};

void TestUi::tabRunsLeaveAndEnter()
{
    // CheckForm reads no table, so an empty folder will do. The tests that insert rows into associ
    // take the driver's default folder instead.
    FormDriver d(FormDriver::Folder::Empty);
    auto *f = new CheckForm;
    QVERIFY2(d.open(f), qPrintable(d.error()));
    QCOMPARE(d.focused(), QStringLiteral("a"));
    QCOMPARE(f->enterA, 1);
    // A value other than 0 lets the entry check of b pass; with 0 the Tab would end in a message
    // and a return to a.
    QVERIFY(d.type("a", "5"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QStringLiteral("b"));
    QCOMPARE(f->enterB, 1);
    QVERIFY(d.tab());
    QCOMPARE(f->leaveB, 1);
    QVERIFY(d.messages().isEmpty());
}

void TestUi::enterMovesOnAndPresses()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *f = new CheckForm;
    QVERIFY(d.open(f));
    QVERIFY(d.type("a", "5"));
    QVERIFY(d.key(Qt::Key_Return));          // Enter leaves a field like Tab
    QCOMPARE(d.focused(), QStringLiteral("b"));
    QCOMPARE(f->enterB, 1);
    // Key_Return is the main key and Key_Enter the one on the number pad; both have to move on.
    QVERIFY(d.key(Qt::Key_Enter));
    QCOMPARE(d.focused(), QStringLiteral("c"));
    // The button is outside the tab order, so the focus is put there directly. Since a holds 5,
    // its entry check passes.
    QVERIFY(d.focus("guardar"));
    QVERIFY(d.key(Qt::Key_Return));          // and presses the button that has the focus
    QCOMPARE(f->saved, 1);
}

void TestUi::failingEntryShowsOneBoxAndMovesBack()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *f = new CheckForm;
    QVERIFY(d.open(f));
    QVERIFY(d.focus("b"));                   // a is 0
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Preencha A.")});
    // fail gives no title or icon of its own here, so these are the defaults of a failing check.
    const Box box = d.dialogs().last();
    QCOMPARE(box.title, QStringLiteral("Aviso"));
    QCOMPARE(box.icon, BoxIcon::Information);
    QCOMPARE(d.focused(), QStringLiteral("a"));
    QCOMPARE(f->enterA, 2);                  // the move back enters a
    QCOMPARE(f->leaveB, 0);                  // b was not left by the user
    QVERIFY(QApplication::activeWindow() == d.mainWindow());
    // Typing goes into a at once.
    QVERIFY(d.typeKeys("7"));
    // The move back selected the 0, so the key replaces it and the text is 7 alone.
    QCOMPARE(d.text("a"), QStringLiteral("7"));
}

void TestUi::failureWithoutTargetKeepsUsersPlace()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *f = new CheckForm;
    QVERIFY(d.open(f));
    QVERIFY(d.type("a", "1"));
    QVERIFY(d.type("c", "bad"));
    // Taken just before the move, so the check measures this one entry and not what happened while
    // the fields were being filled.
    const int before = f->enterX;
    QVERIFY(d.focus("x"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("C errado.")});
    QCOMPARE(d.focused(), QStringLiteral("x"));
    QCOMPARE(f->enterX, before + 1);          // the user's move into x counts once
}

void TestUi::twoFailingFieldsDoNotPingPong()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *f = new CheckForm;
    QVERIFY(d.open(f));
    QVERIFY(d.type("a", "1"));
    QVERIFY(d.focus("p1"));
    // From here both leave handlers fail. Going to p2 fails p1 and sends the focus back, and that
    // return itself leaves p2. If p2's handler ran for it, the two fields would pass the focus and
    // their messages back and forth without end.
    f->pingPong = true;
    QVERIFY(d.focus("p2"));                   // leaving p1 fails, back to p1
    // Gives queued focus changes time to run, so a second message that comes late would still be
    // counted.
    QTest::qWait(50);
    d.settle();
    QCOMPARE(d.messages(), QStringList{QStringLiteral("P1 errado.")});
    QCOMPARE(d.focused(), QStringLiteral("p1"));
}

void TestUi::clickDuringPendingFailureDoesNothing()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *f = new CheckForm;
    QVERIFY(d.open(f));
    QVERIFY(d.click("guardar"));              // press: focus and a failing check; release: the click
    QCOMPARE(f->saved, 0);
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Preencha A.")});
    QCOMPARE(d.focused(), QStringLiteral("a"));
    // Clears the first refusal, so the empty list at the end speaks for the second click alone.
    d.clearMessages();
    QVERIFY(d.type("a", "3"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(f->saved, 1);
    QVERIFY(d.messages().isEmpty());
}

void TestUi::closingARealBoxIsNotAUserMove()
{
    FormDriver d(FormDriver::Folder::Empty);
    d.dialogs().showBoxes(true);              // real modal boxes, closed as a user would
    auto *f = new CheckForm;
    QVERIFY(d.open(f));
    QVERIFY(d.focus("b"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Preencha A.")});
    QCOMPARE(d.focused(), QStringLiteral("a"));
    // One entry on opening and one from the move back. The window loses and regains activation
    // around a real box, and neither change may count as an entry or a leave.
    QCOMPARE(f->enterA, 2);
    QCOMPARE(f->leaveB, 0);
    QCOMPARE(f->enterB, 1);
    QVERIFY(QApplication::activeWindow() == d.mainWindow());

    // A failure that leaves the focus where the user went: the box's closing
    // brings the focus back to x without entering it a second time.
    QVERIFY(d.type("a", "1"));
    QVERIFY(d.type("c", "bad"));
    // The refusal of b was already checked above; without clearing, it would appear again in the
    // comparison below.
    d.clearMessages();
    const int before = f->enterX;
    QVERIFY(d.focus("x"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("C errado.")});
    QCOMPARE(d.focused(), QStringLiteral("x"));
    QCOMPARE(f->enterX, before + 1);
    // Shows that x really takes the keyboard after the box has closed, beyond being reported as
    // the focused field.
    QVERIFY(d.typeKeys("ok"));
    QCOMPARE(d.text("x"), QStringLiteral("ok"));
}

void TestUi::formCannotBeClosedButBySair()
{
    FormDriver d(FormDriver::Folder::Empty);
    QVERIFY(d.open("ui_regform"));
    Form *f = d.form();
    QVERIFY(f);
    QMdiSubWindow *s = f->subWindow();
    QVERIFY(s);
    // An ordinary close request must be refused: the sub-window is still visible afterwards, and
    // only the click on sair below ends the form.
    s->close();
    d.settle();
    QVERIFY(s->isVisible());
    QVERIFY(d.click("sair"));
    // Processing events without a running event loop can leave deferred deletes waiting, so they
    // are sent by hand. Otherwise the closed form might still be listed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    d.settle();
    QVERIFY(d.mainWindow()->forms().isEmpty());
}

void TestUi::sairLeavesWithAnUnfinishedField()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *f = new CheckForm;
    QVERIFY(d.open(f));
    QVERIFY(d.type("a", "1"));
    // Day 31 and month 02 with no year, so the field is neither empty nor a date and its check
    // fails on leaving.
    QVERIFY(d.type("data", "3102"));           // a date not finished
    // The press tries to take the focus from data. The date is refused, the focus goes back, and
    // the click that would have raised saved does not take place.
    QVERIFY(d.click("guardar"));               // refused: the date
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Data inválida.")});
    QCOMPARE(f->saved, 0);
    QCOMPARE(d.focused(), QStringLiteral("data"));
    QVERIFY(d.click("sair"));                  // leaves all the same
    QVERIFY(d.messages().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(d.mainWindow()->forms().isEmpty());
}

// ---- fields

void TestUi::masks_data()
{
    // One row is one run of masks(). typed is sent key by key, value is what the program reads and
    // shown is what stands on the screen; the last two differ only in the R row.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    // The letter is dropped without using up a position, so the 2 lands in the second one.
    QTest::newRow("digits only") << "99" << "" << "1a2" << "12" << "12";
    // Both positions are taken when the 3 arrives, and it is refused rather than pushing another
    // digit out.
    QTest::newRow("width cuts") << "99" << "" << "123" << "12" << "12";
    QTest::newRow("any text") << "XXXXX" << "" << "Sé 1" << "Sé 1" << "Sé 1";
    QTest::newRow("any text, non-ASCII") << "XXXX" << "" << "çãoé" << "çãoé" << "çãoé";
    QTest::newRow("format upper") << "XXX" << "!" << "abc" << "ABC" << "ABC";
    QTest::newRow("format K! upper") << "XXX" << "K!" << "ç1a" << "Ç1A" << "Ç1A";
    // The mark in the mask raises only the character at its own position, whereas the same mark in
    // the format, two rows up, raises the whole text.
    QTest::newRow("position upper") << "!XX" << "" << "abc" << "Abc" << "Abc";
    QTest::newRow("hash: digit, blank, sign") << "###" << "" << "-1x2" << "-12" << "-12";
    QTest::newRow("digits refuse letters") << "999" << "" << "ç1" << "1" << "1";
    QTest::newRow("ring full") << "#######/99" << "" << "1234567/24" << "1234567/24" << "1234567/24";
    // Typing the slash early jumps past the literal. The four digit positions not filled stay as
    // blanks, so the value is 3 digits, 4 blanks, the slash and 2 digits: 10 characters.
    QTest::newRow("ring, literal skips") << "#######/99" << "" << "123/24" << "123    /24" << "123    /24";
    // The eighth digit steps over the slash by itself, giving the same result as when the slash is
    // typed.
    QTest::newRow("ring without slash typed") << "#######/99" << "" << "123456724" << "1234567/24" << "1234567/24";
    // With R the literal is left out of the value, 9 characters, but still shown on the screen, 10
    // characters.
    QTest::newRow("ring R") << "#######/99" << "R" << "1234567/24" << "123456724" << "1234567/24";
    QTest::newRow("date literal") << "99/99/9999" << "" << "31122024" << "31/12/2024" << "31/12/2024";
    QTest::newRow("no mask") << "" << "" << "livre ção" << "livre ção" << "livre ção";
}

void TestUi::masks()
{
    QFETCH(QString, mask);
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    FormDriver d(FormDriver::Folder::Empty);
    auto *e = new MaskedEdit(mask, format);
    QVERIFY(d.open(new FieldForm(e)));
    QCOMPARE(d.focused(), QStringLiteral("f"));
    QVERIFY(d.typeKeys(typed));
    QCOMPARE(e->value(), value);
    QCOMPARE(d.text("f"), shown);
    // The driver reads through the generic field access, which must agree with the field's own
    // value().
    QCOMPARE(d.value("f").toString(), value);
}

void TestUi::maskValueWithR()
{
    MaskedEdit e(QStringLiteral("#######/99"), QStringLiteral("R"));
    // Nine characters without the slash. The first seven, two blanks and 34567, go before it and
    // 24 after it. The leading blanks must survive the round trip, or the digits would shift to
    // the left.
    e.setValue(QStringLiteral("  3456724"));
    QCOMPARE(e.displayText(), QStringLiteral("  34567/24"));
    QCOMPARE(e.value(), QStringLiteral("  3456724"));
    MaskedEdit plain(QStringLiteral("#######/99"));
    // Without R the slash is part of the value both going in and coming out.
    plain.setValue(QStringLiteral("  34567/24"));
    QCOMPARE(plain.value(), QStringLiteral("  34567/24"));
    MaskedEdit up(QStringLiteral("XXX"), QStringLiteral("!"));
    // Setting a value obeys the same rules as typing: the fourth character is cut by the
    // three-position mask and the rest is raised to capitals.
    up.setValue(QStringLiteral("abcd"));
    QCOMPARE(up.value(), QStringLiteral("ABC"));
}

void TestUi::selectOnEntry()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *e = new NumberEdit(5);
    e->setFormat(QStringLiteral("K"));
    e->setValue(123);
    QVERIFY(d.open(new FieldForm(e)));
    QVERIFY(d.focus("other"));
    QVERIFY(d.backtab());                      // entering by keyboard
    // The digits replace 123. Had they been added at the end, the result would be 12345, which
    // still fits the five positions, so the comparison can tell the two cases apart.
    QVERIFY(d.typeKeys("45"));
    QCOMPARE(e->value(), qint64(45));
    QVERIFY(d.focus("other"));
    QVERIFY(d.focus("f"));                     // entering by mouse selects all too
    QVERIFY(d.typeKeys("9"));
    QCOMPARE(e->value(), qint64(9));
    QCOMPARE(e->alignment() & Qt::AlignRight, Qt::AlignRight);
}

void TestUi::amountField()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *e = new AmountEdit;
    QVERIFY(d.open(new FieldForm(e)));
    QCOMPARE(d.text("f"), QStringLiteral("0.00"));
    QVERIFY(d.typeKeys("1234,5"));             // the keyboard's decimal comma
    // fromUnits takes the amount as a whole number and the count of decimals: 123450 with 2
    // decimals is 1234.50.
    QCOMPARE(e->value(), Decimal::fromUnits(123450, 2));
    QVERIFY(d.tab());
    // On leaving, the amount is rewritten with a point and two decimals, whatever was typed.
    QCOMPARE(d.text("f"), QStringLiteral("1234.50"));
    QVERIFY(d.focus("f"));
    // Entry selected the old amount, so typing starts afresh. The field takes 12345 and refuses
    // the 6, which gives 1234500 units.
    QVERIFY(d.typeKeys("123456"));             // five digits before the point
    QCOMPARE(e->value(), Decimal::fromUnits(1234500, 2));
    // Two of the three nines are taken and the last is refused without rounding: 12345.99.
    QVERIFY(d.typeKeys(".999"));               // two decimals
    QCOMPARE(e->value(), Decimal::fromUnits(1234599, 2));
    QVERIFY(d.typeKeys("x"));
    QCOMPARE(e->value(), Decimal::fromUnits(1234599, 2));
    // A stored value beyond the display picture shows asterisks, keeps its value.
    e->setValue(Decimal::fromUnits(123456789, 2));
    QVERIFY(d.focus("other"));
    // 1234567.89 has seven digits before the point and the field takes five. The stars stand only
    // on the screen; reading them back as the value would lose the stored amount.
    QCOMPARE(d.text("f"), QStringLiteral("*********"));
    QCOMPARE(e->value(), Decimal::fromUnits(123456789, 2));
    // By column kind: the units of the stored N(8,2).
    setFieldValue(e, QVariant::fromValue(Decimal::fromUnits(-550, 2)));
    // The free functions carry the amount in a QVariant and must bring the sign and the two
    // decimals back unchanged: -550 units show as -5.50.
    QCOMPARE(fieldValue(e).value<Decimal>(), Decimal::fromUnits(-550, 2));
    QCOMPARE(d.text("f"), QStringLiteral("-5.50"));
}

void TestUi::dateField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("valid");
    QTest::newRow("a date") << "01022024" << QDate(2024, 2, 1) << true;
    // An empty field is a valid answer with a null date. The invalid rows below also give a null
    // date, so value() alone cannot tell the two apart; isValidInput() does.
    QTest::newRow("empty") << "" << QDate() << true;
    QTest::newRow("leap day") << "29022024" << QDate(2024, 2, 29) << true;
    QTest::newRow("no such day") << "29022023" << QDate() << false;
    QTest::newRow("month 13") << "01132024" << QDate() << false;
    // Six digits leave the year half filled. It is refused, not completed to 2024.
    QTest::newRow("two-digit year") << "010224" << QDate() << false;
    QTest::newRow("day only") << "01" << QDate() << false;
}

void TestUi::dateField()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(bool, valid);
    DateEdit e;
    // The field stands alone here, without a form or the driver, so nothing refuses the focus and
    // its own judgement of the input can be read directly.
    e.show();
    e.setFocus();
    // The rows hold plain digits, so narrowing each character to char loses nothing.
    for (QChar c : typed)
        QTest::keyClick(&e, char(c.unicode()));
    QCOMPARE(e.value(), date);
    QCOMPARE(e.isValidInput(), valid);
    QCOMPARE(e.problem().isEmpty(), valid);
    // Emptiness follows what was typed, not the date: 29022023 gives a null date, yet the field is
    // not empty.
    QCOMPARE(e.isEmpty(), typed.isEmpty());
    e.setValue(QDate(1999, 12, 5));
    QCOMPARE(e.displayText(), QStringLiteral("05/12/1999"));
    // A null string given as the field's value clears the date instead of leaving 05/12/1999 in
    // place.
    e.setFieldValue(QString());
    QVERIFY(e.value().isNull());
    QVERIFY(e.isEmpty());
}

void TestUi::invalidDateRefusedOnLeaving()
{
    FormDriver d(FormDriver::Folder::Empty);
    auto *e = new DateEdit;
    QVERIFY(d.open(new FieldForm(e)));
    // 31 February fills all the positions but is no day. Tab is refused with one message, and the
    // focus stays on the field.
    QVERIFY(d.typeKeys("31022024"));
    QVERIFY(d.tab());
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Data inválida.")});
    QCOMPARE(d.focused(), QStringLiteral("f"));
    d.clearMessages();
    // Selecting everything makes the next digits replace the refused date.
    e->selectAll();
    QVERIFY(d.typeKeys("28022024"));
    QVERIFY(d.tab());
    QVERIFY(d.messages().isEmpty());
    QCOMPARE(e->value(), QDate(2024, 2, 28));
}

void TestUi::passwordShowsStars()
{
    FormDriver d(FormDriver::Folder::Empty);
    // Eight positions that each raise their letter to a capital, so abc reads back as ABC while
    // the screen shows stars.
    auto *e = new PasswordEdit(QString(8, QLatin1Char('!')));
    QVERIFY(d.open(new FieldForm(e)));
    QVERIFY(d.typeKeys("abc"));
    QCOMPARE(e->value(), QStringLiteral("ABC"));
    QCOMPARE(e->echoMode(), QLineEdit::Password);
    QCOMPARE(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), int('*'));
}

void TestUi::optionsAndCheck()
{
    OptionGroup g;
    QRadioButton *sim = g.addOption(QStringLiteral("option1"), QStringLiteral("Sim"), QStringLiteral("S"));
    QRadioButton *nao = g.addOption(QStringLiteral("option2"), QStringLiteral("Não"), QStringLiteral("N"));
    // Clearing an option group goes back to its first option; it does not leave the group with
    // nothing chosen.
    g.clearValue();
    QVERIFY(sim->isChecked());
    QCOMPARE(g.value().toString(), QStringLiteral("S"));
    setFieldValue(&g, QStringLiteral("N"));
    QVERIFY(nao->isChecked());
    // A value that belongs to no option gives an invalid QVariant, so a caller can tell an unknown
    // stored value from a real choice.
    g.setValue(QStringLiteral("?"));
    QVERIFY(!g.value().isValid());
    CheckField c(QStringLiteral("Imprimir"));
    // The lower-case letter ticks the box too, and it reads back as a capital.
    setFieldValue(&c, QStringLiteral("s"));
    QCOMPARE(c.value(), QStringLiteral("S"));
    c.setFieldValue(QStringLiteral("N"));
    QCOMPARE(fieldValue(&c).toString(), QStringLiteral("N"));
}

void TestUi::typedValues()
{
    NumberEdit n(5);
    setFieldValue(&n, qint64(42));
    QCOMPARE(fieldValue(&n).toLongLong(), qint64(42));
    // A cleared number is 0 and shows 0, not a blank field.
    clearField(&n);
    QCOMPARE(n.value(), qint64(0));
    QCOMPARE(n.text(), QStringLiteral("0"));
    MaskedEdit t(QString(5, QLatin1Char('X')));
    setFieldValue(&t, QStringLiteral("ab   "));           // as stored, padded
    QCOMPARE(fieldValue(&t).toString(), QStringLiteral("ab"));
    DateEdit dt;
    setFieldValue(&dt, QDate(2020, 1, 31));
    QCOMPARE(fieldValue(&dt).toDate(), QDate(2020, 1, 31));
    QLabel notAField;
    // A widget that is no field is reported by a false result, so code that fills a form by name
    // can notice it.
    QVERIFY(!setFieldValue(&notAField, 1));
}

// ---- lists and pickers

void TestUi::listKeepsColumnWidths()
{
    FormDriver d;
    QVERIFY(d.exec("INSERT INTO associ (codigo, nome) VALUES (1, 'Um')"));
    // The list reads through this connection. Declared before the list, it is destroyed after it.
    Db db;
    QueryList list;
    list.setSource(db.sql(), QStringLiteral("SELECT codigo, nome FROM associ WHERE _deleted = 0"));
    list.addColumn(QStringLiteral("codigo"), QStringLiteral("Código"), 60, QStringLiteral("codigo"));
    list.addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 200, QStringLiteral("nome"));
    // A stretched last column would take its width from the size of the view, and the 200 set
    // above could not be compared.
    list.header()->setStretchLastSection(false);
    // Before any row is read (an empty grid), and after reads.
    QCOMPARE(list.columnWidth(0), 60);
    QCOMPARE(list.columnWidth(1), 200);
    // The argument is the column's index. Each change of order reads the rows again, and the
    // widths must come through both reads.
    QVERIFY(list.setOrder(1));
    QVERIFY(list.setOrder(0));
    QCOMPARE(list.columnWidth(0), 60);
    QCOMPARE(list.columnWidth(1), 200);
    QCOMPARE(list.rowCount(), 1);
}

void TestUi::listOrderKeyAndSpeed()
{
    FormDriver d;
    // One transaction around the 800 inserts, so each need not be committed by itself.
    QVERIFY(d.exec("BEGIN"));
    // Codes run from 0 to 99, eight rows to each. Names fall from Nome 0999 at i = 1 to Nome 0200
    // at i = 800, padded to four digits so that text order is number order.
    for (int i = 1; i <= 800; ++i)
        QVERIFY(d.exec("INSERT INTO associ (codigo, nome) VALUES (?, ?)",
                       {i % 100, QStringLiteral("Nome %1").arg(1000 - i, 4, 10, QLatin1Char('0'))}));
    QVERIFY(d.exec("COMMIT"));
    QVERIFY(d.exec("UPDATE associ SET _deleted = 1 WHERE rowid = 1"));

    Db db;
    auto *form = new Form(QStringLiteral("listform"));
    auto *v = new QVBoxLayout(form);
    auto *list = new QueryList(form);
    list->setObjectName(QStringLiteral("List1"));
    list->setSource(db.sql(), QStringLiteral("SELECT rowid AS r, codigo, nome FROM associ WHERE _deleted = 0"));
    // Since each code occurs several times, rowid settles the order among equals.
    list->addColumn(QStringLiteral("codigo"), QStringLiteral("Código"), 60, QStringLiteral("codigo, rowid"));
    list->addColumn(QStringLiteral("nome"), QStringLiteral("Nome"), 200, QStringLiteral("nome"));
    // codigo repeats, so it could not single out a row; the rowid, listed as r, can.
    list->setKeyColumns({QStringLiteral("r")});
    QPushButton *byName = list->makeOrderButton(1, form, QStringLiteral("ordem_nome"));
    v->addWidget(byName);
    v->addWidget(list);
    auto *other = new QLineEdit(form);
    other->setObjectName(QStringLiteral("other"));
    v->addWidget(other);
    QVERIFY(d.open(form));

    QVERIFY(list->setOrder(0));
    // 800 rows less the one marked as deleted.
    QCOMPARE(list->rowCount(), 799);
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->currentValue("codigo").toLongLong(), qint64(0));

    QVERIFY(list->setCurrentKey({400}));
    QCOMPARE(list->currentValue("r").toLongLong(), qint64(400));
    // A key that is not listed gives false and leaves the current row where it was, as the next
    // line shows.
    QVERIFY(!list->setCurrentKey({1}));        // deleted: not listed
    QCOMPARE(list->currentValue("r").toLongLong(), qint64(400));

    // The spies start after the moves made by the code above. From here only what the user does
    // may raise rowChosen.
    QSignalSpy chosen(list, &QueryList::rowChosen);
    QSignalSpy dbl(list, &QueryList::rowDoubleClicked);
    QSignalSpy left(list, &QueryList::focusLeft);
    QVERIFY(d.focus("other"));
    // Ordering by name puts the focus in the list and the current row back at the top. Nome 0200,
    // the last row inserted, comes first.
    QVERIFY(d.click("ordem_nome"));
    QCOMPARE(d.focused(), QStringLiteral("List1"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->currentValue("nome").toString(), QStringLiteral("Nome 0200"));
    QCOMPARE(chosen.count(), 0);               // the program's moves are not the user's
    QVERIFY(d.key(Qt::Key_Down));
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(list->currentValue("nome").toString(), QStringLiteral("Nome 0201"));
    QVERIFY(d.clickRow("List1", 3));
    QCOMPARE(chosen.count(), 2);
    QVERIFY(d.doubleClickRow("List1", 2));
    QCOMPARE(dbl.count(), 1);
    // The signal's first argument is the row that was double-clicked, counted from 0.
    QCOMPARE(dbl.first().first().toInt(), 2);
    QVERIFY(d.focus("other"));
    // A lower bound is enough: the focus may also have left the list earlier in the test.
    QVERIFY(left.count() >= 1);
}

void TestUi::pickerEmptyTable()
{
    FormDriver d;
    auto *f = new PickForm;
    QVERIFY(d.open(f));
    // Starting from the other field makes the return to xassoci a real move of the focus.
    QVERIFY(d.focus("xnome"));
    QCOMPARE(f->picker->button()->focusPolicy(), Qt::ClickFocus);   // outside the tab order
    QVERIFY(f->picker->button()->text().isEmpty());
    QVERIFY(d.click("vis_ASS"));
    QCOMPARE(d.messages(), QStringList{QStringLiteral("Tem de preencher a Tabela de Associações.")});
    QCOMPARE(d.dialogs().last().title, QStringLiteral("Aviso"));
    QVERIFY(!d.isVisible("C_LIST"));
    QCOMPARE(d.focused(), QStringLiteral("xassoci"));
}

void TestUi::pickerDoubleClick()
{
    FormDriver d;
    // Inserted in neither order: by code the rows run 3, 5, 7, and by name Braga, Lisboa, Porto.
    // Each check below therefore shows that the sort took place.
    QVERIFY(d.exec("INSERT INTO associ (codigo, nome) VALUES (7, 'Porto'), (3, 'Lisboa'), (5, 'Braga')"));
    auto *f = new PickForm;
    QVERIFY(d.open(f));
    QVERIFY(d.click("vis_ASS"));
    QVERIFY(d.messages().isEmpty());
    QVERIFY(d.isVisible("C_LIST"));
    QVERIFY(d.isVisible("C_TITULO"));
    QCOMPARE(d.text("C_CODIGO"), QStringLiteral("Código"));
    QCOMPARE(d.focused(), QStringLiteral("C_LIST"));
    // Pictures are saved only when ZRM_SHOTS is set, into the folder it names.
    if (qEnvironmentVariableIsSet("ZRM_SHOTS"))
        d.mainWindow()->grab().save(qEnvironmentVariable("ZRM_SHOTS") + "/ui_picker.png");
    // The first order in the spec, by code, applies when the panel opens.
    QCOMPARE(f->picker->list()->currentValue("codigo").toLongLong(), qint64(3));
    QVERIFY(d.click("C_NOME"));
    QCOMPARE(f->picker->list()->value(0, "nome").toString().trimmed(), QStringLiteral("Braga"));
    QCOMPARE(d.focused(), QStringLiteral("C_LIST"));
    const int before = f->enterAssoci;
    QVERIFY(d.doubleClickRow("C_LIST", 1));   // Lisboa
    QCOMPARE(f->xassoci->value(), qint64(3));
    QCOMPARE(d.focused(), QStringLiteral("xassoci"));
    // The choice enters the field once, even though it both fills it and moves the focus.
    QCOMPARE(f->enterAssoci, before + 1);
    QVERIFY(!d.isVisible("C_LIST"));          // hidden by the field's entry
}

// ---- main window, registry, dialogs

void TestUi::subWindowButtons()
{
    FormDriver d(FormDriver::Folder::Empty);
    QVERIFY(d.open("ui_regform"));
    // Opening the same name again gives a second form instead of raising the first.
    QVERIFY(d.open("ui_regform"));
    const QList<Form *> forms = d.mainWindow()->forms();
    QCOMPARE(forms.size(), 2);
    QVERIFY(forms[0] != forms[1]);
    for (Form *f : forms) {
        QMdiSubWindow *s = f->subWindow();
        QVERIFY(s);
        const Qt::WindowFlags fl = s->windowFlags();
        // Close, minimise and maximise are gone from the frame while the system menu stays, so its
        // entries have to be checked as well.
        QVERIFY(!(fl & Qt::WindowCloseButtonHint));
        QVERIFY(!(fl & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(fl & Qt::WindowMaximizeButtonHint));
        QVERIFY(fl & Qt::WindowSystemMenuHint);
        QCOMPARE(s->windowTitle(), QStringLiteral("Registada"));
        QVERIFY(s->systemMenu());
        for (QAction *a : s->systemMenu()->actions()) {
            // The letter marker is taken out first, as it could stand inside the word and hide it
            // from the search.
            const QString t = a->text().remove(QLatin1Char('&'));
            if (t.contains(QLatin1String("Close")) || t.contains(QLatin1String("Mini")) || t.contains(QLatin1String("Maxi")))
                QVERIFY2(!a->isEnabled() && !a->isVisible(), qPrintable(t));
        }
    }
    // Where a close button would be drawn there is none: a click there is a click on the caption.
    QMdiSubWindow *s = forms[0]->subWindow();
    // Describes the title bar to the style with the window's real flags. The style can then be
    // asked both where a close button would lie and whether anything answers at that place.
    QStyleOptionTitleBar opt;
    opt.initFrom(s);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = s->windowFlags();
    opt.rect = QRect(0, 0, s->width(), s->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, s));
    const QRect closeAt = s->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, s);
    QVERIFY(closeAt.isValid());
    QVERIFY(s->style()->hitTestComplexControl(QStyle::CC_TitleBar, &opt, closeAt.center(), s)
            != QStyle::SC_TitleBarCloseButton);
    // A real click at that spot must close nothing: both forms are still listed afterwards.
    QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, closeAt.center());
    d.settle();
    QCOMPARE(d.mainWindow()->forms().size(), 2);
    QVERIFY(d.mainWindow()->mdi()->objectName() == QStringLiteral("oLogo"));
    QVERIFY(d.mainWindow()->mdi()->logo().isNull());        // no tlw.bmp in an empty folder
    // The main window can close its forms without going through sair, unlike the close request a
    // user can make on the sub-window.
    d.mainWindow()->closeAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    d.settle();
    QVERIFY(d.mainWindow()->forms().isEmpty());
}

void TestUi::logoFromProgramFolder()
{
    FormDriver d;
    QVERIFY(d.open("ui_regform"));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(d.home() + "/TLW.BMP", "BMP"));   // found without regard to case
    // Where file names differ by case, this leaves the upper-case file as the only logo. The 40 by
    // 20 size below shows that it was the one loaded.
    QFile::remove(d.home() + "/tlw.bmp");
    QVERIFY(d.mainWindow()->loadLogo());
    QCOMPARE(d.mainWindow()->mdi()->logo().size(), QSize(40, 20));
    QFile::remove(d.home() + "/TLW.BMP");
    QVERIFY(!d.mainWindow()->loadLogo());
}

void TestUi::registry()
{
    QVERIFY(registry::has("ui_regform"));
    // Names are matched without regard to case.
    QVERIFY(registry::has("UI_RegForm"));
    QVERIFY(registry::names().contains("ui_regform"));
    QVERIFY(!registry::has("nada"));
    QVERIFY(registry::create("nada") == nullptr);
    // A name already taken is refused with false, so the first registration stands.
    QVERIFY(!registry::add("ui_regform", [] { return static_cast<Form *>(new RegForm); }));
    Form *a = registry::create("ui_regform");
    Form *b = registry::create("ui_regform");
    // create makes a new form each time and hands it to the caller, hence the two deletes below.
    QVERIFY(a && b && a != b);
    QCOMPARE(a->name(), QStringLiteral("ui_regform"));
    delete a;
    delete b;
}

void TestUi::scriptedDialogs()
{
    ScriptedDialogs s;
    QStringList faults;
    // Called for a prompt that has no answer prepared, which lets the test count such prompts.
    s.onUnanswered = [&](const QString &w) { faults << w; };
    // While the scope lives, dialogs() goes to s. It is declared after s and so ends first, before
    // the object it refers to is gone.
    DialogsScope scope(&s);
    dialogs().info("Olá");
    dialogs().done();
    dialogs().fileCreated();
    // Answers are used up in order: yes for the first question and no for the second. The third
    // finds none, counts as no and is reported as a fault.
    s.answer(true);
    s.answer(false);
    QVERIFY(dialogs().question("Deseja anular Sócio ?", "Anulação de Sócios"));
    QVERIFY(!dialogs().question("Outra ?", "T"));
    QVERIFY(!dialogs().question("Sem resposta ?", "T"));
    QCOMPARE(faults.size(), 1);
    s.answerFolder("/tmp/x");
    QCOMPARE(dialogs().getFolder("Pasta"), QStringLiteral("/tmp/x"));
    // No file was prepared, so the result is an empty name, as if the user had cancelled, and the
    // second fault is recorded.
    QCOMPARE(dialogs().getOpenFile("Ficheiro"), QString());
    QCOMPARE(faults.size(), 2);
    const QList<Box> &b = s.boxes();
    // Three messages, three questions, one folder and one file. Prompts without an answer are
    // recorded too.
    QCOMPARE(b.size(), 8);
    QCOMPARE(b[0].title, QStringLiteral("Aviso"));
    QCOMPARE(b[0].icon, BoxIcon::Information);
    QCOMPARE(b[1].text, QStringLiteral("Procedimento Terminado"));
    QCOMPARE(b[1].title, QStringLiteral("Informação"));
    QCOMPARE(b[2].text, QStringLiteral("Ficheiro criado com sucesso"));
    QCOMPARE(b[2].title, QStringLiteral("Informação"));
    QCOMPARE(b[3].kind, BoxKind::Question);
    QCOMPARE(b[3].icon, BoxIcon::Exclamation);
    QCOMPARE(b[3].title, QStringLiteral("Anulação de Sócios"));
    QCOMPARE(b[3].answer, QStringLiteral("yes"));
}

void TestUi::formsAccessLettersWin()
{
    FormDriver d;
    QVERIFY(d.open("categ"));
    // The menu is there before the form, as in the program.
    tlw_main::install(d.mainWindow()->menuBar(),
                      {[](const QString &) {}, [] {}, [] {}, [](const QString &) { return true; }});
    d.closeForm();
    QVERIFY(d.open("associ"));
    auto *pages = d.get<QTabWidget>("pageframe1");
    // Both the form's page and a menu pad claim the letter. The page must change and no menu may
    // open.
    QVERIFY(d.key(Qt::Key_C, Qt::AltModifier));     // "Contas-Correntes" has the letter too
    QCOMPARE(pages->currentIndex(), 1);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(d.key(Qt::Key_E, Qt::AltModifier));
    QCOMPARE(pages->currentIndex(), 0);
    // A letter the form has not keeps opening its pad.
    QVERIFY(d.key(Qt::Key_U, Qt::AltModifier));
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("utilitarios"));
    // An open popup takes the keyboard and mouse for itself, so it is closed before the form is.
    popup->close();
    // With no form active the pads have every letter.
    d.closeForm();
    d.settle();
    QVERIFY(!d.mainWindow()->activeForm());
}

void TestUi::currentRowChosenByClickOrEnter_data()
{
    QTest::addColumn<bool>("byClick");
    QTest::newRow("click") << true;
    QTest::newRow("Enter") << false;
}

void TestUi::currentRowChosenByClickOrEnter()
{
    QFETCH(bool, byClick);
    FormDriver d;
    addRow(d, "associ", {{"codigo", 5}, {"nome", "Norte"}});
    addRow(d, "associ", {{"codigo", 7}, {"nome", "Sul"}});
    QVERIFY(d.open("associ"));
    QVERIFY(d.replace("xcodigo", "9"));     // a key with no row: the list stands on its first row
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    auto *list = d.get<QueryList>("List1");
    // The first row is already current, so choosing it changes no row. The click or Enter must
    // count as a choice all the same, or xcodigo would keep the 9.
    QCOMPARE(list->currentRow(), 0);
    // Read from the list, so the test does not depend on how the form sorts its rows.
    const qint64 first = list->value(0, "codigo").toLongLong();
    QVERIFY(byClick ? d.clickRow("List1", 0) : d.key(Qt::Key_Return));
    QCOMPARE(d.value("xcodigo").toLongLong(), first);
    // Going back to the editing page must keep the chosen code and not restore the 9 typed
    // earlier.
    QVERIFY(d.selectPage("pageframe1", "Editar"));
    QCOMPARE(d.value("xcodigo").toLongLong(), first);
    QVERIFY(d.messages().isEmpty());
}

void TestUi::clickedOptionStaysOutOfTabOrder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("typed");    // "field=text" before the click
    QTest::addColumn<QString>("option");
    QTest::newRow("Proveito") << "cus_pro" << QStringList{"xcodigo=200"} << "opt_proveito";
    QTest::newRow("Sim") << "cus_pro" << QStringList{"xcodigo=200"} << "opt_sim";
    QTest::newRow("Outra Localização") << "segur" << QStringList{} << "outra";
}

void TestUi::clickedOptionStaysOutOfTabOrder()
{
    QFETCH(QString, form);
    QFETCH(QStringList, typed);
    QFETCH(QString, option);
    FormDriver d;
    QVERIFY(d.open(form));
    // The text is split at the first equals sign: xcodigo=200 puts 200 into xcodigo.
    for (const QString &t : typed)
        QVERIFY(d.replace(t.section('=', 0, 0), t.section('=', 1)));
    // Qt gives the clicked button of an exclusive group a place in the tab order. The form has to
    // take that away again, which is what the walk below checks.
    QVERIFY(d.click(option));
    QCOMPARE(d.focused(), option);
    QStringList walk;
    for (int i = 0; i < 8; ++i) {
        QVERIFY(d.tab());
        walk << d.focused();
    }
    // Looks at all the radio buttons under the same parent, so an option that was not clicked may
    // not turn up in the walk either.
    for (QRadioButton *o : d.widget(option)->parentWidget()->findChildren<QRadioButton *>())
        QVERIFY2(!walk.contains(o->objectName()), qPrintable(walk.join(",")));
}

void TestUi::diskFullSaysSoInPortuguese()
{
    FormDriver d;
    QVERIFY(d.open("associ"));
    // The data folder may grow no more: the save that needs one page more finds the disk full.
    d.form()->db().exec("PRAGMA max_page_count = 1");
    int saved = 0;
    QString message;
    // SQLite does not go below the pages a file already has, so the limit of 1 holds the file at
    // its present size. Saves succeed while those pages have room, and the first one that needs
    // another page gives the message and ends the loop.
    for (int code = 10; code < 99 && message.isEmpty(); ++code) {
        QVERIFY(d.replace("xcodigo", QString::number(code)));
        QVERIFY(d.tab());
        QVERIFY(d.type("xnome", QStringLiteral("Associação Distrital número %1").arg(code)));
        QVERIFY(d.click("guardar"));
        const QStringList shown = d.takeMessages();
        if (shown.isEmpty())
            ++saved;
        else
            message = shown.join("|");
    }
    QCOMPARE(message, QStringLiteral("O disco está cheio: não há espaço para gravar a tabela associ.\nNada foi gravado."));
    // The table must hold exactly the rows whose save gave no message; one more would mean that
    // the failed save left something behind.
    QCOMPARE(d.scalar("SELECT count(*) FROM associ WHERE codigo >= 10").toInt(), saved);
}

void TestUi::filePickerPrompt()
{
    QTemporaryDir dir;
    QString prompt, buddy;
    // getOpenFile does not return until its dialog closes, so the checks are queued beforehand and
    // run inside the dialog's own event loop. They store what they see in prompt and buddy, which
    // are compared after the call.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        auto *picker = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // The label and the edit field are found by the object names in Qt's own file dialog, so
        // the dialog must not be the platform's native one.
        auto *label = picker->findChild<QLabel *>("fileNameLabel");
        prompt = label ? label->text() : QString();
        buddy = label && label->buddy() ? label->buddy()->objectName() : QString();
        if (qEnvironmentVariableIsSet("ZRM_SHOTS"))
            picker->grab().save(qEnvironmentVariable("ZRM_SHOTS") + "/file_picker.png");
        // Ends the modal call; without it getOpenFile would wait for a user and the test would
        // hang.
        picker->reject();
    });
    // The real dialogs are called directly here, not through the scripted double.
    QtDialogs real;
    QCOMPARE(real.getOpenFile({}, dir.path(), "Images (*.bmp *.jpg *.png *.tif)", "Fotografia"), QString());
    QCOMPARE(prompt, QStringLiteral("Fotografia"));
    // The label must still belong to the file name field after its text has been replaced by the
    // prompt.
    QCOMPARE(buddy, QStringLiteral("fileNameEdit"));
}

// Supplies main with a QApplication, which the widgets need. The moc include that follows is
// required because the test class is declared in a source file and not in a header.
QTEST_MAIN(TestUi)
#include "test_ui.moc"

// con_nlf and con_nome: look-ups by licence number and by name.
#include "members_print_test.h"

#include "platform/db.h"
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/mainwindow.h"

#include "reports/preview.h"

#include <QApplication>
#include <QTimer>
#include <QSqlQuery>

#include <QMdiSubWindow>
#include <QTest>

using zrm::reports::RecordingService;
using zrm::reports::ServiceScope;

namespace {
// Shown when no undeleted member holds the number; the typed number then stays in the box.
const QString kNoLicence = QStringLiteral("Não existe nenhum sócio com este Número de Licença Federativa.");
const QString kNoName = QStringLiteral("Não existe nenhum concorrente com este Nome.");

// Two clubs; members of both, one of a club that does not exist, one deleted.
void fixture(FormDriver &d)
{
    addClub(d, "Clube Columbófilo da Vila");
    // A member finds its club by the pair associacao and colectivid, matched here by associ and
    // codigo: 3 with "ABC", 12 with "XY".
    addRow(d, "colect", {{"associ", 3}, {"codigo", "ABC"}, {"nome", "Os Unidos"}});
    addRow(d, "colect", {{"associ", 12}, {"codigo", "XY"}, {"nome", "Pombal Alto"}});
    // Numbers go in as 7, 2, 9, 4, 5, 11, so a sorted result cannot be mere insertion order.
    // Licence 500 is held by 7, 9 and the deleted 4; licence 0 by 2 and 5; licence 31 by 11.
    addMember(d, 7, "ANA SILVA", {{"fed", 500}, {"associacao", 3}, {"colectivid", "ABC"}});
    addMember(d, 2, "Rui Silvestre", {{"fed", 0}, {"associacao", 12}, {"colectivid", "XY"}});
    // Serves two cases: SILVA occurs twice in the name but must list once, and the pair 5 and
    // "ZZZ" has no club row.
    addMember(d, 9, "JOSÉ DA SILVA SILVA", {{"fed", 500}, {"associacao", 5}, {"colectivid", "ZZZ"}});
    addMember(d, 4, "MARIA SILVA", {{"fed", 500}, {"associacao", 3}, {"colectivid", "ABC"}}, true);
    addMember(d, 5, "PEDRO COSTA", {{"fed", 0}, {"associacao", 3}, {"colectivid", "ABC"}});
    addMember(d, 11, "VASCO", {{"fed", 31}, {"associacao", 3}, {"colectivid", "ABC"}});
}

QList<QVariantMap> scratchRows(FormDriver &d)
{
    zrm::Db db(d.dataDir());
    QList<QVariantMap> out;
    // Reads the table directly, not through the form. Rows flagged as deleted count as gone, and
    // rowid order lets the tests check the sequence in which the form stored the matches.
    QSqlQuery q = db.exec("SELECT * FROM " + db.ref("bk_c_p") + " WHERE _deleted = 0 ORDER BY rowid");
    while (q.next()) {
        QVariantMap m;
        for (const char *c : {"associacao", "colectivid", "numero", "nome_colec", "nome_conco", "fed", "anilha",
                                 "pontos"})
            m.insert(c, q.value(c));
        out << m;
    }
    return out;
}
} // namespace

// Qt Test runs nlf_lists once for each row here. The column names and types must agree with the
// QFETCH lines there.
void MembersPrintTest::nlf_lists_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint64>>("listed");
    QTest::newRow("several holders, number order") << "500" << QList<qint64>{7, 9};
    QTest::newRow("0 as shown after opening") << "" << QList<qint64>{2, 5};
    QTest::newRow("one holder") << "31" << QList<qint64>{11};
}

void MembersPrintTest::nlf_lists()
{
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, listed);
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY2(d.open("con_nlf"), qPrintable(d.error()));
    QCOMPARE(d.form()->windowTitle(), QString("Consulta por Número de Licença Federativa"));
    QCOMPARE(d.focused(), QString("xnlf"));
    QCOMPARE(d.value("xnlf").toLongLong(), 0);
    // An empty entry leaves the box at its opening 0, which is searched like any other number and
    // finds members 2 and 5.
    if (!typed.isEmpty())
        QVERIFY(d.replace("xnlf", typed));
    QVERIFY(d.click("confirmar"));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(rec.count(), 1);
    const auto &c = rec.last();
    QCOMPARE(c.templateName, QString("lcon_nlf"));
    QCOMPARE(numbers(c), listed);
    QCOMPARE(c.param("titulo").toString(), QString("Listagem de Sócios por N.L.F."));
    QCOMPARE(c.param("tipo").toString(), QString());
    QCOMPARE(c.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo da Vila"));
    QVERIFY(!c.hasParam("seleccao1"));
    QVERIFY(!c.hasParam("nome_imagem"));
    QVERIFY2(c.document, qPrintable(c.error));
    QVERIFY2(c.document->unknownNames.isEmpty(), qPrintable(c.document->unknownNames.join(",")));
    // Related club names; a member whose club is missing still lists, with a blank name.
    const QStringList texts = c.document->pages.at(0).texts();
    // Of the three data rows, just the one for 500 lists member 7, so the club texts are checked
    // in that run alone.
    if (listed.contains(7)) {
        // The association number is padded on the left to two places and the code on the right to
        // three: " 3/ABC Os Unidos" here, "12/XY  Pombal Alto" in the name look-up.
        QVERIFY(texts.contains(" 3/ABC Os Unidos"));
        QVERIFY(texts.contains(" 5/ZZZ"));
        // She shares licence and club with member 7, so the deletion alone keeps her out.
        QVERIFY(!texts.contains("MARIA SILVA"));
    }
    // The preview closed: the form is activated again.
    QCOMPARE(d.value("xnlf").toLongLong(), 0);
    QCOMPARE(d.focused(), QString("xnlf"));
}

void MembersPrintTest::nlf_nobody()
{
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("con_nlf"));
    QVERIFY(d.replace("xnlf", "999"));
    QVERIFY(d.click("confirmar"));
    QCOMPARE(rec.count(), 0);
    QCOMPARE(d.messages(), QStringList{kNoLicence});
    QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QCOMPARE(d.boxes().last().icon, zrm::BoxIcon::Information);
    // After a refusal the number stays for correction; after a report the box goes back to 0.
    QCOMPARE(d.value("xnlf").toLongLong(), 999);
    QCOMPARE(d.focused(), QString("xnlf"));
    // The deleted holder of 500 is never found.
    QVERIFY(d.replace("xnlf", "500"));
    QVERIFY(d.click("confirmar"));
    QVERIFY(!numbers(rec.last()).contains(4));
    QVERIFY(d.click("sair"));
    QVERIFY(!d.form());
}

void MembersPrintTest::nlf_activatedAgain()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("con_nlf"));
    // Kept because con_nome is opened next and also has a field called xnlf, which holds a name
    // there.
    zrm::Form *nlf = d.form();
    QVERIFY(d.replace("xnlf", "500"));
    QVERIFY(d.open("con_nome"));
    QVERIFY(d.replace("xnlf", "SIL"));
    // Back to the first form: its box is reset and has the focus.
    d.mainWindow()->mdi()->setActiveSubWindow(nlf->subWindow());
    d.settle();
    // Looked up inside the first form, so the field of the same name in con_nome cannot be read by
    // mistake.
    QCOMPARE(zrm::fieldValue(nlf->findChild<QWidget *>("xnlf")).toLongLong(), 0);
    QCOMPARE(d.focused(), QString("xnlf"));
    QCOMPARE(QApplication::focusWidget()->window(), d.mainWindow());
    // The name of the focused field fits both forms; this settles which of the two has the focus.
    QVERIFY(nlf->isAncestorOf(QApplication::focusWidget()));
}

// With the real preview: the form carries on when the user closes it, and is activated again.
void MembersPrintTest::nlf_realPreview()
{
    FormDriver d;
    fixture(d);
    zrm::reports::PreviewService real;
    ServiceScope scope(&real);
    QVERIFY(d.open("con_nlf"));
    QVERIFY(d.replace("xnlf", "500"));
    bool seen = false;
    // Started before the click, because a modal dialog runs its own event loop: the timer can fire
    // there and close the preview while the click is still being handled. If no preview is up by
    // then, seen stays false and the test fails.
    QTimer::singleShot(300, [&] {
        if (auto *dlg = qobject_cast<zrm::reports::PreviewDialog *>(QApplication::activeModalWidget())) {
            seen = dlg->pageCount() == 1;
            // Set ZRM_SHOTS to a folder to keep a picture of the preview; when it is unset,
            // nothing is saved.
            const QString dir = qEnvironmentVariable("ZRM_SHOTS");
            if (!dir.isEmpty())
                dlg->grab().save(dir + "/preview_lcon_nlf.png");
            dlg->close();
        }
    });
    QVERIFY(d.click("confirmar"));
    d.settle();
    QCOMPARE(d.messages(), QStringList());
    QVERIFY(seen);
    QCOMPARE(d.value("xnlf").toLongLong(), 0);
    QCOMPARE(d.focused(), QString("xnlf"));
}

void MembersPrintTest::nome_finds_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint64>>("found");
    // Matches ANA SILVA, Rui Silvestre and JOSÉ DA SILVA SILVA, whatever the case of the stored
    // name.
    QTest::newRow("start, middle, end; twice listed once") << "sil" << QList<qint64>{2, 7, 9};
    // ANA SILVA has "A SILVA" but no "DA SILVA", so 7 drops out.
    QTest::newRow("inner blanks match exactly") << "DA SILVA" << QList<qint64>{9};
    QTest::newRow("leading and trailing blanks dropped") << "  costa " << QList<qint64>{5};
    QTest::newRow("accented, typed in lower case") << "josé" << QList<qint64>{9};
    QTest::newRow("end of the name") << "TRE" << QList<qint64>{2};
}

void MembersPrintTest::nome_finds()
{
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, found);
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY2(d.open("con_nome"), qPrintable(d.error()));
    QCOMPARE(d.form()->windowTitle(), QString("Consulta por Nome"));
    QCOMPARE(d.focused(), QString("xnlf"));
    QVERIFY(d.replace("xnlf", typed));
    // The box turns letters to capitals but keeps outer blanks: "  costa " shows as "  COSTA ".
    // The blanks are dropped for the search, not in the box.
    QCOMPARE(d.text("xnlf"), typed.toUpper());
    QVERIFY(d.click("confirmar"));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(rec.count(), 1);
    const auto &c = rec.last();
    QCOMPARE(c.templateName, QString("lcon_nom"));
    QCOMPARE(numbers(c), found);
    // The title takes the text as shown, outer blanks included, and fills it to 25 characters:
    // "SIL" is followed by 22 blanks, "  COSTA " by 17.
    QString title = "Listagem de Sócios com o nome : " + typed.toUpper();
    title = title.leftJustified(QString("Listagem de Sócios com o nome : ").size() + 25, ' ');
    QCOMPARE(c.param("titulo").toString(), title);
    QCOMPARE(c.param("tipo").toString(), QString());
    QVERIFY(!c.hasParam("seleccao1"));
    QVERIFY2(c.document && c.document->unknownNames.isEmpty(), qPrintable(c.error));
    QCOMPARE(d.text("xnlf"), QString());
    QCOMPARE(d.focused(), QString("xnlf"));
}

// The name look-up works in two steps: matching members are copied to bk_c_p together with their
// club's name, and the report is then made from those rows. "SILV" should leave members 2, 7 and
// 9, in that order.
void MembersPrintTest::nome_fillsScratch()
{
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("con_nome"));
    QVERIFY(d.replace("xnlf", "SILV"));
    QVERIFY(d.click("confirmar"));
    const QList<QVariantMap> rows = scratchRows(d);
    QCOMPARE(rows.size(), 3);
    const QVariantMap &r0 = rows.at(0), &r2 = rows.at(2);
    QCOMPARE(r0.value("numero").toLongLong(), 2);
    QCOMPARE(r0.value("associacao").toLongLong(), 12);
    // Text is stored at full column width, so the two-letter code has a trailing blank and the
    // club name below measures 40 characters.
    QCOMPARE(r0.value("colectivid").toString(), QString("XY "));
    QCOMPARE(r0.value("nome_colec").toString().trimmed(), QString("Pombal Alto"));
    QCOMPARE(r0.value("nome_colec").toString().size(), 40);
    QCOMPARE(r0.value("nome_conco").toString().trimmed(), QString("Rui Silvestre"));
    // A member whose club is missing: blank club name. Other columns stay blank or zero.
    QCOMPARE(r2.value("numero").toLongLong(), 9);
    QCOMPARE(r2.value("nome_colec").toString().trimmed(), QString());
    for (const QVariantMap &r : rows) {
        // Members 7 and 9 hold licence 500, yet fed is 0 here: the licence is not copied to the
        // scratch row.
        QCOMPARE(r.value("fed").toLongLong(), 0);
        QCOMPARE(r.value("anilha").toString().trimmed(), QString());
        QCOMPARE(r.value("pontos").toLongLong(), 0);
    }
    // The report reads the scratch rows.
    QCOMPARE(rec.last().rows.at(0).value("nome_conco").toString().trimmed(), QString("Rui Silvestre"));
    QVERIFY(rec.last().document->pages.at(0).texts().contains("12/XY  Pombal Alto"));
}

void MembersPrintTest::nome_blank()
{
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("con_nome"));
    // A successful search comes first, so that the scratch table holds rows 7 and 9 and the later
    // count of 0 shows they were cleared.
    QVERIFY(d.replace("xnlf", "SILVA"));
    QVERIFY(d.click("confirmar"));
    QCOMPARE(scratchRows(d).size(), 2);
    for (const QString &typed : {QString(), QString("   ")}) {
        d.clearMessages();
        // For the empty case a blank is typed and then removed with Backspace, so the box is
        // emptied by editing and not merely left untouched.
        QVERIFY(d.replace("xnlf", typed.isEmpty() ? QString(" ") : typed));
        if (typed.isEmpty())
            QVERIFY(d.key(Qt::Key_Backspace));
        QCOMPARE(d.text("xnlf"), typed);
        QVERIFY(d.click("confirmar"));
        QCOMPARE(d.messages(), QStringList{kNoName});
        QCOMPARE(d.boxes().last().title, QString("Aviso"));
        // A refused search must still clear the earlier matches.
        QCOMPARE(scratchRows(d).size(), 0);
        QCOMPARE(d.focused(), QString("xnlf"));
    }
    // Still the single report from "SILVA"; neither blank entry produced one.
    QCOMPARE(rec.count(), 1);
    // Nobody by that name: same message; the deleted MARIA SILVA is never found.
    d.clearMessages();
    QVERIFY(d.replace("xnlf", "MARIA"));
    QVERIFY(d.click("confirmar"));
    QCOMPARE(d.messages(), QStringList{kNoName});
    // The name stays after a refusal, whereas a successful search empties the box.
    QCOMPARE(d.text("xnlf"), QString("MARIA"));
}

// Each confirmation must replace the scratch rows: "SILVA" leaves two and "VASCO" one. If matches
// were added to the old ones there would be three, and the report would list 7 and 9 again.
void MembersPrintTest::nome_secondConfirmation()
{
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("con_nome"));
    QVERIFY(d.replace("xnlf", "SILVA"));
    QVERIFY(d.click("confirmar"));
    QCOMPARE(scratchRows(d).size(), 2);
    QVERIFY(d.replace("xnlf", "VASCO"));
    QVERIFY(d.click("confirmar"));
    const auto rows = scratchRows(d);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).value("numero").toLongLong(), 11);
    QCOMPARE(numbers(rec.last()), QList<qint64>{11});
}

// Every form in a real window, for a look at its layout (ZRM_SHOTS=<folder>
// keeps the pictures), and the receipt and list templates laid out.
#include "dues_test.h"

#include "reports/paint.h"
#include "ui/form.h"

#include <QImage>
#include <QMdiSubWindow>
#include <QTest>
#include <functional>

// Walks a table of forms, each with the steps that bring it to the state worth picturing. Every
// form gets its own driver and the same small set of members and payments, so no entry depends on
// the one before it. The size checks and the grab run whether or not pictures are kept. Two forms
// then go further and lay out their reports from the state the steps left behind, so those steps
// and the later clicks must agree.
void DuesTest::shots()
{
    // A step that returns false fails the test with the driver's error, so a chain of && stops at
    // the first action that did not work.
    struct Shot {
        QString form;
        std::function<bool(FormDriver &)> steps;
    };
    const QList<Shot> shots = {
        {"quotas", [](FormDriver &d) { return openMonths(d, 2024, 7) && d.clickRow("Grid1", 0) && d.click("pagar"); }},
        {"quotasf", [](FormDriver &d) { return openYear(d, 2024); }},
        {"quotass", [](FormDriver &d) { return openYear(d, 2024); }},
        {"lpag_sn", [](FormDriver &) { return true; }},
        {"lpag_snf", [](FormDriver &) { return true; }},
    };
    for (const Shot &s : shots) {
        FormDriver d;
        addRow(d, "socio", {{"codigo", 1}, {"nome", "Clube Columbófilo da Vila Nova"}, {"imp_i", "N"}});
        const QStringList names = {"ANTÓNIO JOSÉ DA SILVA", "MARIA DE FÁTIMA COSTA", "JOÃO PEDRO NUNES",
                                   "CARLOS ALBERTO MENDES", "ANA LUÍSA FERREIRA"};
        // Members get the numbers 5 to 9, so names[1] is member 6, the one with the yearly payment
        // below, and names[2] is member 7, with the monthly one.
        for (int i = 0; i < names.size(); ++i)
            addMember(d, 5 + i, names[i]);
        addRow(d, "quotas", {{"socio", 7}, {"ano", 2024}, {"mes", 2}, {"valor", "2.50"}, {"doc_pag", 12},
                             {"data_pag", QDate(2024, 2, 3)}});
        addRow(d, "quotasf", {{"socio", 6}, {"nome", names[1]}, {"ano", 2024}, {"valor", "30.00"}, {"doc_pag", 3},
                              {"data_pag", QDate(2024, 4, 13)}});
        // Set before the steps run, because the pagar click among them asks for confirmation.
        d.answer(true);
        QVERIFY2(d.open(s.form), qPrintable(d.error()));
        QVERIFY2(s.steps(d), qPrintable(s.form + ": " + d.error()));
        // Inside an MDI area the subwindow is grabbed, so the picture includes its frame. The cast
        // gives both branches a common pointer type.
        QWidget *w = d.form()->subWindow() ? static_cast<QWidget *>(d.form()->subWindow()) : d.form();
        // The form fits its window: nothing is cut off.
        QVERIFY2(d.form()->width() >= d.form()->minimumSizeHint().width(), qPrintable(s.form));
        QVERIFY2(d.form()->height() >= d.form()->minimumSizeHint().height(), qPrintable(s.form));
        const QImage img = w->grab().toImage();
        QVERIFY(!img.isNull());
        // When the variable is unset the folder is empty and nothing is written. The folder must
        // already exist, since saving an image does not create it.
        const QString dir = qEnvironmentVariable("ZRM_SHOTS");
        if (!dir.isEmpty())
            QVERIFY(img.save(dir + "/" + s.form + ".png"));
        if (s.form == QLatin1String("lpag_snf")) {
            // The paid list of the year of the paid row.
            QVERIFY(d.replace("xano", "2024"));
            QVERIFY(d.click("Command1"));
            const auto &c = d.reports().last();
            // Only member 6 has a row in quotasf. Member 7's payment is in the monthly table and
            // must not appear here.
            QCOMPARE(numbers(c), QList<qint64>{6});
            QVERIFY2(c.document, qPrintable(c.error));
            if (!dir.isEmpty() && !c.document->pages.isEmpty())
                QVERIFY(zrm::reports::renderPage(*c.document, 0, 96).save(dir + "/lpagsf.png"));
        }
        if (s.form == QLatin1String("quotas")) {
            // The steps left a payment being entered. It has to be dropped before another row can
            // be chosen and its receipt printed.
            QVERIFY(d.click("reverter"));
            QVERIFY(d.clickRow("Grid1", 1));
            QVERIFY(d.click("Comprovativo"));
            const auto &c = d.reports().last();
            QVERIFY2(c.document, qPrintable(c.error));
            if (!dir.isEmpty() && !c.document->pages.isEmpty())
                QVERIFY(zrm::reports::renderPage(*c.document, 0, 96).save(dir + "/Lquota.png"));
            // The member list over the months.
            QVERIFY(d.click("vis_socio"));
            QVERIFY(d.isVisible("SOCIO_LIST"));
            if (!dir.isEmpty())
                QVERIFY(w->grab().toImage().save(dir + "/quotas_lista.png"));
        }
    }
}

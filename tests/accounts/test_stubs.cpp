// Pictures of the forms in a typical state, to look at (ZRM_SHOTS=folder).
#include "accounts_test.h"

#include "ui/form.h"
#include "ui/mainwindow.h"

#include <QMdiSubWindow>
#include <QTemporaryDir>

// Brings four forms into a filled state and saves five pictures of them as PNG files. Each block
// has its own driver, so the data and windows of one form are gone before the next is set up.
// Nothing compares the pictures; the test fails if a step is refused or if an image is empty, too
// narrow or can't be saved. Without ZRM_SHOTS they go to a temporary folder that disappears with
// the test.
void AccountsTest::screenshots()
{
    QTemporaryDir tmp;
    const QString dir = qEnvironmentVariable("ZRM_SHOTS", tmp.path());
    // A failing QVERIFY in here leaves only the lambda, so the failure is recorded and the later
    // pictures are still tried.
    auto grab = [&](FormDriver &d, const QString &name) {
        d.settle();
        // A form inside an MDI window is taken together with its frame and title bar.
        QWidget *w = d.form()->subWindow() ? static_cast<QWidget *>(d.form()->subWindow()) : d.form();
        const QImage img = w->grab().toImage();
        QVERIFY2(!img.isNull() && img.width() > 300, qPrintable(QString::number(img.width()) + "x" + QString::number(img.height())));
        QVERIFY(img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    };
    {
        FormDriver d;
        addMember(d, 3, QStringLiteral("Ana Sá"));
        addMovement(d, 3, 1, 111, "45", "0000001/24", "0000030/24");
        addMovement(d, 3, 2, 112, "12.5");
        QVERIFY(d.open("cp_socio"));
        d.mainWindow()->resize(1000, 720);
        QVERIFY(d.replace("xsocio", "3"));
        QVERIFY(d.tab());
        d.answer(true);
        QVERIFY(d.click("ALTERAR"));
        grab(d, "cp_socio");
        QVERIFY(d.tab());
        // Leaving the code field with 0 gives the form no code to work with; the second picture
        // shows how it responds.
        QVERIFY(d.replace("xcodigo", "0"));
        QVERIFY(d.tab());
        grab(d, "cp_socio_codes");
    }
    {
        FormDriver d;
        addMember(d, 3, QStringLiteral("Ana Sá"));
        addMovement(d, 3, 1, 112, "45", {}, {}, "20");
        addMovement(d, 3, 2, 112, "12.5");
        addRow(d, "cp_pag", {{"data_s", QDate(2024, 1, 10)}, {"codigo_s", 112}, {"desc_s", "Mov 1"}, {"total_s", "45"},
                             {"doc_pag", 4}, {"data_pag", QDate(2024, 2, 1)}, {"valor", "20"}, {"socio", 3}, {"doc_s", 1}});
        QVERIFY(d.open("cp_pag"));
        d.mainWindow()->resize(1000, 720);
        QVERIFY(d.replace("xsocio", "3"));
        QVERIFY(d.tab());
        QVERIFY(d.click("pagar"));
        grab(d, "cp_pag");
    }
    {
        FormDriver d;
        addMember(d, 3, QStringLiteral("Ana Sá"));
        addMovement(d, 3, 1, 112, "45");
        QVERIFY(d.open("cp_socio_seg"));
        d.mainWindow()->resize(1000, 720);
        QVERIFY(d.replace("xsocio", "3"));
        QVERIFY(d.tab());
        grab(d, "cp_socio_seg");
    }
    {
        FormDriver d;
        addMember(d, 3, QStringLiteral("Ana Sá"));
        QVERIFY(d.open("lcc"));
        grab(d, "lcc");
    }
}

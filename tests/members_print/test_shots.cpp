// Every form in a real window, and the templates drawn, for a look at their layout.
// With ZRM_SHOTS=<folder> the pictures are kept there.
#include "members_print_test.h"

#include "reports/paint.h"
#include "ui/form.h"

#include <QImage>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

using zrm::reports::RecordingService;
using zrm::reports::ServiceScope;

namespace {
void fixture(FormDriver &d)
{
    // A logo and a photo of member 11, so that the card shows both.
    QImage logo(120, 120, QImage::Format_RGB32), photo(90, 120, QImage::Format_RGB32);
    logo.fill(QColor("#2d6a4f"));
    photo.fill(QColor("#9db4c0"));
    logo.save(d.home() + "/LOGO/clube.bmp", "BMP");
    photo.save(d.home() + "/FOTOS/s11.bmp", "BMP");
    // The photo is tied to member 11 by the number; the row holds the full path of the file saved
    // above, under this driver's own home folder.
    addRow(d, "pimagem", {{"numero", 11}, {"imagem", d.home() + "/FOTOS/s11.bmp"}});
    addClub(d, "Clube Columbófilo da Vila Nova", d.home() + "/LOGO/clube.bmp");
    addRow(d, "colect", {{"associ", 1}, {"codigo", "ABC"}, {"nome", "Os Unidos de Braga"}});
    addRow(d, "colect", {{"associ", 12}, {"codigo", "DEF"}, {"nome", "Pombal do Norte"}});
    addRow(d, "categ", {{"codigo", 2}, {"nome", "Júnior"}});
    const QStringList names = {"ANTÓNIO JOSÉ DA SILVA", "MARIA DE FÁTIMA COSTA", "JOÃO PEDRO NUNES",
                               "CARLOS ALBERTO MENDES", "ANA LUÍSA FERREIRA"};
    // Numbers run from 10 to 14. Even i gives association 1, club ABC and category 1; odd i gives
    // 12, DEF and 2, so member 11 (i = 1) belongs to Pombal do Norte and is a Júnior.
    for (int i = 0; i < names.size(); ++i)
        addMember(d, 10 + i, names[i],
                  {{"associacao", i % 2 ? 12 : 1}, {"colectivid", i % 2 ? "DEF" : "ABC"}, {"categ", 1 + i % 2},
                   {"morada_1", "Rua das Flores, 12"}, {"morada_2", "2.º Esq."}, {"cod_post1", 4700},
                   {"cod_post2", "123"}, {"localidade", "Braga"}, {"telefone", "253000000"},
                   {"quota", "2.50"}, {"quotaf", "30.00"}, {"seguro", "12.75"}, {"data_adm", QDate(2015, 2, 1)},
                   {"fed", 1200 + i}});
}

// Without ZRM_SHOTS the picture is only checked for not being null. With it, the folder must exist
// already, since QImage::save() makes none, and a failed save fails the test. QVERIFY returns from
// keep() only, so shots() goes on to the next picture.
void keep(const QImage &img, const QString &name)
{
    QVERIFY(!img.isNull());
    const QString dir = qEnvironmentVariable("ZRM_SHOTS");
    if (!dir.isEmpty())
        QVERIFY(img.save(dir + "/" + name + ".png"));
}
} // namespace

void MembersPrintTest::shots()
{
    for (const char *name : {"con_nlf", "con_nome", "lconcorr", "mailing", "lcs"}) {
        FormDriver d;
        fixture(d);
        QVERIFY2(d.open(name), qPrintable(d.error()));
        // The subwindow is grabbed when there is one, so that the picture has its frame and title
        // too; otherwise the form alone is taken.
        QWidget *w = d.form()->subWindow() ? static_cast<QWidget *>(d.form()->subWindow()) : d.form();
        // The form fits its window: nothing is cut off.
        QVERIFY2(d.form()->size().width() >= d.form()->minimumSizeHint().width(), qPrintable(name));
        keep(w->grab().toImage(), name);
        // QLatin1String makes this a comparison of text; with a plain literal it would compare two
        // addresses.
        if (name == QLatin1String("lcs")) {
            QVERIFY(d.click("vis_local1"));
            keep(w->grab().toImage(), "lcs_lista");
        }
    }
    // The templates, laid out over the same members.
    FormDriver d;
    fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("lconcorr"));
    QVERIFY(d.click("imprimir"));
    QVERIFY(d.click("com_valores"));
    QVERIFY(d.click("imprimir"));
    d.closeForm();
    QVERIFY(d.open("mailing"));
    QVERIFY(d.click("imprimir"));
    // Each layout is clicked after the print before it, because printing puts the mailing form
    // back to layout 1.
    QVERIFY(d.click("formato2"));
    QVERIFY(d.click("imprimir"));
    QVERIFY(d.click("formato3"));
    QVERIFY(d.click("imprimir"));
    d.closeForm();
    QVERIFY(d.open("lcs"));
    QVERIFY(d.replace("xlocal1", "11"));
    QVERIFY(d.click("imprimir"));
    d.closeForm();
    QVERIFY(d.open("con_nome"));
    QVERIFY(d.replace("xnlf", "A"));
    QVERIFY(d.click("confirmar"));
    // Two calls from lconcorr, before and after com_valores, three from mailing, and one each from
    // lcs and con_nome: 2 + 3 + 1 + 1 = 7.
    QCOMPARE(rec.count(), 7);
    for (const auto &c : rec.calls()) {
        QVERIFY2(c.document, qPrintable(c.error));
        QVERIFY2(c.document->unknownNames.isEmpty(), qPrintable(c.document->unknownNames.join(",")));
        // Page 0 alone is drawn. Calls that share a template name write to the same picture, so
        // the last one stays.
        keep(zrm::reports::renderPage(*c.document, 0, 110), "modelo_" + c.templateName);
    }
}

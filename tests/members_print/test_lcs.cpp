// lcs: the membership card of one member.
#include "members_print_test.h"
#include "reports/paint.h"

#include "platform/paths.h"
#include "progs/myudfb.h"
#include "ui/form.h"
#include "ui/list.h"

#include <QAbstractButton>
#include <QFile>
#include <QImage>
#include <QTest>

using zrm::reports::RecordingService;
using zrm::reports::ServiceScope;

namespace {
// The refusal test compares the whole message list with this text, so it has to match the form's
// wording and accents exactly.
const QString kNoMember = QStringLiteral("O sócio não existe.");

// Members 3, 7 and 9 (7 with a photo row), a deleted 5; the logo file exists.
QString fixture(FormDriver &d, const QString &imp_i = "S")
{
    // QImage::save does not create folders, so LOGO and FOTOS have to exist under the driver's
    // home before the two saves below.
    const QString logo = d.home() + "/LOGO/clube.bmp";
    const QString photo = d.home() + "/FOTOS/socio7.bmp";
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    img.save(logo, "BMP");
    img.save(photo, "BMP");
    addClub(d, "Clube Columbófilo da Vila", logo, imp_i);
    // Members go in as 7, 3, 9, 5, so a list that starts with 3 proves the form sorted it and did
    // not just follow the order of entry.
    addMember(d, 7, "MARIA SANTOS", {{"data_adm", QDate(2019, 5, 4)}});
    addMember(d, 3, "ZÉ NUNES", {{"data_adm", QDate(2001, 1, 2)}});
    addMember(d, 9, "ANTÓNIO PAIS");
    addMember(d, 5, "APAGADO", {}, true);
    // Only 7 gets a row here: 3 stays without a photo for the blank picture case, and 9 receives
    // its own TIFF row in lcs_tifPhoto.
    addRow(d, "pimagem", {{"numero", 7}, {"imagem", photo}});
    return photo;
}
} // namespace

void MembersPrintTest::lcs_refusesUnknown()
{
    FormDriver d;
    fixture(d);
    RecordingService rec;
    // The scope is in place before the form opens, so the print jobs reach rec. It is declared
    // after rec and therefore ends first, never pointing at a destroyed recorder.
    ServiceScope scope(&rec);
    QVERIFY2(d.open("lcs"), qPrintable(d.error()));
    QCOMPARE(d.form()->windowTitle(), QString("Emissão de Cartões de Sócios"));
    QCOMPARE(d.focused(), QString("xlocal1"));
    QCOMPARE(d.value("xlocal1").toLongLong(), 0);
    QCOMPARE(d.text("nome_local1"), QString());
    // All three options start ticked. lcs_card relies on that and never touches them, while
    // lcs_cardWithoutOptions clicks each one to switch it off.
    for (const char *c : {"com_fotografia", "com_data", "com_moldura"})
        QVERIFY(d.get<QAbstractButton>(c)->isChecked());
    QVERIFY(!d.isVisible("local_list"));
    // 0, a number of nobody, a deleted member: refused as "Imprimir" receives the focus.
    for (const QString &n : {QString(), QString("4"), QString("5")}) {
        // Without this the second pass would still hold the first refusal and the comparison with
        // a single message would fail.
        d.clearMessages();
        // The empty string stands for leaving the field alone, which tests its initial 0.
        if (!n.isEmpty())
            QVERIFY(d.replace("xlocal1", n));
        // Tab leaves the number for "Imprimir", where the check runs. The refusal sends the focus
        // back to xlocal1, so the next pass can type there again.
        QVERIFY(d.tab());
        QCOMPARE(d.messages(), QStringList{kNoMember});
        QCOMPARE(d.boxes().last().title, QString("Aviso"));
        QCOMPARE(d.focused(), QString("xlocal1"));
        QCOMPARE(d.text("nome_local1"), QString());
    }
    // The deleted member 5 is still in the field, so a direct click has to be refused as well:
    // nothing reaches the recorder.
    QVERIFY(d.click("imprimir"));
    QCOMPARE(rec.count(), 0);
}

void MembersPrintTest::lcs_card()
{
    FormDriver d;
    const QString photo = fixture(d);
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("lcs"));
    QVERIFY(d.replace("xlocal1", "7"));
    QVERIFY(d.tab());
    QCOMPARE(d.text("nome_local1"), QString("MARIA SANTOS"));
    QCOMPARE(d.focused(), QString("imprimir"));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(rec.count(), 1);
    // Plain auto takes a copy, so c still describes the first card after the second "Imprimir"
    // further down.
    auto c = rec.last();
    QCOMPARE(c.templateName, QString("cartao"));
    QCOMPARE(numbers(c), QList<qint64>{7});
    QCOMPARE(c.param("_com_fotografia").toBool(), true);
    QCOMPARE(c.param("_com_data").toBool(), true);
    QCOMPARE(c.param("_com_moldura").toBool(), true);
    // trimmed() drops outer blanks, so a value padded to a fixed width compares equal to the plain
    // path.
    QCOMPARE(c.param("nome_imagem_socio").toString().trimmed(), photo);
    QCOMPARE(c.param("nome_imagem").toString().trimmed(), d.home() + "/LOGO/clube.bmp");
    QCOMPARE(c.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo da Vila"));
    QVERIFY(!c.hasParam("titulo"));
    // The document is tested before it is dereferenced below; if it is null, the recorded error
    // becomes the failure text.
    QVERIFY2(c.document, qPrintable(c.error));
    QVERIFY2(c.document->unknownNames.isEmpty(), qPrintable(c.document->unknownNames.join(",")));
    const auto &page = c.document->pages.at(0);
    QCOMPARE(page.named("foto").size(), 1);
    QCOMPARE(page.named("foto").at(0).image, photo);
    QCOMPARE(page.named("logo").at(0).image, d.home() + "/LOGO/clube.bmp");
    QCOMPARE(page.named("moldura").size(), 1);
    // The fixture's QDate(2019, 5, 4) prints with the day first, as 04/05/2019.
    QCOMPARE(page.named("data_adm").at(0).text, QString("04/05/2019"));
    QCOMPARE(page.named("nome").at(0).text, QString("MARIA SANTOS"));
    // The card sits where the sheet puts it: 20 mm from the paper's corner.
    QCOMPARE(page.named("moldura").at(0).rect.topLeft(), QPointF(20.5, 20.5));
    // The number and the options stay: a second "Imprimir" gives the same card.
    QCOMPARE(d.focused(), QString("xlocal1"));
    QCOMPARE(d.value("xlocal1").toLongLong(), 7);
    QVERIFY(d.click("imprimir"));
    QCOMPARE(rec.count(), 2);
    QCOMPARE(numbers(rec.last()), QList<qint64>{7});
    QCOMPARE(rec.last().param("_com_moldura").toBool(), true);
}

void MembersPrintTest::lcs_tifPhoto()
{
    FormDriver d;
    fixture(d);
    const QString photo = d.home() + "/FOTOS/socio9.tif";
    QImage img(60, 80, QImage::Format_RGB32);
    // This red differs from the dark green of the fixture's pictures, so finding it on the page
    // proves that this very photo was drawn.
    img.fill(QColor(200, 30, 40));
    // Qt writes TIFF only when its image format plugin is installed. Without it save() returns
    // false and the test stops here, before the form is involved.
    QVERIFY(img.save(photo, "TIFF"));
    addRow(d, "pimagem", {{"numero", 9}, {"imagem", photo}});
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("lcs"));
    QVERIFY(d.replace("xlocal1", "9"));
    QVERIFY(d.tab());
    QVERIFY(d.click("imprimir"));
    QCOMPARE(rec.count(), 1);
    const auto &c = rec.last();
    QVERIFY2(c.document, qPrintable(c.error));
    const auto fotos = c.document->pages.at(0).named("foto");
    QCOMPARE(fotos.size(), 1);
    QCOMPARE(fotos.at(0).image, photo);
    // The card as it prints: the photo's own colour where the photo goes.
    const QImage page = zrm::reports::renderPage(*c.document, 0, 96);
    // Item rectangles are in millimetres and the page is rendered at 96 dots per inch, so a centre
    // at 50.8 mm falls on pixel 50.8 * 96 / 25.4 = 192. The centre keeps clear of the edges, where
    // scaling can blend colours.
    const QPointF mid = fotos.at(0).rect.center() * 96 / 25.4;
    QCOMPARE(page.pixelColor(mid.toPoint()), QColor(200, 30, 40));
}

void MembersPrintTest::lcs_cardWithoutOptions()
{
    FormDriver d;
    // "N" replaces the default "S" in the club's record and is what switches the logo off below.
    const QString photo = fixture(d, "N");
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("lcs"));
    QVERIFY(d.click("com_fotografia"));
    QVERIFY(d.click("com_data"));
    QVERIFY(d.click("com_moldura"));
    QVERIFY(d.replace("xlocal1", "7"));
    // No Tab comes first here: the click alone has to carry the typed 7 into the card.
    QVERIFY(d.click("imprimir"));
    auto c = rec.last();
    QCOMPARE(c.param("_com_fotografia").toBool(), false);
    QCOMPARE(c.param("_com_data").toBool(), false);
    QCOMPARE(c.param("_com_moldura").toBool(), false);
    // The photo is still named; the logo is switched off.
    QCOMPARE(c.param("nome_imagem_socio").toString().trimmed(), photo);
    // "gg" is the parameter's value when there is no picture to name; the finished page then shows
    // the file of blankCopy() in that place.
    QCOMPARE(c.param("nome_imagem").toString(), QString("gg"));
    const auto &page = c.document->pages.at(0);
    QCOMPARE(page.named("foto").size(), 0);
    QCOMPARE(page.named("moldura").size(), 0);
    QCOMPARE(page.named("data_adm").size(), 0);
    QCOMPARE(page.named("logo").at(0).image, zrm::myudfb::blankCopy());
    // A member without a photo row gets the blank picture.
    QVERIFY(d.click("com_fotografia"));
    QVERIFY(d.replace("xlocal1", "3"));
    QVERIFY(d.click("imprimir"));
    c = rec.last();
    QCOMPARE(c.param("nome_imagem_socio").toString(), QString("gg"));
    QCOMPARE(c.document->pages.at(0).named("foto").at(0).image, zrm::myudfb::blankCopy());
}

void MembersPrintTest::lcs_picker()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("lcs"));
    QVERIFY(d.click("vis_local1"));
    QVERIFY(d.isVisible("local_list"));
    QVERIFY(d.isVisible("local_titulo"));
    QCOMPARE(d.text("local_titulo"), QString("Visualização de tabela de Sócios"));
    QCOMPARE(d.text("local_codigo"), QString("Código"));
    QCOMPARE(d.text("local_nome"), QString("Nome"));
    QCOMPARE(d.focused(), QString("local_list"));
    auto *list = d.get<zrm::QueryList>("local_list");
    QCOMPARE(list->rowCount(), 3);      // the deleted member is not listed
    QCOMPARE(list->value(0, "numero").toLongLong(), 3);
    // By name the order is ANTÓNIO (9), MARIA (7), ZÉ (3), which is why row 0 is now 9 and the
    // double click on row 1 picks 7.
    QVERIFY(d.click("local_nome"));
    QCOMPARE(list->value(0, "numero").toLongLong(), 9);
    QCOMPARE(d.focused(), QString("local_list"));
    QVERIFY(d.doubleClickRow("local_list", 1));
    QCOMPARE(d.value("xlocal1").toLongLong(), 7);
    QCOMPARE(d.text("nome_local1"), QString("MARIA SANTOS"));
    QCOMPARE(d.focused(), QString("xlocal1"));
    QVERIFY(!d.isVisible("local_list"));
    // Entering the number hides an open list.
    QVERIFY(d.click("vis_local1"));
    QVERIFY(d.isVisible("local_list"));
    QVERIFY(d.focus("xlocal1"));
    QVERIFY(!d.isVisible("local_list"));
    QVERIFY(d.messages().isEmpty());
}

void MembersPrintTest::lcs_noMembers()
{
    FormDriver d;
    // The table holds one record, but it is deleted, so the form has to count live members and not
    // records.
    addMember(d, 1, "APAGADO", {}, true);
    QVERIFY(d.open("lcs"));
    QCOMPARE(d.messages(), QStringList{"Ainda não existem sócios registados na aplicação."});
    // open() succeeds, yet no form remains once the message has been given.
    QVERIFY(!d.form());
}

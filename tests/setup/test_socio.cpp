// socio: the club's own data.
#include "setup_test.h"

#include "forms/setup/socio.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "ui/form.h"
#include "ui/mainwindow.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

namespace {
// Creates the folder first, since QImage::save does not make missing folders. The QVERIFY returns
// only from this helper: a failed save marks the test as failed, but the calling test runs on.
void writeBmp(const QString &file, const QColor &color)
{
    QDir().mkpath(QFileInfo(file).path());
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(color);
    QVERIFY(img.save(file, "BMP"));
}

zrm::SocioForm *socioForm(FormDriver &d) { return qobject_cast<zrm::SocioForm *>(d.form()); }

// Goes through the picker's entries and compares the whole text, upper and lower case being
// different: "clube.bmp" does not find "CLUBE.BMP". Gives -1 when there is no such entry, so
// callers test for >= 0.
int listRow(FormDriver &d, const QString &text)
{
    auto *l = d.get<QListWidget>("lista_ficheiros");
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->text() == text)
            return i;
    return -1;
}

// The lowest rowid among the rows not marked as deleted. With no such row, value(0) gives an empty
// map, and the comparisons on its fields then fail instead of crashing.
QVariantMap first(FormDriver &d)
{
    return d.rows("SELECT * FROM socio WHERE _deleted = 0 ORDER BY rowid").value(0);
}
} // namespace

void SetupTest::socio_emptyTable()
{
    FormDriver d;
    QCOMPARE(d.scalar("SELECT count(*) FROM socio").toInt(), 0);
    QVERIFY(d.open("socio"));
    // Opening the form on an empty table adds the one row it edits. The count is taken again after
    // "sair" to show that closing neither removes that row nor adds another.
    QCOMPARE(d.scalar("SELECT count(*) FROM socio").toInt(), 1);
    QCOMPARE(d.focused(), QString("xcodigo"));
    QCOMPARE(d.text("xnome"), QString());
    QVERIFY(d.get<QRadioButton>("option2")->isChecked());
    QVERIFY(!d.isVisible("lista_ficheiros"));
    // Without a stored picture the pending one is the blank picture, and the label still has to
    // show a pixmap made from it.
    QCOMPARE(socioForm(d)->pendingLogo(), zrm::SocioForm::blankPicture());
    QVERIFY(!d.get<QLabel>("logo")->pixmap().isNull());
    QVERIFY(d.click("sair"));
    QCOMPARE(d.scalar("SELECT count(*) FROM socio").toInt(), 1);
    QVERIFY(d.messages().isEmpty());
    shoot(d, "socio_closed");
}

// Goes the whole way from the picker to the stored row: pick a picture, enter a folder, pick
// another, leave the picker, change fields and save. The values the rest of the program reads are
// checked last.
void SetupTest::socio_pickAndSave()
{
    FormDriver d;
    const QString logoDir = d.home() + "/LOGO";
    writeBmp(logoDir + "/clube.bmp", Qt::red);
    // The name is in capitals, extension included, so that the list has to show both .bmp and .BMP
    // files.
    writeBmp(logoDir + "/OUTRO.BMP", Qt::blue);
    QDir().mkpath(logoDir + "/antigos");
    writeBmp(logoDir + "/antigos/velho.bmp", Qt::green);
    // imp_i "S" must open with option1 chosen. The later click on option2 then turns the stored
    // value into "N", which shows that the save really writes it.
    addRow(d, "socio", {{"nome", "Clube"}, {"imp_i", "S"}});
    QVERIFY(d.open("socio"));
    QVERIFY(d.get<QRadioButton>("option1")->isChecked());
    QVERIFY(d.click("seleccionar"));
    QVERIFY(d.isVisible("lista_ficheiros"));
    // The button stays disabled while the list is open, so the picker cannot be opened a second
    // time. It is enabled again once "sair_ficheiros" hides the list.
    QVERIFY(!d.isEnabled("seleccionar"));
    QCOMPARE(d.focused(), QString("lista_ficheiros"));
    QVERIFY(listRow(d, "clube.bmp") >= 0);
    QVERIFY(listRow(d, "OUTRO.BMP") >= 0);
    // Folders stand in the list between square brackets, which tells them apart from the pictures.
    QVERIFY(listRow(d, "[antigos]") >= 0);
    // Moving onto a picture makes it pending at once; a folder only moves the list.
    QVERIFY(d.clickRow("lista_ficheiros", listRow(d, "OUTRO.BMP")));
    QCOMPARE(QFileInfo(socioForm(d)->pendingLogo()).fileName(), QString("OUTRO.BMP"));
    QVERIFY(d.doubleClickRow("lista_ficheiros", listRow(d, "[antigos]")));
    QVERIFY(listRow(d, "velho.bmp") >= 0);
    // Entering the folder has refilled the list, yet the pending picture is still the one picked
    // before. Only the click on velho.bmp replaces it.
    QCOMPARE(QFileInfo(socioForm(d)->pendingLogo()).fileName(), QString("OUTRO.BMP"));
    QVERIFY(d.clickRow("lista_ficheiros", listRow(d, "velho.bmp")));
    // The picker's "Sair" keeps the picture picked.
    QVERIFY(d.click("sair_ficheiros"));
    QVERIFY(!d.isVisible("lista_ficheiros"));
    QVERIFY(d.isEnabled("seleccionar"));
    // Browsing must not leave the process in the folder shown: a changed current directory would
    // shift every relative path used afterwards.
    QVERIFY(QDir::current() != QDir(logoDir + "/antigos"));

    QVERIFY(d.replace("xnome", "Clube Columbófilo do Norte"));
    QVERIFY(d.replace("xcod_post1", "4000"));
    // The second part of the postcode is compared as text, because its leading zero counts: "045"
    // must not come back as 45. The first part is compared as a number.
    QVERIFY(d.replace("xcod_post2", "045"));
    QVERIFY(d.click("option2"));
    QVERIFY(d.click("guardar"));
    const QVariantMap r = first(d);
    QCOMPARE(r["nome"].toString().trimmed(), QString("Clube Columbófilo do Norte"));
    QCOMPARE(r["cod_post1"].toLongLong(), 4000);
    QCOMPARE(r["cod_post2"].toString(), QString("045"));
    // Canonical paths are compared, so another spelling of the same path, through a link or "..",
    // still matches. The expected file exists, so its side is not empty, and a stored path to a
    // missing file would fail.
    QCOMPARE(QFileInfo(r["imagem"].toString().trimmed()).canonicalFilePath(),
             QFileInfo(logoDir + "/antigos/velho.bmp").canonicalFilePath());
    QCOMPARE(r["imp_i"].toString(), QString("N"));
    // Saving also has to refresh the values read through zrm::pub: both names for the club's name,
    // and __socio_logo, which follows imp_i. The window title is rebuilt from the new name as
    // well.
    QCOMPARE(zrm::pub("_nome_socio").toString().trimmed(), QString("Clube Columbófilo do Norte"));
    QCOMPARE(zrm::pub("nome_socio").toString().trimmed(), QString("Clube Columbófilo do Norte"));
    QCOMPARE(zrm::pub("__socio_logo").toString(), QString("N"));
    QCOMPARE(d.mainWindow()->windowTitle(), QString("Sistema Solmarim - Clube Columbófilo do Norte"));
    QVERIFY(d.mainWindow()->forms().isEmpty());     // "Guardar" also ends the form
}

void SetupTest::socio_missingLogoAndTwoRows()
{
    FormDriver d;
    // The picture named here is never written to disk, so the form meets a stored path without a
    // file.
    addRow(d, "socio", {{"nome", "Primeiro"}, {"imagem", d.home() + "/LOGO/apagado.bmp"}, {"imp_i", "S"}});
    addRow(d, "socio", {{"nome", "Segundo"}});
    QVERIFY(d.open("socio"));
    QCOMPARE(d.text("xnome"), QString("Primeiro"));
    QCOMPARE(socioForm(d)->pendingLogo(), zrm::SocioForm::blankPicture());
    // A blank name saved: the title keeps only its first part.
    QVERIFY(d.replace("xnome", " "));
    QVERIFY(d.click("guardar"));
    const auto rows = d.rows("SELECT trim(nome) AS nome, trim(imagem) AS imagem FROM socio ORDER BY rowid");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0]["nome"].toString(), QString());
    // Only the name was edited, but the save writes the pending picture too. The path to the
    // missing file is therefore replaced by the blank picture's.
    QCOMPARE(rows[0]["imagem"].toString(), zrm::SocioForm::blankPicture());
    // The form reads and writes the first row only; the second must come through the save
    // unchanged.
    QCOMPARE(rows[1]["nome"].toString(), QString("Segundo"));
    QCOMPARE(d.mainWindow()->windowTitle(), QString("Sistema Solmarim - "));
}

void SetupTest::socio_undoAndSair()
{
    FormDriver d;
    writeBmp(d.home() + "/LOGO/clube.bmp", Qt::red);
    // Each value set here differs from what the test changes later, so "reverter" has to bring
    // back every one: name, place, option and picture.
    addRow(d, "socio", {{"codigo", 77}, {"nome", "Clube"}, {"localidade", "Porto"}, {"imp_i", "S"},
                        {"imagem", d.home() + "/LOGO/clube.bmp"}});
    QVERIFY(d.open("socio"));
    shoot(d, "socio");
    QVERIFY(d.replace("xnome", "Outro"));
    QVERIFY(d.replace("xlocalidade", "Braga"));
    QVERIFY(d.click("option2"));
    QVERIFY(d.click("seleccionar"));
    // The blank picture may be listed in small letters or in capitals, and listRow tells them
    // apart, so the second spelling is tried when the first gives -1.
    QVERIFY(d.clickRow("lista_ficheiros", listRow(d, "_vazio.bmp") >= 0 ? listRow(d, "_vazio.bmp")
                                                                          : listRow(d, "_VAZIO.BMP")));
    QVERIFY(socioForm(d)->pendingLogo() != d.home() + "/LOGO/clube.bmp");
    shoot(d, "socio_picker");
    // "Desfazer": the stored values come back, the focus on the name.
    QVERIFY(d.click("reverter"));
    QCOMPARE(d.focused(), QString("xnome"));
    QCOMPARE(d.text("xnome"), QString("Clube"));
    QCOMPARE(d.text("xlocalidade"), QString("Porto"));
    QCOMPARE(d.value("xcodigo").toLongLong(), 77);
    QVERIFY(d.get<QRadioButton>("option1")->isChecked());
    QCOMPARE(socioForm(d)->pendingLogo(), d.home() + "/LOGO/clube.bmp");
    // The picker was still open when "reverter" was clicked, so undoing has to close it too.
    QVERIFY(!d.isVisible("lista_ficheiros"));
    // "Sair" writes nothing.
    QVERIFY(d.replace("xnome", "Outro"));
    QVERIFY(d.click("sair"));
    // The name is read from the table again, as the form is gone by now: "Outro" was on screen but
    // never stored.
    QCOMPARE(first(d)["nome"].toString().trimmed(), QString("Clube"));
    QVERIFY(d.mainWindow()->forms().isEmpty());
}

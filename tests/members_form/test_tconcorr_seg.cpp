// tconcorr_seg, the older member form, and a look at both layouts.
#include "members_form_test.h"

#include "ui/form.h"
#include "ui/list.h"

#include <QImage>
#include <QLabel>
#include <QTest>

namespace {
QStringList captions(FormDriver &d)
{
    QStringList out;
    for (QLabel *l : d.form()->findChildren<QLabel *>())
        out << l->text();
    return out;
}
} // namespace

void MembersFormTest::olderForm()
{
    FormDriver d;
    fixture(d);
    addRow(d, "pimagem", {{"numero", 10}, {"imagem", d.home() + "/FOTOS/ana.png"}});
    QVERIFY(d.open("tconcorr_seg"));
    QCOMPARE(d.form()->caption(), QString("Tabela de Sócios"));
    const QStringList labels = captions(d);
    for (const char *c : {"Assoc./Colec. :", "Quota :", "Obs. :"})
        QVERIFY2(labels.contains(c), c);
    for (const char *c : {"Ass/Colec. :", "Quota mensal :", "Fotográfico"})
        QVERIFY2(!labels.contains(c), c);
    QVERIFY(!d.widget("command1"));
    QVERIFY(!d.widget("imgdisplay"));
    // The same cycle: a stored member, "Não" kept as "N".
    QVERIFY(typeNumber(d, 5));
    QCOMPARE(d.text("estado"), QString("Alteração de Sócio"));
    QVERIFY(d.get<QWidget>("option2")->property("checked").toBool());
    QVERIFY(d.focus("xnome"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.scalar("SELECT activo FROM tconcorr WHERE numero = 5").toString(), QString("N"));
    // A change keeps the photo row chosen in the current form.
    QVERIFY(typeNumber(d, 10));
    QVERIFY(d.replace("xnome", "Ana S."));
    QVERIFY(d.click("guardar"));
    QVERIFY(d.messages().isEmpty());
    QCOMPARE(d.scalar("SELECT trim(nome) FROM tconcorr WHERE numero = 10").toString(), QString("Ana S."));
    QCOMPARE(d.scalar("SELECT trim(imagem) FROM pimagem WHERE numero = 10").toString(), d.home() + "/FOTOS/ana.png");
    // A new member: "S" and no photo row.
    QVERIFY(typeNumber(d, 33));
    QVERIFY(d.replace("xassociacao", "3"));
    QVERIFY(d.replace("xcolectivid", "abc"));
    QVERIFY(d.replace("xnome", "Eva"));
    QVERIFY(d.replace("xcateg", "1"));
    QVERIFY(d.replace("xdata_adm", "02022022"));
    QVERIFY(d.click("guardar"));
    QVERIFY(d.messages().isEmpty());
    QCOMPARE(d.scalar("SELECT activo FROM tconcorr WHERE numero = 33 AND _deleted = 0").toString(), QString("S"));
    QCOMPARE(d.scalar("SELECT count(*) FROM pimagem WHERE numero = 33").toInt(), 0);
    // Deletion: the same question and guards (10 proposes 20).
    QVERIFY(typeNumber(d, 10));
    d.answer(true);
    QVERIFY(d.click("anular"));
    QCOMPARE(d.messages(), (QStringList{"Deseja anular Sócio ?",
                                        "Este concorrente não pode ser anulado porque é proponente de outros sócios."}));
    d.clearMessages();
    // The pickers and the browse page are there too.
    QVERIFY(typeNumber(d, 20));
    QVERIFY(d.click("vis_socio"));
    QVERIFY(d.isVisible("soc_list"));
    QVERIFY(d.click("reverter"));
    QVERIFY(d.selectPage("pageframe1", "Consultar"));
    QCOMPARE(d.get<zrm::QueryList>("list1")->currentKey(), QVariantList{20});

    // The current form then shows the blank picture for 33 and writes its row.
    d.closeForm();
    QVERIFY(d.open("tconcorr"));
    QVERIFY(typeNumber(d, 33));
    QVERIFY(d.focus("xnome"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.scalar("SELECT trim(imagem) FROM pimagem WHERE numero = 33").toString(),
             d.home() + "/FOTOS/_VAZIO.BMP");
}

void MembersFormTest::olderFormSilentCodes()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("tconcorr_seg"));
    QVERIFY(typeNumber(d, 10));
    QVERIFY(d.replace("xassociacao", "7"));
    QVERIFY(d.replace("xcolectivid", "qqq"));
    QVERIFY(d.replace("xcateg", "9"));
    QVERIFY(d.focus("xnome"));
    // Nothing said; the typed codes stay, only the names clear.
    QVERIFY(d.messages().isEmpty());
    QCOMPARE(d.value("xassociacao").toLongLong(), 7);
    QCOMPARE(d.text("xcolectivid"), QString("QQQ"));
    QCOMPARE(d.value("xcateg").toLongLong(), 9);
    QCOMPARE(d.text("nome_colectividade"), QString());
    QCOMPARE(d.text("nome_categoria"), QString());
    // The save refuses the club first, then the category.
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Preencha a colectividade."});
    QCOMPARE(d.focused(), QString("xassociacao"));
    QVERIFY(d.replace("xassociacao", "3"));
    QVERIFY(d.replace("xcolectivid", "ABC"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{"Preencha a categoria."});
    QCOMPARE(d.focused(), QString("xcateg"));
    QCOMPARE(d.value("xcateg").toLongLong(), 9);
    QCOMPARE(d.scalar("SELECT colectivid FROM tconcorr WHERE numero = 10").toString(), QString("ABC"));
}

void MembersFormTest::screenshot()
{
    for (const char *name : {"tconcorr", "tconcorr_seg"}) {
        FormDriver d;
        fixture(d);
        QVERIFY(d.open(name));
        QVERIFY(typeNumber(d, 10));
        // Every control fits: the window is no smaller than the form asks.
        QVERIFY(d.form()->size().width() >= d.form()->minimumSizeHint().width());
        QVERIFY(d.form()->size().height() >= d.form()->minimumSizeHint().height());
        const QImage img(shoot(d, QString::fromLatin1(name)));
        QVERIFY(!img.isNull());
        if (QLatin1String(name) == QLatin1String("tconcorr")) {
            QVERIFY(d.click("vis_tconcorr"));
            QVERIFY(!QImage(shoot(d, "tconcorr_picker")).isNull());
            QVERIFY(d.click("reverter"));
            QVERIFY(d.selectPage("pageframe1", "Consultar"));
            QVERIFY(!QImage(shoot(d, "tconcorr_browse")).isNull());
        }
    }
}

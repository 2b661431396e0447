// mailing: address labels for a range of member numbers.
#include "members_print_test.h"

#include "ui/form.h"

#include <QTest>

using zrm::reports::RecordingService;
using zrm::reports::ServiceScope;

namespace {
// Both warnings concern the second number. mail_checks() shows which one is given: 0 and 0 gives
// kEmpty, while 7 and 0 gives kBelow, so a second number of 0 is not enough for kEmpty. Equal
// numbers pass, as the 15 to 15 row of mail_print_data() shows.
const QString kBelow = QStringLiteral("O código do segundo sócio tem de ser superior ao primeiro.");
const QString kEmpty = QStringLiteral("Tem de preencher o segundo código de sócio.");

// Members 5 to 40; 12 and 18 not active, 14 neither, 16 deleted.
void fixture(FormDriver &d)
{
    addClub(d, "Clube Columbófilo da Vila");
    addRow(d, "colect", {{"associ", 1}, {"codigo", "ABC"}, {"nome", "Os Unidos"}});
    // The rows go in out of number order, so a report that listed them as stored would start with
    // 20 and 5 and fail the comparison in mail_print().
    const QList<std::pair<int, QString>> members = {{20, "ZULMIRA"}, {5, "ANA"},       {10, "TOMÉ"},
                                                    {11, "BRUNO"},   {12, "MANUEL"},   {14, "OLGA"},
                                                    {15, "CARLA"},   {16, "APAGADO"},  {18, "DIOGO"},
                                                    {40, "ÚLTIMO"},  {21, "XAVIER"}};
    for (const auto &[n, nome] : members) {
        // With 16 deleted, the active members are 5, 10, 11, 15, 20, 21 and 40, which is the list
        // the "defaults" row expects.
        const QString activo = (n == 12 || n == 18) ? "N" : n == 14 ? "X" : "S";
        addMember(d, n, nome,
                  {{"activo", activo}, {"associacao", 1}, {"colectivid", "ABC"}, {"morada_1", "Rua " + nome},
                   {"cod_post1", 4700}, {"cod_post2", "012"}, {"localidade", "Braga"}},
                  n == 16);
    }
}
} // namespace

void MembersPrintTest::mail_defaults()
{
    FormDriver d;
    fixture(d);
    QVERIFY2(d.open("mailing"), qPrintable(d.error()));
    QCOMPARE(d.form()->windowTitle(), QString("Etiquetas de Sócios"));
    QCOMPARE(d.focused(), QString("xnumero1"));
    // The opening range runs from the lowest to the highest number on file, 5 and 40, not from the
    // first to the last row added, 20 and 21.
    QCOMPARE(d.value("xnumero1").toLongLong(), 5);
    QCOMPARE(d.text("nome_concorr1"), QString("ANA"));
    QCOMPARE(d.value("xnumero2").toLongLong(), 40);
    QCOMPARE(d.text("nome_concorr2"), QString("ÚLTIMO"));
    QVERIFY(!d.isEnabled("nome_concorr1"));
    QCOMPARE(d.value("socios").toString(), QString("S"));
    QCOMPARE(d.value("ordenacao").toInt(), 1);
    QCOMPARE(d.value("formato").toInt(), 1);
    // The Tab key: the two numbers and "Imprimir"; leaving a number shows its name.
    QVERIFY(d.replace("xnumero1", "16"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QString("xnumero2"));
    QCOMPARE(d.text("nome_concorr1"), QString());       // deleted: no member has it
    QVERIFY(d.replace("xnumero2", "21"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QString("imprimir"));
    QCOMPARE(d.text("nome_concorr2"), QString("XAVIER"));
    QVERIFY(d.messages().isEmpty());
}

// Each row gives the buttons to click, the range to type, the template expected and the members in
// print order. An empty from or to leaves the form's own number in place.
void MembersPrintTest::mail_print_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QList<qint64>>("listed");
    QTest::newRow("defaults") << QStringList{} << "" << "" << "mailing" << QList<qint64>{5, 10, 11, 15, 20, 21, 40};
    // By name the active members from 10 to 20 come as BRUNO 11, CARLA 15, TOMÉ 10 and ZULMIRA 20;
    // 12 and 18 are not active, 14 is neither and 16 is deleted.
    QTest::newRow("10 to 20 by name, layout 2") << QStringList{"alfabetica", "formato2"} << "10" << "20" << "mailing1"
                                                << QList<qint64>{11, 15, 10, 20};
    QTest::newRow("not active, layout 3") << QStringList{"nao_activos", "formato3"} << "0" << "" << "mailing2"
                                          << QList<qint64>{12, 18};
    QTest::newRow("one member") << QStringList{} << "15" << "15" << "mailing" << QList<qint64>{15};
    // Member 15 is active, so asking for the others leaves nobody to list. mail_print() still
    // expects one report call, with a document that has no labels, and no message.
    QTest::newRow("one member of the other status") << QStringList{"nao_activos"} << "15" << "15" << "mailing"
                                                    << QList<qint64>{};
    QTest::newRow("numbers of nobody") << QStringList{} << "41" << "99" << "mailing" << QList<qint64>{};
}

void MembersPrintTest::mail_print()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, templ);
    QFETCH(QList<qint64>, listed);
    FormDriver d;
    fixture(d);
    RecordingService rec;
    // scope is given the address of rec, which is declared first and so is destroyed after it.
    ServiceScope scope(&rec);
    QVERIFY(d.open("mailing"));
    // The layout is chosen after the range: entering the first number resets it.
    if (!from.isEmpty())
        QVERIFY(d.replace("xnumero1", from));
    if (!to.isEmpty())
        QVERIFY(d.replace("xnumero2", to));
    for (const QString &c : clicks)
        QVERIFY(d.click(c));
    QVERIFY(d.click("imprimir"));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(rec.count(), 1);
    const auto &c = rec.last();
    QCOMPARE(c.templateName, templ);
    QCOMPARE(numbers(c), listed);
    QCOMPARE(c.param("nome_socio").toString().trimmed(), QString("Clube Columbófilo da Vila"));
    for (const char *p : {"titulo", "seleccao1", "nome_imagem", "tipo"})
        QVERIFY2(!c.hasParam(p), p);
    QVERIFY2(c.document, qPrintable(c.error));
    QVERIFY2(c.document->unknownNames.isEmpty(), qPrintable(c.document->unknownNames.join(",")));
    // The "nome" items are counted over all pages, one per label, so a member that is in the data
    // but not laid out, or laid out twice, is noticed even when the list of numbers is right.
    int labels = 0;
    for (const auto &p : c.document->pages)
        labels += p.named("nome").size();
    QCOMPARE(labels, listed.size());
    // After the print: the range and the layout are reset, the other choices stay.
    QCOMPARE(d.focused(), QString("xnumero1"));
    QCOMPARE(d.value("xnumero1").toLongLong(), 5);
    QCOMPARE(d.value("xnumero2").toLongLong(), 40);
    QCOMPARE(d.value("formato").toInt(), 1);
    QCOMPARE(d.value("ordenacao").toInt(), clicks.contains("alfabetica") ? 2 : 1);
    QCOMPARE(d.value("socios").toString(), clicks.contains("nao_activos") ? QString("N") : QString("S"));
}

void MembersPrintTest::mail_checks()
{
    {
        // Entering the first number brings "Formato 1" back, and keeps the other choices.
        FormDriver d;
        fixture(d);
        QVERIFY(d.open("mailing"));
        QVERIFY(d.click("formato3"));
        QVERIFY(d.click("alfabetica"));
        QVERIFY(d.click("nao_activos"));
        QVERIFY(d.focus("xnumero1"));
        QCOMPARE(d.value("formato").toInt(), 1);
        QCOMPARE(d.value("ordenacao").toInt(), 2);
        QCOMPARE(d.value("socios").toString(), QString("N"));
    }
    struct Case {
        QString from, to;
        QStringList messages;
    };
    const QList<Case> cases = {{"20", "10", {kBelow}}, {"0", "0", {kEmpty}}, {"7", "0", {kBelow}}};
    for (const Case &k : cases) {
        FormDriver d;
        fixture(d);
        RecordingService rec;
        ServiceScope scope(&rec);
        QVERIFY(d.open("mailing"));
        QVERIFY(d.replace("xnumero1", k.from));
        QVERIFY(d.replace("xnumero2", k.to));
        QVERIFY(d.click("imprimir"));
        QCOMPARE(d.messages(), k.messages);
        QCOMPARE(d.boxes().last().title, QString("Aviso"));
        QCOMPARE(d.focused(), QString("xnumero2"));
        QCOMPARE(rec.count(), 0);
        // The names were refreshed as "Imprimir" received the focus.
        QCOMPARE(d.text("nome_concorr1"), k.from == "20" ? QString("ZULMIRA") : QString());
    }
}

// Layout 1 laid out for real: 3 x 8 labels of 70 x 37 mm from 0.5 mm below the top.
void MembersPrintTest::mail_labelSheet()
{
    FormDriver d;
    addClub(d, "Clube");
    addRow(d, "colect", {{"associ", 1}, {"codigo", "ABC"}, {"nome", "Os Unidos"}});
    // 26 members are two more than a sheet of 3 x 8 holds, so the second page must carry just 25
    // and 26.
    for (int n = 1; n <= 26; ++n)
        addMember(d, n, QString("SÓCIO %1").arg(n),
                  {{"morada_1", "Rua A"}, {"morada_2", "Lote 2"}, {"cod_post1", 470}, {"cod_post2", "012"},
                   {"localidade", "Braga"}, {"associacao", 1}, {"colectivid", "ABC"}});
    RecordingService rec;
    ServiceScope scope(&rec);
    QVERIFY(d.open("mailing"));
    QVERIFY(d.click("imprimir"));
    QVERIFY2(rec.last().document, qPrintable(rec.last().error));
    const auto &doc = *rec.last().document;
    QCOMPARE(doc.pageCount(), 2);
    const auto names = doc.pages.at(0).named("nome");
    QCOMPARE(names.size(), 24);
    // The name sits 6 mm from the left and 7 mm from the top of its label: 0.5 + 7 = 7.5. Labels
    // fill a row first, 70 mm apart, and the fourth starts the next row at 7.5 + 37 = 44.5.
    QCOMPARE(names.at(0).rect.topLeft(), QPointF(6, 7.5));
    QCOMPARE(names.at(1).rect.topLeft(), QPointF(76, 7.5));
    QCOMPARE(names.at(2).rect.topLeft(), QPointF(146, 7.5));
    QCOMPARE(names.at(3).rect.topLeft(), QPointF(6, 44.5));
    QCOMPARE(names.at(23).rect.topLeft(), QPointF(146, 7.5 + 7 * 37));
    QCOMPARE(names.at(0).text, QString("SÓCIO 1"));
    // The rows store 470, and the label pads the first part of the post code to four digits.
    QCOMPARE(doc.pages.at(0).named("localidade").at(0).text, QString("0470-012 Braga"));
    QCOMPARE(doc.pages.at(1).named("nome").size(), 2);
    QCOMPARE(doc.pages.at(1).named("nome").at(1).text, QString("SÓCIO 26"));
    // Every label stays inside the paper.
    for (const auto &p : doc.pages)
        for (const auto &it : p.items)
            QVERIFY(it.rect.right() <= 210 && it.rect.bottom() <= 297);
}

void MembersPrintTest::mail_noMembers()
{
    FormDriver d;
    QVERIFY(d.open("mailing"));
    // With no member on file open() still returns true, but it leaves a message and no form, so
    // its result does not mean that form() can be used.
    QCOMPARE(d.messages(), QStringList{"Ainda não existem sócios registados na aplicação."});
    QVERIFY(!d.form());
}

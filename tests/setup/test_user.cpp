// user: the change of user and password.
#include "setup_test.h"

#include "platform/password.h"
#include "ui/mainwindow.h"

#include <QTest>

namespace {
const QString kDiffer = QStringLiteral("A nova senha não é igual á confirmação.");
const QString kShort = QStringLiteral("A nova senha tem de ter mais de três caracteres.");
const QString kNoUser = QStringLiteral("Introduza o utilizador S.F.F.");

// One user whose password is stored as a hash, the form in which the tests expect it back after a
// save.
void fixture(FormDriver &d)
{
    addRow(d, "user", {{"utilizador", "ZRM"}, {"senha", zrm::password::hash("SOL")}});
}
// The first row by rowid, with both columns trimmed so that padding does not disturb comparisons.
// Tests take it before and after an action to show that nothing was written.
QVariantMap stored(FormDriver &d)
{
    return d.rows("SELECT trim(utilizador) AS utilizador, trim(senha) AS senha FROM user ORDER BY rowid").value(0);
}
} // namespace

void SetupTest::user_storedName()
{
    FormDriver d;
    fixture(d);
    QVERIFY(d.open("user"));
    QCOMPARE(d.focused(), QString("xutilizador"));
    QCOMPARE(d.text("xutilizador"), QString("ZRM"));
    // Whatever was typed, the stored name comes back with the focus.
    QVERIFY(d.replace("xutilizador", "outro"));
    // The field turns what is typed into capitals, here "outro" into "OUTRO". The stored name
    // returns only when the field is entered again.
    QCOMPARE(d.text("xutilizador"), QString("OUTRO"));
    QVERIFY(d.tab());
    QCOMPARE(d.focused(), QString("xnovasenha"));
    QVERIFY(d.focus("xutilizador"));
    QCOMPARE(d.text("xutilizador"), QString("ZRM"));
    shoot(d, "user");
}

// An empty name, password or confirmation means that the field is left untouched. The name " " is
// not empty, so it is really typed and leads to the message about the missing user.
void SetupTest::user_checks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");      // empty: accepted, the question follows
    QTest::addColumn<QString>("focus");
    QTest::newRow("confirmation untouched") << "" << "ABCD" << "" << kDiffer << "xnovasenha";
    QTest::newRow("different") << "" << "ABCD" << "ABCE" << kDiffer << "xnovasenha";
    QTest::newRow("three characters") << "" << "ABC" << "ABC" << kShort << "xnovasenha";
    QTest::newRow("both empty") << "" << "" << "" << kShort << "xnovasenha";
    // "ABC " has four characters but counts as three once the trailing blank is dropped, so it is
    // too short. In " ABC" the leading blank counts, which makes four, and it is accepted.
    QTest::newRow("trailing blanks do not count") << "" << "ABC " << "ABC " << kShort << "xnovasenha";
    QTest::newRow("four characters") << "" << "ABCD" << "ABCD" << "" << "guardar";
    QTest::newRow("leading blanks count") << "" << " ABC" << " ABC" << "" << "guardar";
    QTest::newRow("blank user name") << " " << "ABCD" << "ABCD" << kNoUser << "xutilizador";
}

// Walks the form by keyboard: each tab moves on one field, from the name to the new password, the
// confirmation and then "guardar". Rows with a message must leave the table as it was; the others
// go on to the question and the save.
void SetupTest::user_checks()
{
    QFETCH(QString, name);
    QFETCH(QString, fresh);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    FormDriver d;
    fixture(d);
    const QVariantMap before = stored(d);
    QVERIFY(d.open("user"));
    if (!name.isEmpty())
        QVERIFY(d.replace("xutilizador", name));
    QVERIFY(d.tab());
    if (!fresh.isEmpty())
        QVERIFY(d.type("xnovasenha", fresh));
    QVERIFY(d.tab());
    if (!confirm.isEmpty())
        QVERIFY(d.type("xconfirmacao", confirm));
    QVERIFY(d.tab());                           // onto "Guardar": the checks run
    QCOMPARE(d.focused(), focus);
    if (message.isEmpty()) {
        QVERIFY(d.messages().isEmpty());
        // The answer is set before the key press, because the question comes up while the key is
        // being handled.
        d.answer(true);
        QVERIFY(d.key(Qt::Key_Space));
        QCOMPARE(d.messages(), QStringList{"Confirma alteração de senha ?"});
        // The hash is checked against the password exactly as typed, so the leading blank of "
        // ABC" has to be part of what was stored.
        QVERIFY(zrm::password::verify(stored(d)["senha"].toString(), fresh));
        return;
    }
    QCOMPARE(d.messages(), QStringList{message});
    QCOMPARE(d.boxes().last().title, QString("Aviso"));
    QCOMPARE(stored(d), before);
    if (focus == "xutilizador") {
        // The name field's entry shows the stored name again.
        QCOMPARE(d.text("xutilizador"), QString("ZRM"));
        return;
    }
    // A refused password clears both fields, so the click below meets the same state as the "both
    // empty" row and has to be refused again.
    QCOMPARE(d.text("xnovasenha"), QString());
    QCOMPARE(d.text("xconfirmacao"), QString());
    // A mouse click on "Guardar" checks again and writes nothing.
    d.clearMessages();
    QVERIFY(d.click("guardar"));
    QVERIFY(!d.messages().isEmpty());
    QVERIFY(!d.messages().contains("Confirma alteração de senha ?"));
    QCOMPARE(stored(d), before);
}

// Answering no leaves the stored row alone but still closes the form, so the typed values are
// gone.
void SetupTest::user_answerNo()
{
    FormDriver d;
    fixture(d);
    const QVariantMap before = stored(d);
    QVERIFY(d.open("user"));
    QVERIFY(d.replace("xutilizador", "NOVO"));
    QVERIFY(d.type("xnovasenha", "SEGREDO"));
    QVERIFY(d.type("xconfirmacao", "SEGREDO"));
    d.answer(false);
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.messages(), QStringList{"Confirma alteração de senha ?"});
    QCOMPARE(d.boxes().last().title, QString("Gravação de Alterações"));
    QCOMPARE(d.boxes().last().kind, zrm::BoxKind::Question);
    QCOMPARE(stored(d), before);
    QVERIFY(d.mainWindow()->forms().isEmpty());
}

void SetupTest::user_save()
{
    FormDriver d;
    fixture(d);
    // A second user that the form must ignore; its row is read again at the end.
    addRow(d, "user", {{"utilizador", "IGNORADO"}, {"senha", "X"}});
    QVERIFY(d.open("user"));
    QVERIFY(d.replace("xutilizador", "maria"));
    QVERIFY(d.type("xnovasenha", "pomba1"));
    QVERIFY(d.type("xconfirmacao", "pomba1"));
    d.answer(true);
    QVERIFY(d.click("guardar"));
    const QVariantMap r = stored(d);
    QCOMPARE(r["utilizador"].toString(), QString("MARIA"));
    const QString senha = r["senha"].toString();
    QVERIFY(zrm::password::isHash(senha));
    // The password was typed as "pomba1" and is taken in capitals, so "POMBA1" is what must
    // verify, and what must not be readable inside the stored text. The former password has to
    // stop working.
    QVERIFY(!senha.contains("POMBA1"));
    QVERIFY(zrm::password::verify(senha, "POMBA1"));
    QVERIFY(!zrm::password::verify(senha, "SOL"));
    // Only the first row is written.
    QCOMPARE(d.scalar("SELECT trim(utilizador) FROM user ORDER BY rowid LIMIT 1 OFFSET 1").toString(),
             QString("IGNORADO"));
    QVERIFY(d.mainWindow()->forms().isEmpty());
}

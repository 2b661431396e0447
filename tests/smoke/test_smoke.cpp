// Every registered form opens on a fresh installation, answers at once and
// leaves through "Sair" without a fault; also on the data of a club that has
// members, dues and movements.
#include "support/formdriver.h"

#include "ui/form.h"
#include "ui/registry.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// The forms that are not opened by name from a form of their own: the login
// belongs to the start.
bool skipped(const QString &name) { return name == QLatin1String("login"); }

void someData(FormDriver &d)
{
    d.exec(QStringLiteral("INSERT INTO socio (codigo, nome, imp_i) VALUES (1, 'Clube Columbófilo de Ensaio', 'N')"));
    d.exec(QStringLiteral("INSERT INTO associ (codigo, nome) VALUES (12, 'Associação de Leiria')"));
    d.exec(QStringLiteral("INSERT INTO colect (associ, codigo, nome) VALUES (12, 'ABC', 'Os Amigos')"));
    for (int n = 1; n <= 3; ++n)
        d.exec(QStringLiteral("INSERT INTO tconcorr (numero, nome, associacao, colectivid, categ, data_adm, quota, "
                              "quotaf, seguro, activo) VALUES (?, ?, 12, 'ABC', 1, '2020-01-01', 500, 1500, 800, 'S')"),
               {n, QStringLiteral("Sócio %1").arg(n)});
    d.exec(QStringLiteral("INSERT INTO quotas (socio, ano, mes, valor, doc_pag) VALUES (1, 2026, 1, 500, 0)"));
    d.exec(QStringLiteral("INSERT INTO cp_geral (data, codigo, tipo, nome_cp, quant, preco_un, total) "
                          "VALUES ('2026-03-01', 112, 'P', 'Venda', 100, 250, 250)"));
}

} // namespace

class TestSmoke : public QObject {
    Q_OBJECT
private slots:
    void everyFormOpensAndLeaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withData");
        for (const QString &n : zrm::registry::names()) {
            if (skipped(n))
                continue;
            QTest::newRow(qPrintable(n + QStringLiteral(" fresh"))) << n << false;
            QTest::newRow(qPrintable(n + QStringLiteral(" data"))) << n << true;
        }
    }

    void everyFormOpensAndLeaves()
    {
        QFETCH(QString, name);
        QFETCH(bool, withData);
        FormDriver d;
        // A form may tell the user something on opening; none may ask.
        d.dialogs().onUnanswered = [](const QString &what) { QFAIL(qPrintable(QStringLiteral("asked: ") + what)); };
        if (withData)
            someData(d);
        QElapsedTimer t;
        t.start();
        const bool opened = d.open(name);
        const qint64 ms = t.elapsed();
        QVERIFY2(opened || !d.messages().isEmpty(), qPrintable(d.error()));
        QVERIFY2(ms < 1000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        if (d.form() && d.isEnabled(QStringLiteral("sair")) && d.isVisible(QStringLiteral("sair")))
            QVERIFY(d.click(QStringLiteral("sair")));
        d.closeForm();
    }
};

QTEST_MAIN(TestSmoke)
#include "test_smoke.moc"

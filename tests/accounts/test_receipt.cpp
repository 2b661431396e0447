// The receipt mechanism: bkrec rows, parameters, the preview.
#include "accounts_test.h"

#include "forms/accounts/receipt.h"
#include "platform/db.h"
#include "ui/list.h"
#include "reports/paint.h"

namespace {
// Puts a single known row in the club's table; despite its name, socio holds the club here, while
// members come from addMember. Old rows go first so that the receipt can't pick up another club.
// The caller chooses imp_i: with "N" the receipt is expected to carry "gg" as nome_imagem, not the
// path given here.
void setClub(FormDriver &d, const QString &impI)
{
    QVERIFY(d.exec("DELETE FROM socio"));
    addRow(d, "socio", {{"nome", "Clube Columbófilo"}, {"morada_1", "Largo 1"}, {"cod_post1", 4700}, {"cod_post2", "001"},
                        {"localidade", "Braga"}, {"telefone", "253000000"}, {"email", "c@c.pt"},
                        {"imagem", "/nada/logo.bmp"}, {"imp_i", impI}});
}
} // namespace

// Prints the receipt of one document from the payments form and compares it at several levels: the
// rows and parameters handed over, the text on the painted page and the rows left in bkrec. A
// second run from the same line shows that the first one leaves nothing behind that changes the
// result.
void AccountsTest::receiptRowsAndParams()
{
    FormDriver d;
    setClub(d, "N");
    addMember(d, 3, QStringLiteral("Ana Sá"));
    addMovement(d, 3, 1, 111, "50", "0000001/24", "0000010/24", "50", false, QDate(2024, 1, 1));
    addMovement(d, 3, 2, 112, "20", {}, {}, "5", false, QDate(2024, 1, 2));
    addMovement(d, 3, 3, 112, "30", {}, {}, "30", false, QDate(2024, 1, 3));
    // Document 13 pays three movements (one in part); document 14 another part.
    addRow(d, "cp_pag", {{"data_s", QDate(2024, 1, 1)}, {"codigo_s", 111}, {"desc_s", "Mov 1"}, {"total_s", "50"},
                         {"doc_pag", 13}, {"data_pag", QDate(2024, 2, 1)}, {"valor", "50"}, {"descricao", "Obs"},
                         {"socio", 3}, {"doc_s", 1}});
    // A part payment, 5 of 20, which lets the checks tell the amount paid from the movement's
    // total.
    addRow(d, "cp_pag", {{"data_s", QDate(2024, 1, 2)}, {"codigo_s", 112}, {"desc_s", "Mov 2"}, {"total_s", "20"},
                         {"doc_pag", 13}, {"data_pag", QDate(2024, 2, 1)}, {"valor", "5"}, {"socio", 3}, {"doc_s", 2}});
    // The same member but document 14, so this line must stay off the receipt of document 13.
    addRow(d, "cp_pag", {{"data_s", QDate(2024, 1, 3)}, {"codigo_s", 112}, {"desc_s", "Mov 3"}, {"total_s", "30"},
                         {"doc_pag", 14}, {"data_pag", QDate(2024, 2, 2)}, {"valor", "30"}, {"socio", 3}, {"doc_s", 3}});
    // No movement has doc 99. The line is also dated two days after the others of document 13, so
    // the heading date and the row's own date can be told apart.
    addRow(d, "cp_pag", {{"data_s", QDate(2024, 1, 4)}, {"codigo_s", 112}, {"desc_s", "Sem movimento"}, {"total_s", "9"},
                         {"doc_pag", 13}, {"data_pag", QDate(2024, 2, 3)}, {"valor", "9"}, {"socio", 3}, {"doc_s", 99}});
    QVERIFY2(d.open("cp_pag"), qPrintable(d.error()));
    QVERIFY(d.replace("xsocio", "3"));
    QVERIFY(d.tab());
    // Row 1 has to be a line of document 13 dated 1 February, because the receipt takes its number
    // and date from the selected line.
    QVERIFY(d.clickRow("Grid1", 1));
    for (int run = 0; run < 2; ++run) {
        QVERIFY(d.click("Comprovativo"));
        QCOMPARE(d.reports().count(), run + 1);
        const auto &call = d.reports().last();
        QCOMPARE(call.templateName, QStringLiteral("LREC"));
        QVERIFY2(call.error.isEmpty(), qPrintable(call.error));
        // Document 13 has three lines, of 50, 5 and 9; the 30 of document 14 is left out.
        QCOMPARE(call.rows.size(), 3);
        QCOMPARE(call.param("comprovativo").toLongLong(), 13);
        QCOMPARE(call.param("comprovativo_data").toDate(), QDate(2024, 2, 1));
        QCOMPARE(call.param("nome_imagem").toString(), QStringLiteral("gg"));
        // The club arrives twice, as nome_socio and under the empresa_ names. The parameters
        // beginning with socio_ belong to the member.
        QCOMPARE(call.param("nome_socio").toString(), QStringLiteral("Clube Columbófilo"));
        QCOMPARE(call.param("empresa_nome").toString(), QStringLiteral("Clube Columbófilo"));
        QCOMPARE(call.param("empresa_cod_post1").toLongLong(), 4700);
        QCOMPARE(call.param("empresa_telefone").toString(), QStringLiteral("253000000"));
        QCOMPARE(call.param("socio_numero").toLongLong(), 3);
        QCOMPARE(call.param("socio_nome").toString(), QStringLiteral("Ana Sá"));
        QCOMPARE(call.param("socio_morada_1").toString(), QStringLiteral("Rua 3"));
        QCOMPARE(call.param("socio_localidade").toString(), QStringLiteral("Braga"));
        // Each row: the amount paid, and the movement's whole total as its debt.
        QCOMPARE(call.rows[0].value("total").value<zrm::Decimal>(), zrm::Decimal(50, 2));
        QCOMPARE(call.rows[0].value("divida").value<zrm::Decimal>(), zrm::Decimal(50, 2));
        QCOMPARE(call.rows[0].value("anilha1").toString(), QStringLiteral("0000001/24"));
        QCOMPARE(call.rows[0].value("descricao").toString().trimmed(), QStringLiteral("Obs"));
        QCOMPARE(call.rows[0].value("codigo").toLongLong(), 111);
        QCOMPARE(call.rows[1].value("total").value<zrm::Decimal>(), zrm::Decimal(5, 2));
        QCOMPARE(call.rows[1].value("divida").value<zrm::Decimal>(), zrm::Decimal(20, 2));
        QCOMPARE(call.rows[1].value("quant").value<zrm::Decimal>(), zrm::Decimal(1, 2));
        // A line whose movement is gone: its movement columns blank.
        QCOMPARE(call.rows[2].value("divida").value<zrm::Decimal>(), zrm::Decimal(0, 2));
        QCOMPARE(call.rows[2].value("tipo").toString().trimmed(), QString());
        QCOMPARE(call.rows[2].value("data_pag").toDate(), QDate(2024, 2, 3));
        QVERIFY(call.document);
        QVERIFY2(call.document->unknownNames.isEmpty(), qPrintable(call.document->unknownNames.join(", ")));
        // Reads the painted text, so a value that was handed over but not placed on the page would
        // show up here. The two ring numbers are joined as "first a last".
        QVERIFY(call.document->pages[0].texts().join("|").contains("Ana Sá"));
        QVERIFY(call.document->pages[0].texts().join("|").contains("0000001/24 a 0000010/24"));
        if (run == 0 && !qEnvironmentVariableIsEmpty("ZRM_SHOTS"))
            zrm::reports::renderPage(*call.document, 0, 110).save(qEnvironmentVariable("ZRM_SHOTS") + "/lrec.png");
        {
            // This connection ends with the inner braces, before the next run prints. The count
            // stays at 3 on the second run, not 6: bkrec is emptied before it is filled.
            zrm::Db db(d.dataDir());
            QCOMPARE(db.scalar("SELECT count(*) FROM " + db.ref("bkrec")).toLongLong(), 3);
        }
        // Back on the same line, the list focused.
        QCOMPARE(d.focused(), QStringLiteral("Grid1"));
        // The selection is still on row 1, which is why the second run can click "Comprovativo"
        // without choosing the line again.
        QCOMPARE(d.get<zrm::QueryList>("Grid1")->currentRow(), 1);
    }
}

// Calls the receipt code without a form, with no club row and a member number that isn't
// registered. Missing text must come out blank and missing numbers as 0, with the receipt still
// made. The driver supplies the data folder and records the report.
void AccountsTest::receiptNoClubRow()
{
    FormDriver d;
    QVERIFY(d.exec("DELETE FROM socio"));
    zrm::Db db(d.dataDir());
    zrm::receipt::Request r;
    r.templateName = "LREC";
    r.socio = 77;     // not in the register: blank member values
    r.docPag = 5;
    r.dataPag = QDate(2024, 5, 1);
    // The caller builds this row itself, 12.00 for one month's dues, so nothing has to exist in
    // the payments table.
    r.rows << zrm::receipt::duesRow(77, zrm::Decimal(12, 2), 5, QDate(2024, 5, 1), zrm::receipt::monthlyText(3, 2024));
    QVERIFY(zrm::receipt::print(db, r));
    const auto &call = d.reports().last();
    QCOMPARE(call.param("empresa_nome").toString(), QString());
    QCOMPARE(call.param("empresa_cod_post1").toLongLong(), 0);
    // 0 rather than 77: the number printed is the one found in the register, not the one in the
    // request.
    QCOMPARE(call.param("socio_numero").toLongLong(), 0);
    QCOMPARE(call.param("socio_nome").toString(), QString());
    QCOMPARE(call.rows.size(), 1);
    // The month takes two places, so 3 is preceded by an extra blank; month 12 in receiptHelpers
    // fills both.
    QCOMPARE(call.rows[0].value("descricao").toString().trimmed(), QStringLiteral("Quota do mês  3/2024"));
    QVERIFY2(call.error.isEmpty(), qPrintable(call.error));
}

void AccountsTest::receiptHelpers()
{
    QCOMPARE(zrm::receipt::monthlyText(12, 2024), QStringLiteral("Quota do mês 12/2024"));
    QCOMPARE(zrm::receipt::federationText(2024), QStringLiteral("Quota da federação do ano 2024"));
    QCOMPARE(zrm::receipt::insuranceText(2025), QStringLiteral("Seguro Desportivo do ano 2025"));
    FormDriver d;
    zrm::Db db(d.dataDir());
    // With no payments in the table, numbering starts at 1.
    QCOMPARE(zrm::receipt::nextDocNumber(db, "cp_pag"), 1);
    addRow(d, "quotas", {{"socio", 1}, {"ano", 2024}, {"mes", 1}, {"doc_pag", 57}});
    // Numbering runs across members and years: 103 from 2023 counts although the 2024 row has 57.
    addRow(d, "quotas", {{"socio", 2}, {"ano", 2023}, {"mes", 1}, {"doc_pag", 103}});
    // The last argument keeps this row out of the count. Its 200 is passed over, and the highest
    // of the others, 103, gives 104.
    addRow(d, "quotas", {{"socio", 2}, {"ano", 2023}, {"mes", 2}, {"doc_pag", 200}}, true);
    QCOMPARE(zrm::receipt::nextDocNumber(db, "quotas"), 104);
    // A name that can't be a table gets the same answer as an empty table.
    QCOMPARE(zrm::receipt::nextDocNumber(db, "bad name;"), 1);
}

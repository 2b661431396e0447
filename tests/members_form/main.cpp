/*
 * Supplies what the member form tests share: the rows they start from, the keyed step that loads a
 * member into the open form, and the program entry that runs the test class. The tests call
 * fixture before they open the form, then typeNumber once or more on the open form.
 */
#include "members_form_test.h"

#include "platform/db.h"
#include "ui/form.h"

#include <QDate>
#include <QDir>
#include <QMdiSubWindow>
#include <QTest>

void fixture(FormDriver &d, bool noProposer)
{
    addRow(d, "associ", {{"codigo", 1}, {"nome", "Lisboa"}});
    addRow(d, "associ", {{"codigo", 3}, {"nome", "Porto"}});
    addRow(d, "colect", {{"associ", 3}, {"codigo", "ABC"}, {"nome", "Os Unidos"}});
    addRow(d, "colect", {{"associ", 1}, {"codigo", "XYZ"}, {"nome", "Lisboetas"}});
    // Category 1 "Efectivo" comes with the installation.
    addRow(d, "categ", {{"codigo", 2}, {"nome", "Juvenil"}, {"paga", "N"}});
    addRow(d, "tconcorr", {{"numero", 10}, {"nome", "Ana Silva"}, {"morada_1", "Rua A, 1"}, {"cod_post1", 4000},
                           {"cod_post2", "045"}, {"localidade", "Porto"}, {"associacao", 3}, {"colectivid", "ABC"},
                           {"categ", 1}, {"data_adm", QDate(2015, 2, 1)}, {"quota", "2.50"}, {"quotaf", "30.00"},
                           {"seguro", "12.75"}, {"fed", 1234}, {"activo", "S"}, {"participa", "S"},
                           {"meridiana", 4567}});
    addRow(d, "tconcorr", {{"numero", 20}, {"nome", "Bruno Costa"}, {"associacao", 1}, {"colectivid", "XYZ"},
                           {"categ", 2}, {"data_adm", QDate(2018, 5, 3)}, {"socpro", noProposer ? 0 : 10},
                           {"activo", "S"}});
    // Member 5 is written last but has the lowest number, so number order differs from insertion
    // order.
    addRow(d, "tconcorr", {{"numero", 5}, {"nome", "Carla"}, {"associacao", 3}, {"colectivid", "ABC"}, {"categ", 1},
                           {"data_adm", QDate(2010, 1, 1)}, {"activo", "N"}});
}

bool typeNumber(FormDriver &d, qint64 n)
{
    // Stops on the "novo" button, not on an edit control, so the look-up runs and the form stays
    // out of the edit state.
    return d.replace("xnumero", QString::number(n)) && d.focus("novo");
}

QTEST_MAIN(MembersFormTest)

#pragma once
// Tests of the club set-up forms, driven through their named controls.
#include "platform/table.h"
#include "support/formdriver.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Rows written through the table layer (stored as the forms store them).
// deleted: the row is written and then soft-deleted.
// The live rows of a table, as `column` values in key order (texts trimmed).
QStringList liveValues(FormDriver &d, const QString &table, const QString &column, const QString &orderBy);
// A screenshot of the open form for a look at the layout (ZRM_SHOTS=<folder>).

class SetupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    // report templates

    // the cycle with the member form's settings
    void cycle_memberSettings();

    // associ
    void associ_lookUp();
    void associ_entryCheck();
    void associ_saveNewAndChanged();
    void associ_undo();
    void associ_deleteNo();
    void associ_deleteGuard();
    void associ_browse();
    void associ_print();
    void associ_secondCopy();
    void associ_shot();

    // colect
    void colect_lookUp();
    void colect_entryChecks_data();
    void colect_entryChecks();
    void colect_saveAndUndo();
    void colect_delete();
    void colect_picker();
    void colect_browse();
    void colect_print();
    void colect_shot();

    // categ
    void categ_lookUp();
    void categ_entryCheck();
    void categ_systemCategory();
    void categ_saveAndUndo();
    void categ_delete();
    void categ_browseAndPrint();

    // cus_pro
    void cus_pro_lookUp();
    void cus_pro_entryCheck_data();
    void cus_pro_entryCheck();
    void cus_pro_internalCodes();
    void cus_pro_below100();
    void cus_pro_movementGuards();
    void cus_pro_delete();
    void cus_pro_picker();
    void cus_pro_print();

    // socio
    void socio_emptyTable();
    void socio_pickAndSave();
    void socio_missingLogoAndTwoRows();
    void socio_undoAndSair();

    // user
    void user_storedName();
    void user_checks_data();
    void user_checks();
    void user_answerNo();
    void user_save();
};

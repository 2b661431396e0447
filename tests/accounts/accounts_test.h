/*
 * Declares the Qt Test class for the member-account forms and the helpers that seed and read their
 * rows. Qt Test finds the private slots by name and runs them in the order declared, so adding a
 * test means adding a slot here and its body in a .cpp. A slot ending in _data supplies the rows
 * for the slot without that suffix.
 */
#pragma once
#include "support/formdriver.h"
#include "platform/table.h"

#include <QObject>
#include <QtTest>

// Fixture helpers of the member-account tests.
void addMember(FormDriver &d, qint64 numero, const QString &nome);
// A movement written straight into cp_socio.
void addMovement(FormDriver &d, qint64 socio, qint64 doc, qint64 codigo, const QString &total,
                 const QString &a1 = {}, const QString &a2 = {}, const QString &vpago = QStringLiteral("0"),
                 bool deleted = false, const QDate &data = QDate(2024, 1, 10));
// Returns one map per row, keyed by column name, in rowid order unless another order is given.
QList<QVariantMap> liveMovements(FormDriver &d, const QString &orderBy = QStringLiteral("rowid"));

class AccountsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, and again before each data row, so anything
    // done here is repeated for them.
    void init();

    // cp_socio
    void movementNewMemberGoesToEntry();
    void movementSaveAndNumbering();
    // Runs once before movementCodeRules, which is then run for each row added here.
    void movementCodeRules_data();
    void movementCodeRules();
    void movementGuardarChecks_data();
    void movementGuardarChecks();
    void movementRingOverlap_data();
    void movementRingOverlap();
    void movementRingsOnlyFor111();
    void movementChangeRenumbers();
    void movementPaidRefused();
    void movementAnular();
    void movementNotMemberOpensPicker();
    void movementSairDuringChange();
    void movementRefreshOnOpen();
    void movementEmptyList();
    void movementEmptyRegister();
    void movementNegativeRefused_data();
    void movementNegativeRefused();
    void accountFormsHaveIcon_data();
    void accountFormsHaveIcon();

    // cp_pag
    void paymentPartAndFull();
    void paymentOverBalanceRefused();
    void paymentDocNumberRules();
    void paymentNothingOpen();
    void paymentAnular();
    void paymentMovementGone();
    void paymentPickerFromLines();
    void paymentNumberGivenAgain();
    void paymentLinesOfMemberOnly();
    void paymentSecondWindow();

    // receipts
    void receiptRowsAndParams();
    void receiptNoClubRow();
    void receiptHelpers();

    // lcc
    void statementDebts_data();
    void statementDebts();
    void statementChecks();
    void statementEmptyRegister();
    void statementPickerEmptied();
    void statementPicker();

    // cp_socio_seg
    void olderPayAndReceipt();
    void olderChecks();
    void olderPaidChange();

    void screenshots();
};

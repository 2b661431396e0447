#pragma once
// Tests of the member look-ups and printing forms (con_nlf, con_nome,
// lconcorr, mailing, lcs), driven through their named controls.
#include "platform/table.h"
#include "reports/recorder.h"
#include "support/formdriver.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// A row written through the table layer; deleted: written, then soft-deleted.
// A member with the columns the forms read (more through `extra`).
void addMember(FormDriver &d, qint64 numero, const QString &nome, const zrm::Table::Values &extra = {},
               bool deleted = false);
// The club's own row.
void addClub(FormDriver &d, const QString &nome, const QString &imagem = {}, const QString &imp_i = "S");
// The `numero` of each recorded row, in order.
QList<qint64> numbers(const zrm::reports::RecordingService::Call &call);
// A screenshot of the open form (ZRM_SHOTS=<folder>).

class MembersPrintTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    // con_nlf
    void nlf_lists();
    void nlf_lists_data();
    void nlf_nobody();
    void nlf_activatedAgain();
    void nlf_realPreview();
    // con_nome
    void nome_finds();
    void nome_finds_data();
    void nome_fillsScratch();
    void nome_blank();
    void nome_secondConfirmation();

    // lconcorr
    void lcon_defaults();
    void lcon_print();
    void lcon_print_data();
    void lcon_checks();
    void lcon_checks_data();
    void lcon_names();
    void lcon_resetByHand();
    void lcon_spreadsheet();
    void lcon_spreadsheetEmptyAndBadName();
    void lcon_noMembers();
    void lcon_namesInPortugueseOrder();
    void lcon_rowsAsTheCursorReadsThem();
    void lcon_unreadableRegister();

    // mailing
    void mail_defaults();
    void mail_print();
    void mail_print_data();
    void mail_checks();
    void mail_labelSheet();
    void mail_noMembers();

    // lcs
    void lcs_refusesUnknown();
    void lcs_card();
    void lcs_tifPhoto();
    void lcs_cardWithoutOptions();
    void lcs_picker();
    void lcs_noMembers();

    // every form in a real window
    void shots();
};

#pragma once
// Tests of the dues forms (quotas, quotasf, quotass) and of their paid/unpaid
// lists (lpag_sn, lpag_snf, lpag_sns), driven through their named controls.
#include "platform/table.h"
#include "reports/recorder.h"
#include "support/formdriver.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// A row written through the table layer; deleted: written, then soft-deleted.
// A member who pays everything (active, category 1, 2.50 a month, 30.00 and
// 12.75 a year); `extra` overrides or adds columns.
void addMember(FormDriver &d, qint64 numero, const QString &nome, const zrm::Table::Values &extra = {},
               bool deleted = false);
// Category 2 "Honorário", which pays nothing.
void addFreeCategory(FormDriver &d);
// quotas: types the year, then the member, and leaves the member field.
bool openMonths(FormDriver &d, int ano, qint64 socio);
// quotasf / quotass: types the year and leaves it.
bool openYear(FormDriver &d, int ano);
// The stored rows of a dues table (socio, ano, mes, valor in cents, doc_pag, data_pag), in key order.
QList<QVariantMap> duesRows(FormDriver &d, const QString &table, const QString &where = {},
                            const QVariantList &binds = {});
// The `numero` of each recorded row, in order.
QList<qint64> numbers(const zrm::reports::RecordingService::Call &call);
// A screenshot of the open form (ZRM_SHOTS=<folder>).

class DuesTest : public QObject {
    Q_OBJECT
private slots:
    void init();

    // quotas
    void quotas_opens();
    void quotas_createsMonths();
    void quotas_refuses();
    void quotas_refuses_data();
    void quotas_reopenRefreshesUnpaid();
    void quotas_years();
    void quotas_years_data();
    void quotas_payMonth();
    void quotas_payYear();
    void quotas_cancelAndChange();
    void quotas_saveNeedsDocAndDate();
    void quotas_undoAndButtons();
    void quotas_unknownMemberAndPicker();
    void quotas_sairSteps();
    void quotas_staleEntry();

    // quotasf / quotass
    void yearly_rebuild();
    void yearly_rebuild_data();
    void yearly_years();
    void yearly_years_data();
    void yearly_payChangeCancel();
    void yearly_payChangeCancel_data();
    void yearly_receiptSharedDocument();
    void yearly_otherYearsUntouched();
    void yearly_sair();
    void yearly_staleEntry();
    void yearly_staleEntry_data();

    // lpag_sn / lpag_snf / lpag_sns
    void lists_defaults();
    void lists_run();
    void lists_run_data();
    void lists_checks();
    void lists_checks_data();
    void lists_monthCheckOnYear();
    void lists_noMembers();
    void lists_speed();

    // every form in a real window
    void shots();
};

#pragma once
// The recording double of the report service, for tests of printing forms:
//
//   zrm::reports::RecordingService rec;
//   zrm::reports::ServiceScope scope(&rec);
//   ... click "Imprimir" ...
//   QCOMPARE(rec.count(), 1);
//   QCOMPARE(rec.last().templateName, QString("lassoci"));
//   QCOMPARE(rec.last().rows.size(), 3);
//   QCOMPARE(rec.last().param("nome_socio").toString(), QString("Clube"));
//   QVERIFY(rec.last().document);                       // laid out for real
//   QVERIFY(rec.last().document->pages[0].texts().contains("Associação 1"));
//
// Each call records the template name, the rows, the lookup, a snapshot of
// every public value of the store (the report parameters) at the moment of the
// call, and, when the template exists and lays out, the laid-out document
// (else `error` says why). Related rows are asked of the form's lookup while
// it lays out, that is while the form is still there.
#include "reports/document.h"
#include "reports/service.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <optional>

namespace zrm::reports {

class RecordingService : public Service {
public:
    struct Call {
        QString templateName;
        QList<Row> rows;
        Lookup lookup;
        QHash<QString, QVariant> params;   // names in lower case
        std::optional<Document> document;
        QString error;

        QVariant param(const QString &name) const { return params.value(name.toLower()); }
        bool hasParam(const QString &name) const { return params.contains(name.toLower()); }
    };

    bool preview(const QString &templateName, const Data &data) override;

    // Lay each call's template out as it is recorded (on by default).
    void setLayOut(bool on) { layOut_ = on; }

    const QList<Call> &calls() const { return calls_; }
    int count() const { return int(calls_.size()); }
    const Call &last() const { return calls_.last(); }
    void clear() { calls_.clear(); }

private:
    QList<Call> calls_;
    bool layOut_ = true;
};

} // namespace zrm::reports

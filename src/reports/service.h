#pragma once
// The report service the printing forms call. A form sets the report
// parameters (zrm::Store), gathers its rows in order and previews its template:
//
//   setPub("nome_socio", socio.str("nome"));
//   zrm::reports::preview("lassoci", zrm::reports::rowsOf(associ));
//   zrm::reports::preview("lcon", rows, [&](const QString &rel, const Row &r) { ... });
//
// The call returns when the user closes the preview. A template that cannot be
// read or laid out shows its fault in a message box ("Aviso") and previews
// nothing. The service never changes a parameter: they keep their values after
// the preview until a form sets them again.
//
// Tests install a RecordingService (reports/recorder.h) in place of the preview.
#include "reports/data.h"

#include <QString>

namespace zrm::reports {

class Service {
public:
    virtual ~Service() = default;
    // true when the preview was shown (the recording double always answers true).
    virtual bool preview(const QString &templateName, const Data &data) = 0;
};

// The installed service (the preview dialog unless a test installed another).
Service &service();
// Installs a service (not owned; nullptr puts the real one back). Returns the previous one.
Service *setService(Service *s);

bool preview(const QString &templateName, const Data &data);
bool preview(const QString &templateName, const QList<Row> &rows, Lookup lookup = {});

// The real one: lays the template out and opens the modal PreviewDialog over
// the active window.
class PreviewService : public Service {
public:
    bool preview(const QString &templateName, const Data &data) override;
};

class ServiceScope {
public:
    explicit ServiceScope(Service *s) : previous_(setService(s)) {}
    ~ServiceScope() { setService(previous_); }
    ServiceScope(const ServiceScope &) = delete;
    ServiceScope &operator=(const ServiceScope &) = delete;

private:
    Service *previous_;
};

} // namespace zrm::reports

/*
 * Sends the free preview() calls to one replaceable service. service() picks the installed object
 * or, when none is set, a PreviewService that lays the template out and runs a modal dialog;
 * RecordingService stores the call instead.
 */
#include "reports/service.h"

#include "platform/store.h"
#include "reports/layout.h"
#include "reports/preview.h"
#include "reports/recorder.h"
#include "ui/dialogs.h"

#include <QApplication>

namespace zrm::reports {

namespace {
Service *&installed()
{
    // A local static is ready at first use, whatever the order in which other files' globals are
    // initialised.
    static Service *s = nullptr;
    return s;
}
} // namespace

Service &service()
{
    static PreviewService real;
    Service *s = installed();
    return s ? *s : real;
}

Service *setService(Service *s)
{
    Service *previous = installed();
    installed() = s;
    return previous;
}

bool preview(const QString &templateName, const Data &data) { return service().preview(templateName, data); }

bool preview(const QString &templateName, const QList<Row> &rows, Lookup lookup)
{
    return service().preview(templateName, Data(rows, std::move(lookup)));
}

bool PreviewService::preview(const QString &templateName, const Data &data)
{
    QString error;
    auto doc = layout(templateName, data, &error);
    // Without a document the user sees the layout error and no dialog is built.
    if (!doc) {
        dialogs().info(error);
        return false;
    }
    PreviewDialog dlg(std::move(*doc), QApplication::activeWindow());
    dlg.exec();
    return true;
}

bool RecordingService::preview(const QString &templateName, const Data &data)
{
    Call c;
    c.templateName = templateName;
    c.rows = data.rows;
    c.lookup = data.lookup;
    const Store &store = Store::instance();
    for (const QString &n : store.names())
        c.params.insert(n, store.value(n));
    // A failed layout still leaves a recorded call, with its error text filled in.
    if (layOut_)
        c.document = layout(templateName, data, &c.error);
    calls_.append(std::move(c));
    return true;
}

} // namespace zrm::reports

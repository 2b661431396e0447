#include "support/formdriver.h"

#include "ui/form.h"
#include "ui/mainwindow.h"

FormDriver::FormDriver(bool) {}
FormDriver::~FormDriver() = default;
QString FormDriver::home() const { return dir_.path(); }
QString FormDriver::dataDir() const { return dir_.path() + QStringLiteral("/data"); }
bool FormDriver::open(const QString &) { return false; }
bool FormDriver::open(zrm::Form *) { return false; }
zrm::Form *FormDriver::form() const { return nullptr; }
QWidget *FormDriver::widget(const QString &) const { return nullptr; }
bool FormDriver::focus(const QString &) { return false; }
bool FormDriver::tab(int) { return false; }
bool FormDriver::backtab(int) { return false; }
QString FormDriver::focused() const { return {}; }
bool FormDriver::type(const QString &, const QString &) { return false; }
bool FormDriver::replace(const QString &, const QString &) { return false; }
bool FormDriver::typeKeys(const QString &) { return false; }
bool FormDriver::key(int, Qt::KeyboardModifiers) { return false; }
bool FormDriver::click(const QString &) { return false; }
bool FormDriver::clickRow(const QString &, int) { return false; }
bool FormDriver::doubleClickRow(const QString &, int) { return false; }
bool FormDriver::selectPage(const QString &, const QString &) { return false; }
QStringList FormDriver::takeMessages() { QStringList m = messages(); clearMessages(); return m; }
QString FormDriver::text(const QString &) const { return {}; }
QVariant FormDriver::value(const QString &) const { return {}; }
bool FormDriver::isEnabled(const QString &) const { return false; }
bool FormDriver::isVisible(const QString &) const { return false; }
void FormDriver::settle() {}
QList<QVariantMap> FormDriver::rows(const QString &, const QVariantList &) const { return {}; }
QVariant FormDriver::scalar(const QString &, const QVariantList &) const { return {}; }
bool FormDriver::exec(const QString &, const QVariantList &) const { return false; }
void FormDriver::closeForm() {}
bool FormDriver::fault(const QString &m) { error_ = m; return false; }
bool FormDriver::ready(QWidget *, const QString &) { return false; }
QWidget *FormDriver::focusWidget() const { return nullptr; }

QList<QVariantMap> readRows(const QString &, const QString &, const QVariantList &) { return {}; }

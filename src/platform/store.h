#pragma once
// The process-wide store of public settings and report parameters.
// Names are matched without regard to case (they are variable names of the
// original program); values are QVariants: QString for texts, qint64 or
// zrm::Decimal-as-QString for numbers as the writer chooses, bool for logicals.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QHash>

namespace zrm {

class Store {
public:
    static Store &instance();

    bool contains(const QString &name) const;
    QVariant value(const QString &name, const QVariant &fallback = {}) const;
    QString text(const QString &name) const { return value(name).toString(); }
    void set(const QString &name, const QVariant &value);
    void remove(const QString &name);
    // Every name (in lower case) that begins with prefix, sorted.
    QStringList names(const QString &prefix = {}) const;
    // For tests: forget every value.
    void clear();

private:
    QHash<QString, QVariant> values_;
};

// Shorthands.
inline QVariant pub(const QString &name) { return Store::instance().value(name); }
inline void setPub(const QString &name, const QVariant &v) { Store::instance().set(name, v); }

} // namespace zrm

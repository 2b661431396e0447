/*
 * Keeps named values in one hash shared by the whole process. Names are lower-cased on the way in
 * and on look-up, so a value set as Ano is found as ANO.
 */
#include "platform/store.h"

#include <algorithm>

namespace zrm {

Store &Store::instance()
{
    static Store store;
    return store;
}

bool Store::contains(const QString &name) const { return values_.contains(name.toLower()); }

QVariant Store::value(const QString &name, const QVariant &fallback) const
{
    auto it = values_.constFind(name.toLower());
    return it == values_.cend() ? fallback : it.value();
}

void Store::set(const QString &name, const QVariant &value) { values_.insert(name.toLower(), value); }

void Store::remove(const QString &name) { values_.remove(name.toLower()); }

QStringList Store::names(const QString &prefix) const
{
    QStringList out;
    const QString p = prefix.toLower();
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        if (it.key().startsWith(p))
            out << it.key();
    // QHash iterates in no fixed order, so the sort gives callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

void Store::clear() { values_.clear(); }

} // namespace zrm

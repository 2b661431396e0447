/*
 * Keeps the form factories in one process-wide map keyed by lower-cased name, so lookups ignore
 * case. Static initialisers fill it through add; has, create and names only read it. create runs
 * the stored factory anew on each call, and names comes out sorted because std::map orders its
 * keys.
 */
#include "ui/registry.h"

#include <QDebug>
#include <map>

namespace zrm::registry {
namespace {
// Function-local: registrations run during static initialisation of the forms' units.
std::map<QString, Factory> &table()
{
    static std::map<QString, Factory> t;
    return t;
}
} // namespace

bool add(const QString &name, Factory factory)
{
    const QString key = name.toLower();
    if (key.isEmpty() || !factory)
        return false;
    // emplace does not overwrite, so the factory registered first stays in use.
    auto [it, inserted] = table().emplace(key, std::move(factory));
    if (!inserted)
        qWarning("zrm: form %s registered twice; the second one is ignored", qPrintable(key));
    return inserted;
}

bool has(const QString &name)
{
    return table().count(name.toLower()) > 0;
}

Form *create(const QString &name)
{
    auto it = table().find(name.toLower());
    return it == table().end() ? nullptr : it->second();
}

QStringList names()
{
    QStringList out;
    for (const auto &[k, f] : table())
        out << k;
    return out;
}

} // namespace zrm::registry

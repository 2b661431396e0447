/*
 * Keeps open tables under trimmed, lower-case aliases and closes them singly, all together, or all
 * but a named few. Each TableSet enters a shared list when made and leaves it when destroyed,
 * whatever its position, so the last entry is the newest living set, which tableclose uses when
 * given none.
 */
#include "progs/tableclose.h"

#include "platform/table.h"

#include <algorithm>

namespace zrm {

namespace {
std::vector<TableSet *> &liveSets()
{
    static std::vector<TableSet *> sets;
    return sets;
}

QString aliasKey(const QString &alias) { return alias.trimmed().toLower(); }
} // namespace

TableSet::TableSet(Db &db) : db_(db) { liveSets().push_back(this); }

TableSet::~TableSet()
{
    closeAll();
    auto &sets = liveSets();
    sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

Table &TableSet::open(const QString &alias, const QString &table, const QString &order)
{
    // The earlier table is gone before its successor is built. The returned reference survives
    // later openings, since the vector moves only the owning pointers.
    close(alias);
    tables_.emplace_back(aliasKey(alias), std::make_unique<Table>(db_, table, order));
    return *tables_.back().second;
}

Table *TableSet::get(const QString &alias) const
{
    const QString k = aliasKey(alias);
    for (const auto &t : tables_)
        if (t.first == k)
            return t.second.get();
    return nullptr;
}

QStringList TableSet::aliases() const
{
    QStringList out;
    for (const auto &t : tables_)
        out << t.first;
    return out;
}

void TableSet::close(const QString &alias)
{
    const QString k = aliasKey(alias);
    tables_.erase(std::remove_if(tables_.begin(), tables_.end(), [&](const auto &t) { return t.first == k; }),
                  tables_.end());
}

void TableSet::closeAll()
{
    // Last opened first, as a form's members are destroyed.
    while (!tables_.empty())
        tables_.pop_back();
}

TableSet *TableSet::current()
{
    auto &sets = liveSets();
    return sets.empty() ? nullptr : sets.back();
}

void tableclose(const QVariantList &keep, TableSet *set)
{
    if (!set)
        set = TableSet::current();
    if (!set)
        return;
    if (keep.isEmpty() || keep.first().typeId() != QMetaType::QString) {
        set->closeAll();
        return;
    }
    QStringList kept;
    // Later elements that are not text are skipped.
    for (const QVariant &v : keep)
        if (v.typeId() == QMetaType::QString)
            kept << aliasKey(v.toString());
    // aliases() returns a separate list, so closing tables inside the loop does not disturb it.
    for (const QString &alias : set->aliases())
        if (!kept.contains(alias))
            set->close(alias);
}

} // namespace zrm

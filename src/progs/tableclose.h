#pragma once
// tableclose: closes the tables of a set of open tables, keeping some by alias.
// Nothing in the program calls it; it is kept for the forms' "close all but"
// needs.
//
//   zrm::TableSet set(db);
//   set.open("socio", "tconcorr", "tconcorr");
//   set.open("cat", "categ", "categ");
//   zrm::tableclose({QStringLiteral("socio")}, set);   // closes "cat", keeps "socio"
//   zrm::tableclose({}, set);                          // closes every table
//
// When the first element of the keep list is a text, every table of the set
// whose alias is not in the list is closed (aliases without regard to case or
// surrounding blanks); otherwise (an empty list, a first element that is not a
// text) every table of the set is closed.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

namespace zrm {

class Db;
class Table;

// A set of open tables by alias over one connection (a form's private set).
class TableSet {
public:
    explicit TableSet(Db &db);
    ~TableSet();
    TableSet(const TableSet &) = delete;
    TableSet &operator=(const TableSet &) = delete;

    Db &db() const { return db_; }
    // Opens table under alias (closing an earlier table of that alias).
    Table &open(const QString &alias, const QString &table, const QString &order = {});
    Table *get(const QString &alias) const;      // nullptr when not open
    bool isOpen(const QString &alias) const { return get(alias) != nullptr; }
    QStringList aliases() const;                 // in opening order
    void close(const QString &alias);
    void closeAll();

    // The set made last among those still alive (the "current" set).
    static TableSet *current();

private:
    Db &db_;
    std::vector<std::pair<QString, std::unique_ptr<Table>>> tables_;
};

// set == nullptr: the current set (nothing happens when there is none).
void tableclose(const QVariantList &keep, TableSet *set = nullptr);
inline void tableclose(const QVariantList &keep, TableSet &set) { tableclose(keep, &set); }

} // namespace zrm

#pragma once
// Internal: what the schema and scratch units may do on a connection beyond
// its public interface. Not for forms.
#include "platform/db.h"

namespace zrm {

struct DbAccess {
    static bool attach(Db &db, const QString &table, bool create) { return db.attach(table, create); }
    static bool detachOne(Db &db, const QString &schema) { return db.detachOne(schema); }
    static void reattachPinned(Db &db) { db.reattachPinned(); }
    static void fail(Db &db, const QString &m) { db.fail(m); }
    static QStringList attached(const Db &db) { return db.attached_; }
    static void emitDetaching(Db &db) { emit db.scratchDetaching(); }
    static void emitReplaced(Db &db) { emit db.scratchReplaced(); }
};

// Same folder, whatever the spelling of the path.
bool sameFolder(const QString &a, const QString &b);

} // namespace zrm

#pragma once
// zrm::Db — one form's private set of open tables: its own SQLite connection
// (a QSqlDatabase with a unique connection name) on data/tlw.db, closed with
// the form. Create one as a member of the form, BEFORE its zrm::Table members
// (members are destroyed in reverse order: tables first, then the connection).
//
//   zrm::Db db;                                   // on paths::dataFolder()
//   zrm::Table socios(db, "tconcorr", "tconcorr");
//   QSqlQuery q = db.exec("SELECT count(*) FROM " + db.ref("quotas") + " WHERE _deleted=0 AND socio=?", {n});
//
// Scratch tables (`bk...`) are each their own file data/<name>.db, ATTACHed to the
// connection under their own name when first used (zrm::Table does it; for your
// own SQL call db.ref(name) or db.use(name) first). SQLite allows at most 10
// attached files per connection, so they are attached on demand and a scratch
// file no open Table uses may be detached again to make room.
// ATTACH is refused inside a transaction: make sure the scratch tables an action
// uses are open (a Table on them, or db.use(name)) before its zrm::Transaction.
// Every SQL text a form writes uses db.ref(table) for table names and binds
// every value (never puts outside text into SQL); column names are written
// quoted ("order" is a column of tconfig). Remember the hidden column:
// WHERE "_deleted" = 0 hides deleted rows as the Table cursor does.
//
// PRAGMAs: journal_mode=DELETE, synchronous=FULL, foreign_keys=ON on tlw.db; a
// scratch file, rebuilt from its template at each start, journal_mode=MEMORY,
// synchronous=OFF and a 32 MB page cache.
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QHash>

class QSqlError;

namespace zrm {

// The order of people's and clubs' names, as a Portuguese reader expects:
// accents and case folded first, then the exact text to break ties (so two
// different names never compare equal). Every connection registers it under
// kNameCollation; the name tags' indexes are built with it.
inline constexpr const char *kNameCollation = "zrm_nome";
int compareNames(QStringView a, QStringView b);
// Registers the collation on an open connection (Db does it on its own).
bool registerCollations(const QSqlDatabase &db);
// `column` in the order of names, for ORDER BY texts: "nome" COLLATE zrm_nome.
QString byName(const QString &column);

// What the user reads when the database refuses a read or a write: the
// driver's own text is English and technical. `table` names the table when
// it helps ("" for the data as a whole).
QString errorText(const QSqlError &error, const QString &table = {});

class Db : public QObject {
    Q_OBJECT
public:
    enum class Open { Existing, Create };
    Db();                                       // on paths::dataFolder()
    // Open::Existing fails (isOpen() false, lastError()) when data/tlw.db is missing;
    // Open::Create makes an empty one (the data folder maker uses it).
    explicit Db(const QString &dataDir, Open mode = Open::Existing);
    ~Db() override;
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    bool isOpen() const;
    QString lastError() const { return error_; }
    // The same, naming the table the failed statement was about.
    QString lastErrorOn(const QString &table) const;
    QString dataDir() const { return dataDir_; }
    QString connectionName() const { return name_; }
    QSqlDatabase sql() const { return db_; }    // for QSqlQuery / QSqlQueryModel

    // The quoted, schema-qualified name of a table for SQL text:
    // "main"."tconcorr", "bklcp"."bklcp" (attaching the scratch file when needed).
    // Empty when the name is not a valid table name or a scratch file is missing.
    QString ref(const QString &table);
    // Makes sure the table can be used on this connection (attaches a scratch file).
    bool use(const QString &table);
    // Whether the table exists (a scratch table: its file data/<name>.db exists and holds it).
    bool exists(const QString &table);

    // Runs one statement with bound values. On failure returns an inactive query,
    // sets lastError() and, when given, *ok = false.
    QSqlQuery exec(const QString &sqlText, const QVariantList &binds = {}, bool *ok = nullptr);
    // First column of the first row (invalid QVariant when no row or on failure).
    QVariant scalar(const QString &sqlText, const QVariantList &binds = {});

    bool inTransaction() const { return txDepth_ > 0; }

    // File of a scratch table and of its template.
    QString scratchFile(const QString &table) const;     // <data>/<name>.db
    QString templateFile(const QString &table) const;    // <data>/bk/<name>.db
    QString mainFile() const;                            // <data>/tlw.db

    // Every live connection (in creation order), for scratch::repoe_bks.
    static QList<Db *> live();

    // Detaches every scratch file (false when a transaction is open or a
    // statement still reads one); attached again lazily by the next use.
    bool detachScratch();

signals:
    // Around a replacement of the scratch files (scratch::repoe_bks): a model
    // over a scratch table must clear() itself on scratchDetaching and re-run its
    // query on scratchReplaced.
    void scratchDetaching();
    void scratchReplaced();

private:
    friend class Table;
    friend class Transaction;
    friend struct DbAccess;
    bool attach(const QString &table, bool create = false);
    bool detachOne(const QString &schema);
    void reattachPinned();
    void pin(const QString &table);
    void unpin(const QString &table);
    void fail(const QString &message);
    void fail(const QSqlError &error);

    QString dataDir_;
    QString name_;
    QSqlDatabase db_;
    QString error_;
    QString sqlError_;               // the driver's code of the last failure, when it was the database's
    int txDepth_ = 0;
    QStringList attached_;           // attached scratch schemas, least recently attached first
    QHash<QString, int> pins_;       // scratch table -> open Tables on it
};

// RAII guard: every user action that writes is one transaction.
//
//   zrm::Transaction tx(db);
//   if (!t.replace({...}) || !other.append({...})) return;   // rolled back
//   if (!tx.commit()) { show db.lastError(); }
//
// Rolled back in the destructor unless commit() succeeded. Nests through
// savepoints: an inner guard's rollback undoes only its own part.
class Transaction {
public:
    explicit Transaction(Db &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    bool ok() const { return begun_; }           // false when BEGIN failed
    bool commit();
    void rollback();

private:
    Db &db_;
    bool begun_ = false;
    bool done_ = false;
    int level_ = 0;
};

} // namespace zrm

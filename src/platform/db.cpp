/*
 * Gives each Db its own named SQLite connection and records on it which scratch files are
 * attached, how many open tables pin each one and how deep its transactions nest. Table names pass
 * through use(), which sends scratch names to attach(); ref() and exists() build on that. The
 * three records limit one another: a pinned file is not chosen for eviction, and no new file is
 * attached or detached while a transaction is open. Transaction changes the depth directly as a
 * friend, with BEGIN outermost and savepoints inside. The ordering of names in compareNames() is
 * also handed to SQLite as a collation, so C++ and SQL sort alike.
 */
#include "platform/db.h"
#include "platform/catalog.h"
#include "platform/db_access.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <array>
#include <cstring>

namespace zrm {

namespace {

// SQLite's limit on attached files (Debian builds it with 10).
constexpr int kMaxAttached = 10;

// A function-local static is built on first call, so even a Db created during static
// initialisation finds the list ready.
QList<Db *> &registry()
{
    static QList<Db *> all;
    return all;
}

// Lets a keyword such as order stand as an identifier. A double quote inside the name is not
// doubled, so the name must not contain one.
QString quoted(const QString &ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

// A name's character as the first pass compares it: without its accent, in
// lower case. The letters of Portuguese names are worked out once.
char32_t foldSlow(char32_t c)
{
    // Canonical decomposition puts the base letter first and its accents after it, so the first
    // unit is enough: "Ã" becomes "A" plus a combining tilde, which then folds to "a".
    const QString d = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    const char32_t base = d.isEmpty() ? c : d.at(0).unicode();
    return QChar::toCaseFolded(base);
}

char32_t folded(char32_t c)
{
    // Built on the first call and read-only afterwards. It covers code points below U+0250;
    // anything higher is normalised on each call, which is slower but gives the same kind of
    // result.
    static const auto table = [] {
        std::array<char32_t, 0x250> t{};
        for (char32_t i = 0; i < t.size(); ++i)
            t[i] = i < 0x80 ? ((i >= 'A' && i <= 'Z') ? i + 32 : i) : foldSlow(i);
        return t;
    }();
    return c < table.size() ? table[c] : foldSlow(c);
}

bool isMark(char32_t c)
{
    const QChar::Category k = QChar::category(c);
    return k == QChar::Mark_NonSpacing || k == QChar::Mark_SpacingCombining || k == QChar::Mark_Enclosing;
}

// The next character of a name that counts in the first pass (an accent typed
// apart, a combining mark, folds away); 0 at the end.
char32_t nextFolded(QStringView s, qsizetype &i)
{
    while (i < s.size()) {
        char32_t c = s[i].unicode();
        // A valid surrogate pair is read as one code point and moves i by two; a lone surrogate
        // falls to the other branch and counts as itself.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(s[i], s[i + 1]);
            i += 2;
        } else {
            ++i;
        }
        if (c >= 0x80 && isMark(c))
            continue;
        return folded(c);
    }
    return 0;
}

// SQLite passes byte lengths and text that need not end in a zero, so la and lb are the only
// bounds. The ASCII path must order exactly as compareNames() does, because one index can mix both
// kinds of name. Existing indexes keep the order they were built with, so changing the ordering
// calls for a REINDEX.
int collateNames(void *, int la, const void *a, int lb, const void *b)
{
    // Most names are plain ASCII: compared on the bytes, no conversion.
    const auto *p = static_cast<const unsigned char *>(a);
    const auto *q = static_cast<const unsigned char *>(b);
    bool ascii = true;
    int folded = 0;
    for (int i = 0; ascii && i < la; ++i)
        ascii = p[i] < 0x80;
    for (int i = 0; ascii && i < lb; ++i)
        ascii = q[i] < 0x80;
    // The first differing folded letter decides, then the length, then the raw bytes. "Ana"
    // against "Ana Luis" gives 3 - 8, so the shorter comes first; "Ana" against "ANA" ties twice
    // and memcmp puts the capitals first.
    if (ascii) {
        const int n = qMin(la, lb);
        for (int i = 0; i < n && folded == 0; ++i) {
            const int x = (p[i] >= 'A' && p[i] <= 'Z') ? p[i] + 32 : p[i];
            const int y = (q[i] >= 'A' && q[i] <= 'Z') ? q[i] + 32 : q[i];
            folded = x - y;
        }
        if (folded == 0)
            folded = la - lb;
        if (folded == 0)
            folded = std::memcmp(p, q, size_t(n));
        return folded < 0 ? -1 : (folded > 0 ? 1 : 0);
    }
    const QString x = QString::fromUtf8(static_cast<const char *>(a), la);
    const QString y = QString::fromUtf8(static_cast<const char *>(b), lb);
    return compareNames(x, y);
}

} // namespace

// Walks both names by folded character and falls back to the exact text only on a full tie.
// "Álvaro" precedes "Alves" because a < e at the fourth letter; "José" and "Jose" tie, and the
// exact comparison then puts "Jose" first.
int compareNames(QStringView a, QStringView b)
{
    qsizetype i = 0, j = 0;
    for (;;) {
        const bool endA = i >= a.size(), endB = j >= b.size();
        const char32_t fa = endA ? 0 : nextFolded(a, i);
        const char32_t fb = endB ? 0 : nextFolded(b, j);
        if (fa != fb)
            return fa < fb ? -1 : 1;
        // Both sides gave 0, so both names ended together; a name that ends first gives 0 against
        // a letter and has already sorted lower.
        if (fa == 0)
            break;
    }
    const int exact = a.compare(b);
    return exact < 0 ? -1 : (exact > 0 ? 1 : 0);
}

bool registerCollations(const QSqlDatabase &db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // The cast below is valid only for the SQLite driver's own handle, so the type name is checked
    // before the pointer is read.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *handle = *static_cast<sqlite3 *const *>(h.data());
    return handle
        && sqlite3_create_collation_v2(handle, kNameCollation, SQLITE_UTF8, nullptr, collateNames, nullptr) == SQLITE_OK;
}

QString byName(const QString &column)
{
    return quoted(column) + QLatin1String(" COLLATE ") + QLatin1String(kNameCollation);
}

QString errorText(const QSqlError &error, const QString &table)
{
    if (!error.isValid())
        return {};
    bool isNumber = false;
    // The low byte is the primary result code; extended codes carry detail above it. For example
    // 517 (256 * 2 + 5) becomes 5, SQLITE_BUSY, and reaches the right case below.
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xff;
    const QString t = table.toLower();
    if (!isNumber)
        return t.isEmpty() ? QStringLiteral("Não foi possível ler ou gravar os dados.")
                           : QStringLiteral("Não foi possível ler ou gravar a tabela %1.").arg(t);
    switch (code) {
    case SQLITE_FULL:
        return t.isEmpty() ? QStringLiteral("O disco está cheio: não há espaço para gravar os dados.")
                           : QStringLiteral("O disco está cheio: não há espaço para gravar a tabela %1.").arg(t);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return t.isEmpty() ? QStringLiteral("A pasta dos dados só permite leitura: não é possível gravar.")
                           : QStringLiteral("A pasta dos dados só permite leitura: não é possível gravar a tabela %1.").arg(t);
    case SQLITE_CANTOPEN:
        return t.isEmpty() ? QStringLiteral("Não é possível abrir os ficheiros de dados.")
                           : QStringLiteral("Não é possível abrir a tabela %1.").arg(t);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return t.isEmpty() ? QStringLiteral("Os dados estão a ser usados por outro programa. Tente de novo.")
                           : QStringLiteral("A tabela %1 está a ser usada por outro programa. Tente de novo.").arg(t);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return t.isEmpty() ? QStringLiteral("Os ficheiros de dados estão danificados.")
                           : QStringLiteral("O ficheiro da tabela %1 está danificado.").arg(t);
    case SQLITE_IOERR:
        return t.isEmpty() ? QStringLiteral("Erro do disco ao ler ou gravar os dados.")
                           : QStringLiteral("Erro do disco ao ler ou gravar a tabela %1.").arg(t);
    default:
        return t.isEmpty() ? QStringLiteral("Não foi possível ler ou gravar os dados (erro %1).").arg(code)
                           : QStringLiteral("Não foi possível ler ou gravar a tabela %1 (erro %2).").arg(t).arg(code);
    }
}

bool sameFolder(const QString &a, const QString &b)
{
    // Canonical paths resolve symbolic links but are empty for a path that does not exist. If
    // either is empty, the comparison falls back to cleaned absolute paths, which leaves links
    // unresolved.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

Db::Db(const QString &dataDir, Open mode) : dataDir_(QDir::cleanPath(dataDir))
{
    static quint64 counter = 0;
    name_ = QStringLiteral("zrm_db_%1").arg(++counter);
    // Registered before anything can fail, so live() also lists objects whose connection did not
    // open; isOpen() tells them apart.
    registry().append(this);
    // SQLite would create a missing file on opening, so Existing has to check first. Returning
    // here leaves db_ invalid, which isOpen() and the destructor both test.
    if (mode == Open::Existing && !QFileInfo::exists(mainFile())) {
        error_ = QStringLiteral("Não existe a base de dados %1.").arg(QDir::toNativeSeparators(mainFile()));
        return;
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db_.setDatabaseName(mainFile());
    // Has to be set before open() to take effect. A locked file is then retried for up to two
    // seconds before the statement fails as busy.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    if (!db_.open()) {
        error_ = errorText(db_.lastError());
        return;
    }
    registerCollations(db_);
    for (const char *p : {"PRAGMA journal_mode=DELETE", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"}) {
        QSqlQuery q(db_);
        if (!q.exec(QString::fromLatin1(p))) {
            error_ = errorText(q.lastError());
            db_.close();
            return;
        }
    }
}

Db::~Db()
{
    registry().removeAll(this);
    if (db_.isValid()) {
        db_.close();
        // Qt expects no QSqlDatabase copy to remain when the connection is removed, so the member
        // is emptied first. Queries and copies got from sql() should be gone by then too.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
}

bool Db::isOpen() const { return db_.isValid() && db_.isOpen(); }

QString Db::scratchFile(const QString &t) const { return dataDir_ + QLatin1Char('/') + t.toLower() + QLatin1String(".db"); }
QString Db::templateFile(const QString &t) const
{
    return dataDir_ + QLatin1String("/bk/") + t.toLower() + QLatin1String(".db");
}
QString Db::mainFile() const { return dataDir_ + QLatin1String("/tlw.db"); }

// Returns a copy of the list, so creating or destroying a Db while walking it does not disturb the
// loop, though a pointer to a destroyed one is stale.
QList<Db *> Db::live() { return registry(); }

void Db::fail(const QString &m)
{
    error_ = m;
    // Clearing the code marks the message as not coming from the driver, so lastErrorOn() returns
    // it unchanged instead of rewording an older database failure.
    sqlError_.clear();
}

void Db::fail(const QSqlError &e)
{
    error_ = errorText(e);
    sqlError_ = e.nativeErrorCode();
}

QString Db::lastErrorOn(const QString &table) const
{
    if (sqlError_.isEmpty())
        return error_;
    // Rebuilds an error from the stored code alone, which is all errorText() needs to word the
    // message again with the table's name.
    return errorText(QSqlError(QString(), QString(), QSqlError::StatementError, sqlError_), table);
}

// Returns true at once for a file already attached, even inside a transaction; only a new
// attachment is refused there. With create false the file must exist, since ATTACH would otherwise
// make an empty one.
bool Db::attach(const QString &table, bool create)
{
    const QString name = table.toLower();
    if (!catalog::validName(name) || !catalog::isScratch(name)) {
        fail(QStringLiteral("Nome de tabela inválido: %1").arg(table));
        return false;
    }
    if (attached_.contains(name))
        return true;
    if (!isOpen()) {
        fail(QStringLiteral("A base de dados não está aberta."));
        return false;
    }
    if (!create && !QFileInfo::exists(scratchFile(name))) {
        fail(QStringLiteral("Não existe a tabela %1.").arg(name));
        return false;
    }
    if (txDepth_ > 0) {
        fail(QStringLiteral("A tabela %1 tem de ser aberta antes da transacção.").arg(name));
        return false;
    }
    if (attached_.size() >= kMaxAttached) {
        // Make room: the least recently attached file that no open Table uses.
        QString victim;
        // The list is in order of attachment and later use does not move an entry. With ten
        // attached and the first pinned, the second is detached if it has no pin. A schema name
        // from ref() therefore holds only while its file stays attached, which a pin protects from
        // this step.
        for (const QString &s : std::as_const(attached_))
            if (pins_.value(s) == 0) {
                victim = s;
                break;
            }
        if (victim.isEmpty() || !detachOne(victim)) {
            fail(QStringLiteral("Demasiadas tabelas temporárias abertas ao mesmo tempo."));
            return false;
        }
    }
    QSqlQuery q(db_);
    // The file path can be bound as a value, but a schema name cannot, so it goes into the text
    // after the validName() check above.
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + quoted(name));
    q.addBindValue(scratchFile(name));
    if (!q.exec()) {
        fail(errorText(q.lastError(), name));
        return false;
    }
    q.finish();
    // Recorded only once ATTACH has succeeded, so the list matches what the connection really
    // holds.
    attached_.append(name);
    // A scratch file holds nothing lasting (each start copies it again from its
    // template): no fsync, its rollback journal in memory (a transaction still
    // rolls back), and a cache that holds a year's listing.
    for (const QString &p : {QStringLiteral("PRAGMA %1.journal_mode=MEMORY"), QStringLiteral("PRAGMA %1.synchronous=OFF"),
                             QStringLiteral("PRAGMA %1.cache_size=-32768")}) {
        QSqlQuery pq(db_);
        pq.exec(p.arg(quoted(name)));
    }
    return true;
}

bool Db::detachOne(const QString &schema)
{
    // Detaching something not attached counts as success, so callers need not check first.
    if (!attached_.contains(schema))
        return true;
    if (txDepth_ > 0) {
        fail(QStringLiteral("Há uma transacção em curso."));
        return false;
    }
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("DETACH DATABASE ") + quoted(schema))) {
        fail(q.lastError());
        return false;
    }
    attached_.removeAll(schema);
    return true;
}

bool Db::detachScratch()
{
    // Works on a copy because detachOne() removes entries from attached_. It stops at the first
    // refusal, and the files detached before that stay detached.
    const QStringList all = attached_;
    for (const QString &s : all)
        if (!detachOne(s))
            return false;
    return true;
}

void Db::reattachPinned()
{
    // Pin counts outlive a detach, so they tell which files open tables still need. Files that do
    // not exist are passed over.
    for (auto it = pins_.cbegin(); it != pins_.cend(); ++it)
        if (it.value() > 0 && QFileInfo::exists(scratchFile(it.key())))
            attach(it.key());
}

void Db::pin(const QString &table) { ++pins_[table.toLower()]; }

void Db::unpin(const QString &table)
{
    auto it = pins_.find(table.toLower());
    // The entry goes when its count reaches zero, and an unpin without a matching pin does
    // nothing.
    if (it != pins_.end() && --it.value() <= 0)
        pins_.erase(it);
}

// For a lasting table this confirms only a valid name and an open connection, not that the table
// is there; exists() answers that.
bool Db::use(const QString &table)
{
    if (!catalog::validName(table)) {
        fail(QStringLiteral("Nome de tabela inválido: %1").arg(table));
        return false;
    }
    if (catalog::isScratch(table))
        return attach(table);
    return isOpen();
}

QString Db::ref(const QString &table)
{
    if (!use(table))
        return {};
    const QString name = table.toLower();
    return (catalog::isScratch(name) ? quoted(name) : QStringLiteral("\"main\"")) + QLatin1Char('.') + quoted(name);
}

bool Db::exists(const QString &table)
{
    if (!catalog::validName(table))
        return false;
    const QString name = table.toLower();
    // Tested before use() so that a missing scratch file is a plain "no" and leaves lastError() as
    // it was.
    if (catalog::isScratch(name) && !QFileInfo::exists(scratchFile(name)))
        return false;
    if (!use(name))
        return false;
    const QString schema = catalog::isScratch(name) ? quoted(name) : QStringLiteral("\"main\"");
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(schema));
    // The = comparison in sqlite_master respects case, so the lower-case name is bound.
    q.addBindValue(name);
    const bool found = q.exec() && q.next();
    // Ends the read at once; a statement still active on a scratch file would make a later DETACH
    // fail.
    q.finish();
    return found;
}

// A success does not clear lastError(), so ok is what tells the outcome of this call. The returned
// query can still be reading: finish or drop it before its scratch file is to be detached.
QSqlQuery Db::exec(const QString &sqlText, const QVariantList &binds, bool *ok)
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    bool good = q.prepare(sqlText);
    if (good) {
        for (const QVariant &b : binds)
            q.addBindValue(b);
        good = q.exec();
    }
    if (!good) {
        fail(q.lastError());
        if (ok)
            *ok = false;
        return QSqlQuery(db_);
    }
    if (ok)
        *ok = true;
    return q;
}

QVariant Db::scalar(const QString &sqlText, const QVariantList &binds)
{
    bool ok = false;
    QSqlQuery q = exec(sqlText, binds, &ok);
    QVariant v;
    if (ok && q.next())
        v = q.value(0);
    q.finish();
    return v;
}

// ---- Transaction ---------------------------------------------------------

Transaction::Transaction(Db &db) : db_(db)
{
    if (!db_.isOpen()) {
        db_.fail(QStringLiteral("A base de dados não está aberta."));
        return;
    }
    // The depth before this guard is its level: the outermost gets 0 and BEGIN, the next gets 1
    // and savepoint zrm_sp_1. Guards must end in reverse order of creation for the levels and
    // names to match.
    level_ = db_.txDepth_;
    QSqlQuery q(db_.db_);
    // IMMEDIATE takes the write lock at the start, so a database busy with another writer is
    // reported here and not halfway through the action.
    const QString sql = level_ == 0 ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT zrm_sp_%1").arg(level_);
    if (!q.exec(sql)) {
        db_.fail(q.lastError());
        return;
    }
    begun_ = true;
    ++db_.txDepth_;
}

Transaction::~Transaction()
{
    if (begun_ && !done_)
        rollback();
}

bool Transaction::commit()
{
    if (!begun_ || done_)
        return false;
    QSqlQuery q(db_.db_);
    const QString sql = level_ == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE zrm_sp_%1").arg(level_);
    if (!q.exec(sql)) {
        db_.fail(q.lastError());
        // A failed COMMIT can leave the transaction open, so it is undone explicitly. The error
        // was stored first and rollback() does not overwrite it.
        rollback();
        return false;
    }
    done_ = true;
    --db_.txDepth_;
    return true;
}

void Transaction::rollback()
{
    if (!begun_ || done_)
        return;
    QSqlQuery q(db_.db_);
    if (level_ == 0) {
        q.exec(QStringLiteral("ROLLBACK"));
    } else {
        q.exec(QStringLiteral("ROLLBACK TO zrm_sp_%1").arg(level_));
        // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack; RELEASE
        // removes it so that the next guard at this level can use the name again.
        q.exec(QStringLiteral("RELEASE zrm_sp_%1").arg(level_));
    }
    // Done whatever the statements returned: SQLite may already have rolled back by itself after a
    // serious error, and the depth must still come down or later attachments would be refused.
    done_ = true;
    --db_.txDepth_;
}

} // namespace zrm

/*
 * Brings the dBase files of another system's data folder into this database. load lists the files,
 * classify decides which table each stands for, and the size, time and hash kept in nxr_fich tell
 * which have changed. Loader::table drops, rebuilds and refills the table of a changed file;
 * tconfig instead goes to takeTconfig, which takes three values from it. The tables and their new
 * records share one transaction, so a file that fails undoes the ones before it. loadAtStart opens
 * the database, runs load on the folder that folder() finds, and returns text when there is
 * something to tell.
 */
#include "progs/racingload.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/ini.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/schema.h"
#include "platform/table.h"
#include "progs/champ.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>

#include <sqlite3.h>

#include <limits>

namespace zrm::racingload {

namespace {

// The columns that the racing operations read; a file without one of them
// cannot stand in for the table. The others (columns no rule reads, and the
// ones this system writes itself) are taken when the file has them.
QStringList required(const QString &catalogTable)
{
    // The argument is the catalog definition, so a zone copy such as tmovn is held to the list of
    // tmov. Loader::table and takeTconfig check the list before they change anything. A definition
    // without a list here requires nothing.
    if (catalogTable == QLatin1String("hmortas"))
        return {QStringLiteral("data"), QStringLiteral("hora")};
    if (catalogTable == QLatin1String("locals"))
        return {QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("grau1"), QStringLiteral("min1"),
                QStringLiteral("seg1"), QStringLiteral("grau2"), QStringLiteral("min2"), QStringLiteral("seg2"),
                QStringLiteral("meridiana"), QStringLiteral("perpendic")};
    if (catalogTable == QLatin1String("tsorteio")) {
        QStringList r;
        // Gives ano1, numero1 and so on up to ano5, numero5.
        for (int i = 1; i <= 5; ++i)
            r << QStringLiteral("ano%1").arg(i) << QStringLiteral("numero%1").arg(i);
        return r;
    }
    if (catalogTable == QLatin1String("tzonas"))
        return {QStringLiteral("zona"), QStringLiteral("nomezona")};
    if (catalogTable == QLatin1String("tenv"))
        return {QStringLiteral("ano"), QStringLiteral("numero"), QStringLiteral("associacao"),
                QStringLiteral("colectivid"), QStringLiteral("n_env"), QStringLiteral("n_envb")};
    if (catalogTable == QLatin1String("tmov"))
        return {QStringLiteral("ano"),       QStringLiteral("numero"),     QStringLiteral("associacao"),
                QStringLiteral("colectivid"), QStringLiteral("concorre"),  QStringLiteral("anilha"),
                QStringLiteral("oficial"),   QStringLiteral("participa"),  QStringLiteral("tipo1"),
                QStringLiteral("tipo2"),     QStringLiteral("tipo3"),      QStringLiteral("tipo7"),
                QStringLiteral("enviados"),  QStringLiteral("designados"), QStringLiteral("lgpombo"),
                QStringLiteral("horasolta"), QStringLiteral("horacheg"),   QStringLiteral("tempovoo"),
                QStringLiteral("media"),     QStringLiteral("distancia"),  QStringLiteral("av_at"),
                QStringLiteral("diasprova"), QStringLiteral("relog_ini"),  QStringLiteral("relog_fim"),
                QStringLiteral("correcao"),  QStringLiteral("c_geral"),    QStringLiteral("p_tipo1g"),
                QStringLiteral("p_tipo1t"),  QStringLiteral("p_tipo2g"),   QStringLiteral("p_tipo2t"),
                QStringLiteral("p_tipo21g"), QStringLiteral("p_tipo21t"),  QStringLiteral("p_tipo7g"),
                QStringLiteral("p_tipo8g")};
    if (catalogTable == QLatin1String("tpombos"))
        return {QStringLiteral("anilha"), QStringLiteral("numero"), QStringLiteral("sexo"),
                QStringLiteral("associacao"), QStringLiteral("colectivid")};
    if (catalogTable == QLatin1String("tpontosp"))
        return {QStringLiteral("tipo"), QStringLiteral("pepomg")};
    if (catalogTable == QLatin1String("bkconc"))   // a zone's competitors
        return {QStringLiteral("associacao"), QStringLiteral("colectivid"), QStringLiteral("numero")};
    if (catalogTable == QLatin1String("tconfig"))
        return {QStringLiteral("associacao"), QStringLiteral("anoepoca"), QStringLiteral("distrito")};
    return {};
}

const QStringList &plainTables()
{
    // The list does two jobs: a file with one of these base names is taken under that name, and
    // the position here is the loading order that load sorts by.
    static const QStringList t = {QStringLiteral("tzonas"),  QStringLiteral("hmortas"), QStringLiteral("locals"),
                                  QStringLiteral("tsorteio"), QStringLiteral("tenv"),   QStringLiteral("tpombos"),
                                  QStringLiteral("tpontosp"), QStringLiteral("tmov"),   QStringLiteral("tconfig")};
    return t;
}

// One file of the product's data folder that stands for one of our tables.
struct Source {
    QString file;        // its name as found
    QString shown;       // as the user knows it (C:\NXR2026\data\TMOV.DBF)
    QString path;
    // Stays empty for a file that stands for none of our tables, which is how load knows to pass
    // it over.
    QString table;       // our table ("tmovn")
    QString def;         // its catalog definition ("tmov", "bkconc")
    // Size and time are the first test for a change. Both come from the folder listing, before the
    // file is read.
    qint64 size = 0;
    QString time;        // last modification, UTC milliseconds
};

QString quoted(const QString &ident) { return QLatin1Char('"') + ident + QLatin1Char('"'); }

// What our table from the file's name: a table, a zone copy, nothing, or a
// name that would not make a safe zone table (error set). A zone code is what
// the zone operations take: one or two characters that make a valid table name.
bool classify(const QString &fileName, const QString &shown, Source &s, QString *error)
{
    const QString base = QFileInfo(fileName).completeBaseName().toLower();
    // "tconfig" also begins with "tcon", so whole names are matched before the zone prefixes are
    // tried.
    if (plainTables().contains(base)) {
        s.table = s.def = base;
        return true;
    }
    for (const char *prefix : {"tmov", "tcon"}) {
        const QString p = QString::fromLatin1(prefix);
        if (!base.startsWith(p) || base.size() == p.size())
            continue;
        // The name is tested before the length of the code, so an unacceptable longer name stops
        // the load too. False is kept for this case; a file to be ignored returns true with
        // s.table empty.
        if (!catalog::validName(base)) {
            *error = QStringLiteral("O ficheiro %1 não tem um nome de zona válido: o código de zona tem uma ou duas "
                                    "letras ou algarismos. Nada foi carregado.")
                         .arg(shown);
            return false;
        }
        const QString code = base.mid(p.size());
        if (code.size() > 2)
            return true;   // another table of the product's (tconcorr, …): not ours
        // The general zone's movements and competitors are tmov and tconcorr.
        s.table = p == QLatin1String("tmov") ? champ::zoneMovementTable(code) : champ::zoneCompetitorTable(code);
        if (!s.table.isEmpty())
            s.def = p == QLatin1String("tmov") ? QStringLiteral("tmov") : QStringLiteral("bkconc");
        return true;
    }
    return true;
}

QString fileTime(const QFileInfo &fi)
{
    // Kept as text and compared for equality alone. A count from the epoch does not move with the
    // computer's time zone setting.
    return QString::number(fi.lastModified().toUTC().toMSecsSinceEpoch());
}

sqlite3 *handleOf(Db &db)
{
    // Qt hands out the driver's handle inside a QVariant, and the type name has to be checked
    // before the cast. The connection keeps ownership, so the handle must not be closed by the
    // caller. Statements run on it belong to the transaction already open on db.
    const QVariant v = db.sql().driver()->handle();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

// How one of our columns is filled from a field of the file.
enum class Conv { Text, TextOfNumber, Number, Date, Logical, Generic };

// One plan for each of our columns found in the file. col is the widened copy, the same measures
// the new table is made with, so insert pads and scales to fit it.
struct Plan {
    catalog::Column col;
    int field = -1;
    Conv conv = Conv::Generic;
};

// A whole number of units at scale from a dBase number text; false for a text
// that is not one. Blank is 0.
bool units(QByteArrayView b, int scale, qint64 &out)
{
    // "12.5" at scale 2: the digits give 125 with one decimal seen, and one multiplication by 10
    // makes 1250. "12.500" gives the same, since surplus zeros are dropped, while "12.505" is
    // refused and not rounded. NUL bytes at either end count as blanks.
    qsizetype i = 0, n = b.size();
    while (i < n && (b[i] == ' ' || b[i] == '\0'))
        ++i;
    while (n > i && (b[n - 1] == ' ' || b[n - 1] == '\0'))
        --n;
    if (i == n) {
        out = 0;
        return true;
    }
    bool neg = false;
    if (b[i] == '-' || b[i] == '+') {
        neg = b[i] == '-';
        ++i;
        // Blanks between sign and digits are accepted: "-  5" is -5.
        while (i < n && b[i] == ' ')
            ++i;
    }
    qint64 v = 0;
    int digits = 0, frac = -1;
    for (; i < n; ++i) {
        const char c = b[i];
        // A second point does not enter here; it fails the digit test below and the text is
        // refused.
        if (c == '.' && frac < 0) {
            frac = 0;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        if (frac >= 0) {
            if (frac == scale) {
                if (c != '0')
                    return false;   // more decimals than the column keeps
                continue;
            }
            ++frac;
        }
        // Whatever 18 digits are, they fit a qint64, so the next step cannot overflow. Leading
        // zeros count towards the limit.
        if (++digits > 18)
            return false;
        v = v * 10 + (c - '0');
    }
    // A sign or a point alone is an error, unlike a blank field.
    if (digits == 0)
        return false;
    // Supplies the decimals the text did not have. The value can outgrow qint64 here: eighteen
    // nines at scale 1 are refused, while 9 followed by seventeen zeros still fits.
    for (int k = frac < 0 ? 0 : frac; k < scale; ++k) {
        if (v > std::numeric_limits<qint64>::max() / 10)
            return false;
        v *= 10;
    }
    out = neg ? -v : v;
    return true;
}

// One Loader serves a whole load, file after file. error holds the message of the failure that
// stopped it. done counts the bytes of finished files: load adds to it after each file, and insert
// starts its progress from it.
class Loader {
public:
    // progress is kept by reference, so the caller's function has to outlive the Loader.
    Loader(Db &db, const Progress &progress, qint64 total) : db_(db), progress_(progress), total_(total) {}

    QString error;
    qint64 done = 0;

    // Replaces our table by the file's rows; false with error.
    bool table(const Source &s, const dbf::File &f, qint64 &rows)
    {
        const catalog::TableDef *base = catalog::find(s.def);
        if (!base)
            return fail(QStringLiteral("Tabela desconhecida: %1").arg(s.def));
        for (const QString &r : required(s.def))
            if (f.fieldIndex(r) < 0)
                return fail(QStringLiteral("O ficheiro %1 não tem a coluna %2, de que a tabela %3 precisa. "
                                           "Nada foi carregado.")
                                .arg(s.shown, r.toUpper(), s.table));
        // A copy, so the catalog's own definition keeps its name and widths. The tags are taken
        // out to let the table be filled first; they are built from base->tags once the rows are
        // in.
        catalog::TableDef def = *base;
        def.name = s.table;
        def.tags.clear();
        QList<Plan> plans;
        // c refers into def, so the widening below also shapes the table that createTable makes. A
        // column the file lacks stays in the table but gets no plan, and the INSERT does not name
        // it.
        for (catalog::Column &c : def.columns) {
            const int fi = f.fieldIndex(c.name);
            if (fi < 0)
                continue;
            const dbf::Field &fd = f.fields().at(fi);
            Plan p;
            p.field = fi;
            const bool number = fd.type == 'N' || fd.type == 'F';
            const bool text = (fd.type == 'C' || fd.type == 'V') && !fd.binary;
            switch (c.kind) {
            case catalog::Kind::C:
                // The width can grow but not shrink: a column of 30 and a field of 40 give 40, so
                // no text is cut.
                c.width = qMax(c.width, fd.length);
                // A plain C field is read from its raw bytes and a numeric one as its digits;
                // other field types go through the dbf reader's own text().
                p.conv = fd.type == 'C' && text ? Conv::Text : number ? Conv::TextOfNumber : Conv::Generic;
                break;
            case catalog::Kind::N:
                // Digits held in a text field are accepted and parsed like those of a numeric one.
                // I, B and Y hold binary values, so the dbf reader has to interpret them.
                if (!(number || fd.type == 'I' || fd.type == 'B' || fd.type == 'Y' || text))
                    return fail(wrongKind(s, fd));
                // A column that already has decimals may get more: 2 in the catalog and 4 in the
                // file give 4, and "1.25" is then stored as 12500. A whole-number column stays
                // whole, so a field with "3.0" passes and one with "3.5" stops the load.
                if (c.decimals > 0)
                    c.decimals = qMin(int(Decimal::MaxScale), qMax(c.decimals, fd.decimals));
                c.width = qMax(c.width, fd.length);
                p.conv = number || text ? Conv::Number : Conv::Generic;
                break;
            case catalog::Kind::D:
                if (fd.type != 'D' && fd.type != 'T')
                    return fail(wrongKind(s, fd));
                p.conv = fd.type == 'D' ? Conv::Date : Conv::Generic;
                break;
            case catalog::Kind::L:
                if (fd.type != 'L')
                    return fail(wrongKind(s, fd));
                p.conv = Conv::Logical;
                break;
            default:
                p.conv = Conv::Generic;
                break;
            }
            // Copied after the switch, once width and decimals are final; an earlier copy would
            // pad and scale to the old measures.
            p.col = c;
            plans << p;
        }

        QString why;
        bool dropped = false;
        // SQLite undoes a DROP with its transaction, so the old table comes back if a later step
        // fails. Naming "main" keeps the statement off a table of the same name in an attached
        // database.
        db_.exec(QStringLiteral("DROP TABLE IF EXISTS \"main\".%1").arg(quoted(s.table)), {}, &dropped);
        if (!dropped)
            return fail(cannotWrite(s, db_.lastError()));
        if (!schema::createTable(db_, def, &why))
            return fail(cannotWrite(s, why));
        if (!insert(s, f, plans, rows))
            return false;
        for (const catalog::Tag &t : base->tags)
            if (!schema::buildTag(db_, s.table, t, &why))
                return fail(cannotWrite(s, why));
        return true;
    }

private:
    bool fail(const QString &m)
    {
        error = m;
        return false;
    }

    static QString wrongKind(const Source &s, const dbf::Field &fd)
    {
        return QStringLiteral("O ficheiro %1 tem a coluna %2 de um tipo (%3) que a tabela %4 não aceita. "
                              "Nada foi carregado.")
            .arg(s.shown, fd.name.toUpper(), QChar::fromLatin1(fd.type), s.table);
    }

    static QString cannotWrite(const Source &s, const QString &why)
    {
        return QStringLiteral("Não foi possível gravar a tabela %1 a partir de %2. Nada foi carregado.\n%3")
            .arg(s.table, s.shown, why);
    }

    QString damaged(const Source &s, qint64 row, const dbf::File &f, int field, const QString &what) const
    {
        // Records are counted from 1 with deleted ones included, so the number is the record's
        // position in the file.
        return QStringLiteral("O ficheiro %1 está danificado: o registo %2 tem na coluna %3 %4. Nada foi carregado.")
            .arg(s.shown).arg(row + 1).arg(f.fields().at(field).name.toUpper(), what);
    }

    // Writes the live records through one prepared statement, run once per record. Each plan's
    // conv decides how its value is read and bound, and the first value that does not fit ends the
    // load. rows counts what was written, without the deleted records.
    bool insert(const Source &s, const dbf::File &f, const QList<Plan> &plans, qint64 &rows)
    {
        rows = 0;
        sqlite3 *h = handleOf(db_);
        if (!h)
            return fail(cannotWrite(s, QStringLiteral("Ligação à base de dados indisponível.")));
        if (plans.isEmpty()) {
            // No column in common beyond what is required (nothing is): blank rows.
            for (qint64 r = 0; r < f.count(); ++r)
                if (!f.deleted(r)) {
                    bool ok = false;
                    db_.exec(QStringLiteral("INSERT INTO \"main\".%1 DEFAULT VALUES").arg(quoted(s.table)), {}, &ok);
                    if (!ok)
                        return fail(cannotWrite(s, db_.lastError()));
                    ++rows;
                }
            return true;
        }
        QStringList names, marks;
        for (const Plan &p : plans) {
            names << quoted(p.col.name);
            marks << QStringLiteral("?");
        }
        // The column names come from the plans, so from the catalog and not from the file.
        // Parameter i + 1 belongs to plan i.
        const QByteArray sql = QStringLiteral("INSERT INTO \"main\".%1 (%2) VALUES (%3)")
                                   .arg(quoted(s.table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            return fail(cannotWrite(s, QString::fromUtf8(sqlite3_errmsg(h))));
        // Releases the statement on each way out from here on, including the returns from the
        // middle of a record.
        struct Finalize {
            sqlite3_stmt *st;
            ~Finalize() { sqlite3_finalize(st); }
        } finalize{st};

        const textcodec::CodePage cp = f.codePage();
        QByteArray buf;
        // One buffer per column, kept until the record is stored. SQLITE_STATIC tells SQLite to
        // use the bytes where they are, so binding a temporary that way would leave it reading
        // freed memory.
        QList<QByteArray> keep(plans.size());
        // An estimate for progress, file header included: 1,000,000 bytes and 10,000 records make
        // 100 a record, so record 4096 reports 409,600. A file without records gives 0 instead of
        // a division by zero.
        const qint64 recordBytes = f.count() > 0 ? s.size / f.count() : 0;
        for (qint64 r = 0; r < f.count(); ++r) {
            // True at records 0, 4096, 8192 and so on. It comes before the test for deleted
            // records, so a long run of those still reports progress.
            if ((r & 4095) == 0 && progress_)
                progress_(done + r * recordBytes, total_, s.file);
            if (f.deleted(r))
                continue;
            for (int i = 0; i < plans.size(); ++i) {
                const Plan &p = plans[i];
                const int at = i + 1;
                int rc = SQLITE_OK;
                switch (p.conv) {
                case Conv::Text: {
                    const QByteArrayView b = f.raw(r, p.field);
                    bool ascii = true;
                    // ASCII bytes read the same in UTF-8, so such a field of the full width needs
                    // neither decoding nor padding. A NUL sends the field the longer way, where it
                    // becomes a blank.
                    for (char c : b)
                        if (quint8(c) >= 0x80 || c == '\0') {
                            ascii = false;
                            break;
                        }
                    if (ascii && b.size() == p.col.width) {
                        // SQLITE_TRANSIENT makes SQLite take its own copy, so the bytes behind b
                        // need not last until the record is stored.
                        rc = sqlite3_bind_text(st, at, b.data(), int(b.size()), SQLITE_TRANSIENT);
                    } else {
                        QString t = textcodec::decode(b.toByteArray(), cp);
                        t.replace(QChar(0), QLatin1Char(' '));
                        // Padding follows decoding because the width counts characters, and an
                        // accented letter takes more than one byte in UTF-8.
                        keep[i] = keys::pad(t, p.col.width).toUtf8();
                        rc = sqlite3_bind_text(st, at, keep[i].constData(), int(keep[i].size()), SQLITE_STATIC);
                    }
                    break;
                }
                case Conv::TextOfNumber: {
                    // The digits lose the blanks of their numeric field and are then padded to the
                    // column's width like other text.
                    keep[i] = keys::pad(QString::fromLatin1(f.raw(r, p.field).toByteArray()).trimmed(), p.col.width)
                                  .toUtf8();
                    rc = sqlite3_bind_text(st, at, keep[i].constData(), int(keep[i].size()), SQLITE_STATIC);
                    break;
                }
                case Conv::Number: {
                    qint64 v = 0;
                    if (!units(f.raw(r, p.field), p.col.decimals, v))
                        return fail(damaged(s, r, f, p.field, QStringLiteral("um valor que não é um número")));
                    rc = sqlite3_bind_int64(st, at, v);
                    break;
                }
                case Conv::Date: {
                    const QByteArrayView b = f.raw(r, p.field);
                    const QByteArray text = b.toByteArray().trimmed();
                    // Stored as ISO text, which sorts in date order. Blanks or eight zeros mean no
                    // date and become an empty string; anything else that is not a calendar date,
                    // such as a month 13, ends the load.
                    const QDate d = QDate::fromString(QString::fromLatin1(text), QStringLiteral("yyyyMMdd"));
                    if (d.isValid()) {
                        keep[i] = d.toString(Qt::ISODate).toLatin1();
                        rc = sqlite3_bind_text(st, at, keep[i].constData(), int(keep[i].size()), SQLITE_STATIC);
                    } else if (text.isEmpty() || text == "00000000") {
                        rc = sqlite3_bind_text(st, at, "", 0, SQLITE_STATIC);
                    } else {
                        return fail(damaged(s, r, f, p.field, QStringLiteral("um valor que não é uma data")));
                    }
                    break;
                }
                case Conv::Logical:
                    rc = sqlite3_bind_int64(st, at, f.logical(r, p.field) ? 1 : 0);
                    break;
                // For the field types without a direct way: the dbf reader gives a value, and
                // toStorage turns it into the column's stored form or says why it cannot.
                case Conv::Generic: {
                    QVariant v = f.value(r, p.field);
                    if (p.col.kind == catalog::Kind::C)
                        v = f.text(r, p.field);
                    QString why;
                    const QVariant stored = catalog::toStorage(p.col, v, &why);
                    if (!stored.isValid())
                        return fail(damaged(s, r, f, p.field, QStringLiteral("um valor que não serve (%1)").arg(why)));
                    // The type that toStorage returns picks the binding: text, blob, and an
                    // integer for the rest.
                    if (stored.typeId() == QMetaType::QString) {
                        keep[i] = stored.toString().toUtf8();
                        rc = sqlite3_bind_text(st, at, keep[i].constData(), int(keep[i].size()), SQLITE_STATIC);
                    } else if (stored.typeId() == QMetaType::QByteArray) {
                        keep[i] = stored.toByteArray();
                        rc = sqlite3_bind_blob(st, at, keep[i].constData(), int(keep[i].size()), SQLITE_STATIC);
                    } else {
                        rc = sqlite3_bind_int64(st, at, stored.toLongLong());
                    }
                    break;
                }
                }
                if (rc != SQLITE_OK)
                    return fail(cannotWrite(s, QString::fromUtf8(sqlite3_errmsg(h))));
            }
            // An INSERT that worked answers SQLITE_DONE. A broken constraint or a full disk shows
            // here and not at the binding.
            if (sqlite3_step(st) != SQLITE_DONE)
                return fail(cannotWrite(s, QString::fromUtf8(sqlite3_errmsg(h))));
            // Makes the statement ready for the next record. A reset keeps the bindings, but the
            // loop over the plans replaces each of them before the next step.
            sqlite3_reset(st);
            ++rows;
        }
        return true;
    }

    Db &db_;
    const Progress &progress_;
    qint64 total_ = 0;
};

// tconfig's three data values from the product's row, where zrm.ini leaves
// them blank; true when any was taken.
bool takeTconfig(Db &db, const Source &s, const dbf::File &f, QString *error)
{
    // With this check passed, the field indices looked up further down are valid without another
    // test.
    for (const QString &r : required(QStringLiteral("tconfig")))
        if (f.fieldIndex(r) < 0) {
            *error = QStringLiteral("O ficheiro %1 não tem a coluna %2, de que a tabela tconfig precisa. "
                                    "Nada foi carregado.")
                         .arg(s.shown, r.toUpper());
            return false;
        }
    // The first record not marked as deleted speaks for the file. With none, there is nothing to
    // take and our tconfig stays as it is.
    qint64 row = -1;
    for (qint64 r = 0; r < f.count() && row < 0; ++r)
        if (!f.deleted(r))
            row = r;
    if (row < 0)
        return true;
    struct Item {
        const char *column, *iniKey;
    };
    // The table is opened and edited, not rebuilt as Loader does, so the other columns of our row
    // keep their values.
    Table tc(db, QStringLiteral("tconfig"));
    if (!tc.isOpen()) {
        *error = QStringLiteral("Não foi possível abrir a tabela tconfig.\n") + tc.lastError();
        return false;
    }
    // Puts the table on its first row; an empty tconfig gets a blank row to receive the values.
    if (!tc.first() && !tc.appendBlank()) {
        *error = QStringLiteral("Não foi possível gravar a tabela tconfig.\n") + tc.lastError();
        return false;
    }
    for (const Item &it : {Item{"associacao", "association"}, Item{"anoepoca", "season_year"},
                           Item{"distrito", "district"}}) {
        if (!ini::racing(QLatin1String(it.iniKey)).isEmpty())
            continue;   // the installation's own value wins
        const QString col = QLatin1String(it.column);
        const int fi = f.fieldIndex(col);
        const catalog::Column *c = tc.column(col);
        QVariant v;
        // Parsed from the raw field at scale 0, so a year held as text works too. A fraction other
        // than zero is reported as damage, and a blank field gives 0.
        if (c && c->kind == catalog::Kind::N) {
            qint64 u = 0;
            if (!units(f.raw(row, fi), 0, u)) {
                *error = QStringLiteral("O ficheiro %1 está danificado: o registo %2 tem na coluna %3 um valor que "
                                        "não é um número. Nada foi carregado.")
                             .arg(s.shown).arg(row + 1).arg(col.toUpper());
                return false;
            }
            v = u;
        } else {
            v = f.text(row, fi);
        }
        if (!tc.set(col, v)) {
            *error = QStringLiteral("Não foi possível gravar a tabela tconfig.\n") + tc.lastError();
            return false;
        }
    }
    // True means that nothing failed, also when zrm.ini supplied all three values and no column
    // was set.
    return true;
}

} // namespace

// Takes the first usable source: the folder set in zrm.ini, else the usual folder name with a
// year, which comes from zrm.ini, then from tconfig's first live row, then from today's date.
// takeTconfig can write that tconfig column, so one load may decide where a later one looks.
QString folder(Db &db)
{
    const QString set = ini::racing(QStringLiteral("nxr_folder"));
    if (!set.isEmpty())
        return set;
    bool ok = false;
    int year = ini::racing(QStringLiteral("season_year")).toInt(&ok);
    // A season_year that is not a number, or is 0 or less, counts as not set.
    if (!ok || year <= 0) {
        year = db.scalar(QStringLiteral("SELECT \"anoepoca\" FROM %1 WHERE \"_deleted\" = 0 ORDER BY rowid LIMIT 1")
                             .arg(db.ref(QStringLiteral("tconfig"))))
                   .toInt();
        if (year <= 0)
            year = QDate::currentDate().year();
    }
    return QStringLiteral("C:\\NXR") + QString::number(year);
}

namespace {

// These constants are UTF-8 bytes and have to go through QString::fromUtf8; read as Latin-1 their
// accented letters would be spoilt.
const char *const kUnchanged = "As tabelas do Sistema NXR não mudaram desde o último carregamento.";
const char *const kRecomputed =
    "Os pontos de intercolectividades e as colunas do 4º campeonato que este sistema escreve nos movimentos (tmov) "
    "vêm agora dos ficheiros carregados: as operações de cálculo voltam a escrevê-los quando correrem depois deste "
    "carregamento.";

// An entry of loaded begins with its table's name, as in "tmovn: 812 registos", so the prefix
// covers tmov and its zone copies alike.
bool movementsLoaded(const QStringList &loaded)
{
    for (const QString &l : loaded)
        if (l.startsWith(QLatin1String("tmov")))
            return true;
    return false;
}

} // namespace

// The failure case has to come first: after an error, loaded may still list tables whose loading
// was undone.
QString Report::text() const
{
    if (!ok)
        return error;
    if (loaded.isEmpty())
        return QString::fromUtf8(kUnchanged);
    QString t = QStringLiteral("Tabelas carregadas do Sistema NXR:\n");
    for (const QString &l : loaded)
        t += QStringLiteral("  ") + l + QLatin1Char('\n');
    if (!unchanged.isEmpty())
        t += QStringLiteral("Sem alterações: %1.\n").arg(unchanged.join(QStringLiteral(", ")));
    if (movementsLoaded(loaded))
        t += QString::fromUtf8(kRecomputed);
    return t.trimmed();
}

// The same report as running text. It tests the cases in the same order as text(), so a new case
// there belongs here too.
QString Report::line() const
{
    if (!ok)
        return error;
    if (loaded.isEmpty())
        return QString::fromUtf8(kUnchanged);
    QString t = QStringLiteral("carregadas %1.").arg(loaded.join(QStringLiteral(", ")));
    if (!unchanged.isEmpty())
        t += QStringLiteral(" Sem alterações: %1.").arg(unchanged.join(QStringLiteral(", ")));
    if (movementsLoaded(loaded))
        t += QLatin1Char(' ') + QString::fromUtf8(kRecomputed);
    return t;
}

// Goes in four steps: find the files, set aside those with unchanged size and time, load the rest
// inside a transaction, commit. ok becomes true in two places, when no file needs reading and
// after the commit has succeeded.
Report load(Db &db, const QString &nxrFolder, const Progress &progress)
{
    Report rep;
    // Builds each failed result. From inside the transaction it leaves without tx.commit(), so the
    // tables replaced so far are not kept.
    auto refuse = [&](const QString &m) {
        rep.ok = false;
        rep.error = m;
        return rep;
    };
    if (!db.isOpen())
        return refuse(QStringLiteral("A base de dados não está aberta.\n") + db.lastError());
    const QString root = paths::map(nxrFolder.trimmed());
    const QString dataDir = root.isEmpty() ? QString() : paths::resolve(QDir(root).filePath(QStringLiteral("data")));
    // folderMissing sets this refusal apart from the others, so that a caller such as loadAtStart
    // can stay silent about it.
    if (dataDir.isEmpty() || !QFileInfo(dataDir).isDir()) {
        rep.folderMissing = true;
        return refuse(QStringLiteral("Não existem ficheiros de Sistema NXR na localização indicada (%1).")
                          .arg(nxrFolder.trimmed() + QStringLiteral("\\data")));
    }

    // The files that stand for our tables; an unsafe zone name stops everything.
    const QString shownData = nxrFolder.trimmed() + QStringLiteral("\\data\\");
    QList<Source> sources;
    const QFileInfoList entries = QDir(dataDir).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    QStringList seen;
    for (const QFileInfo &fi : entries) {
        if (fi.suffix().compare(QLatin1String("dbf"), Qt::CaseInsensitive) != 0)
            continue;
        Source s;
        s.shown = shownData + fi.fileName();
        QString why;
        if (!classify(fi.fileName(), s.shown, s, &why))
            return refuse(why);
        if (s.table.isEmpty())
            continue;
        // Where the file system tells case apart, TMOV.DBF and tmov.dbf can both exist. The second
        // would replace the rows of the first, so the load stops instead of choosing.
        if (seen.contains(s.table))
            return refuse(QStringLiteral("Há mais do que um ficheiro para a tabela %1 em %2 (%3). Nada foi carregado.")
                              .arg(s.table, shownData, fi.fileName()));
        seen << s.table;
        s.file = fi.fileName();
        s.path = fi.absoluteFilePath();
        s.size = fi.size();
        s.time = fileTime(fi);
        sources << s;
    }
    // Zones before their copies: tzonas first, then the tables in a fixed order.
    std::stable_sort(sources.begin(), sources.end(), [](const Source &a, const Source &b) {
        // tzonas ranks 0, tmov 7, and a table outside the list 9. The zone copies thus come last,
        // and the stable sort keeps them in the order of the listing.
        auto rank = [](const Source &s) {
            const int i = plainTables().indexOf(s.table);
            return i >= 0 ? i : int(plainTables().size());
        };
        return rank(a) < rank(b);
    });

    QString why;
    // Made ahead of the transaction opened below, so the table remains even when the load itself
    // fails.
    if (!schema::ensureTable(db, QStringLiteral("nxr_fich"), &why))
        return refuse(QStringLiteral("Não foi possível criar a tabela nxr_fich.\n") + why);
    const QString record = db.ref(QStringLiteral("nxr_fich"));
    struct Known {
        qint64 size;
        QString time, hash;
    };
    // Keyed by the file name in lower case. The stored texts are padded to fixed widths, hence the
    // trimming before they are compared.
    QHash<QString, Known> known;
    {
        bool ok = false;
        QSqlQuery q = db.exec(QStringLiteral("SELECT \"ficheiro\", \"tamanho\", \"datahora\", \"hash\" FROM %1 "
                                             "WHERE \"_deleted\" = 0").arg(record), {}, &ok);
        // If the records cannot be read, known stays empty: no file counts as unchanged, and the
        // load goes on with all of them.
        while (ok && q.next())
            known.insert(q.value(0).toString().trimmed().toLower(),
                         {q.value(1).toLongLong(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed()});
    }

    // Files whose size and time are as recorded are not read at all.
    QList<Source> candidates;
    // Bytes of the files still to be read, the whole against which progress is measured.
    qint64 total = 0;
    for (const Source &s : sources) {
        const auto it = known.constFind(s.file.toLower());
        // Both have to agree: a file rewritten at the same length is still noticed by its new
        // time.
        if (it != known.cend() && it->size == s.size && it->time == s.time) {
            rep.unchanged << s.table;
            continue;
        }
        candidates << s;
        total += s.size;
    }
    // Nothing to read is a success with an empty loaded list, and no transaction is opened for it.
    if (candidates.isEmpty()) {
        rep.ok = true;
        return rep;
    }

    Transaction tx(db);
    if (!tx.ok())
        return refuse(QStringLiteral("Não foi possível começar o carregamento.\n") + db.lastError());
    Loader loader(db, progress, total);
    for (const Source &s : candidates) {
        QFile file(s.path);
        if (!file.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("Não foi possível ler o ficheiro %1: %2. Nada foi carregado.")
                              .arg(s.shown, file.errorString()));
        // The file is read whole, so the hash and the rows come from the same bytes even if the
        // file changes meanwhile.
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return refuse(QStringLiteral("Não foi possível ler o ficheiro %1: %2. Nada foi carregado.")
                              .arg(s.shown, file.errorString()));
        file.close();
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        const auto it = known.constFind(s.file.toLower());
        // A file copied anew has another time but the same hash. Its table is left alone, and the
        // record written below takes the new time, so the next load can skip the file without
        // reading it.
        const bool same = it != known.cend() && it->hash == hash;
        if (!same) {
            dbf::File f;
            if (!f.load(bytes, s.shown))
                return refuse(f.error() + QStringLiteral(" Nada foi carregado."));
            bytes.clear();
            if (s.table == QLatin1String("tconfig")) {
                if (!takeTconfig(db, s, f, &why))
                    return refuse(why);
                rep.loaded << QStringLiteral("tconfig: associação, época e distrito");
            } else {
                qint64 rows = 0;
                if (!loader.table(s, f, rows))
                    return refuse(loader.error);
                rep.rows += rows;
                rep.loaded << QStringLiteral("%1: %2 registos").arg(s.table).arg(rows);
            }
        } else {
            rep.unchanged << s.table;
        }
        // Added for files with an unchanged hash too, so done reaches total after the last file.
        loader.done += s.size;
        if (progress)
            progress(loader.done, total, s.file);
        // The file as now loaded.
        bool ok = false;
        // Delete and insert replace the file's record in the same transaction as its rows, so
        // neither is kept without the other. Size and time are those of the listing: a file
        // altered since then differs at the next load and is read again.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE \"ficheiro\" = ?").arg(record),
                {keys::pad(s.file.toLower(), 40)}, &ok);
        if (ok)
            db.exec(QStringLiteral("INSERT INTO %1 (\"ficheiro\", \"tamanho\", \"datahora\", \"hash\") VALUES (?, ?, ?, ?)")
                        .arg(record),
                    {keys::pad(s.file.toLower(), 40), s.size, keys::pad(s.time, 24), keys::pad(hash, 64)}, &ok);
        if (!ok)
            return refuse(QStringLiteral("Não foi possível registar o carregamento de %1.\n%2")
                              .arg(s.shown, db.lastError()));
    }
    if (!tx.commit())
        return refuse(QStringLiteral("Não foi possível concluir o carregamento. Nada foi carregado.\n") + db.lastError());
    rep.ok = true;
    return rep;
}

QString loadAtStart(const QString &dataDir, const Progress &progress)
{
    // Uses a connection of its own, which lasts as long as this call.
    Db db(dataDir);
    if (!db.isOpen())
        return QStringLiteral("Não foi possível abrir a base de dados tlw.db.\n") + db.lastError();
    const Report r = load(db, folder(db), progress);
    // A missing folder and a load with nothing new both give an empty text. Other failures, and
    // loads that brought something, are told through text().
    if (r.folderMissing || (r.ok && r.loaded.isEmpty()))
        return {};
    return r.text();
}

} // namespace zrm::racingload

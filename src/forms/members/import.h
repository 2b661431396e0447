#pragma once
// The member import's computation, without a window: the census program's
// export "miskar2" (fixed-width text, one club) is staged into `bksinc` with
// the club's and association's names from the racing product's
// data\colect.dbf and data\associ.dbf; the staged rows that the user numbered
// are then appended to `tconcorr`, adding the association and the club when
// they are missing.
//
//   zrm::sinc::LoadResult r = zrm::sinc::load(db, "C:\\NXR2026", "C:\\VKT");
//   if (!r.ok()) show(r.message) and put the focus on r.focus;
//   ... the user numbers the rows of bksinc ...
//   zrm::sinc::ImportResult i = zrm::sinc::import(db);
//   if (!i.ok()) show(i.message);   // nothing written
//   else show i.skipped, then i.advice
//
// Bad outside input changes nothing: a census file with a line that holds
// control characters (a binary or damaged file), a file far too large for an
// export, a racing-product table that cannot be read or lacks a column, all
// end the load with a message before anything is staged. The import is one
// transaction: every numbered row lands, or none.
#include "platform/decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace zrm {
class Db;
}

namespace zrm::sinc {

// Lines done, lines in all (for a progress bar). Must not touch the tables.
using Progress = std::function<void(qint64 done, qint64 total)>;

// The files, from a folder field's text (blanks around it removed, a trailing
// "\" or "/" allowed), mapped to local paths and resolved without regard to
// case. Empty when the folder is blank or its drive has no mapping.
QString censusFile(const QString &tavrelFolder);        // <folder>\miskar2
QString nxrClubsFile(const QString &nxrFolder);         // <folder>\data\colect.dbf
QString nxrAssociationsFile(const QString &nxrFolder);  // <folder>\data\associ.dbf
bool censusExists(const QString &tavrelFolder);
bool nxrExists(const QString &nxrFolder);               // the clubs table alone

// The messages the checks give.
QString censusMissingMessage();
QString nxrMissingMessage();

// ---- the census export's lines ----

// A whole number as the export writes it: leading blanks skipped, reading stops
// at the first character that is not a digit, 0 when there is no digit.
qint64 wholeNumber(const QString &field);
bool isHeaderLine(const QString &line);       // begins with "As"
bool isSeparatorLine(const QString &line);    // begins with "="

struct Header {
    qint64 associacao = 0;
    QString clube = QStringLiteral("0");      // the code without leading zeros or blanks
};
Header parseHeader(const QString &line);

struct Member {
    qint64 fed = 0;
    QString nome, morada_1, morada_2;
    qint64 cod_post1 = 0;
    QString cod_post2, localidade;
    QDate data_nasc;                          // null when blank or no real date
    QString telefone;
};
Member parseMember(const QString &line);

// The first line (counted from 1) that no export can hold: a control character
// in it. 0 when every line is sound.
int brokenLine(const QStringList &lines);

// ---- load ----

struct LoadResult {
    enum class Status {
        Ok,
        CensusMissing,      // focus to xtavrel, grid disabled
        CensusBroken,       // an unreadable or damaged export: failed load
        NxrMissing,         // failed load
        NxrBroken,          // a table that cannot be read or lacks a column: failed load
        NoClub,             // failed load
        NoAssociation,      // failed load
        NoMemberLines,      // failed load
        AllKnown,           // failed load
        DbError,            // the staging tables could not be written: failed load
    };
    Status status = Status::Ok;
    QString message;        // empty for Ok
    qint64 staged = 0;      // rows in bksinc
    qint64 lines = 0;       // lines of the export
    bool ok() const { return status == Status::Ok; }
};

// Empties bkexp and bksinc, reads the export into bkexp and stages every member
// whose licence number no member of the register holds (deleted members do not
// count). `today` gives the admission date (1 January of its year).
LoadResult load(Db &db, const QString &nxrFolder, const QString &tavrelFolder, const Progress &progress = {},
                const QDate &today = QDate::currentDate());

// ---- import ----

struct ImportResult {
    enum class Status { Done, NoNumbers, Duplicates, DbError };
    Status status = Status::Done;
    QString message;            // the refusal (nothing written)
    QStringList skipped;        // one message per row whose number the register holds
    QStringList advice;         // after the import: admission dates, amounts
    qint64 imported = 0;
    qint64 associationsAdded = 0;
    qint64 clubsAdded = 0;
    bool ok() const { return status == Status::Done; }
};

// Checks the staged rows, then appends every row numbered with a free member
// number to tconcorr (category 1, active), with its association and club when
// missing, in one transaction.
ImportResult import(Db &db, const Progress &progress = {}, const QDate &today = QDate::currentDate());

// Opens the scratch tables on the connection and empties them.
bool clearStaging(Db &db, QString *error = nullptr);

} // namespace zrm::sinc

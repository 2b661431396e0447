#pragma once
// Fixed-width text files of other programs: rows copied out as lines of
// columns at their widths (the results files, with "|" between fields), and
// lines appended into rows by column widths (the census export). Files are in
// the code page of outside files (zrm.ini [text] codepage) unless one is
// given; lines written end with CR LF, since other programs read them.
//
//   // A results line: fields joined by "|", then the buffer fills it to its width.
//   QString line = fixedtext::join({fixedtext::number(assoc, 2), fixedtext::text("G", 1),
//                                   fixedtext::number(ano, 4), fixedtext::text(nome, 40),
//                                   fixedtext::number(pontos, 7)});
//   buffer.append({{"texto", line}});
//   fixedtext::copyOut(buffer, folder + "/pc22.txt", {}, {}, std::nullopt, &err);
//
//   // The census export: each line into one row of the one-column buffer.
//   fixedtext::appendFrom(bkexp, path, {}, std::nullopt, progress, &err);
//   QString fed = fixedtext::slice(bkexp.str("texto"), 1, 5);   // columns 1-5
#include "platform/decimal.h"
#include "platform/textcodec.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace zrm {
class Table;
}

namespace zrm::fixedtext {

// Field formatters.
QString text(const QString &value, int width);                 // blank-filled on the right, cut to width
QString number(qint64 value, int width);                       // right-aligned; asterisks when too wide
// Rounded half away from zero to `decimals`; asterisks when too wide.
QString number(const Decimal &value, int width, int decimals);
QString date(const QDate &d);                                  // dd/mm/yyyy; 10 blanks for the empty date
QString join(const QStringList &fields, const QString &separator = QStringLiteral("|"));

// Characters first..last of a line (counted from 1, both included); the part
// past the end of the line reads as blanks, so the result is always
// last - first + 1 characters long.
QString slice(const QString &line, int first, int last);

// Writes the lines, each blank-filled and cut to width (width 0: as they
// are), each ended by CR LF, in the code page; atomic (the old file stays when
// writing fails). Characters the code page cannot hold become '?'.
bool writeLines(const QString &path, const QStringList &lines, int width = 0,
                std::optional<textcodec::CodePage> codePage = std::nullopt, QString *error = nullptr);

// The lines of a text file, decoded: lines end with CR LF or LF; a last line
// without an end counts; an end-of-file mark (Ctrl-Z) after the last line is
// dropped. nullopt (and *error) when the file cannot be read.
std::optional<QStringList> readLines(const QString &path,
                                     std::optional<textcodec::CodePage> codePage = std::nullopt,
                                     QString *error = nullptr);

// One row of t per line, from its first row in its current order and filter:
// each of `columns` (every stored column when empty) at its width — C blank
// filled, N right-aligned with its decimals, D as YYYYMMDD (8 blanks when
// empty), L as T or F; memo and picture columns are left out — joined by
// `separator` (none by default). Leaves t at eof().
bool copyOut(Table &t, const QString &path, const QStringList &columns = {},
             const QString &separator = {}, std::optional<textcodec::CodePage> codePage = std::nullopt,
             QString *error = nullptr);

// Progress of a long append: lines done, lines in all; false cancels it.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Appends one row to t for every line of the file (a blank line too): the
// line is cut into `columns` (every stored column when empty, memo and
// picture columns left out) by their widths in order, a C column taking its
// characters as they stand, N the number they hold (C locale; 0 when none),
// D a YYYYMMDD date (empty when none), L T/Y as true. All rows or none: one
// transaction (a savepoint inside the caller's). *appended gets the number of
// rows added. Open t's scratch table before a transaction of your own.
bool appendFrom(Table &t, const QString &path, const QStringList &columns = {},
                std::optional<textcodec::CodePage> codePage = std::nullopt,
                const Progress &progress = {}, QString *error = nullptr, qint64 *appended = nullptr);

} // namespace zrm::fixedtext

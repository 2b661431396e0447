#pragma once
// The .mem settings files ("data\expmem.mem", "data\impmem.mem", …): named
// public values saved from and loaded into zrm::Store.
//
// Our own text format, UTF-8:
//   ZRM-MEM 1
//   <name>\t<kind>\t<value>        one line per value, names in lower case
//   END <count>
// kinds: C text, I integer, L logical (T/F), D date (yyyy-MM-dd, "" empty),
// N number (text in the C locale). Backslash, tab, CR and LF in a value are
// written \\ \t \r \n. Values of other kinds are saved as their text.
// A file that is missing, unreadable, not in this format, cut short or not
// valid UTF-8 loads nothing.
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace zrm::memfile {

// Writes every public value whose name begins with prefix (without regard to
// case) to path, replacing the file as a whole (a crash leaves the old file or
// the new one, never half of one). path is local (pass "data\\expmem.mem"
// through paths::map first); it goes through paths::resolve.
bool save(const QString &path, const QString &prefix, QString *error = nullptr);
// Writes exactly the named values that the store holds.
bool saveNames(const QString &path, const QStringList &names, QString *error = nullptr);

// Loads every value of the file into the store (replacing values of the same
// name). All or nothing: false, with the store unchanged, when the file is
// missing or broken; *error says why.
bool load(const QString &path, QString *error = nullptr);

// The values the file holds, without touching the store (names in lower case).
// False when the file is missing or broken.
bool read(const QString &path, QVariantMap *values, QString *error = nullptr);

} // namespace zrm::memfile

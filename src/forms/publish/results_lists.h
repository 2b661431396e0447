#pragma once
// The export line lists and their filters, over the one-column line tables
// (bkexp, bk1..bk5). Nothing in the publication run calls them; they take what
// they need as arguments (the public values they stand for named beside).
//
//   results::passa_conco(db);                       // bk1: members that own pigeons
//   results::passa_colect(db, "S");                 // bk1: clubs with movements
//   results::apaga(db, "bk2", results::Filter::fromStore());
//
// A list line: association right-aligned in 2, "|", club code (3), "|", [member
// number in 5, "|",] name; cut at the width of `texto`.
// A filtered line: characters 1-2 association, 3 "|", 4-5 zone ("G " the general
// zone), 6 "|", 7 the type letter (V, M, F, G, T).
#include <QString>

namespace zrm {
class Db;
}

namespace zrm::results {

// Filter settings __oo4..__oo8 (letters V, F, M, G, T): 1 keeps the type's
// lines, 2 deletes those of the general zone, 3 those of the other zones;
// any other value acts as 1.
struct Filter {
    int oo4 = 1, oo5 = 1, oo6 = 1, oo7 = 1, oo8 = 1;
    static Filter fromStore();   // __oo4..__oo8 of the public store (1 when unset)
};

// bk1 (and bk_c_p) rebuilt: one line per member of tconcorr that owns a pigeon
// of tpombos, in association, club, member order.
bool passa_conco(Db &db, QString *error = nullptr);
// bk1 (and bk_c_p) rebuilt: one line per club of colect (in its tag order) with
// a movement in the movement table of some zone of tzonas (tmov; with
// zones in use, a zone's own copy for every zone but "G ").
// temzonas: tconfig_temzonas.
bool passa_colect(Db &db, const QString &temzonas, QString *error = nullptr);

// Soft-deletes lines of a line table by zone and type letter (character 7).
// table: ficheiro_bk; anything but bkexp, bk1..bk5 is refused (false, nothing done).
bool apaga(Db &db, const QString &table, const Filter &f, QString *error = nullptr);
// As apaga, the type tested being the chosen race's type (__especialidade)
// instead of character 7.
bool apaga1(Db &db, const QString &table, const Filter &f, const QString &especialidade,
            QString *error = nullptr);

} // namespace zrm::results

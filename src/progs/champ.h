#pragma once
// Championship recomputation: rebuilds every competitor's standing in the type
// championships (V, M, F, G) and the total championship from the season's
// counted movements, with the combined classification, its tie-break data and
// the class numbers, on the main tables (tmov, tconcorr) or on one zone's own
// copies (tmov<zone>, tcon<zone>).
//
//   zrm::Db db;
//   zrm::champ::desempz(db, "N ");                   // zone N: all five championships
//   zrm::champ::desempa_p(db, "V");                  // main tables: Velocidade and the total
//
// Each operation is one transaction: it lands whole or not at all. It asks and
// shows nothing; false (with *error) means nothing was written: a zone without its
// tables, the general zone given as a zone, an unknown race type, a database error.
// The settings come from the public race settings `tconfig_geral` ("1": the
// combined classification also sums Grande Fundo) and `tconfig_pontos_g` ("S":
// the total takes p_tipo2t) unless given explicitly.
//
// progress (optional) hears the work done against the work in all: the rows read,
// the movements walked once per championship gathered, the competitors written.
// It is called on the caller's thread, often enough for a bar, and must not touch
// the tables.
//
// Exactness: points and speeds are summed as zrm::Decimal (no double).
// Orders chosen where rows tie:
//  - places: most points first, then the higher speed sum of the working list
//    (filled by desempa_p only), then the competitor key ascending;
//  - class numbers: lower sum first, then the better best places (lower lugar1,
//    more nlugar1, lower lugar2 …), then the higher total speed sum (mediat), then
//    the competitor key ascending.
// A movement whose race is not in `concurso` counts for nothing. A pigeon
// without a place (lgpombo 0) offers nothing to the best pigeon places.
#include "progs/meter.h"

#include <QString>

namespace zrm {
class Db;
}

namespace zrm::champ {

struct Settings {
    QString geral;       // tconfig_geral
    QString pontosG;     // tconfig_pontos_g
    static Settings fromStore();
};

using Progress = progs::Progress;

// The zone's own tables: "tmov"/"tcon" followed by the trimmed code in lower
// case ("N " -> "tmovn", "tconn"). Empty for the general zone "G ", a blank code
// or a code that would not make a safe table name.
QString zoneMovementTable(const QString &zona);
QString zoneCompetitorTable(const QString &zona);

// The zone operations (input `xyzona`).
bool desempz(Db &db, const QString &xyzona, QString *error = nullptr, const Progress &progress = {});
bool desempz(Db &db, const QString &xyzona, const Settings &s, QString *error = nullptr,
             const Progress &progress = {});
bool desempz_t(Db &db, const QString &xyzona, QString *error = nullptr, const Progress &progress = {});
bool desempz_t(Db &db, const QString &xyzona, const Settings &s, QString *error = nullptr,
               const Progress &progress = {});
bool desempz_lugares_bom(Db &db, const QString &xyzona, QString *error = nullptr, const Progress &progress = {});
bool desempz_lugares_bom(Db &db, const QString &xyzona, const Settings &s, QString *error = nullptr,
                         const Progress &progress = {});

// The main-table operations: all five championships, no input.
bool desempa_total_old(Db &db, QString *error = nullptr, const Progress &progress = {});
bool desempa_total_old(Db &db, const Settings &s, QString *error = nullptr, const Progress &progress = {});

// The per-type operations (input `__tipo_prova_desempa`: "V", "M", "F" or "G").
bool desempa_p(Db &db, const QString &tipo, QString *error = nullptr, const Progress &progress = {});
bool desempa_p(Db &db, const QString &tipo, const Settings &s, QString *error = nullptr,
               const Progress &progress = {});
bool desempa_p_t(Db &db, const QString &tipo, QString *error = nullptr, const Progress &progress = {});
bool desempa_p_t(Db &db, const QString &tipo, const Settings &s, QString *error = nullptr,
                 const Progress &progress = {});
bool desempa_p_lugares_bom(Db &db, const QString &tipo, QString *error = nullptr, const Progress &progress = {});
bool desempa_p_lugares_bom(Db &db, const QString &tipo, const Settings &s, QString *error = nullptr,
                           const Progress &progress = {});

} // namespace zrm::champ

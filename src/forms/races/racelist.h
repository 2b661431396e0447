#pragma once
// The race-list pages of the club's small static results site: the index page
// provas.htm, the race lists conc1.htm..conc6.htm (one set per zone when the
// club works with zones) and the placeholder result/total pages, copied from
// the program folder's VAZIO.HTM only when missing (a page that exists, maybe
// holding results, is never touched). nota.bmp is copied the same way.
//
// Pages are written whole: built in memory, written to a temporary file in the
// output folder, then renamed over the old page, so a reader never sees half a
// page. Texts that come from data (club, race, group and zone names) are
// HTML-escaped; the fixed markup is written as it is.
//
// Who calls what (the race form):
//   tconfig_temzonas "N": save of a race  -> racelist::writeSiteWithoutZones(db, nome_socio)
//   tconfig_temzonas "S": every "Guardar" -> racelist::writeIndexWithZones(db, nome_socio)
//                         "Sair"          -> racelist::writeListsWithZones(db, nome_socio)
//   year field receives the focus         -> racelist::copyNota()
// racelist::zonesMode() tells which of the two applies (any other value: none).
// Each writer reads concurso, tzonas and grupos through the caller's Db (call it
// after the save's transaction has committed). No message is shown here:
// failures come back as false (and lastError()) for the caller to tell.
#include <QString>
#include <QStringList>

namespace zrm {
class Db;

namespace racelist {

enum class Zones { None, Without, With };
// From tconfig_temzonas: "S" -> With, "N" -> Without, anything else -> None.
Zones zonesMode();

// The site's inputs. fromSettings(): folder = tconfig_nxrco when tconfig_col_ass
// is "3", else tconfig_nxro (mapped through paths::map, so "C:\\NXR" works);
// version = __versao.
struct Site {
    QString folder;      // local path of the output folder
    QString clubName;    // nome_socio, as stored (trailing blanks kept, then escaped)
    QString version;     // __versao
    static Site fromSettings(const QString &clubName);
};

// Output folder from the public settings ("" when unset).
QString outputFolder();

// Placeholder rule: when no file `name` exists in folder (case-insensitive),
// copy the program folder's VAZIO.HTM to it (nota.bmp: the program folder's
// nota.bmp). True when the page exists afterwards.
bool placeholder(const QString &folder, const QString &name);
// nota.bmp into the output folder by the placeholder rule.
bool copyNota(const QString &folder);
bool copyNota();                          // into outputFolder()

// Zones not in use: provas.htm, conc1..6.htm, nota.bmp and every placeholder.
bool writeSiteWithoutZones(Db &db, const Site &site);
bool writeSiteWithoutZones(Db &db, const QString &clubName);
// Zones in use: provas.htm with zone links, and the pro3/rovo placeholders.
bool writeIndexWithZones(Db &db, const Site &site);
bool writeIndexWithZones(Db &db, const QString &clubName);
// Zones in use: conc{n}{z}.htm for every zone, and the result placeholders.
bool writeListsWithZones(Db &db, const Site &site);
bool writeListsWithZones(Db &db, const QString &clubName);

// The placeholder set of the site without zones, without writing a page:
// prova3{k}{t} (k 1..6), provo{c}{g} for every group and the six result pages
// of every race; nota.bmp too. The copy of classification files calls it.
bool ensurePlaceholders(Db &db, const QString &folder);

// Page names of the scheme (lower case). year: four digits; zone: "" without
// zones, else the stored code (trimmed and lower-cased here).
QString resultPage(int year, int number, int kind, const QString &zone = {});
// Every placeholder of one race in one zone ("" = without zones): kinds 1..6.
QStringList resultPages(int year, int number, const QString &zone = {});

// Text of the last failure of a writer in this thread ("" when none).
QString lastError();

} // namespace racelist
} // namespace zrm

#pragma once
// The results text files of a publication run, built without a window:
// the race list concurc.txt, the per-race files pc22.txt..pc26.txt and the
// season totals tc32.txt..tc35.txt, in the output folder (C:\NXROUT\NET).
//
//   results::Options o = results::Options::fromStore();   // public settings
//   o.folder = paths::map("C:\\NXROUT\\NET");
//   o.chosenYear = xano; o.chosenNumber = xnumero;
//   o.designated = Check3; o.juniors = Check5; o.zeroPoints = (Optiongroup4 == "Sim");
//   o.best = Spinner1;
//   o.progress = [&](const QString &s) { Label15->setText(s); };
//   if (!results::buildAll(db, o, &err)) ...
//
// Every file is made through its line buffer (bkexp, bk2, bk3): the buffer is
// emptied, filled line by line, then written out whole (temporary file and
// rename, so a reader never sees half a file). Lines are the fields joined by
// "|", each line blank-filled to the width of its buffer's `texto`, CR LF.
// The step writes no lasting table.
#include <QString>
#include <QStringList>

#include <functional>

namespace zrm {
class Db;
}

namespace zrm::results {

struct Options {
    QString folder;            // local output folder (made when missing)
    int chosenYear = 0;        // xano / __final_ano: labels the totals, young-bird year of pc26.txt
    int chosenNumber = 0;      // __final_num
    bool designated = false;   // "Pombos Designados": pc23.txt
    bool juniors = false;      // "Campeonato de Borrachos": pc25/pc26, tc34/tc35
    bool zeroPoints = false;   // "Pombos com zero pontos ?" is "Sim"
    int best = 0;              // places written in the totals (Spinner1)
    QString clubName;          // nome_socio
    QString clubCode;          // __colect
    QString coord;             // tconfig_coord ("G" geographic)
    QString borSep;            // tconfig_bor_sep ("N": young birds not classified apart)
    QString eVirtual;          // tconfig_e_virtual ("S": virtual teams in tc33.txt)
    std::function<void(const QString &)> progress;   // the form's progress label

    // The public values a run reads (tconfig_coord, tconfig_bor_sep,
    // tconfig_e_virtual, nome_socio, __colect, __final_ano, __final_num,
    // __alojar_pasta mapped to a local folder).
    static Options fromStore();
};

// concurc.txt, then pc22.txt .. pc26.txt as the options say.
bool buildRaceFiles(Db &db, const Options &o, QString *error = nullptr);
// tc32.txt, tc33.txt (and tc34.txt, tc35.txt with juniors), then empties
// bkexp and bk2..bk5.
bool buildTotals(Db &db, const Options &o, QString *error = nullptr);
// The whole data step: the race files, then the totals.
bool buildAll(Db &db, const Options &o, QString *error = nullptr);

// Names of the files a run with these options builds, in building order.
QStringList builtFiles(const Options &o);

// Pigeons to classify: sent × share ÷ 100, halves away from zero
// (share in hundredths: 2000 is 20.00 %).
qint64 toClassify(qint64 sent, qint64 shareHundredths);

} // namespace zrm::results

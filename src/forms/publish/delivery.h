#pragma once
// The tail of the publication form's "Confirmar": delivery of the built
// results files to a folder or to the results service by FTP, then (after an
// upload) the results-history page update and the per-member upload.
// No widgets here: the form passes what it holds, shows the message of the
// Outcome with its title and prints every text of Outcome::printed on the main
// window. Progress texts reach the form through the optional callbacks.
//
//   delivery::Run run;
//   run.buildFolder = paths::map("C:\\NXROUT\\NET");
//   run.toFolder = (Optiongroup3 == 2); run.folder = xdestino;
//   run.designated = Check3; run.juniors = Check5;
//   run.association = tconfig_associacao; run.clubCode = clube_aloja;
//   run.results = {__nxr_user, __nxr_pass, __nxr_prox, __nxr_port};
//   ... run.history / run.members ...
//   FtpClient ftp;                                 // one object for the whole run
//   const delivery::Outcome o = delivery::deliver(ftp, db, run, progress);
//   for (const QString &e : o.printed) mainWindow->print(e);
//   info(o.title, o.message);
//   // the ten files are gone from buildFolder whatever happened; close the form.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace zrm {

class Db;
class FtpClient;

namespace delivery {

// One of the ten results files, in delivery order.
struct ResultFile {
    enum When { Always, Designated, Juniors };
    QString name;       // "concurc.txt", "pc22.txt" ... "tc35.txt"
    When when;
    QString progress;   // progress text while it is uploaded
};
const QList<ResultFile> &resultFiles();
// Whether the file is built (and delivered) with these check boxes.
bool isBuilt(const ResultFile &f, bool designated, bool juniors);

// Remote name of a results file: association without blanks, club code
// trimmed, "/", file name ("7ABC/pc22.txt").
QString remoteResultName(int association, const QString &clubCode, const QString &file);

// An FTP account as the start-up settings hold it (four texts).
struct Account {
    QString user, password, server, port;
    bool complete() const;   // all four filled
};

// Deletes the ten results files from a folder (those present).
void removeResultFiles(const QString &folder);

// The support address shown inside messages (setting "support/email" of zrm.ini,
// with a default).
QString supportEmail();

// Calls the form makes while a stage runs (each may be left empty).
struct Progress {
    std::function<void(bool)> showGroup;             // show/hide "Ligação Internet"
    std::function<void(const QString &)> caption;    // caption of the progress group
    std::function<void(const QString &)> text;       // its progress text
};

// What the history-page update needs (only used when it runs).
struct HistoryInput {
    Account account;            // __nxr_userh, __nxr_passh, __nxr_proxh, __nxr_porth
    QString inFolder;           // local folder of C:\NXRIN
    bool clubEntity = true;     // tconfig_col_ass == "3"
    QString aloja;              // __nxr_aloja (number of the account row at other entities)
    QString clubName;           // _nome_socio
    int raceYear = 0;           // xano
    int raceNumber = 0;         // xnumero
    QString raceName;           // nome_concurso
    QString note;               // xtexto
    QDate today;                // null: QDate::currentDate()
};

// What the per-member upload needs (only used when it runs).
struct MembersInput {
    Account account;            // __tlw_user, __tlw_pass, __tlw_prox, __tlw_port
    QString inFolder;           // local folder of C:\NXRIN
    QString outFolder;          // local folder of C:\NXROUT
    bool clubEntity = true;     // tconfig_col_ass == "3"
};

struct Run {
    QString buildFolder;        // local folder of C:\NXROUT\NET (__alojar_pasta mapped)
    bool toFolder = false;      // "Outra Localização" chosen
    QString folder;             // xdestino (used with toFolder; mapped when Windows-style)
    bool designated = false;    // Check3 "Pombos Designados"
    bool juniors = false;       // Check5 "Campeonato de Borrachos"
    int association = 0;        // tconfig_associacao
    QString clubCode;           // clube_aloja
    Account results;            // __nxr_user, __nxr_pass, __nxr_prox, __nxr_port
    bool historyOption = false; // Optiongroup1 "Sim"
    HistoryInput history;
    bool memberUpload = false;  // __nxr_acttlw == "S"
    MembersInput members;
};

struct Outcome {
    QString message;            // the closing box (information icon, one OK)
    QString title;              // "Alojamento de Classificações" or "Aviso"
    QStringList printed;        // FTP error texts for the main window, in order
    bool ok = false;            // everything delivered (and history updated when it ran)
};

// The whole delivery stage: folder copy or FTP chain (+ history, + members),
// then the ten files removed from buildFolder on every path. Empty local
// folders of run take their defaults: C:\NXROUT\NET, C:\NXRIN, C:\NXROUT.
Outcome deliver(FtpClient &ftp, Db &db, const Run &run, const Progress &progress = {});

// The stages on their own (deliver() calls them).
Outcome deliverToFolder(const Run &run);
Outcome deliverByFtp(FtpClient &ftp, Db &db, const Run &run, const Progress &progress = {});

// History-page update: returns the closing message; FTP errors go to *printed.
QString updateHistory(FtpClient &ftp, Db &db, const HistoryInput &in, int association,
                      QStringList *printed, const Progress &progress = {});
// The history entry "<club> - 2008/  5 <race>[ - <note>]".
QString historyEntry(const HistoryInput &in);

// Per-member upload (silent). clubCode: the chosen results-site code.
// Returns the number of members whose files were sent (for tests and logs).
int uploadMembers(FtpClient &ftp, Db &db, const MembersInput &in, const QString &clubCode,
                  const Progress &progress = {});
// Flight time "hh:mm:ss" as whole minutes, 30 seconds or more rounding up.
int flightMinutes(const QString &tempovoo);
// The scrambling of the ring's number part (7 characters) and the member number (5 digits).
QString scrambleRing(const QString &ring);
QString scrambleMember(const QString &member5);

} // namespace delivery
} // namespace zrm

#pragma once
// A data folder as an older version of the program left it, built in the test
// from the catalog: tables lacking the columns the start-up work adds.
#include <QString>
#include <QStringList>

namespace olddata {

// bklcp (working file and template) without anilha1/anilha2 (and, unless
// keepAnilhas, without modelo22/totmod and their tags).
bool oldBklcp(const QString &dataDir, bool keepAnilhas = false, QString *error = nullptr);
// cp_socio without vpago and doc (and the tags over doc).
bool oldCpSocio(const QString &dataDir, QString *error = nullptr);
// cus_pro without modelo22, keeping its rows.
bool oldCusPro(const QString &dataDir, QString *error = nullptr);
// No cp_pag; no bkpag (neither its file nor its template).
bool dropCpPag(const QString &dataDir, QString *error = nullptr);
bool dropBkpag(const QString &dataDir, QString *error = nullptr);

// A movement of the older model (no vpago/doc), appended by SQL.
struct OldMovement {
    int socio;
    QString data;      // YYYY-MM-DD
    int codigo;
    QString nome_cp;
    qint64 totalCents;
    qint64 doc_pag;    // 0: unpaid
    QString data_pag;  // "" while unpaid
    bool deleted = false;
};
bool addOldMovements(const QString &dataDir, const QList<OldMovement> &rows, QString *error = nullptr);

// Columns of a stored table, lower case, in order.
QStringList columns(const QString &dataDir, const QString &table);
QStringList templateColumns(const QString &dataDir, const QString &table);
bool hasTag(const QString &dataDir, const QString &table, const QString &tag);

} // namespace olddata

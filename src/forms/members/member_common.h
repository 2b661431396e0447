#pragma once
// What the two member forms (tconcorr and the older tconcorr_seg) share without
// a widget: the deletion guards and the deletion with the member's unpaid dues,
// the photo rules (the FOTOS folder, the blank picture, the name and folder
// rules of a chosen file) and the member's photo row.
#include <QString>

namespace zrm {

class Db;
class Table;

namespace members {

// ---- deletion ----
// The refusal message of the first guard that stops the deletion of member
// `numero`, or "" when it may go: a current-account movement, a paid monthly
// due, a paid federation due, a paid insurance row, or another member it
// proposed (deleted rows never count).
QString deletionRefusal(Db &db, qint64 numero);
// Deletes (soft) the member's rows of quotas, quotasf and quotass, then the
// member's row when there is one. Call inside the action's Transaction, after
// deletionRefusal() gave "". False on a write fault (*error set).
bool deleteMember(Db &db, qint64 numero, QString *error);

// ---- photo ----
QString photoFolder();          // <program>/FOTOS (as found on disk, any case)
QString blankPhoto();           // <program>/FOTOS/_VAZIO.BMP (as found on disk, any case)
// The photo a stored member shows: its pimagem row's file when it exists, the
// blank picture otherwise (no row, a blank path, a file gone).
QString storedPhoto(Table &pimagem, qint64 numero);
// A file name (with extension, without folder) made only of unaccented
// letters, digits and full stops; the empty name passes.
bool photoNameAllowed(const QString &fileName);
// Whether the file lies in FOTOS or a folder below it, once every link is
// followed (compared without regard to case, whole folder names only).
bool photoInFolder(const QString &filePath);
// Writes `imagem` of the member's pimagem row (appended when missing).
bool writePhotoRow(Table &pimagem, qint64 numero, const QString &path);

// The messages of the photo button.
QString badNameMessage();
QString outsideFolderMessage();
QString unreadableMessage();
QString tooLongMessage();

} // namespace members
} // namespace zrm

/*
 * Holds the rules for deleting a member and for finding, checking and storing a member's photo.
 * Deletion has two steps: deletionRefusal() gives the reason against it, and deleteMember() marks
 * the dues and removes the member without asking again. Photo paths live in the table pimagem,
 * keyed by the member number at width five, and a path that leads to no file falls back to the
 * blank picture.
 */
#include "forms/members/member_common.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/table.h"

#include <QDir>
#include <QFileInfo>

namespace zrm::members {

namespace {
const QString kNumero = QStringLiteral("numero");

// The member's rows of a dues table that are paid (doc_pag above 0).
bool hasPaid(Db &db, const QString &table, qint64 numero)
{
    Table t(db, table);
    return t.exists(QStringLiteral("\"socio\" = ? AND \"doc_pag\" > 0"), {numero});
}

// Rows are only marked as deleted, and those already marked are left alone. A member without dues
// is a success, since the update then simply matches nothing.
bool removeDues(Db &db, const QString &table, qint64 numero, QString *error)
{
    const QString ref = db.ref(table);
    if (ref.isEmpty()) {
        *error = QStringLiteral("Tabela %1 em falta.").arg(table);
        return false;
    }
    bool ok = true;
    QSqlQuery q = db.exec(QStringLiteral("UPDATE %1 SET \"_deleted\" = 1 WHERE \"_deleted\" = 0 AND \"socio\" = ?")
                              .arg(ref),
                          {numero}, &ok);
    q.finish();
    if (!ok)
        *error = db.lastError();
    return ok;
}
} // namespace

// An empty result means the member may be deleted. The tests stop at the first obstacle, so only
// one reason is given even if several apply.
QString deletionRefusal(Db &db, qint64 numero)
{
    {
        // Through the tag: the movements are the biggest table.
        Table cp(db, QStringLiteral("cp_socio"), QStringLiteral("cp_socio"));
        // The number is formatted to width five, as at the start of the tag's key, so any movement
        // of the member matches whatever follows in the key.
        if (cp.seekPrefix(keys::str(numero, 5)))
            return QStringLiteral("Este sócio não pode ser anulado porque tem movimentos conta corrente.");
    }
    if (hasPaid(db, QStringLiteral("quotas"), numero))
        return QStringLiteral("Este sócio não pode ser anulado porque tem quotas pagas.");
    if (hasPaid(db, QStringLiteral("quotasf"), numero))
        return QStringLiteral("Este sócio não pode ser anulado porque tem quota federativa paga.");
    if (hasPaid(db, QStringLiteral("quotass"), numero))
        return QStringLiteral("Este sócio não pode ser anulado porque tem seguro federativo pago.");
    Table socios(db, QStringLiteral("tconcorr"));
    // A row naming itself as proposer (never written by the forms) does not
    // keep the member for ever.
    if (socios.exists(QStringLiteral("\"socpro\" = ? AND \"numero\" <> ?"), {numero, numero}))
        return QStringLiteral("Este concorrente não pode ser anulado porque é proponente de outros sócios.");
    return {};
}

bool deleteMember(Db &db, qint64 numero, QString *error)
{
    // The dues go before the member, so a failure here leaves the member's row in place.
    for (const QString &t : {QStringLiteral("quotas"), QStringLiteral("quotasf"), QStringLiteral("quotass")})
        if (!removeDues(db, t, numero, error))
            return false;
    Table socios(db, QStringLiteral("tconcorr"), QStringLiteral("tconcorr"));
    // A number that is not positive or not found is no error; only a failed removal is.
    if (numero > 0 && socios.seek(keys::str(numero, 5)) && !socios.remove()) {
        *error = socios.lastError();
        return false;
    }
    return true;
}

QString photoFolder() { return paths::inProgram(QStringLiteral("FOTOS")); }

QString blankPhoto() { return paths::inProgram(QStringLiteral("FOTOS/_VAZIO.BMP")); }

// Seeks in whatever order pimagem has at the time, so the caller must have set the one keyed by
// number.
QString storedPhoto(Table &pimagem, qint64 numero)
{
    if (numero <= 0 || !pimagem.seek(keys::str(numero, 5)))
        return blankPhoto();
    const QString stored = pimagem.str(QStringLiteral("imagem")).trimmed();
    if (stored.isEmpty())
        return blankPhoto();
    // A path written the Windows way (older data) goes through the drive mapping.
    const bool windows = stored.contains(QLatin1Char('\\'))
                         || (stored.size() > 1 && stored.at(1) == QLatin1Char(':'));
    // "C:\ZRM\FOTOS\A.BMP" goes through map(), while "FOTOS/A.BMP" goes through resolve().
    const QString local = windows ? paths::map(stored) : paths::resolve(stored);
    if (local.isEmpty() || !QFileInfo(local).isFile())
        return blankPhoto();
    return local;
}

// Takes a bare file name, as a slash is refused too. "FOTO12.JPG" passes, "FOTO_12.JPG" does not,
// and an empty name passes.
bool photoNameAllowed(const QString &fileName)
{
    for (const QChar c : fileName) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')
                        || u == u'.';
        if (!ok)
            return false;
    }
    return true;
}

bool photoInFolder(const QString &filePath)
{
    // Where the file really lies: a link inside FOTOS to another folder (or a
    // linked file) leads out of it.
    const QString file = QFileInfo(filePath).canonicalFilePath();
    const QString fotos = QFileInfo(photoFolder()).canonicalFilePath();
    if (file.isEmpty() || fotos.isEmpty())
        return false;
    const QString folder = QFileInfo(file).absolutePath();
    if (folder.compare(fotos, Qt::CaseInsensitive) == 0)
        return true;
    // The added slash keeps a sibling such as "FOTOS2" from matching, while subfolders of FOTOS
    // are accepted.
    return folder.startsWith(fotos + QLatin1Char('/'), Qt::CaseInsensitive);
}

bool writePhotoRow(Table &pimagem, qint64 numero, const QString &path)
{
    // The seek needs the order by member number. An existing row gets only a new path, so repeated
    // calls do not add further rows for the member.
    pimagem.setOrder(QStringLiteral("pimagem"));
    if (pimagem.seek(keys::str(numero, 5)))
        return pimagem.replace({{QStringLiteral("imagem"), path}});
    return pimagem.append({{kNumero, numero}, {QStringLiteral("imagem"), path}});
}

QString badNameMessage()
{
    return QStringLiteral("A imagem seleccionada não pode ter espaços nem caracteres especiais - ç,ã,õ,etc.");
}

QString outsideFolderMessage()
{
    return QStringLiteral(
        "Por questões de segurança, deverá copiar imagem para 'C:\\ZRM\\FOTOS' e voltar a executar o procedimento.");
}

QString unreadableMessage()
{
    return QStringLiteral("A imagem seleccionada não pode ser lida.");
}

QString tooLongMessage()
{
    return QStringLiteral("O nome completo da imagem não pode ter mais de 254 caracteres.");
}

} // namespace zrm::members

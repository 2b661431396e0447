// zrm.ini's [racing]: the race settings that no form sets, read at each start
// (and by the command-line caller). Every key of the section is read here:
//
//   results_folder, club_results_folder   tconfig_nxro, tconfig_nxrco; made when missing
//   season_year, association, district    into tconfig's first row when set
//   combined_types                        tconfig_geral     (3: V M F, 4: also G)
//   total_points                          tconfig_pontos_g  (p_tipo2g or p_tipo2t)
//   member_upload                         __nxr_acttlw      (no or yes)
//
// A key that cannot be read gets one message naming it; the setting then keeps
// what it would have without the key, and the rest of the start goes on.
#include "libs/startup.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "platform/table.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace zrm::startup {

namespace {

QString badKey(const QString &key, const QString &why)
{
    return QStringLiteral("A definição %1 da secção [racing] do ficheiro zrm.ini não pôde ser lida: %2").arg(key, why);
}

struct FolderKey {
    const char *key;
    const char *setting;
};
const FolderKey kFolders[] = {
    {"results_folder", "tconfig_nxro"},
    {"club_results_folder", "tconfig_nxrco"},
};

// A key with a few accepted texts, each giving the setting's value; a missing
// or blank key gives "" (what the readers take as the usual case).
struct ChoiceKey {
    const char *key;
    const char *setting;
    std::initializer_list<std::pair<const char *, const char *>> choices; // text in zrm.ini -> value
};
const ChoiceKey kChoices[] = {
    {"combined_types", "tconfig_geral", {{"3", ""}, {"4", "1"}}},
    {"total_points", "tconfig_pontos_g", {{"p_tipo2g", ""}, {"p_tipo2t", "S"}}},
    {"member_upload", "__nxr_acttlw", {{"no", ""}, {"yes", "S"}}},
};

// A folder as its readers want it: without a closing separator ("C:\" stays).
QString folder(const char *key)
{
    QString v = ini::racing(QLatin1String(key));
    while (v.size() > 1 && (v.endsWith(u'\\') || v.endsWith(u'/')) && !v.endsWith(QLatin1String(":\\")))
        v.chop(1);
    return v;
}

} // namespace

void racingSettings(QStringList *problems)
{
    Store &s = Store::instance();
    for (const FolderKey &k : kFolders)
        s.set(QLatin1String(k.setting), folder(k.key));
    for (const ChoiceKey &k : kChoices) {
        const QString v = ini::racing(QLatin1String(k.key));
        QString value;
        QStringList accepted;
        bool found = v.isEmpty();
        for (const auto &[text, setting] : k.choices) {
            accepted << QLatin1String(text);
            if (!found && v.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
                value = QLatin1String(setting);
                found = true;
            }
        }
        if (!found && problems)
            *problems << badKey(QLatin1String(k.key), QStringLiteral("\"%1\" não é um dos valores %2.")
                                                          .arg(v, accepted.join(QStringLiteral(", "))));
        s.set(QLatin1String(k.setting), value);
    }
}

void makeRacingFolders(QStringList *problems)
{
    for (const FolderKey &k : kFolders) {
        const QString v = folder(k.key);
        if (v.isEmpty())
            continue;
        const QString local = paths::map(v);
        if (local.isEmpty())
            *problems << badKey(QLatin1String(k.key), QStringLiteral("a unidade de %1 não está definida em zrm.ini.").arg(v));
        else if (!QFileInfo(local).isDir() && !QDir().mkpath(local))
            *problems << badKey(QLatin1String(k.key),
                                QStringLiteral("não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(local)));
    }
}

void racingIntoTconfig(Db &db, QStringList *problems)
{
    Table::Values values;
    const QString year = ini::racing(QStringLiteral("season_year"));
    if (!year.isEmpty()) {
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
        if (fourDigits.match(year).hasMatch())
            values.append({QStringLiteral("anoepoca"), year.toLongLong()});
        else
            *problems << badKey(QStringLiteral("season_year"), QStringLiteral("\"%1\" não é um ano de quatro algarismos.").arg(year));
    }
    const QString assoc = ini::racing(QStringLiteral("association"));
    if (!assoc.isEmpty()) {
        static const QRegularExpression number(QStringLiteral("^[0-9]{1,2}$"));
        if (number.match(assoc).hasMatch())
            values.append({QStringLiteral("associacao"), assoc.toLongLong()});
        else
            *problems << badKey(QStringLiteral("association"), QStringLiteral("\"%1\" não é um número de associação (1 a 99).").arg(assoc));
    }
    const QString district = ini::racing(QStringLiteral("district"));
    if (!district.isEmpty()) {
        const catalog::TableDef *def = catalog::find(QStringLiteral("tconfig"));
        const catalog::Column *c = def ? def->column(QStringLiteral("distrito")) : nullptr;
        if (c && district.size() > c->width)
            *problems << badKey(QStringLiteral("district"), QStringLiteral("o nome tem mais de %1 caracteres.").arg(c->width));
        else
            values.append({QStringLiteral("distrito"), district});
    }
    if (values.isEmpty())
        return;
    Table tc(db, QStringLiteral("tconfig"));
    if (!tc.isOpen())
        return; // said once, by the reading of the settings that follows
    Transaction tx(db);
    if (!(tc.first() || tc.appendBlank()) || !tc.replace(values) || !tx.commit())
        *problems << QStringLiteral("Não foi possível escrever a secção [racing] do ficheiro zrm.ini na tabela tconfig: %1")
                         .arg(tc.lastError().isEmpty() ? db.lastError() : tc.lastError());
}

} // namespace zrm::startup

#include "forms/publish/delivery.h"

#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/ftp.h"
#include "platform/ini.h"
#include "platform/keys.h"
#include "platform/paths.h"
#include "platform/table.h"
#include "platform/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>

#include <algorithm>

namespace zrm::delivery {

namespace {

const QString TitleDone = QStringLiteral("Alojamento de Classificações");
const QString TitleWarn = QStringLiteral("Aviso");
// Doubles as the success mark of updateHistory(): deliverByFtp() compares the returned text with
// this constant to set Outcome::ok, so both must keep using the same one.
const QString MsgSent = QStringLiteral("Os ficheiros foram enviados sem anomalias.");

// The callbacks are optional, and calling an empty std::function throws, hence the test here and
// in group().
void say(const std::function<void(const QString &)> &f, const QString &s)
{
    if (f)
        f(s);
}
void group(const Progress &p, bool on)
{
    if (p.showGroup)
        p.showGroup(on);
}

// A path the form may hold in the Windows way ("C:\\NXROUT\\NET") or as a local path.
QString local(const QString &path)
{
    // An empty result stands for "no folder given"; deliverToFolder() treats it like a folder that
    // does not exist.
    const QString p = path.trimmed();
    if (p.isEmpty())
        return {};
    // A backslash anywhere, or a colon as second character, marks a Windows path: "C:\NXROUT" and
    // "D:/net" go through map(), while "/home/club/net" goes through resolve().
    if (p.contains(QLatin1Char('\\')) || (p.size() >= 2 && p.at(1) == QLatin1Char(':')))
        return paths::map(p);
    return paths::resolve(p);
}

QString inFolder(const QString &folder, const QString &name)
{
    return paths::resolve(QDir(folder).filePath(name));
}

// A file that is not there is no error, so callers can clean up without knowing how far a run got.
void removeFile(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// Copies src over dst (dst deleted first).
bool copyOver(const QString &src, const QString &dst)
{
    // QFile::copy() refuses to overwrite, so without this removal a second run on the same day
    // would keep the old copy.
    removeFile(dst);
    return QFile::copy(src, dst);
}

// Results-site club codes are plain codes: letters, digits, '_' and '-'.
bool validClubCode(const QString &code)
{
    // One to ten characters, with no slash, dot or blank, so the code stays a single folder name
    // when remoteResultName() puts it before the "/".
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,10}$"));
    return re.match(code).hasMatch();
}

// The leading number of a text, 0 when there is none.
int leadingInt(const QString &s)
{
    // "12 norte" gives 12 and "norte" gives 0. A number too large for an int also gives 0, because
    // toInt() fails on it.
    static const QRegularExpression re(QStringLiteral("^\\s*([+-]?\\d+)"));
    const auto m = re.match(s);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The C locale keeps the digits and separators the same on every machine; an invalid date becomes
// an empty text, which leaves a blank in the page.
QString dmy(const QDate &d) { return d.isValid() ? QLocale::c().toString(d, QStringLiteral("dd/MM/yyyy")) : QString(); }

QString anomalies()
{
    return QStringLiteral("Existiram anomalias. Repita o processo, se voltar a originar erros, transcreva-os e envie-os para ") +
           supportEmail() + QStringLiteral(" juntamente com a sua identificação.");
}
// With sending true the text speaks of the upload step; updateHistory() uses the other wording for
// failures before it, while fetching, reading or saving.
QString historyAnomalies(bool sending)
{
    return (sending ? QStringLiteral("Existiram anomalias no envio da actualização de histórico. Repita o processo e se voltar a dar erro descreva-o para ")
                    : QStringLiteral("Existiram anomalias na actualização de histórico. Repita o processo e se voltar a dar erro descreva-o para ")) +
           supportEmail() + QStringLiteral(" juntamente com os seus dados.");
}

} // namespace

// The order is the upload order, and the list is built once, on the first call. Deletion, folder
// copy and FTP upload all loop over it, so a new results file needs an entry here to be sent and
// cleaned up.
const QList<ResultFile> &resultFiles()
{
    static const QList<ResultFile> files = {
        {"concurc.txt", ResultFile::Always, "Enviando tabela de concursos ...."},
        {"pc22.txt", ResultFile::Always, "Enviando classificações de Provas - Concorrentes ...."},
        {"pc23.txt", ResultFile::Designated, "Enviando classificações de Provas - Pombos Designados ...."},
        {"pc24.txt", ResultFile::Always, "Enviando classificações de Provas - Pombos na Prova ...."},
        {"pc25.txt", ResultFile::Juniors, "Enviando classificações de Provas - Concorrentes (Borrachos) ...."},
        {"pc26.txt", ResultFile::Juniors, "Enviando classificações de Provas - Borrachos ...."},
        {"tc32.txt", ResultFile::Always, "Enviando classificações de Totais - Concorrentes ...."},
        {"tc33.txt", ResultFile::Always, "Enviando classificações de Totais - Pombos ...."},
        {"tc34.txt", ResultFile::Juniors, "Enviando classificações de Totais - Concorrentes (Borrachos) ...."},
        {"tc35.txt", ResultFile::Juniors, "Enviando classificações de Totais - Borrachos ...."},
    };
    return files;
}

// With both boxes off five files remain: concurc, pc22, pc24, tc32 and tc33. Designated adds pc23,
// juniors adds pc25, pc26, tc34 and tc35.
bool isBuilt(const ResultFile &f, bool designated, bool juniors)
{
    switch (f.when) {
    case ResultFile::Always: return true;
    case ResultFile::Designated: return designated;
    case ResultFile::Juniors: return juniors;
    }
    // Reached only by a value outside the enum; such a file counts as not built.
    return false;
}

QString remoteResultName(int association, const QString &clubCode, const QString &file)
{
    return QString::number(association) + clubCode.trimmed() + QLatin1Char('/') + file;
}

bool Account::complete() const
{
    // Tests for emptiness alone; whether the server and port make sense shows when the connection
    // is opened.
    return !user.isEmpty() && !password.isEmpty() && !server.isEmpty() && !port.isEmpty();
}

void removeResultFiles(const QString &folder)
{
    // QDir takes an empty path as the current directory, so without this return the ten names
    // would be looked for there.
    if (folder.isEmpty())
        return;
    // Goes through the whole list without regard to the check boxes, so files left by an earlier
    // run with other options disappear too.
    for (const ResultFile &f : resultFiles())
        removeFile(inFolder(folder, f.name));
}

QString supportEmail()
{
    // The setting is read again at each call, so a changed address shows in the next message; a
    // blank value counts as not set.
    const QSettings s(ini::file(), QSettings::IniFormat);
    const QString v = s.value(QStringLiteral("support/email")).toString().trimmed();
    return v.isEmpty() ? QStringLiteral("apoio@zrm.pt") : v;
}

// ---------------------------------------------------------------- delivery

Outcome deliverToFolder(const Run &run)
{
    Outcome o;
    const QString target = local(run.folder);
    // The success texts are set first, and the failure branches below replace them.
    o.title = TitleDone;
    o.message = QStringLiteral("Procedimento terminado.");
    // The folder must already exist; it is not created here.
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        o.title = TitleWarn;
        o.message = QStringLiteral("A localização indicada não existe.");
        return o;
    }
    // The names not built this time are cleared as well, so an old pc23.txt cannot stay beside
    // newer results. It also makes room for QFile::copy(), which does not overwrite.
    for (const ResultFile &f : resultFiles())
        removeFile(inFolder(target, f.name));
    QStringList failed;
    for (const ResultFile &f : resultFiles()) {
        if (!isBuilt(f, run.designated, run.juniors))
            continue;
        const QString src = inFolder(run.buildFolder, f.name);
        // A missing source counts as a failure just like a refused copy. The loop carries on, so
        // the message can name every file that did not arrive.
        if (!QFileInfo::exists(src) || !QFile::copy(src, QDir(target).filePath(f.name)))
            failed << f.name;
    }
    if (!failed.isEmpty()) {
        // The copy into a folder is checked: a folder without write access is told, not hidden.
        o.title = TitleWarn;
        o.message = QStringLiteral("Não foi possível copiar para a localização indicada: ") +
                    failed.join(QStringLiteral(", ")) + QLatin1Char('.');
        return o;
    }
    o.ok = true;
    return o;
}

// Checks the account and club code before connecting, sends the files, then runs the optional
// history and member stages. The early returns skip both stages, keep the "Aviso" title and delete
// the built files themselves.
Outcome deliverByFtp(FtpClient &ftp, Db &db, const Run &run, const Progress &progress)
{
    Outcome o;
    o.title = TitleWarn;
    group(progress, true);
    say(progress.text, QStringLiteral("A estabelecer ligação ...."));

    // Trimmed once, so the code that is validated is the same one used for the remote folder and
    // the member upload.
    const QString code = run.clubCode.trimmed();
    if (!run.results.complete()) {
        o.message = QStringLiteral("Os parametros de internet não são válidos.");
        group(progress, false);
        removeResultFiles(run.buildFolder);
        return o;
    }
    if (!validClubCode(code)) {
        // The code names the remote folder: only a plain code may.
        o.message = QStringLiteral("O código do clube escolhido não é válido.");
        group(progress, false);
        removeResultFiles(run.buildFolder);
        return o;
    }
    if (!ftp.open(run.results.user, run.results.password, run.results.server, run.results.port)) {
        // The error text is taken before ftp.close(), while it still belongs to the failed login.
        o.printed << ftp.lastError();   // the reason (never the password), for the main window
        removeResultFiles(run.buildFolder);
        group(progress, false);
        o.message = QStringLiteral("A ligação não foi possivel. Teste aceder à Internet por outro programa (Internet Explorer, por ex.) ou não tem permissões.");
        ftp.close();
        return o;
    }
    say(progress.text, QStringLiteral("Ligação efectuada...."));
    say(progress.text, QStringLiteral("Enviando classificações...."));

    // failed stops the chain; sent records that at least one real results file went up. Success
    // needs failed off and sent on.
    bool failed = false, sent = false;
    for (const ResultFile &f : resultFiles()) {
        if (!isBuilt(f, run.designated, run.juniors))
            continue;
        say(progress.text, f.progress);
        const QString src = inFolder(run.buildFolder, f.name);
        if (!ftp.send(remoteResultName(run.association, code, f.name), src)) {
            failed = true;
            o.printed << ftp.lastError();
            // The first failure ends the upload. Files already sent stay on the server, and a
            // repeated run starts again from concurc.txt.
            break;
        }
        // The race table alone does not count as published results.
        if (f.name != QLatin1String("concurc.txt"))
            sent = true;
    }
    // updateHistory() logs in with another account, so the results connection ends here. The built
    // files are no longer needed after this point, whatever the later stages do.
    ftp.close();
    removeResultFiles(run.buildFolder);

    if (!failed && sent && run.historyOption) {
        o.message = updateHistory(ftp, db, run.history, run.association, &o.printed, progress);
        // updateHistory() reports by text only, so success is recognised by comparing with
        // MsgSent.
        o.ok = (o.message == MsgSent);
    } else if (!failed && sent) {
        o.message = MsgSent;
        o.ok = true;
    } else {
        o.message = anomalies();
    }
    // updateHistory() leaves its connection open on return, so it is closed here; after the other
    // branches this is a second close.
    ftp.close();
    // Runs after a failed results upload too, and neither its count nor its failures change the
    // message or ok.
    if (run.memberUpload)
        uploadMembers(ftp, db, run.members, code, progress);
    // Once sending has begun the title is the normal one, even when the message reports anomalies.
    o.title = TitleDone;
    return o;
}

Outcome deliver(FtpClient &ftp, Db &db, const Run &given, const Progress &progress)
{
    // A copy, because the defaults are filled in below while the caller's Run stays as given.
    Run run = given;
    if (run.buildFolder.isEmpty())
        run.buildFolder = paths::map(QStringLiteral("C:\\NXROUT\\NET"));
    if (run.history.inFolder.isEmpty())
        run.history.inFolder = paths::map(QStringLiteral("C:\\NXRIN"));
    if (run.members.inFolder.isEmpty())
        run.members.inFolder = paths::map(QStringLiteral("C:\\NXRIN"));
    if (run.members.outFolder.isEmpty())
        run.members.outFolder = paths::map(QStringLiteral("C:\\NXROUT"));
    Outcome o = run.toFolder ? deliverToFolder(run) : deliverByFtp(ftp, db, run, progress);
    // deliverToFolder() does not clear the build folder itself, so this call does it; after the
    // FTP route the files are already gone and it finds nothing. The group is hidden next because
    // both the results and member stages show it.
    removeResultFiles(run.buildFolder);
    group(progress, false);
    return o;
}

// ---------------------------------------------------------------- history page

QString historyEntry(const HistoryInput &in)
{
    // Club "Asas", year 2008, race 5, name "Lisboa" and note "final" give "Asas - 2008/  5 Lisboa
    // - final". The year is filled to four digits with zeros.
    QString s = in.clubName.trimmed() + QStringLiteral(" - ") + QString::number(in.raceYear).rightJustified(4, QLatin1Char('0')) +
                QLatin1Char('/') + keys::str(in.raceNumber, 3) + QLatin1Char(' ') + in.raceName.trimmed();
    // A note of blanks is treated as none, so the entry does not end in a loose dash.
    if (!in.note.trimmed().isEmpty())
        s += QStringLiteral(" - ") + in.note.trimmed();
    return s;
}

namespace {

// Sets *ok to false on failure and never back to true, so one flag can gather several reads. The
// caller must start it at true and test it after the last read.
QString readPiece(const QString &path, bool *ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    return textcodec::decode(f.readAll(), textcodec::CodePage::Cp1252);
}

// The page's values come from the site's tables and from what the user typed:
// they go in as text, never as markup.
QString htmlText(const QString &value)
{
    // The quote too: a template may hold a value inside '...'.
    return value.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"));
}

// A site's address is put in only when it is a web address.
QString htmlLink(const QString &value)
{
    const QString v = value.trimmed();
    const QUrl url(v, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return htmlText(v);
}

using Markers = QHash<QString, QString>;

// Every marker of the text replaced at once: a value put in is never searched
// for markers again. The longest marker wins where two start at one place.
QString fillMarkers(const QString &text, const Markers &values)
{
    if (values.isEmpty())
        return text;
    QStringList names = values.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    for (QString &n : names)
        n = QRegularExpression::escape(n);
    const QRegularExpression re(names.join(QLatin1Char('|')));
    QString out;
    qsizetype from = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += values.value(m.captured());
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The markers of one site entry, from a row of the account table.
Markers siteMarkers(const dbf::File &acc, qint64 r)
{
    return {{QStringLiteral("__ysite"), htmlLink(acc.text(r, "link"))},
            {QStringLiteral("__ytun"), htmlText(acc.text(r, "imagem").trimmed())},
            {QStringLiteral("__ynome"), htmlText(acc.text(r, "nome").trimmed())},
            {QStringLiteral("__ydatacriacao"), dmy(acc.date(r, "data"))},
            {QStringLiteral("__ydataactualizacao"), dmy(acc.date(r, "data_alt"))},
            {QStringLiteral("__yalt"), htmlText(acc.text(r, "alt").trimmed())},
            {QStringLiteral("__yvar1"), htmlText(acc.text(r, "var1").trimmed())},
            {QStringLiteral("__yvar2"), htmlText(acc.text(r, "var2").trimmed())}};
}

} // namespace

QString updateHistory(FtpClient &ftp, Db &db, const HistoryInput &in, int association, QStringList *printed,
                      const Progress &progress)
{
    QStringList sink;
    QStringList &out = printed ? *printed : sink;
    const QDate today = in.today.isValid() ? in.today : QDate::currentDate();
    const QString entry = historyEntry(in);
    ftp.close();

    const QString a = in.clubEntity ? QString() : QStringLiteral("a");
    const QString page = a + QStringLiteral("clinxr.html");
    const QString accounts = a + QStringLiteral("cli_nxr.nxr");
    const QString log = a + QStringLiteral("actualiza.nxr");
    QStringList fetched = {page, accounts, log};
    for (int i = 1; i <= 5; ++i)
        fetched << a + QStringLiteral("clinxr_vazio_%1.txt").arg(i);
    const QString stamp = keys::dtos(today);
    const QString datedPage = a + QStringLiteral("clinxr") + stamp + QStringLiteral(".html");
    const QString datedAccounts = a + QStringLiteral("cli_nxr") + stamp + QStringLiteral(".nxr");
    const QString datedLog = a + QStringLiteral("actualiza") + stamp + QStringLiteral(".nxr");

    say(progress.caption, QStringLiteral("Actualização de Histórico - Aguarde S.F.F."));
    say(progress.text, QStringLiteral("Ligando a histórico"));
    if (!ftp.open(in.account.user, in.account.password, in.account.server, in.account.port))
        return QStringLiteral("Não foi efectuada a ligação à página de actualizações.");
    say(progress.text, QStringLiteral("Ligação efectuada"));

    const QString dir = in.inFolder;
    QDir().mkpath(dir);
    auto at = [&](const QString &name) { return inFolder(dir, name); };
    bool fetchFailed = false;
    for (const QString &name : fetched) {
        say(progress.text, QStringLiteral("Actualizando ficheiros (1) - ") + name);
        if (!ftp.fetch(name, at(name))) {
            out << ftp.lastError();
            fetchFailed = true;
        }
    }
    // A fetch reported as done that left no file is a failure too: nothing is sent.
    for (const QString &name : fetched)
        if (!QFileInfo::exists(at(name)))
            fetchFailed = true;
    if (fetchFailed)
        return historyAnomalies(false);

    say(progress.text, QStringLiteral("Actualizando ficheiros (2)"));
    say(progress.text, QStringLiteral("Actualizando ficheiros (2) - ") + datedPage);
    copyOver(at(page), at(datedPage));
    say(progress.text, QStringLiteral("Actualizando ficheiros (2) - ") + datedAccounts);
    copyOver(at(accounts), at(datedAccounts));

    const QString notOpen = QStringLiteral("Existem problemas na actualização de histórico - não tem conta aberta. Contacte-nos para ") +
                            supportEmail() + QStringLiteral(" reportando este erro.");
    dbf::File acc;
    if (!acc.open(at(accounts)))
        return historyAnomalies(false);
    const qint64 wanted = in.clubEntity ? qint64(association) : qint64(leadingInt(in.aloja));
    qint64 row = -1;
    for (qint64 r : acc.liveRows())
        if (acc.num(r, "numero") == wanted) {
            row = r;
            break;
        }
    if (row < 0)
        return notOpen;
    acc.setValue(row, "data_alt", today);
    acc.setValue(row, "alt", entry);
    const QString accName = acc.text(row, "nome");
    const QString accLink = acc.text(row, "link");

    say(progress.text, QStringLiteral("Actualizando ficheiros (2) - ") + datedLog);
    copyOver(at(log), at(datedLog));
    dbf::File lg;
    if (!lg.open(at(log)))
        return historyAnomalies(false);
    {
        const qint64 r = lg.appendBlank();
        lg.setValue(r, "data_alt", today);
        lg.setValue(r, "nome", accName);
        lg.setValue(r, "link", accLink);
        lg.setValue(r, "alt", entry);
        lg.setValue(r, "var1", QString());
        lg.setValue(r, "var2", QString());
    }

    bool ok = true;
    // The history slots, newest first; the slots left over are emptied.
    Markers history;
    const QList<qint64> logRows = lg.liveRows();
    qsizetype next = logRows.size() - 1;
    for (int slot = 1; slot <= 20; ++slot, --next) {
        const QString nn = QStringLiteral("%1").arg(slot, 2, 10, QLatin1Char('0'));
        const bool filled = next >= 0;
        const qint64 r = filled ? logRows[next] : -1;
        history.insert(QStringLiteral("__data") + nn, filled ? dmy(lg.date(r, "data_alt")) : QString());
        history.insert(QStringLiteral("__nome") + nn, filled ? htmlText(lg.text(r, "nome").trimmed()) : QString());
        history.insert(QStringLiteral("__seccao") + nn, filled ? htmlText(lg.text(r, "alt").trimmed()) : QString());
        history.insert(QStringLiteral("__site") + nn, filled ? htmlLink(lg.text(r, "link")) : QString());
        history.insert(QStringLiteral("__var1") + nn, filled ? htmlText(lg.text(r, "var1").trimmed()) : QString());
        history.insert(QStringLiteral("__var2") + nn, filled ? htmlText(lg.text(r, "var2").trimmed()) : QString());
    }
    // The site entries' markers fill the text assembled so far too: a site
    // marker in pieces 1 to 3 takes the first account's values.
    const QList<qint64> accRows = in.clubEntity ? acc.liveRows() : QList<qint64>();
    const Markers firstSite = accRows.isEmpty() ? Markers() : siteMarkers(acc, accRows.first());
    Markers head = history;
    head.insert(firstSite);
    QString text = fillMarkers(readPiece(at(fetched[3]), &ok) + readPiece(at(fetched[4]), &ok), head);
    text += fillMarkers(readPiece(at(fetched[5]), &ok), firstSite);
    say(progress.text, QStringLiteral("Actualizando ficheiros (3)"));
    if (in.clubEntity) {
        const QString piece4 = readPiece(at(fetched[6]), &ok);
        for (qint64 r : accRows)
            text += fillMarkers(piece4, siteMarkers(acc, r));
    }
    text += readPiece(at(fetched[7]), &ok);
    if (!ok)
        return historyAnomalies(false);

    // The page is assembled in pagina's memo, which keeps the last page.
    {
        Table pg(db, QStringLiteral("pagina"));
        if (pg.isOpen()) {
            if (pg.first() || pg.appendBlank())
                pg.set(QStringLiteral("geral1"), text);
        }
    }
    QString err;
    if (!acc.save(at(accounts), &err) || !lg.save(at(log), &err)) {
        out << err;
        return historyAnomalies(false);
    }
    removeFile(at(page));
    {
        QSaveFile f(at(page));
        if (!f.open(QIODevice::WriteOnly) || f.write(textcodec::encode(text, textcodec::CodePage::Cp1252)) < 0 || !f.commit())
            return historyAnomalies(false);
    }

    bool sendFailed = false;
    for (const QString &name : {page, accounts, log, datedPage, datedAccounts, datedLog}) {
        say(progress.text, QStringLiteral("Actualizando ficheiros (4) - ") + name);
        if (!ftp.send(name, at(name))) {
            out << ftp.lastError();
            sendFailed = true;
        }
    }
    for (const QString &name : fetched)
        removeFile(at(name));
    for (const QString &name : {datedPage, datedAccounts, datedLog})
        removeFile(at(name));
    return sendFailed ? historyAnomalies(true) : MsgSent;
}

// ---------------------------------------------------------------- per-member upload

int flightMinutes(const QString &tempovoo)
{
    const QStringList p = tempovoo.split(QLatin1Char(':'));
    const int h = p.size() > 0 ? leadingInt(p[0]) : 0;
    const int m = p.size() > 1 ? leadingInt(p[1]) : 0;
    const int s = p.size() > 2 ? leadingInt(p[2]) : 0;
    return h * 60 + m + (s >= 30 ? 1 : 0);
}

namespace {
// Each digit shifted by a key that depends on its place; other characters kept.
// The member service undoes it with the same key.
QString shiftDigits(const QString &s, const char *key)
{
    // Position i uses key digit i % n, so a key shorter than the text repeats, and the key must
    // not be empty. The sum is taken modulo 10: digit 7 with key digit 5 becomes 2. Length and
    // positions stay the same.
    QString out = s;
    const int n = int(qstrlen(key));
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out[i] = QLatin1Char(char('0' + (c.unicode() - '0' + (key[i % n] - '0')) % 10));
    }
    return out;
}
} // namespace

QString scrambleRing(const QString &ring)
{
    // Padded or cut to exactly ten characters, so the first seven are shifted by place and the
    // last three pass through unchanged.
    const QString r = ring.leftJustified(10, QLatin1Char(' '), true);
    return shiftDigits(r.left(7), "7305192") + r.mid(7);
}

// Expects the number with its leading zeros: they are shifted too, and leaving them out would move
// the other digits to different key places.
QString scrambleMember(const QString &member5) { return shiftDigits(member5, "48261"); }

namespace {

// The order here is the column order of the file. C is text, N a number with width and decimals, D
// a date. Names such as "colectivid" keep to the ten characters a dBASE field name may have.
QList<dbf::FieldSpec> movementFields()
{
    auto C = [](const char *n, int w) { return dbf::FieldSpec{QString::fromLatin1(n), 'C', w, 0}; };
    auto N = [](const char *n, int w, int d = 0) { return dbf::FieldSpec{QString::fromLatin1(n), 'N', w, d}; };
    return {N("ano", 4), N("numero_c", 3), C("nome_concu", 40), {QStringLiteral("data"), 'D', 8, 0},
            C("tipo", 1), N("mer_concu", 7), N("per_concu", 7), C("grau1_pro", 3), C("min1_pro", 2),
            C("seg1_pro", 4), C("grau2_pro", 3), C("min2_pro", 2), C("seg2_pro", 4), C("tempomorto", 8),
            C("oficial", 1), C("sexo", 1), N("associacao", 2), C("colectivid", 3), N("numero", 5),
            C("anilha", 10), N("diasprova", 2), C("horasolta", 8), C("horacheg", 8), C("relog_ini", 8),
            C("relog_fim", 8), N("av_at", 5), N("media", 12, 4), N("distancia", 12, 3), N("lgpombo", 5),
            N("c_geral", 12, 4), N("correcao", 8, 2), N("enviados", 5), N("designados", 5),
            N("p_tipo1g", 12, 3), N("tempovoo", 5), C("enc", 1)};
}

// The movement file carries the opposite flag to the race table; a value other than S or N passes
// unchanged.
QString swapOfficial(const QString &o)
{
    if (o == QLatin1String("S"))
        return QStringLiteral("N");
    if (o == QLatin1String("N"))
        return QStringLiteral("S");
    return o;
}

} // namespace

// Fetches the list of member numbers, then builds and sends a movement file and a pigeon file for
// each member found in tmov. It shows no message of its own: a failed login, list or table ends it
// with 0, and a member that cannot be handled is skipped.
int uploadMembers(FtpClient &ftp, Db &db, const MembersInput &in, const QString &clubCode, const Progress &progress)
{
    ftp.close();
    if (!ftp.open(in.account.user, in.account.password, in.account.server, in.account.port)) {
        ftp.close();
        return 0;
    }
    group(progress, true);
    say(progress.caption, QStringLiteral("Actualização de Alojamento - Aguarde S.F.F."));
    say(progress.text, QStringLiteral("Actualizando ficheiros"));

    QDir().mkpath(in.inFolder);
    QDir().mkpath(in.outFolder);
    const QString subs = inFolder(in.inFolder, QStringLiteral("tbclitlw.nxr"));
    dbf::File members;
    if (!ftp.fetch(QStringLiteral("tbclitlw.nxr"), subs) || !members.open(subs)) {
        ftp.close();
        return 0;
    }

    Table tmov(db, QStringLiteral("tmov"), QStringLiteral("tmov"));
    Table races(db, QStringLiteral("concurso"), QStringLiteral("concurso"));
    Table pigeons(db, QStringLiteral("tpombos"), QStringLiteral("tpombos"));
    // The second handle on tpombos is filtered by member further down, while pigeons stays
    // unfiltered for the ring lookups.
    Table owned(db, QStringLiteral("tpombos"), QStringLiteral("tpombos"));
    if (!tmov.isOpen() || !races.isOpen() || !pigeons.isOpen() || !owned.isOpen()) {
        ftp.close();
        return 0;
    }
    const QString code = clubCode.trimmed();
    static const QRegularExpression clubPart(QStringLiteral("^[A-Za-z0-9 _-]{3}$"));
    const bool oldCreate = false;
    // The setting belongs to the shared client, so it is switched off again after the loop.
    ftp.setCreateFolders(true);   // each member's folder is made on first upload
    int done = 0;

    for (qint64 srow : members.liveRows()) {
        const qint64 m = members.num(srow, "numero");
        // Keeps n5 at exactly five digits, which the file names and scrambleMember() rely on.
        if (m < 0 || m > 99999)
            continue;
        tmov.setFilter(QStringLiteral("\"concorre\" = ?"), {m});
        if (!tmov.first())
            continue;
        // The first movement found fixes the association and club for this number; the loop below
        // keeps just the rows with the same key.
        const qint64 assoc = tmov.num(QStringLiteral("associacao"));
        const QString club = keys::pad(tmov.str(QStringLiteral("colectivid")), 3);
        const QString key = keys::chave_concorrente(assoc, club, m);
        const QString n5 = QStringLiteral("%1").arg(m, 5, 10, QLatin1Char('0'));
        QString part;
        // A code of three or more characters gives way to the club from tmov; shorter ones are
        // filled with "y", so "AB" becomes "ABy" and "A" becomes "Ayy".
        if (code.size() >= 3)
            part = club;
        else if (code.size() == 2)
            part = code + QLatin1Char('y');
        else
            part = code + QStringLiteral("yy");
        if (in.clubEntity && !clubPart.match(part).hasMatch())
            continue;   // the part names a local file: only a plain code may
        // Member 42 with part "ABy" gives cABy00042.nxr at a club entity and a00042.nxr elsewhere;
        // the pigeon file is p00042.nxr in both cases.
        const QString moveName = (in.clubEntity ? QStringLiteral("c") + part : QStringLiteral("a")) + n5 + QStringLiteral(".nxr");
        const QString pigeonName = QStringLiteral("p") + n5 + QStringLiteral(".nxr");

        dbf::File buf;
        if (!buf.create(movementFields()))
            continue;
        // Starts on the row tmov.first() found above, so the table must not be moved between there
        // and here.
        for (; !tmov.eof(); tmov.next()) {
            if (keys::chave_concorrente(tmov.num(QStringLiteral("associacao")), tmov.str(QStringLiteral("colectivid")),
                                        tmov.num(QStringLiteral("concorre"))) != key)
                continue;
            const qint64 r = buf.appendBlank();
            const qint64 ano = tmov.num(QStringLiteral("ano")), num = tmov.num(QStringLiteral("numero"));
            buf.setValue(r, "ano", ano);
            buf.setValue(r, "numero_c", num);
            // A movement whose race is not in the table is still kept, with the race columns left
            // unset.
            if (races.seek(keys::chave_concurso(ano, num))) {
                buf.setValue(r, "nome_concu", races.str(QStringLiteral("nome")));
                buf.setValue(r, "data", races.date(QStringLiteral("data")));
                buf.setValue(r, "tipo", races.str(QStringLiteral("tipo")));
                buf.setValue(r, "mer_concu", races.num(QStringLiteral("meridiana")));
                buf.setValue(r, "per_concu", races.num(QStringLiteral("perpendic")));
                for (const char *c : {"grau1", "min1", "seg1", "grau2", "min2", "seg2"})
                    buf.setValue(r, QString::fromLatin1(c) + QStringLiteral("_pro"), races.str(QString::fromLatin1(c)));
                buf.setValue(r, "tempomorto", races.str(QStringLiteral("tempomorto")));
                buf.setValue(r, "oficial", swapOfficial(races.text(QStringLiteral("oficial"))));
            }
            const QString ring = tmov.str(QStringLiteral("anilha"));
            // The ring is padded to ten characters to form the lookup key; when no pigeon matches,
            // sexo stays unset.
            if (pigeons.seek(keys::pad(ring, 10)))
                buf.setValue(r, "sexo", pigeons.str(QStringLiteral("sexo")));
            buf.setValue(r, "associacao", tmov.num(QStringLiteral("associacao")));
            buf.setValue(r, "colectivid", tmov.str(QStringLiteral("colectivid")));
            buf.setValue(r, "numero", m);
            buf.setValue(r, "anilha", ring);
            // The columns are copied by kind in three loops, text, whole numbers and decimals,
            // because each is read from tmov by a different call.
            for (const char *c : {"horasolta", "horacheg", "relog_ini", "relog_fim"})
                buf.setValue(r, QString::fromLatin1(c), tmov.str(QString::fromLatin1(c)));
            for (const char *c : {"diasprova", "av_at", "lgpombo", "enviados", "designados"})
                buf.setValue(r, QString::fromLatin1(c), tmov.num(QString::fromLatin1(c)));
            for (const char *c : {"media", "distancia", "c_geral", "correcao", "p_tipo1g"})
                buf.setValue(r, QString::fromLatin1(c), QVariant::fromValue(tmov.dec(QString::fromLatin1(c))));
            buf.setValue(r, "tempovoo", flightMinutes(tmov.text(QStringLiteral("tempovoo"))));
        }
        if (buf.count() == 0)
            continue;
        // A second pass over the finished rows. The member number is scrambled from n5, not from
        // the stored number, so its leading zeros take part.
        for (qint64 r = 0; r < buf.count(); ++r) {
            buf.setValue(r, "anilha", scrambleRing(buf.str(r, buf.fieldIndex("anilha"))));
            buf.setValue(r, "numero", scrambleMember(n5).toInt());
            buf.setValue(r, "enc", QStringLiteral("S"));
        }
        const QString movePath = inFolder(in.outFolder, moveName);
        const QString pigeonPath = inFolder(in.outFolder, pigeonName);
        bool written = buf.save(movePath);
        owned.setFilter(QStringLiteral("\"numero\" = ?"), {m});
        // copyTable() stands before "&& written" so that it runs even when the first save failed;
        // sending needs both files.
        written = dbf::copyTable(owned, pigeonPath, {QStringLiteral("anilha"), QStringLiteral("numero"), QStringLiteral("sexo")}) && written;
        if (written) {
            ftp.send(n5 + QLatin1Char('/') + moveName, movePath);
            ftp.send(n5 + QLatin1Char('/') + pigeonName, pigeonPath);
            ++done;
        }
        // The local files go whether or not they were sent, and a file that was not written does
        // no harm here.
        removeFile(movePath);
        removeFile(pigeonPath);
    }
    ftp.setCreateFolders(oldCreate);
    ftp.close();
    return done;
}

} // namespace zrm::delivery

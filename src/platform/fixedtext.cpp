/*
 * Converts between table rows and fixed-width text lines, in both directions. copyOut walks a
 * table from its first row, formats the columns to their widths and hands the finished lines to
 * writeLines; appendFrom takes decoded lines from readLines, cuts them by column widths and
 * inserts one row per line inside a transaction. Both choose their columns through lineColumns and
 * report failure through refuse, which fills the caller's optional message. Widths count
 * characters, not bytes, because padding happens before encoding and cutting after decoding.
 */
#include "platform/fixedtext.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/keys.h"
#include "platform/table.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace zrm::fixedtext {

namespace {

textcodec::CodePage pageOr(std::optional<textcodec::CodePage> cp)
{
    return cp ? *cp : textcodec::configured();
}

// Returns false in every case, so a bool function can set the message and leave in one statement;
// error may be null.
bool refuse(QString *error, const QString &m)
{
    if (error)
        *error = m;
    return false;
}

// With no names given, M and G columns are skipped silently; naming one explicitly is an error.
// The order of the names is the order of the fields in the line. out holds addresses, not copies,
// so the column objects must outlive its use, and after a failure it may be partly filled.
bool lineColumns(Table &t, const QStringList &columns, QList<const catalog::Column *> &out, QString *error)
{
    out.clear();
    if (columns.isEmpty()) {
        for (const catalog::Column &c : t.columns())
            if (c.kind != catalog::Kind::M && c.kind != catalog::Kind::G)
                out << &c;
        return true;
    }
    for (const QString &n : columns) {
        const catalog::Column *c = t.column(n);
        if (!c)
            return refuse(error, QStringLiteral("A tabela %1 não tem a coluna %2.").arg(t.name(), n));
        if (c->kind == catalog::Kind::M || c->kind == catalog::Kind::G)
            return refuse(error, QStringLiteral("A coluna %1 não tem largura fixa.").arg(n));
        out << c;
    }
    return true;
}

// Characters a column takes in an imported line. D and L have fixed sizes, matching YYYYMMDD and a
// single letter; for N the width already includes the sign, the point and the decimals.
int widthOf(const catalog::Column &c)
{
    switch (c.kind) {
    case catalog::Kind::D: return 8;
    case catalog::Kind::L: return 1;
    default: return c.width;
    }
}

} // namespace

QString text(const QString &value, int width) { return keys::pad(value, width); }

QString number(qint64 value, int width) { return keys::str(value, width); }

QString number(const Decimal &value, int width, int decimals) { return value.format(width, decimals); }

QString date(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(10, QLatin1Char(' '));
}

QString join(const QStringList &fields, const QString &separator) { return fields.join(separator); }

QString slice(const QString &line, int first, int last)
{
    // A start before column 1 is moved to 1 before the length is worked out, so 0 to 4 gives four
    // characters, while 3 to 5 gives mid(2, 3) padded to three.
    if (first < 1)
        first = 1;
    if (last < first)
        return {};
    return keys::pad(line.mid(first - 1, last - first + 1), last - first + 1);
}

bool writeLines(const QString &path, const QStringList &lines, int width,
                std::optional<textcodec::CodePage> codePage, QString *error)
{
    const textcodec::CodePage cp = pageOr(codePage);
    QByteArray out;
    for (const QString &l : lines) {
        out.append(textcodec::encode(width > 0 ? keys::pad(l, width) : l, cp));
        out.append("\r\n", 2);
    }
    QSaveFile f(path);
    // The conditions run in order: commit, which puts the new file in place of the old one, is
    // reached only after every byte was accepted.
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size() || !f.commit())
        return refuse(error, QStringLiteral("Não foi possível escrever o ficheiro %1: %2").arg(path, f.errorString()));
    return true;
}

std::optional<QStringList> readLines(const QString &path, std::optional<textcodec::CodePage> codePage,
                                     QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        refuse(error, QStringLiteral("Não foi possível abrir o ficheiro %1: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    // readAll returns whatever it got even when reading breaks off, so only the error state tells
    // a partial read from a complete one.
    if (f.error() != QFileDevice::NoError) {
        refuse(error, QStringLiteral("Não foi possível ler o ficheiro %1: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    const textcodec::CodePage cp = pageOr(codePage);
    // The DOS end-of-file mark after the last line is no line of its own.
    if (bytes.endsWith('\x1A')) {
        // The mark is dropped only when it is the first one after the last line feed, or when
        // there is no line feed at all. Left in, "A", CR LF, Ctrl-Z would give a second line
        // holding just the mark.
        const qsizetype nl = bytes.lastIndexOf('\n');
        if (nl < 0 || bytes.indexOf('\x1A', nl) == bytes.size() - 1)
            bytes.chop(1);
    }
    QStringList lines;
    qsizetype at = 0;
    // A line feed at the very end leaves at equal to the size, so no extra blank line is added,
    // while blank lines in between are kept. An empty file gives an empty list, not nullopt.
    while (at < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', at);
        const bool last = nl < 0;
        if (last)
            nl = bytes.size();
        qsizetype end = nl;
        // The end > at test keeps the look-back inside the current line, and inside the buffer
        // when the first line is blank.
        if (end > at && bytes[end - 1] == '\r')
            --end;
        lines << textcodec::decode(bytes.mid(at, end - at), cp);
        at = nl + 1;
    }
    return lines;
}

bool copyOut(Table &t, const QString &path, const QStringList &columns, const QString &separator,
             std::optional<textcodec::CodePage> codePage, QString *error)
{
    if (!t.isOpen())
        return refuse(error, t.lastError().isEmpty() ? QStringLiteral("A tabela não está aberta.") : t.lastError());
    QList<const catalog::Column *> cols;
    if (!lineColumns(t, columns, cols, error))
        return false;
    QStringList lines;
    for (bool ok = t.first(); ok && !t.eof(); ok = t.next()) {
        QStringList fields;
        fields.reserve(cols.size());
        for (const catalog::Column *c : cols) {
            switch (c->kind) {
            case catalog::Kind::C:
                fields << keys::pad(t.str(c->name), c->width);
                break;
            case catalog::Kind::N:
                fields << t.dec(c->name).format(c->width, c->decimals);
                break;
            case catalog::Kind::D:
                fields << keys::dtos(t.date(c->name));
                break;
            case catalog::Kind::L:
                fields << (t.logical(c->name) ? QStringLiteral("T") : QStringLiteral("F"));
                break;
            default:
                break;
            }
        }
        lines << fields.join(separator);
    }
    // Width 0, because the fields already have their widths: "Ana" in C 5 and 12.5 in N 7,2 joined
    // by "|" give "Ana  |  12.50", 13 characters.
    return writeLines(path, lines, 0, codePage, error);
}

// Separators are not skipped, so the file must have its columns side by side. The file is read
// before the transaction begins, and an empty file succeeds with 0 rows.
bool appendFrom(Table &t, const QString &path, const QStringList &columns,
                std::optional<textcodec::CodePage> codePage, const Progress &progress, QString *error,
                qint64 *appended)
{
    if (appended)
        *appended = 0;
    if (!t.isOpen())
        return refuse(error, t.lastError().isEmpty() ? QStringLiteral("A tabela não está aberta.") : t.lastError());
    QList<const catalog::Column *> cols;
    if (!lineColumns(t, columns, cols, error))
        return false;
    if (cols.isEmpty())
        return refuse(error, QStringLiteral("A tabela %1 não tem colunas de largura fixa.").arg(t.name()));
    const auto lines = readLines(path, codePage, error);
    if (!lines)
        return false;

    Db &db = t.db();
    const QString ref = db.ref(t.name());
    if (ref.isEmpty())
        return refuse(error, db.lastError().isEmpty() ? QStringLiteral("A tabela %1 não está disponível.").arg(t.name())
                                                      : db.lastError());
    QStringList names, marks;
    for (const catalog::Column *c : cols) {
        names << QLatin1Char('"') + c->name + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // Any return before the commit below abandons the rows inserted so far. The query is declared
    // after tx, so it is destroyed first on those paths.
    Transaction tx(db);
    if (!tx.ok())
        return refuse(error, db.lastErrorOn(t.name()));
    QSqlQuery q(db.sql());
    if (!q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(ref, names.join(QLatin1String(", ")), marks.join(QLatin1String(", ")))))
        return refuse(error, errorText(q.lastError(), t.name()));

    const qint64 total = lines->size();
    qint64 done = 0;
    for (const QString &line : *lines) {
        int at = 0;
        for (int i = 0; i < cols.size(); ++i) {
            const catalog::Column &c = *cols[i];
            const int w = widthOf(c);
            // A short line yields a shorter or empty part, read as 0 for N, no date for D and
            // false for L. The position still advances by the full width, and characters past the
            // last column are ignored.
            const QString part = line.mid(at, w);
            at += w;
            QVariant v;
            switch (c.kind) {
            case catalog::Kind::C:
                v = part;
                break;
            case catalog::Kind::N: {
                // The number the characters begin with, as the old import read it.
                const QString s = part.trimmed();
                int n = 0;
                if (n < s.size() && (s[n] == QLatin1Char('-') || s[n] == QLatin1Char('+')))
                    ++n;
                // isDigit also accepts digits of other scripts, hence the ASCII limit. With 2
                // decimals "12.5x" gives 12.50; a lone sign or an empty part falls back to 0.
                while (n < s.size() && (s[n].isDigit() || s[n] == QLatin1Char('.')) && s[n].unicode() < 0x80)
                    ++n;
                v = QVariant::fromValue(Decimal::parseOr(s.left(n), c.decimals));
                break;
            }
            case catalog::Kind::D: {
                const QDate d = QDate::fromString(part, QStringLiteral("yyyyMMdd"));
                v = d.isValid() ? d : QDate();
                break;
            }
            case catalog::Kind::L: {
                const QString s = part.trimmed().toUpper();
                v = s == QLatin1String("T") || s == QLatin1String("Y");
                break;
            }
            default:
                break;
            }
            QString err;
            const QVariant stored = catalog::toStorage(c, v, &err);
            // An invalid result means the value was refused. done counts the rows already
            // inserted, so done + 1 is this line's number counted from 1.
            if (!stored.isValid())
                return refuse(error, QStringLiteral("Linha %1: %2").arg(done + 1).arg(err));
            q.bindValue(i, stored);
        }
        if (!q.exec())
            return refuse(error, errorText(q.lastError(), t.name()));
        ++done;
        // For 2500 lines the callback runs at 1000, 2000 and 2500. The last call still comes
        // before the commit, so returning false there cancels everything too.
        if (progress && (done % 1000 == 0 || done == total) && !progress(done, total))
            return refuse(error, QStringLiteral("Importação interrompida."));
    }
    // Ends the statement's activity before the transaction is committed.
    q.finish();
    if (!tx.commit())
        return refuse(error, db.lastErrorOn(t.name()));
    // Set only after the commit, so a failed import leaves the caller's count at 0.
    if (appended)
        *appended = done;
    return true;
}

} // namespace zrm::fixedtext

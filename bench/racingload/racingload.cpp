// zrm_bench_racingload [ROWS]: the racing product's movements (600,000 by
// default) loaded from its TMOV.DBF into a fresh data folder, against the
// sqlite3 shell inserting the same rows (the loaded table's own dump) in one
// transaction into an empty database, measured in the same run. Flags a load
// slower than twice the shell; exit status 1 then.
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/paths.h"
#include "platform/programfolder.h"
#include "progs/racingload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace zrm;

namespace {

// TMOV.DBF as the product writes it: every column of our table, varied rows.
bool writeMovements(const QString &file, qint64 rows)
{
    // The columns come from the catalogue, so the file follows changes to the table; kinds other
    // than C and N are left out. A numeric field is made wider than its catalogue width: 4 with 4
    // decimals becomes 4 + 4 + 2 = 10, and 4 without decimals becomes 5.
    QList<dbf::FieldSpec> fields;
    for (const catalog::Column &c : catalog::find(QStringLiteral("tmov"))->columns) {
        if (c.kind == catalog::Kind::C)
            fields.append({c.name.toUpper(), 'C', c.width});
        else if (c.kind == catalog::Kind::N)
            fields.append({c.name.toUpper(), 'N', c.width + (c.decimals ? c.decimals + 2 : 1), c.decimals});
    }
    dbf::File f;
    if (!f.create(fields, dbf::Format::DBase3))
        return false;
    // The columns whose values vary, looked up once here so that the loop doesn't search for them
    // by name in each of the 600,000 rows.
    const int anilha = f.fieldIndex(QStringLiteral("anilha")), concorre = f.fieldIndex(QStringLiteral("concorre")),
              numero = f.fieldIndex(QStringLiteral("numero")), lg = f.fieldIndex(QStringLiteral("lgpombo")),
              media = f.fieldIndex(QStringLiteral("media")), cheg = f.fieldIndex(QStringLiteral("horacheg")),
              p2g = f.fieldIndex(QStringLiteral("p_tipo2g"));
    // Row 12,345 gets ring PT26-12345, average 1345.2345 and arrival 10:45:14. Race and competitor
    // together repeat after 30 × 500 = 15,000 rows, while the ring differs in each row.
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 r = f.appendBlank();
        bool ok = f.setValue(r, QStringLiteral("ano"), 2026) && f.setValue(r, numero, 1 + i % 30)
                  && f.setValue(r, QStringLiteral("associacao"), 5) && f.setValue(r, QStringLiteral("colectivid"), "007")
                  && f.setValue(r, concorre, 1 + (i / 30) % 500)
                  && f.setValue(r, anilha, QStringLiteral("PT26-%1").arg(i, 5, 10, QLatin1Char('0')))
                  && f.setValue(r, QStringLiteral("oficial"), "S") && f.setValue(r, QStringLiteral("participa"), "S")
                  && f.setValue(r, QStringLiteral("tipo1"), "S") && f.setValue(r, lg, 1 + i % 997)
                  && f.setValue(r, media, QStringLiteral("%1.%2").arg(900 + i % 700).arg(i % 10000, 4, 10, QLatin1Char('0')))
                  && f.setValue(r, cheg, QStringLiteral("10:%1:%2").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i % 59, 2, 10, QLatin1Char('0')))
                  && f.setValue(r, p2g, QStringLiteral("%1.500").arg(i % 100));
        if (!ok)
            return false;
    }
    return f.save(file);
}

// Runs the sqlite3 shell, which must be on the search path, and waits up to ten minutes for it. An
// empty input or output name leaves that channel as it is. Failing to start, running out of time,
// crashing and a non-zero exit code all return false, with the shell's error output in *error.
bool runShell(const QStringList &args, const QString &input, const QString &output, QString *error)
{
    QProcess p;
    if (!input.isEmpty())
        p.setStandardInputFile(input);
    if (!output.isEmpty())
        p.setStandardOutputFile(output);
    p.start(QStringLiteral("sqlite3"), args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 600000;
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("zrm"));
    qputenv("ZRM_HOME", home.toLocal8Bit());
    programfolder::Options o;
    // The drive letters point into the temporary folder, so C:\NXR2026 below is mapped there and
    // goes away with it.
    o.drives.insert(QLatin1Char('C'), tmp.filePath(QStringLiteral("c")));
    o.drives.insert(QLatin1Char('A'), tmp.filePath(QStringLiteral("a")));
    QString err;
    if (!programfolder::create(home, o, &err)) {
        std::fprintf(stderr, "program folder: %s\n", qPrintable(err));
        return 2;
    }
    const QString nxr = QStringLiteral("C:\\NXR2026");
    const QString data = paths::map(nxr + QStringLiteral("\\data"));
    QDir().mkpath(data);
    if (!writeMovements(data + QStringLiteral("/TMOV.DBF"), rows)) {
        std::fprintf(stderr, "TMOV.DBF could not be written\n");
        return 2;
    }

    // Best of three each: the file and the database in the page cache alike.
    double load = 1e300, shell = 1e300;
    // The starting values of 1e300 lie above any real time, so the first run replaces them.
    const QString dump = tmp.filePath(QStringLiteral("tmov.sql"));
    for (int run = 0; run < 3; ++run) {
        {
            // The block ends the Db object before the shell opens the same database file for the
            // dump.
            Db db(paths::dataFolder());
            // nxr_fich is emptied so that the files are read again on each run. Left filled, the
            // second and third runs would find nothing changed, as the last check in main expects,
            // and the best time would be that of an idle start. The timer starts after this.
            db.exec(QStringLiteral("DELETE FROM %1").arg(db.ref(QStringLiteral("nxr_fich"))));
            QElapsedTimer t;
            t.start();
            const racingload::Report r = racingload::load(db, nxr);
            const double ms = t.nsecsElapsed() / 1e6;
            // A load that succeeds with another number of rows also stops the bench, since the two
            // sides would no longer insert the same data.
            if (!r.ok || r.rows != rows) {
                std::fprintf(stderr, "load: %s\n", qPrintable(r.text()));
                return 2;
            }
            load = qMin(load, ms);
        }
        // Dumped once, after the first load has filled the table, and outside both timings. The
        // later runs feed the same file to the shell.
        if (run == 0 && !runShell({QDir(paths::dataFolder()).filePath(QStringLiteral("tlw.db")), QStringLiteral(".dump tmov")},
                                  {}, dump, &err)) {
            std::fprintf(stderr, "sqlite3 .dump: %s\n", qPrintable(err));
            return 2;
        }
        // A new database name for each run, because the dump creates the table itself and would
        // fail where it already exists.
        const QString target = tmp.filePath(QStringLiteral("shell%1.db").arg(run));
        QElapsedTimer t;
        t.start();
        // The shell's time includes starting its process.
        if (!runShell({target}, dump, {}, &err)) {
            std::fprintf(stderr, "sqlite3: %s\n", qPrintable(err));
            return 2;
        }
        shell = qMin(shell, t.nsecsElapsed() / 1e6);
    }
    const double ratio = load / shell;
    const bool over = ratio > 2.0;
    std::printf("%lld movements from TMOV.DBF   load %10.1f ms   sqlite3 shell %10.1f ms   ratio %.2f (target <= 2)%s\n",
                static_cast<long long>(rows), load, shell, ratio, over ? "   OVER TARGET" : "");

    // A second start with nothing changed reads no file.
    {
        // This time nxr_fich keeps what the last load left, so r.loaded has to be empty. Files
        // read again give status 1, the same as a ratio above 2; status 2 is kept for a bench that
        // could not run.
        Db db(paths::dataFolder());
        QElapsedTimer t;
        t.start();
        const racingload::Report r = racingload::load(db, nxr);
        std::printf("unchanged files                 load %10.1f ms%s\n", t.nsecsElapsed() / 1e6,
                    r.ok && r.loaded.isEmpty() ? "" : "   READ AGAIN");
        if (!r.ok || !r.loaded.isEmpty())
            return 1;
    }
    return over ? 1 : 0;
}

#pragma once
// What the benches share beside the data they run on: the same bench run again
// on a club four times as large (a child process each, so every run has its own
// peak memory), the sqlite3 shell timed on the same file as a baseline, and the
// table of figures they print.
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

inline double median(QList<double> v)
{
    if (v.isEmpty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The median of `runs` runs of `run` in ms (negative when a run fails).
inline double timeMs(const std::function<bool()> &run, int runs = 5)
{
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if (!run())
            return -1;
        ms << t.nsecsElapsed() / 1e6;
    }
    return median(ms);
}

// The process's peak resident memory so far, in MB.
inline double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The sqlite3 shell running `sql` on `file`, its output thrown away: the median
// of `runs` runs in ms, negative when the shell is missing or fails.
inline double shellMs(const QString &file, const QString &sql, int runs = 5)
{
    QTemporaryFile script;
    if (!script.open())
        return -1;
    script.write(sql.toUtf8());
    script.flush();
    return timeMs([&] {
        QProcess p;
        p.setStandardInputFile(script.fileName());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
        return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }, runs);
}

// A child run prints one "key<TAB>value" line a figure; the parent reads them.
inline void report(const QString &key, double value)
{
    std::printf("%s\t%.3f\n", qPrintable(key), value);
    std::fflush(stdout);
}

// Runs `program --measure <folder>` and returns its figures by key (empty on failure).
inline QMap<QString, double> measure(const QString &program, const QString &folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, {QStringLiteral("--measure"), folder});
    QMap<QString, double> out;
    if (!p.waitForFinished(3600000) || p.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "%s --measure %s failed\n", qPrintable(program), qPrintable(folder));
        return out;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() == 2)
            out.insert(QString::fromUtf8(f[0]), f[1].toDouble());
    }
    return out;
}

// This bench's figures at 1× and at 4×: `program --measure` on each folder
// `make(scale, folder)` makes under `tmp`, or on `given` alone (1× only).
// False when a folder could not be made or measured.
inline bool atScales(const QString &program, const QStringList &given, const QString &tmp,
                     const std::function<bool(int, const QString &)> &make, QMap<QString, double> *at1,
                     QMap<QString, double> *at4)
{
    if (!given.isEmpty()) {
        *at1 = measure(program, given.first());
        return !at1->isEmpty();
    }
    for (int scale : {1, 4}) {
        const QString folder = tmp + QStringLiteral("/scale%1").arg(scale);
        if (!make(scale, folder))
            return false;
        (scale == 1 ? *at1 : *at4) = measure(program, folder);
    }
    return !at1->isEmpty();
}

// One row of the printed table: the figure at 1×, its baseline and ratio where
// it has one, the figure at 4× and its growth, and the target. Returns whether
// it misses the target.
struct Row {
    explicit Row(QString w) : what(std::move(w)) {}
    QString what;
    QString unit = QStringLiteral("ms");
    double at1 = -1, baseline = -1, at4 = -1, baseline4 = -1;
    double limit = -1;          // the figure must stay below this (at 1× and at 4×); < 0: none
    double ratioLimit = -1;     // figure / baseline must not pass this; < 0: none
    bool flat = false;          // the target holds at 4× as at 1× (flat in the size of the tables)
    QString target;
};

inline bool print(const Row &r)
{
    auto fig = [&](double v) { return v < 0 ? QStringLiteral("-") : QString::number(v, 'f', 1) + QLatin1Char(' ') + r.unit; };
    const double ratio = r.baseline > 0 && r.at1 >= 0 ? r.at1 / r.baseline : -1;
    const double ratio4 = r.baseline4 > 0 && r.at4 >= 0 ? r.at4 / r.baseline4 : -1;
    const double growth = r.at1 > 0 && r.at4 >= 0 ? r.at4 / r.at1 : -1;
    bool miss = r.at1 < 0;
    if (r.limit >= 0)
        miss = miss || r.at1 >= r.limit || (r.flat && r.at4 >= r.limit);
    if (r.ratioLimit >= 0)
        miss = miss || ratio < 0 || ratio > r.ratioLimit || (ratio4 >= 0 && ratio4 > r.ratioLimit);
    std::printf("%-44s %12s %12s %7s %12s %7s  %s%s\n", qPrintable(r.what), qPrintable(fig(r.at1)),
                qPrintable(r.baseline < 0 ? QStringLiteral("-") : fig(r.baseline)),
                qPrintable(ratio < 0 ? QStringLiteral("-") : QString::number(ratio, 'f', 2)), qPrintable(fig(r.at4)),
                qPrintable(growth < 0 ? QStringLiteral("-") : QString::number(growth, 'f', 2)), qPrintable(r.target),
                miss ? "  SLOW" : "");
    return miss;
}

inline void header()
{
    std::printf("%-44s %12s %12s %7s %12s %7s  %s\n", "what", "1x", "baseline", "ratio", "4x", "growth", "target");
}

} // namespace bench

#pragma once
// A program folder holding a large club's data (zrm_bench_gen) in place of the
// fresh data folder, for the benchmarks that run forms; drives C: and A: inside
// `drives`, so nothing reaches the user's home.
#include "platform/programfolder.h"

#include <QDir>
#include <QProcess>

#include <cstdio>

// A large club's data folder at `dir`, `scale` times the base club.
inline bool makeBenchData(const QString &dir, const QString &generator, int scale = 1)
{
    QProcess gen;
    gen.setProcessChannelMode(QProcess::ForwardedChannels);
    gen.start(generator, {QStringLiteral("--scale"), QString::number(scale), dir});
    if (!gen.waitForFinished(1800000) || gen.exitCode() != 0) {
        std::fprintf(stderr, "zrm_bench_gen failed\n");
        return false;
    }
    return true;
}

inline bool makeBenchFolder(const QString &home, const QString &drives, const QString &generator, int scale = 1)
{
    zrm::programfolder::Options o;
    o.drives.insert(QLatin1Char('C'), drives + QStringLiteral("/c"));
    o.drives.insert(QLatin1Char('A'), drives + QStringLiteral("/a"));
    QDir().mkpath(drives + QStringLiteral("/c"));
    QDir().mkpath(drives + QStringLiteral("/a"));
    QString err;
    if (!zrm::programfolder::create(home, o, &err)) {
        std::fprintf(stderr, "program folder: %s\n", qPrintable(err));
        return false;
    }
    QDir(home + QStringLiteral("/data")).removeRecursively();
    return makeBenchData(home + QStringLiteral("/data"), generator, scale);
}

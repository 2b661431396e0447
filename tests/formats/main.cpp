// The outside files: spreadsheet, dBase tables, fixed-width text, FTP.
#include "helpers.h"

#include "platform/datafolder.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <memory>

// Runs four suites of outside-file tests in one process and defines the helpers they share. main
// builds the application object, then calls home() so that the program and data folders exist
// before a suite opens a database. The suites' results are added up, so exit code 0 means no
// failures. One folder serves the whole process, so table rows left by one suite are there for the
// next.
int runXlsTests(int argc, char **argv);
int runDbfTests(int argc, char **argv);
int runFixedTextTests(int argc, char **argv);
int runFtpTests(int argc, char **argv);

namespace formats {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QFile does not create missing folders, so without this the open would fail.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int python(const QString &script, const QStringList &args, QString *err, QString *out)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(60000);
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {
// Owns the folder, which QTemporaryDir deletes when the process ends. Empty until the first call
// of home().
std::unique_ptr<QTemporaryDir> g_home;
}

QString home()
{
    if (!g_home) {
        g_home = std::make_unique<QTemporaryDir>();
        zrm::paths::setProgramFolder(g_home->path());
        QString err;
        if (!zrm::datafolder::create(g_home->path() + QStringLiteral("/data"), &err))
            qFatal("datafolder::create: %s", qPrintable(err));
    }
    return g_home->path();
}

QString dataDir() { return home() + QStringLiteral("/data"); }

} // namespace formats

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    formats::home();
    int failed = 0;
    failed += runXlsTests(argc, argv);
    failed += runDbfTests(argc, argv);
    failed += runFixedTextTests(argc, argv);
    failed += runFtpTests(argc, argv);
    return failed;
}

#pragma once
// Shared pieces of the outside-file tests: a temporary program folder with a
// fresh data folder, file helpers and Debian's Python for fixtures.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace formats {

// Writes bytes to path (parent folders made).
bool writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Runs /usr/bin/python3 -c script args...; returns its exit code (-1 when it
// could not start) and puts its standard error into *err.
int python(const QString &script, const QStringList &args, QString *err = nullptr, QString *out = nullptr);

// The program folder of the test process: made once, with a data folder.
QString home();
QString dataDir();

} // namespace formats

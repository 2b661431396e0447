// A club's first race on a new installation: nothing set but zrm.ini, the
// start-up fills the race settings, the race form saves a race of the current
// season and writes the club's pages, and cop_fic copies that race's files by
// the real copy script.
#include "test_races2.h"

#include "forms/races/racelist.h"
#include "libs/startup.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "support/formdriver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace zrm;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void TestRaces2::firstRaceOfTheSeason()
{
    FormDriver d;
    // Only zrm.ini changed: the club's results go to a folder of its own.
    QVERIFY(ini::setRacing(QStringLiteral("results_folder"), QStringLiteral("C:\\CLUBE\\RESULTADOS")));
    Store::instance().clear();
    const startup::Result started = startup::prepare(d.home());
    QCOMPARE(started.problems, QStringList());
    const int season = QDate::currentDate().year();
    QCOMPARE(Store::instance().value(QStringLiteral("tconfig_ano_epoca")).toInt(), season);
    const QString results = racelist::outputFolder();
    QCOMPARE(results, paths::map(QStringLiteral("C:\\CLUBE\\RESULTADOS")));
    QVERIFY2(QFileInfo(results).isDir(), qPrintable(results));     // made by the start-up

    QVERIFY(d.open(QStringLiteral("concurso")));
    QVERIFY(d.replace(QStringLiteral("xano"), QString::number(season)));
    QVERIFY(d.tab());
    QVERIFY(d.replace(QStringLiteral("xnumero"), QStringLiteral("1")));
    QVERIFY(d.tab());
    QCOMPARE(d.text(QStringLiteral("estado")), QStringLiteral("Novo"));
    QVERIFY(d.replace(QStringLiteral("xnome"), QStringLiteral("Mérida")));
    QVERIFY(d.replace(QStringLiteral("xdata"), QStringLiteral("0105") + QString::number(season)));
    QVERIFY(d.click(QStringLiteral("guardar")));
    QCOMPARE(d.messages(), QStringList());
    QCOMPARE(d.scalar(QStringLiteral("SELECT count(*) FROM concurso WHERE _deleted = 0 AND ano = ?"), {season}).toInt(), 1);
    // The club's site: the index and the race lists name the race.
    QVERIFY(QFile::exists(QDir(results).filePath(QStringLiteral("provas.htm"))));
    for (int n = 1; n <= 6; ++n) {
        const QString list = QDir(results).filePath(QStringLiteral("conc%1.htm").arg(n));
        QVERIFY2(QString::fromLatin1(readAll(list)).contains(QStringLiteral("Mérida")), qPrintable(list));
    }
    const QStringList racePages = racelist::resultPages(season, 1);
    for (const QString &p : racePages)
        QVERIFY2(QFile::exists(QDir(results).filePath(p)), qPrintable(p));
    d.closeForm();

    // The race's files into another folder, by the copy script itself.
    const QString copy = QDir(paths::driveFolder(QLatin1Char('C'))).filePath(QStringLiteral("COPIA"));
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(d.open(QStringLiteral("cop_fic")));
    QVERIFY(d.click(QStringLiteral("outra")));
    QVERIFY(d.type(QStringLiteral("xlocal"), QStringLiteral("C:\\COPIA")));
    QVERIFY(d.replace(QStringLiteral("xano"), QString::number(season)));
    QVERIFY(d.replace(QStringLiteral("xnumero"), QStringLiteral("1")));
    QVERIFY(d.click(QStringLiteral("confirmar")));
    QCOMPARE(d.takeMessages(), QStringList{QStringLiteral("Procedimento Terminado")});
    for (const QString &p : racePages + QStringList{QStringLiteral("provas.htm"), QStringLiteral("conc1.htm"),
                                                    QStringLiteral("nota.bmp")})
        QVERIFY2(QFile::exists(QDir(copy).filePath(p)), qPrintable(p));
    QCOMPARE(readAll(QDir(copy).filePath(QStringLiteral("provas.htm"))),
             readAll(QDir(results).filePath(QStringLiteral("provas.htm"))));
}

// The racing tables loaded from the racing product's .dbf files: fixtures
// written here (by the project's writer, and one by python3-dbf), loaded into
// the data folder and read back.
#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/ini.h"
#include "forms/publish/results_files.h"
#include "libs/startup.h"
#include "platform/password.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "progs/racingload.h"
#include "support/formdriver.h"
#include "support/ftpserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace racingload = zrm::racingload;

namespace {

// Kept in the Windows form because load() takes it this way and its messages quote it, as the
// refusals test expects. Only dataFolder() turns it into a real path, through paths::map.
const QString kNxr = QStringLiteral("C:\\NXR2026");

// Makes the folder on every call, so a test can write its first file without preparing anything.
QString dataFolder()
{
    const QString d = zrm::paths::map(kNxr + QStringLiteral("\\data"));
    QDir().mkpath(d);
    return d;
}

// The fields of one of our tables as the product writes them, minus `drop`,
// plus an extra column of the product's that no reader uses.
QList<zrm::dbf::FieldSpec> fieldsOf(const QString &table, const QStringList &drop = {})
{
    QList<zrm::dbf::FieldSpec> out;
    // The result of find() is used unchecked, so `table` must be a name the catalog has. That is
    // why the zone copies are described by tmov and bkconc, whose columns they share.
    for (const zrm::catalog::Column &c : zrm::catalog::find(table)->columns) {
        if (drop.contains(c.name))
            continue;
        switch (c.kind) {
        case zrm::catalog::Kind::C: out.append({c.name.toUpper(), 'C', c.width}); break;
        // A column with decimals gets its width, the decimals, the point and one spare place; one
        // without gets its width and one spare place. Width 4 with 2 decimals makes a field of 8,
        // width 4 without decimals one of 5.
        case zrm::catalog::Kind::N:
            out.append({c.name.toUpper(), 'N', c.width + (c.decimals ? c.decimals + 2 : 1), c.decimals});
            break;
        case zrm::catalog::Kind::D: out.append({c.name.toUpper(), 'D', 8}); break;
        case zrm::catalog::Kind::L: out.append({c.name.toUpper(), 'L', 1}); break;
        // Columns of other kinds are left out of the file.
        default: break;
        }
    }
    out.append({QStringLiteral("OBS_NXR"), 'C', 12});
    return out;
}

// season() fills this by position, so a new member belongs at the end, with a default. `table`
// only gives the columns; where the rows land follows from `file`: TMOVN.DBF has the columns of
// tmov and loads into tmovn.
struct Spec {
    QString file;       // name in data\ as the product spells it
    QString table;      // our table whose columns it has
    QList<QVariantMap> rows;
    // Only the first value is used; write() puts it in a copy of the first row.
    QStringList deletedFirst = {};   // values of a first row, deleted
    bool noMark = false;             // no code page in the header
    QStringList drop = {};
};

// Returns void because QVERIFY leaves the function with a plain return; the `add` lambda is void
// for the same reason.
void write(const Spec &s)
{
    zrm::dbf::File f;
    // Without a mark the text is written as Windows-1252, which the loader has to assume by
    // itself. The dash in "Zona Norte – Minho" exists in that code page and not in 850, so a wrong
    // guess shows in the loaded name.
    QVERIFY(f.create(fieldsOf(s.table, s.drop), zrm::dbf::Format::DBase3,
                     s.noMark ? zrm::textcodec::CodePage::Cp1252 : zrm::textcodec::CodePage::Cp850));
    // Columns that the row does not name stay as appendBlank() left them. A key that is not a
    // field of the file, such as a dropped column, fails here with the writer's own message.
    auto add = [&](const QVariantMap &row, bool deleted) {
        const qint64 r = f.appendBlank();
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            QString e;
            QVERIFY2(f.setValue(r, it.key(), it.value(), &e), qPrintable(e));
        }
        f.setDeleted(r, deleted);
    };
    // The deleted row goes in before the live ones. QVariantMap sorts its keys, so for TMOV.DBF
    // the first key is "anilha", and the deleted row is that of 101 with "999" as its ring. A
    // loader that took it would give tmov three rows instead of two.
    if (!s.rows.isEmpty() && !s.deletedFirst.isEmpty()) {
        QVariantMap gone = s.rows.first();
        const QString k = gone.firstKey();
        gone[k] = s.deletedFirst.first();
        add(gone, true);
    }
    for (const QVariantMap &row : s.rows)
        add(row, false);
    QByteArray bytes = f.toBytes();
    // Byte 29 of a .dbf header is the language mark, and 0 means none. It is cleared in the
    // finished bytes, after the text has been encoded.
    if (s.noMark)
        bytes[29] = 0;
    // A file is replaced only when it is written again under the same spelling. On a file system
    // that tells case apart, "tzonas.dbf" would land beside "TZONAS.DBF" and the loader would find
    // both.
    QFile out(dataFolder() + QLatin1Char('/') + s.file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
}

// Every movement belongs to race 2026/3, association 5 and club 007. The caller test adds its race
// and its competitors under the same numbers, so they must change together. Decimals are passed as
// text, so "1234.5678" does not go through a double.
QVariantMap mov(int concorre, const char *anilha, int lg, const char *media, const char *points = "12.500")
{
    return {{"ano", 2026}, {"numero", 3}, {"associacao", 5}, {"colectivid", "007"}, {"concorre", concorre},
            {"anilha", anilha}, {"oficial", "S"}, {"participa", "S"}, {"tipo1", "S"}, {"lgpombo", lg},
            {"media", media}, {"horacheg", "10:20:30"}, {"p_tipo2g", points}};
}

// Every table of the product, the zone copies of N and S, and files that are not ours.
QList<Spec> season()
{
    // TZONAS.DBF must stay first: unchangedFilesAreNotRead() writes season().at(0) again as its
    // file with the same content. The zone letters N and S in its rows are the endings of the
    // TMOVN, tmovs, TCONN and tcons files.
    return {
        {"TZONAS.DBF", "tzonas", {{{"zona", "N"}, {"nomezona", "Zona Norte – Minho"}},
                                  {{"zona", "S"}, {"nomezona", "Zona Sul"}}}, {}, true},
        {"Locals.dbf", "locals", {{{"codigo", "EVR"}, {"nome", "Évora"}, {"meridiana", 123}}}},
        {"hmortas.DBF", "hmortas", {{{"data", QDate(2026, 5, 2)}, {"hora", "21:30:00"}}}},
        {"tsorteio.dbf", "tsorteio", {{{"ano1", 2026}, {"numero1", 3}}}},
        {"tenv.dbf", "tenv", {{{"ano", 2026}, {"numero", 3}, {"associacao", 5}, {"colectivid", "007"},
                               {"n_env", 40}, {"n_envb", 2}}}},
        {"TPOMBOS.DBF", "tpombos", {{{"anilha", "PT26-1"}, {"numero", 101}, {"sexo", "M"}, {"associacao", 5},
                                     {"colectivid", "007"}}}},
        {"tpontosp.dbf", "tpontosp", {{{"tipo", "V"}, {"pepomg", "12.50"}}}},
        {"TMOV.DBF", "tmov", {mov(101, "PT26-1", 1, "1234.5678"), mov(102, "PT26-2", 2, "1200.0001", "20.000")}, {"999"}},
        {"TMOVN.DBF", "tmov", {mov(101, "PT26-1", 1, "1234.5678")}},
        {"tmovs.dbf", "tmov", {mov(102, "PT26-2", 1, "1200.0001")}},
        {"TCONN.DBF", "bkconc", {{{"associacao", 5}, {"colectivid", "007"}, {"numero", 101}, {"nome", "João"}}}},
        {"tcons.dbf", "bkconc", {{{"associacao", 5}, {"colectivid", "007"}, {"numero", 102}}}},
        // The product's own tables that we do not take.
        {"TCONCORR.DBF", "bkconc", {{{"numero", 1}}}},
        {"tmovg.dbf", "tmov", {mov(1, "X", 1, "1")}},
    };
}

// tconfig written by another writer, with its own language byte (Windows).
void writeTconfig(int associacao, int ano, const QString &distrito)
{
    // With python3 -c the arguments start at sys.argv[1]: the folder, the association, the year
    // and the district. The file does not pass through the project's own writer, so a mistake
    // shared by that writer and the reader cannot hide here.
    const char *script = R"PY(
import dbf, sys
t = dbf.Table(sys.argv[1] + '/tconfig.dbf', 'temzonas C(1); associacao N(2,0); anoepoca N(4,0); distrito C(30)',
              dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('S', int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]))
t.close()
)PY";
    QFile::remove(dataFolder() + "/tconfig.dbf");
    QProcess p;
    p.start("/usr/bin/python3", {"-c", QString::fromUtf8(script), dataFolder(), QString::number(associacao),
                                 QString::number(ano), distrito});
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

// Association 5 and year 2026 in tconfig match the rows of season(); later tests look for them in
// tconfig and in the Store.
void writeSeason()
{
    for (const Spec &s : season())
        write(s);
    writeTconfig(5, 2026, "Évora");
}

// Each row is a map sorted by column name, so first() is the alphabetically first column and not
// the first one selected. Queries given to this helper should therefore return one column. Only
// the ends are trimmed; padding inside a joined text stays.
QStringList column(FormDriver &d, const QString &sql)
{
    QStringList out;
    for (const QVariantMap &r : d.rows(sql))
        out << r.first().toString().trimmed();
    return out;
}

// What the data folder holds of the loaded tables, to compare before and after.
QStringList snapshot(FormDriver &d)
{
    // For the data tables the row ids show rows that came or went. For nxr_fich the file names and
    // hashes are compared, so a refused load that still noted a file as read would show up.
    QStringList out;
    for (const char *t : {"tzonas", "locals", "tmov", "tmovn", "tmovs", "tconn", "tpombos", "nxr_fich"})
        out << QString::fromLatin1(t) + QLatin1Char('=')
                   + column(d, QStringLiteral("SELECT group_concat(x, '|') FROM (SELECT %1 AS x FROM %2 ORDER BY rowid)")
                                   .arg(QString::fromLatin1(t) == QLatin1String("nxr_fich") ? "ficheiro || hash"
                                                                                              : "rowid",
                                        QString::fromLatin1(t)))
                         .join(QString());
    return out;
}

// The code stays -1 when the program could not be started, and is -1 as well when it ended
// abnormally, so it cannot be taken for a real exit code of 0 or 1.
struct Outcome {
    int code = -1;
    QString out, err;
};

// zrm --run OPERATION as the real program, on d's program folder; `input` is
// what the user types after the user's pair.
Outcome caller(FormDriver &d, const QString &operation, const QByteArray &input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZRM_HOME"), d.home());
    // Without these variables the program gets no display from the test's own environment, so the
    // operation has to run as it would from a bare console.
    for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(v));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZRM_EXE), {QStringLiteral("--run"), operation});
    if (!p.waitForStarted())
        return {};
    // The pair is typed in small letters while addUser() stores it in capitals, so the log-in has
    // to match them regardless of case.
    p.write("zrm\nsol\n" + input);
    // Ends the input, so a prompt beyond the given lines reads the end of the file instead of
    // waiting for more.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Must run before caller(), which types this user's pair. The password is stored as a hash, as the
// log-in expects it.
void addUser(FormDriver &d)
{
    addRow(d, QStringLiteral("user"), {{"utilizador", "ZRM"}, {"senha", zrm::password::hash(QStringLiteral("SOL"))}});
}

} // namespace

// Qt Test runs each slot as a test of its own, and refusals() once for each row of
// refusals_data(). Every test builds its own FormDriver and writes its own files, so none depends
// on the order.
class TestRacingLoad : public QObject {
    Q_OBJECT
private slots:
    void fullLoad();
    void unchangedFilesAreNotRead();
    void refusals_data();
    void refusals();
    void productFolder();
    void startUpLoadsChangedFiles();
    void callerLoadsThenRanksAndPublishes();
    void internetAccountsReachThePublication();
};

// The season year is blank in zrm.ini, so the product's 2026 is taken; the district is set there
// to Beja, so the product's Évora is not. This is why tconfig ends as "5/2026/" with an empty
// district.
void TestRacingLoad::fullLoad()
{
    FormDriver d;
    // zrm.ini leaves the season and the association blank, sets the district.
    QVERIFY(zrm::ini::setRacing("season_year", "") && zrm::ini::setRacing("district", "Beja"));
    writeSeason();
    zrm::Db db(d.dataDir());
    QList<qint64> progress;
    // The callback runs during the load, and the done count may never pass the total. The QVERIFY
    // inside leaves only the callback, not the test.
    const racingload::Report r = racingload::load(db, kNxr, [&](qint64 done, qint64 total, const QString &) {
        progress << done;
        QVERIFY(done <= total);
    });
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(!progress.isEmpty());

    // Every table and zone copy; deleted rows skipped; the accents decoded by
    // the header's code page, or Windows-1252 for the file without one.
    QCOMPARE(column(d, "SELECT zona || nomezona FROM tzonas ORDER BY rowid"),
             (QStringList{"N Zona Norte – Minho", "S Zona Sul"}));
    QCOMPARE(column(d, "SELECT nome FROM locals"), QStringList{"Évora"});
    QCOMPARE(column(d, "SELECT meridiana FROM locals"), QStringList{"123"});
    QCOMPARE(column(d, "SELECT data || ' ' || hora FROM hmortas"), QStringList{"2026-05-02 21:30:00"});
    QCOMPARE(column(d, "SELECT ano1 || '/' || numero1 FROM tsorteio"), QStringList{"2026/3"});
    QCOMPARE(column(d, "SELECT n_env || '+' || n_envb FROM tenv"), QStringList{"40+2"});
    // The ring is stored padded to ten characters, hence the four spaces between "PT26-1" and the
    // sex.
    QCOMPARE(column(d, "SELECT anilha || sexo FROM tpombos"), QStringList{"PT26-1    M"});
    // Numbers with decimals are kept as whole numbers without the point: 12.50 with two decimals
    // becomes 1250.
    QCOMPARE(column(d, "SELECT pepomg FROM tpontosp"), QStringList{"1250"});
    // Read the expected text in pieces: ring padded to ten, place 1, then 1234.5678 as 12345678,
    // then 12.500 as 12500 with the time 10:20:30 directly behind it.
    QCOMPARE(column(d, "SELECT concorre || ' ' || anilha || lgpombo || ' ' || media || ' ' || p_tipo2g || horacheg "
                       "FROM tmov ORDER BY rowid"),
             (QStringList{"101 PT26-1    1 12345678 1250010:20:30", "102 PT26-2    2 12000001 2000010:20:30"}));
    // tmov holds both competitors, while each zone copy has just the one from its own file. A copy
    // filled from the wrong file would show the other number.
    QCOMPARE(column(d, "SELECT concorre FROM tmovn"), QStringList{"101"});
    QCOMPARE(column(d, "SELECT concorre FROM tmovs"), QStringList{"102"});
    QCOMPARE(column(d, "SELECT numero || nome FROM tconn"), QStringList{"101João"});
    QCOMPARE(column(d, "SELECT numero FROM tcons"), QStringList{"102"});
    // The general zone's files and the product's other tables are not ours.
    QCOMPARE(column(d, "SELECT count(*) FROM sqlite_master WHERE name IN ('tmovg', 'tconcorr') AND type = 'table'"),
             QStringList{"1"});   // tconcorr is ours already, and stays as it was
    // TCONCORR.DBF carries one row, so a count of 0 proves that the file was passed over.
    QCOMPARE(column(d, "SELECT count(*) FROM tconcorr"), QStringList{"0"});
    // The tags of the loaded tables are there to seek by.
    QVERIFY(!column(d, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'tmovn'").isEmpty());

    // tconfig's data values from the product's where zrm.ini has none.
    QCOMPARE(column(d, "SELECT associacao || '/' || anoepoca || '/' || trim(distrito) FROM tconfig"),
             QStringList{"5/2026/"});
    QVERIFY(r.loaded.contains("tconfig: associação, época e distrito"));
    QVERIFY(r.text().contains("tmovn: 1 registos"));
    QVERIFY2(r.text().contains("as operações de cálculo voltam a escrevê-los"), qPrintable(r.text()));
}

void TestRacingLoad::unchangedFilesAreNotRead()
{
    FormDriver d;
    writeSeason();
    zrm::Db db(d.dataDir());
    QVERIFY(racingload::load(db, kNxr).ok);
    // Our copies changed behind the loader's back show whether a file is read again.
    for (const char *t : {"tzonas", "locals", "tmovn"})
        d.rows(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));

    // An unchanged product is a success with an empty list, not an error. The emptied tables stay
    // empty because the decision rests on the files, not on what our tables hold.
    racingload::Report r = racingload::load(db, kNxr);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.loaded.isEmpty());
    QCOMPARE(r.text(), QStringLiteral("As tabelas do Sistema NXR não mudaram desde o último carregamento."));
    QCOMPARE(column(d, "SELECT count(*) FROM tzonas"), QStringList{"0"});

    // A file written again with the same rows (new time, same content) is not
    // loaded; a changed one is, alone.
    write(season().at(0));
    // Different content under the same file name, so this is the one table the next report may
    // list.
    write({"Locals.dbf", "locals", {{{"codigo", "FAR"}, {"nome", "Faro"}}}});
    r = racingload::load(db, kNxr);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.loaded, QStringList{"locals: 1 registos"});
    QCOMPARE(column(d, "SELECT count(*) FROM tzonas"), QStringList{"0"});
    QCOMPARE(column(d, "SELECT nome FROM locals"), QStringList{"Faro"});
    QCOMPARE(column(d, "SELECT count(*) FROM tmovn"), QStringList{"0"});
}

// The messages name each file by its Windows path and with its spelling on disk, not by the mapped
// path. Every one ends by saying that nothing was loaded, which refusals() then checks against the
// tables.
void TestRacingLoad::refusals_data()
{
    QTest::addColumn<QString>("kase");
    QTest::addColumn<QString>("message");
    QTest::newRow("damaged") << "damaged"
                             << "A tabela C:\\NXR2026\\data\\TMOVN.DBF está truncada: o cabeçalho indica 1 registos "
                                "e o ficheiro só contém 0. Nada foi carregado.";
    QTest::newRow("number") << "number"
                            << "O ficheiro C:\\NXR2026\\data\\tmovs.dbf está danificado: o registo 1 tem na coluna "
                               "LGPOMBO um valor que não é um número. Nada foi carregado.";
    QTest::newRow("column") << "column"
                            << "O ficheiro C:\\NXR2026\\data\\TPOMBOS.DBF não tem a coluna SEXO, de que a tabela "
                               "tpombos precisa. Nada foi carregado.";
    // The row is called "zone name" but its case value is "zone"; refusals() handles it in the
    // last branch, which takes whatever the others do not.
    QTest::newRow("zone name") << "zone"
                               << "O ficheiro C:\\NXR2026\\data\\tmov;n.dbf não tem um nome de zona válido: o código "
                                  "de zona tem uma ou duas letras ou algarismos. Nada foi carregado.";
}

void TestRacingLoad::refusals()
{
    QFETCH(QString, kase);
    QFETCH(QString, message);
    FormDriver d;
    writeSeason();
    zrm::Db db(d.dataDir());
    // A full first load gives the tables something to lose. The two good changes that follow would
    // each cut a table from two rows to one, so a load that stopped halfway would differ from
    // `before`.
    QVERIFY(racingload::load(db, kNxr).ok);
    const QStringList before = snapshot(d);

    // Changed files that would load, then the bad one.
    write({"TZONAS.DBF", "tzonas", {{{"zona", "X"}, {"nomezona", "Nova"}}}});
    write({"TMOV.DBF", "tmov", {mov(103, "PT26-3", 1, "1")}});
    const QString data = dataFolder();
    if (kase == "damaged") {
        QFile f(data + "/TMOVN.DBF");
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The cut goes into the file's single record. The header still announces 1, but no whole
        // record is left, as the message says.
        QVERIFY(f.resize(f.size() - 40));
    } else if (kase == "number") {
        QFile f(data + "/tmovs.dbf");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        zrm::dbf::File t;
        // The undamaged bytes are parsed first, only to learn where the field lies in a record.
        QVERIFY(t.load(bytes, "tmovs"));
        const zrm::dbf::Field &lg = t.fields().at(t.fieldIndex("lgpombo"));
        // The header length is in bytes 8 and 9, low byte first: A1 02 gives 0x02A1, which is 673.
        // The quint8 casts keep a byte above 127 from turning negative.
        const int headerLength = quint8(bytes[8]) | quint8(bytes[9]) << 8;
        // The last character of the field in record 1, since no earlier records are added to the
        // sum. With a header of 673, an offset of 50 and a length of 3 this is byte 725.
        bytes[headerLength + lg.offset + lg.length - 1] = 'x';
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    } else if (kase == "column") {
        // The row is a new one without "sexo", because write() could not set a column that the
        // file lacks.
        write({"TPOMBOS.DBF", "tpombos", {{{"anilha", "PT26-9"}}}, {}, false, {"sexo"}});
    } else {
        // What follows "tmov" in the name is read as the zone code, and ";n" is not made of
        // letters or digits.
        write({"tmov;n.dbf", "tmov", {mov(1, "X", 1, "1")}});
    }
    const racingload::Report r = racingload::load(db, kNxr);
    QVERIFY(!r.ok);
    QCOMPARE(r.text(), message);
    QCOMPARE(snapshot(d), before);
    // The snapshot compares only row ids here, so the zone codes are checked too: "X" would mean
    // that the changed file got in.
    QCOMPARE(column(d, "SELECT zona FROM tzonas ORDER BY rowid"), (QStringList{"N", "S"}));
}

// The order of choice, from weakest to strongest: the year in tconfig, the season year of zrm.ini,
// then the folder set in zrm.ini. Each step leaves the weaker setting in place, so it also shows
// which one wins.
void TestRacingLoad::productFolder()
{
    FormDriver d;
    zrm::Db db(d.dataDir());
    // Unset: C:\NXR followed by the season year, of zrm.ini or else of the data.
    QVERIFY(zrm::ini::setRacing("season_year", ""));
    // Leaves a single row in tconfig, so there is no doubt about which year is read.
    d.rows("DELETE FROM tconfig");
    d.rows("INSERT INTO tconfig (anoepoca) VALUES (2025)");
    QCOMPARE(racingload::folder(db), QStringLiteral("C:\\NXR2025"));
    QVERIFY(zrm::ini::setRacing("season_year", "2024"));
    QCOMPARE(racingload::folder(db), QStringLiteral("C:\\NXR2024"));
    QVERIFY(zrm::ini::setRacing("nxr_folder", "C:\\Corridas\\NXR"));
    QCOMPARE(racingload::folder(db), QStringLiteral("C:\\Corridas\\NXR"));

    // Missing: said as such, nothing else done.
    const racingload::Report r = racingload::load(db, racingload::folder(db));
    QVERIFY(!r.ok);
    // A flag of its own lets a missing folder be told apart from a file that was refused.
    QVERIFY(r.folderMissing);
}

// The start-up work loads what changed before it reads tconfig; a start with
// nothing changed says nothing.
void TestRacingLoad::startUpLoadsChangedFiles()
{
    FormDriver d;
    // With the association blank in zrm.ini, the 5 found in the Store below can only come from the
    // product's tconfig, which proves that the load ran before tconfig was read.
    QVERIFY(zrm::ini::setRacing("nxr_folder", kNxr) && zrm::ini::setRacing("association", ""));
    writeSeason();
    QList<qint64> progress;
    zrm::startup::Result r = zrm::startup::prepare(d.home(), [&](qint64 done, qint64, const QString &) { progress << done; });
    // A successful load is reported through `problems` as well, as its first entry, so an entry
    // there does not by itself mean a failure.
    QVERIFY2(r.problems.value(0).startsWith("Tabelas carregadas do Sistema NXR:\n  tzonas: 2 registos\n"),
             qPrintable(r.problems.join('\n')));
    QVERIFY(!progress.isEmpty());
    QCOMPARE(column(d, "SELECT count(*) FROM tmovn"), QStringList{"1"});
    QCOMPARE(zrm::Store::instance().value("tconfig_associacao").toLongLong(), 5);
    r = zrm::startup::prepare(d.home());
    QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join('\n')));
}

// The load on demand through the caller, then a championship recomputed on
// the loaded movements and the results files built from them.
void TestRacingLoad::callerLoadsThenRanksAndPublishes()
{
    FormDriver d;
    addUser(d);
    QVERIFY(zrm::ini::setRacing("nxr_folder", kNxr));
    addRow(d, "concurso", {{"ano", 2026}, {"numero", 3}, {"nome", "Évora"}, {"tipo", "V"}, {"oficial", "S"},
                           {"noc", "N"}, {"ja_movs", "S"}});
    // The loader does not take the product's TCONCORR, so the competitors must be there already.
    // Their numbers, association and club match the loaded movements; the ranking writes its
    // points and places into these rows.
    for (int n : {101, 102})
        addRow(d, "tconcorr", {{"numero", n}, {"associacao", 5}, {"colectivid", "007"}, {"nome", n == 101 ? "Ana" : "Rui"}});
    writeSeason();

    Outcome o = caller(d, "carrega_nxr");
    QVERIFY2(o.code == 0, qPrintable(o.err));
    QVERIFY2(o.out.startsWith("carrega_nxr: carregadas tzonas: 2 registos, ") && o.out.contains("tmov: 2 registos")
                 && o.out.contains("as operações de cálculo voltam a escrevê-los"),
             qPrintable(o.out));
    o = caller(d, "carrega_nxr");
    QCOMPARE(o.out, QStringLiteral("carrega_nxr: As tabelas do Sistema NXR não mudaram desde o último carregamento.\n"));

    // The operation works on the movements loaded just before. The points come from p_tipo2g: 102
    // has 20.000 and takes place 1, 101 has 12.500 and takes place 2.
    o = caller(d, "desempa_total_old");
    QVERIFY2(o.code == 0, qPrintable(o.err));
    QCOMPARE(column(d, "SELECT numero || ':' || pontost || ':' || lugart FROM tconcorr ORDER BY numero"),
             (QStringList{"101:12500:2", "102:20000:1"}));

    // The results files of race 2026/3 and of the season.
    zrm::Db db(d.dataDir());
    zrm::results::Options opt;
    opt.folder = d.home() + "/NET";
    opt.chosenYear = 2026;
    opt.chosenNumber = 3;
    opt.best = 99999;
    opt.coord = "G";
    QString e;
    QVERIFY2(zrm::results::buildAll(db, opt, &e), qPrintable(e));
    // A file that is not there gives "<missing>", so the comparison fails with a readable text.
    // Blank lines are dropped and line ends trimmed.
    auto lines = [&](const QString &file) {
        QFile f(opt.folder + "/" + file);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList{"<missing>"};
        QStringList out;
        for (const QByteArray &l : f.readAll().split('\n'))
            if (!l.trimmed().isEmpty())
                out << QString::fromLatin1(l).trimmed();
        return out;
    };
    const QString rui = QStringLiteral("Rui").leftJustified(40), ana = QStringLiteral("Ana").leftJustified(40);
    // Points are written rounded to whole numbers, 12.500 as 13, right-aligned; names fill 40
    // characters. The best placed comes first.
    QCOMPARE(lines("pc22.txt"), (QStringList{"5|G|2026|  3|    1|007|  102|" + rui + "|     20",
                                             "5|G|2026|  3|    2|007|  101|" + ana + "|     13"}));
    QCOMPARE(lines("tc32.txt").first(), "5|G|V|    1|007|  102|" + rui + "|     20|2026|  3");
}

// The accounts typed to the caller land in i_param in its own format, reach
// the publication's log-in on a loopback FTP server, and are never shown; the
// data folder and zrm.ini become their owner's only.
void TestRacingLoad::internetAccountsReachThePublication()
{
    // The server's root holds only the list of clubs, written as a .dbf under another extension.
    // It must be saved before the form asks for it.
    QTemporaryDir root;
    zrm::dbf::File clubs;
    QVERIFY(clubs.create({{"CODIGO", 'C', 10, 0}, {"NOME", 'C', 40, 0}}));
    const qint64 c = clubs.appendBlank();
    QVERIFY(clubs.setValue(c, "codigo", "C123") && clubs.setValue(c, "nome", "CLUBE DO TESTE"));
    QVERIFY(clubs.save(root.filePath("clubes.nxr")));
    zrm::FtpServer server({{root.path(), "clube7", "k9#Q"}});
    const int port = server.start();
    QVERIFY2(port, server.output().constData());

    FormDriver d;
    addUser(d);
    addRow(d, "concurso", {{"ano", 2026}, {"numero", 3}, {"nome", "Évora"}, {"tipo", "V"}, {"oficial", "S"}});
    addRow(d, "tmov", {{"ano", 2026}, {"numero", 3}, {"associacao", 5}, {"colectivid", "007"}, {"concorre", 1}});
    // One answer per line in the order of the prompts, in groups of five: user, password, password
    // again, host and port. The last group is left blank. Only the repeat of the first password
    // varies, so the same input serves the refused and the accepted run.
    auto typed = [&](const QString &passRepeat) {
        return QStringList{"clube7", "k9#Q", passRepeat, "127.0.0.1", QString::number(port),
                           "socios", "Ab12", "Ab12", "ftp.socios.example", "21",
                           "", "", "", "", ""}.join('\n').toUtf8() + "\n";
    };

    // Passwords that differ: nothing written.
    Outcome o = caller(d, "escreve_i_param", typed("k9#R"));
    QCOMPARE(o.code, 1);
    QVERIFY2(o.err.contains("As duas senhas do serviço de resultados não são iguais. Nada foi alterado."), qPrintable(o.err));
    // The refusal comes before any write, so even the user name typed correctly is still blank in
    // the table.
    QCOMPARE(column(d, "SELECT trim(nxr_user) FROM i_param"), QStringList{""});

    o = caller(d, "escreve_i_param", typed("k9#Q"));
    QVERIFY2(o.code == 0, qPrintable(o.err));
    for (const QString &secret : {"k9#Q", "k9#R", "Ab12"})
        QVERIFY(!o.out.contains(secret) && !o.err.contains(secret));
    const QVariantMap row = d.rows("SELECT * FROM i_param").value(0);
    QCOMPARE(row.value("nxr_user").toString().trimmed(), QString("clube7"));
    QCOMPARE(row.value("nxr_port").toString().trimmed(), QString::number(port));
    QCOMPARE(row.value("tlw_prox").toString().trimmed(), QString("ftp.socios.example"));
    QCOMPARE(row.value("nxr_passh").toString().trimmed(), QString());
    const QString stored = row.value("nxr_pass").toString().trimmed();
    QVERIFY(!stored.contains("k9#Q"));
    // The stored text spreads the password out: its four characters are the 3rd, 6th, 9th and
    // 12th, with others in between. The text needs at least 12 characters for these positions to
    // exist.
    QCOMPARE(QString(stored.at(2)) + stored.at(5) + stored.at(8) + stored.at(11), QString("k9#Q"));
    // cutPassword() undoes that spreading, shown here on the second account.
    QCOMPARE(zrm::startup::cutPassword(row.value("tlw_pass").toString()), QString("Ab12"));
    using P = QFileDevice::Permission;
    // Qt also reports what the current user may do, which repeats the owner's rights here. Those
    // bits are masked out so that only owner, group and others are compared.
    QCOMPARE(QFileInfo(d.dataDir()).permissions() & ~(P::ReadUser | P::WriteUser | P::ExeUser),
             P::ReadOwner | P::WriteOwner | P::ExeOwner);
    QCOMPARE(QFileInfo(d.home() + "/zrm.ini").permissions() & ~(P::ReadUser | P::WriteUser | P::ExeUser),
             P::ReadOwner | P::WriteOwner);

    // The next start reads them; the publication logs in with them.
    zrm::startup::prepare(d.home());
    QCOMPARE(zrm::Store::instance().value("__nxr_pass").toString(), QString("k9#Q"));
    QVERIFY2(d.open("alojarc"), qPrintable(d.error()));
    QVERIFY(d.replace("xano", "2026"));
    QVERIFY(d.replace("xnumero", "3"));
    QVERIFY(d.click("seleccionar"));
    d.settle();
    QCOMPARE(d.messages(), QStringList());
    QVERIFY(d.doubleClickRow("lista_clubes", 0));
    d.settle();
    // The club's name exists only in the file on the server, so seeing it here proves that the
    // log-in and the download worked.
    QCOMPARE(d.text("nome_clube"), QString("CLUBE DO TESTE"));
}

QTEST_MAIN(TestRacingLoad)
#include "tst_racingload.moc"

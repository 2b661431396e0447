// The member import: the census export's lines, the load into the staging
// table, the import into the register, and the form driven by its controls.
#include "forms/members/import.h"
#include "forms/members/sinc.h"
#include "platform/db.h"
#include "platform/dbf.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/table.h"
#include "platform/textcodec.h"
#include "support/formdriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using zrm::Decimal;
namespace sinc = zrm::sinc;
using S = sinc::LoadResult::Status;

namespace {

// The expected NXR folder and the admission date given to staged members both depend on the
// current year, so the tests compute them from this value instead of fixing a year.
const int kYear = QDate::currentDate().year();
const QString kNxr = QStringLiteral("C:\\NXR") + QString::number(kYear);
const QString kVkt = QStringLiteral("C:\\VKT");

// These texts are compared whole with what the load, the import and the form report, so a change
// of one letter or blank on either side fails a test.
const QString kNoClub = QStringLiteral(
    "A colectividade que consta no ficheiro de Tavrel não existe nos ficheiros de Sistema NXR indicado.");
const QString kNoAssoc = QStringLiteral(
    "A associação que consta no ficheiro de Tavrel não existe nos ficheiros de Sistema NXR indicado.");
const QString kNoNxr = QStringLiteral("Não existem ficheiros de Sistema NXR na localização indicada.");
const QString kNoCensus = QStringLiteral(
    "Não existem ficheiros Tavrel na localização indicada. Se tem o Tavrel instalado neste computador, execute a "
    "opção 'Diversos> Exportação de Dados do Recenceamento'");
const QString kNoLines = QStringLiteral("Não existem dados do Tavrel a importar.");
const QString kAllKnown = QStringLiteral("Os dados existentes no Tavrel já existem no Sistema ZRM (controlo "
                                         "efectuado pelo numero de licença federativa).");
const QString kNoNumbers = QStringLiteral("Tem de preencher os numero de sócios.");
const QString kDuplicates = QStringLiteral("Não podem existir numeros de sócios duplicados.");
const QString kDates = QStringLiteral(
    "Não alterou as datas de admissão. Sugere-se que posteriormente as actualize na ficha de cada sócio.");
const QString kAmounts = QStringLiteral("Não introduziu valores de quotas. Caso deseje controlar quotas pagas e "
                                        "não pagas deverá preencher esses valores nas fichas de sócios.");

QString exists(qint64 n)
{
    // The number is right-aligned to five places, so member 12 reads as three blanks and then 12.
    // The blanks are part of the text compared.
    return QStringLiteral("O numero de sócio ") + QStringLiteral("%1").arg(n, 5) +
           QStringLiteral(" já existe. Depois do procedimento concluido volte a esta opção e seleccione outro "
                          "numero para o sócio indicado.");
}

// Puts `text` at columns first.. of line (counted from 1).
void put(QString &line, int first, const QString &text)
{
    // Padding happens only when the line is too short, so fields can also be written over existing
    // text. With the 11 characters of "Associacao:" and " 5" at column 13, need is 12 + 2 = 14:
    // the line grows to 14 and the last two places are replaced.
    const int need = first - 1 + int(text.size());
    if (line.size() < need)
        line = line.leftJustified(need, QLatin1Char(' '));
    line.replace(first - 1, text.size(), text);
}

QString header(const QString &assoc, const QString &club)
{
    // The association fills columns 13 and 14, the second label 16 to 29, and the club code starts
    // at 31. The line has to begin with "As" in exactly that case, since isHeaderLine() refuses
    // "AS".
    QString l = QStringLiteral("Associacao:");
    put(l, 13, assoc);
    put(l, 16, QStringLiteral("Colectividade:"));
    put(l, 31, club);
    return l.replace(0, 2, QStringLiteral("As"));
}

// Only the licence number and the name must be given, as in M{101, "A"}; the defaults fill in the
// rest of a valid line. A test changes the one field it is about. The value of sep selects between
// the two postcode layouts in member().
struct M {
    int fed;
    QString nome;
    QString morada1 = QStringLiteral("Rua das Flores 1");
    QString morada2 = QStringLiteral("2 Esq");
    QString cp1 = QStringLiteral("4000");
    QString sep = QStringLiteral("-");
    QString cp2 = QStringLiteral("123");
    QString loc = QStringLiteral("Porto");
    QString nasc = QStringLiteral("05/03/1970");
    QString tel = QStringLiteral("225551234");
};

QString member(const M &m)
{
    QString l;
    // Fields are padded to their width and, apart from the licence number, cut when too long, so
    // one field cannot push the next out of its columns. What is not written, such as columns 104
    // to 172, stays blank.
    put(l, 1, QStringLiteral("%1").arg(m.fed, 5));
    put(l, 8, m.nome.leftJustified(30, QLatin1Char(' '), true));
    put(l, 41, m.morada1.leftJustified(30, QLatin1Char(' '), true));
    put(l, 74, m.morada2.leftJustified(30, QLatin1Char(' '), true));
    put(l, 173, m.cp1.rightJustified(4, QLatin1Char(' '), true));
    put(l, 177, m.sep);
    // With a dash, the postcode suffix takes 178 to 180 and the locality 182 to 202, 21
    // characters. Without one there is no suffix and the locality starts at 178 with 25
    // characters. Both end at column 202, so the birth date at 205 does not move.
    if (m.sep == QLatin1String("-")) {
        put(l, 178, m.cp2);
        put(l, 182, m.loc.leftJustified(21, QLatin1Char(' '), true));
    } else {
        put(l, 178, m.loc.leftJustified(25, QLatin1Char(' '), true));
    }
    put(l, 205, m.nasc.leftJustified(10, QLatin1Char(' '), true));
    put(l, 217, m.tel.leftJustified(15, QLatin1Char(' '), true));
    return l;
}

QString folder(const QString &windows)
{
    // Tests name folders the Windows way, as the form does; the mapped local folder is created if
    // needed and its local path returned for direct file access.
    const QString p = zrm::paths::map(windows);
    QDir().mkpath(p);
    return p;
}

// The export in the census program's code page (CP850), CR LF lines.
void writeCensus(const QStringList &lines, const QString &dir = kVkt, const QString &name = "miskar2")
{
    // Encoding comes first, so the bytes on disk are those of the export and the load has to
    // decode them. Writing text in another code page would break the accented names checked in
    // loadStages().
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += zrm::textcodec::encode(l, zrm::textcodec::CodePage::Cp850) + "\r\n";
    QFile f(folder(dir) + QLatin1Char('/') + name);
    // QVERIFY leaves the function it stands in, here only this helper. The test is marked as
    // failed, but its body goes on after the call.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The code is text and the association a number, as in the table's columns. A club is identified
// by both together: standardNxr() has two clubs with code "7".
struct Club {
    QString codigo;
    int associ;
    QString nome;
};

void writeNxr(const QList<Club> &clubs, const QList<std::pair<int, QString>> &assocs, const QString &dir = kNxr,
              bool withAssocTable = true)
{
    // The tables go into a "data" folder below the NXR folder. One file name is in upper case and
    // the other in lower case, so where the file system tells them apart the load must still find
    // both.
    const QString data = folder(dir + QStringLiteral("\\data"));
    zrm::dbf::File c;
    QVERIFY(c.create({{"CODIGO", 'C', 3}, {"ASSOCI", 'N', 2}, {"NOME", 'C', 40}}, zrm::dbf::Format::DBase3,
                     zrm::textcodec::CodePage::Cp850));
    for (const Club &x : clubs) {
        const qint64 r = c.appendBlank();
        QVERIFY(c.setValue(r, "codigo", x.codigo));
        QVERIFY(c.setValue(r, "associ", x.associ));
        QVERIFY(c.setValue(r, "nome", x.nome));
    }
    QString err;
    QVERIFY2(c.save(data + "/COLECT.DBF", &err), qPrintable(err));
    // Stopping here leaves the clubs without an associations table, but it does not remove one
    // written earlier. A test that wants it absent must not call standardNxr() first.
    if (!withAssocTable)
        return;
    zrm::dbf::File a;
    QVERIFY(a.create({{"CODIGO", 'N', 2}, {"NOME", 'C', 50}}, zrm::dbf::Format::DBase3,
                     zrm::textcodec::CodePage::Cp850));
    for (const auto &[code, name] : assocs) {
        const qint64 r = a.appendBlank();
        QVERIFY(a.setValue(r, "codigo", code));
        QVERIFY(a.setValue(r, "nome", name));
    }
    QVERIFY2(a.save(data + "/associ.dbf", &err), qPrintable(err));
}

void standardNxr()
{
    // The row order matters. "70" comes before "7", so matching by the first digit would pick the
    // wrong club, and association 6 comes before 5, so taking the first row would give the wrong
    // name. The second "7" belongs to association 6 and must not be taken for 5.
    writeNxr({{"70", 5, "Clube Setenta"}, {"7", 5, "Columbófila de Aveiro"}, {"7", 6, "Outra"}},
             {{6, "Associação Seis"}, {5, "Associação Columbófila de Aveiro"}});
}

void addRow(const QString &table, const zrm::Table::Values &values, bool deleted = false)
{
    // The row is written through the program's own table class, over a connection that ends with
    // this helper. For a deleted row, remove() acts on the row just appended, so it must follow
    // the append directly.
    zrm::Db db(zrm::paths::dataFolder());
    zrm::Table t(db, table);
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    QVERIFY2(t.append(values), qPrintable(t.lastError()));
    if (deleted)
        QVERIFY(t.remove());
}

void addMember(qint64 numero, qint64 fed, const QString &activo = "S", bool deleted = false)
{
    // What matters to the load is fed, the licence number, and what matters to the import is
    // numero, the member number. Both are plain integers and easy to swap in a call.
    addRow("tconcorr", {{"numero", numero}, {"fed", fed}, {"nome", "Existente"}, {"activo", activo},
                        {"categ", 1}, {"associacao", 5}, {"colectivid", "7"}},
           deleted);
}

// SQL on the data folder with the scratch tables attached (the driver's own
// connection sees only the lasting tables).
struct Sql {
    Sql() : db(zrm::paths::dataFolder())
    {
        // Without these two calls, queries that name bksinc or bkexp would not find their tables
        // through this connection.
        db.use("bksinc");
        db.use("bkexp");
    }
    zrm::Db db;
};

QList<QVariantMap> rows(const QString &sql, const QVariantList &binds = {})
{
    Sql s;
    bool ok = false;
    QSqlQuery q = s.db.exec(sql, binds, &ok);
    // QVERIFY cannot be used in a function that returns a value, so a failing statement is
    // reported as a warning. The caller then gets an empty list, the same as for a query that
    // finds nothing.
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(s.db.lastError()));
    QList<QVariantMap> out;
    while (q.next()) {
        QVariantMap m;
        const QSqlRecord r = q.record();
        // Column names become lower-case keys, so lookups such as value("fed") do not depend on
        // how the table spells them.
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i).toLower(), q.value(i));
        out << m;
    }
    return out;
}

bool exec(const QString &sql, const QVariantList &binds = {})
{
    // For statements that change data. The result has to be checked by the caller, since a failure
    // is only logged here.
    Sql s;
    bool ok = false;
    QSqlQuery q = s.db.exec(sql, binds, &ok);
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(s.db.lastError()));
    return ok;
}

qint64 count(FormDriver &, const QString &sql)
{
    // Reads the first value of the first row, so the query should select a single column; with
    // several, the map's key order would choose. A failed or empty query gives -1, which cannot
    // pass for a count of 0.
    const auto r = rows(sql);
    return r.isEmpty() ? -1 : r.first().first().toLongLong();
}

// Sets a staged row's column by SQL (plain-function tests).
void setStaged(FormDriver &, qint64 fed, const QString &column, const QVariant &v, int nth = 0)
{
    // Licence numbers can repeat in the staging table, as 600 does in loadStages(), so nth picks
    // one of the equal rows in the order they were staged, counted from 0. The size check keeps
    // the index below in range.
    const auto found = ::rows("SELECT rowid AS r FROM bksinc WHERE fed = ? ORDER BY rowid", {fed});
    QVERIFY(found.size() > nth);
    // A column name cannot be bound as a parameter, so it is placed in the statement itself and
    // must be a real column; the value and the row are bound.
    QVERIFY(exec(QStringLiteral("UPDATE bksinc SET \"%1\" = ? WHERE rowid = ?").arg(column),
                 {v, found[nth].value("r")}));
}

} // namespace

// Qt Test runs the private slots in the order declared and pairs a slot with the one of the same
// name ending in "_data", which supplies its rows. Tests that need data build their own FormDriver
// and files, so none relies on what an earlier one left.
class TestMembersImport : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void wholeNumbers();
    void loadStages();
    void nxrTablesOfTheRacingProduct();
    void nxrTableWithoutCodePage();
    void loadRefusals_data();
    void loadRefusals();
    void importChecks();
    void importWrites();
    void importAdvice_data();
    void importAdvice();
    void formOpens();
    void formGridFitsTheWindow();
    void formFolderChecks();
    void formLoadAndImport();
    void formLeaveThenClickStagesOnce();
    void formFailedLoad();
    void formGridCheckFailure();
    void formGridEditors();
    void formPickers();
    void bigExport();
};

// ---- the lines ----

void TestMembersImport::lines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("fed");
    QTest::addColumn<QString>("cp2");
    QTest::addColumn<QString>("loc");
    QTest::addColumn<QDate>("nasc");
    M a{123, "Ana"};
    // The expected locality keeps its padding to 21 characters, because parseMember() returns the
    // columns as they are, without trimming.
    QTest::newRow("dash") << member(a) << 123 << "123" << QString("Porto").leftJustified(21) << QDate(1970, 3, 5);
    M b{45, "Rui"};
    b.sep = " ";
    // This name has 24 characters: it fits the 25 of the layout without a dash, but a reader that
    // used the 21 of the other layout would lose its last three.
    b.loc = "Vila Nova de Famalicão X";
    QTest::newRow("no dash") << member(b) << 45 << "" << QString("Vila Nova de Famalicão X").leftJustified(25)
                             << QDate(1970, 3, 5);
    M c{7, "Eva"};
    // The shape is right but the day does not exist. The result has to be an invalid date, not one
    // moved into March.
    c.nasc = "31/02/1999";
    QTest::newRow("impossible date") << member(c) << 7 << "123" << QString("Porto").leftJustified(21) << QDate();
    M e{8, "Zé"};
    e.nasc = "";
    QTest::newRow("blank date") << member(e) << 8 << "123" << QString("Porto").leftJustified(21) << QDate();
    M f{9, "Luís"};
    // Day and month need two digits each. A date padded with blanks at the end is not read by
    // guesswork but gives no date.
    f.nasc = "5/3/1970";
    QTest::newRow("short date") << member(f) << 9 << "123" << QString("Porto").leftJustified(21) << QDate();
    // The line ends before most of the columns. They count as blank, so there is no dash at 177
    // and the locality is 25 blanks, as in the layout without a suffix.
    QTest::newRow("short line") << QString("  12") << 12 << "" << QString(25, ' ') << QDate();
    QTest::newRow("blank line") << QString() << 0 << "" << QString(25, ' ') << QDate();
}

void TestMembersImport::lines()
{
    QFETCH(QString, line);
    const sinc::Member m = sinc::parseMember(line);
    // QTEST needs the value to have exactly the type of its data column, hence the cast to int.
    QTEST(int(m.fed), "fed");
    QTEST(m.cod_post2, "cp2");
    QTEST(m.localidade, "loc");
    QTEST(m.data_nasc, "nasc");
    // Name and phone keep their full widths for every data row, the empty line included, so code
    // further on can rely on fixed lengths.
    QCOMPARE(m.nome.size(), 30);
    QCOMPARE(m.telefone.size(), 15);
}

void TestMembersImport::wholeNumbers()
{
    // Leading blanks are skipped and reading stops at the first character that is not a digit: "
    // 12a3" gives 12. With no digit in front, as in " x12" or an empty text, the result is 0 and
    // not an error.
    QCOMPARE(sinc::wholeNumber("  12a3"), 12);
    QCOMPARE(sinc::wholeNumber("007"), 7);
    QCOMPARE(sinc::wholeNumber(" x12"), 0);
    QCOMPARE(sinc::wholeNumber(""), 0);
    const sinc::Header h = sinc::parseHeader(header(" 5", "007"));
    QCOMPARE(h.associacao, 5);
    // The club code passes through a number, which drops the zeros: "007" in the export becomes
    // "7", the form in which the clubs table holds it.
    QCOMPARE(h.clube, QString("7"));
    QVERIFY(sinc::isHeaderLine("As"));
    QVERIFY(!sinc::isHeaderLine("AS"));
    QVERIFY(sinc::isSeparatorLine("====="));
    // The result counts from 1, so the third line gives 3 and 0 is free to mean that no line is
    // broken. Empty lines and accented letters are acceptable. The null character is added as a
    // QChar because a plain literal would end at it.
    QCOMPARE(sinc::brokenLine({"ok", "", QString("a") + QChar(0) + "b"}), 3);
    QCOMPARE(sinc::brokenLine({"ok", "Conceição"}), 0);
}

// ---- load ----

void TestMembersImport::loadStages()
{
    FormDriver d;
    standardNxr();
    addMember(1, 100, "S");              // known, active
    addMember(2, 200, "N");              // known, inactive
    addMember(3, 300, "S", true);        // only a deleted member held it
    M accents{500, "João Conceição Gonçalves"};
    accents.loc = "Águeda";
    // Ten lines go in. 100 and 200 are known, whether active or not, and are left out; 300 is held
    // only by a deleted member and comes through. With 500, both lines of 600 and the blank line,
    // five rows are staged. The separator and the headers give none.
    writeCensus({header(" 5", "007"), "==========", member(M{100, "Já existe"}), member(M{200, "Inactivo"}),
                 member(M{300, "Apagado"}), member(accents), member(M{600, "Dupla"}), member(M{600, "Dupla 2"}),
                 "", header(" 6", "007")});
    zrm::Db db(d.dataDir());
    // The trailing backslash and the blanks around the census folder are deliberate input: the
    // load has to accept folders typed that way.
    const sinc::LoadResult r = sinc::load(db, kNxr + "\\", " " + kVkt + " ");
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.staged, 5);
    // The raw table takes the whole export, headers, separator and blank line included, while the
    // staging table takes only members to import.
    QCOMPARE(count(d, "SELECT count(*) FROM bkexp"), 10);
    const auto found = ::rows("SELECT * FROM bksinc ORDER BY rowid");
    QList<qint64> feds;
    for (const auto &row : found)
        feds << row.value("fed").toLongLong();
    // Rows keep the order of the export. The load does not merge the two lines with 600, and the
    // blank line becomes a row with licence number 0.
    QCOMPARE(feds, (QList<qint64>{300, 500, 600, 600, 0}));
    const QVariantMap j = found[1];
    QCOMPARE(j.value("nome").toString().trimmed(), QString("João Conceição Gonçalves"));
    QCOMPARE(j.value("localidade").toString().trimmed(), QString("Águeda"));
    QCOMPARE(j.value("cod_post1").toLongLong(), 4000);
    QCOMPARE(j.value("cod_post2").toString(), QString("123"));
    QCOMPARE(j.value("data_nasc").toString(), QString("1970-03-05"));
    QCOMPARE(j.value("telefone").toString().trimmed(), QString("225551234"));
    // The export has no admission date, so staged rows start with 1 January of the current year.
    // Member number and quota start at 0, to be filled in before the import.
    QCOMPARE(j.value("data_adm").toString(), QDate(kYear, 1, 1).toString(Qt::ISODate));
    QCOMPARE(j.value("numero").toLongLong(), 0);
    QCOMPARE(j.value("quota").toLongLong(), 0);
    // The association comes from the first header; the later one, which names association 6, does
    // not change this row.
    QCOMPARE(j.value("associacao").toLongLong(), 5);
    // The club code is stored padded to its three columns, so the comparison must include the two
    // blanks.
    QCOMPARE(j.value("colectivid").toString(), QString("7  "));
    QCOMPARE(j.value("nome_c").toString().trimmed(), QString("Columbófila de Aveiro"));
    QCOMPARE(j.value("nome_a").toString().trimmed(), QString("Associação Columbófila de Aveiro"));
    QCOMPARE(j.value("activo").toString(), QString("S"));
    QCOMPARE(j.value("categ").toLongLong(), 1);
    QCOMPARE(found[4].value("nome").toString().trimmed(), QString());

    // A second load starts afresh.
    const sinc::LoadResult again = sinc::load(db, kNxr, kVkt);
    // The same five members must be staged again, not added to the earlier five to make ten.
    QVERIFY(again.ok());
    QCOMPARE(count(d, "SELECT count(*) FROM bksinc"), 5);
}

// The racing product's own tables, written by an independent writer
// (python3-dbf): Visual FoxPro clubs with a deleted row first, dBase III
// associations, CP850 names.
void TestMembersImport::nxrTablesOfTheRacingProduct()
{
    FormDriver d;
    // The deleted club has the same code and association as the live one and stands before it. The
    // load gets the right name only if it skips deleted rows. The clubs table also has a column
    // the load does not need.
    const QString data = folder(kNxr + "\\data");
    const char *script = R"PY(
import dbf, sys
d = sys.argv[1]
c = dbf.Table(d + '/colect.dbf', 'codigo C(3); associ N(2,0); nome C(40); localidade C(30)',
              dbf_type='vfp', codepage='cp850')
c.open(dbf.READ_WRITE)
c.append(('7', 5, 'Apagado', ''))
dbf.delete(c[0])
c.append(('7', 5, 'Clube Columbófilo de Ílhavo', 'Ílhavo'))
c.close()
a = dbf.Table(d + '/associ.dbf', 'codigo N(2,0); nome C(50)', dbf_type='db3', codepage='cp850')
a.open(dbf.READ_WRITE)
a.append((5, 'Associação Columbófila do Distrito de Aveiro'))
a.close()
)PY";
    QProcess p;
    // With "-c", Python passes the folder on as sys.argv[1]. The machine needs that interpreter
    // and its dbf module, or the test fails here.
    p.start("/usr/bin/python3", {"-c", QString::fromUtf8(script), data});
    // This also returns false if the interpreter could not be started, so the exit code below is
    // read only after a real run.
    QVERIFY(p.waitForFinished(30000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    writeCensus({header(" 5", "007"), member(M{101, "A"})});
    zrm::Db db(d.dataDir());
    const sinc::LoadResult r = sinc::load(db, kNxr, kVkt);
    QVERIFY2(r.ok(), qPrintable(r.message));
    const auto found = ::rows("SELECT nome_a, nome_c FROM bksinc");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].value("nome_c").toString().trimmed(), QString("Clube Columbófilo de Ílhavo"));
    QCOMPARE(found[0].value("nome_a").toString().trimmed(), QString("Associação Columbófila do Distrito de Aveiro"));
}

// A table whose header names no code page is Windows text (the racing
// product's own), not the census export's DOS text.
void TestMembersImport::nxrTableWithoutCodePage()
{
    FormDriver d;
    standardNxr();
    // The clubs table from standardNxr() is replaced through the same mapped path, while its
    // associations table stays and lets the load get as far as the names.
    const QString file = zrm::paths::map(kNxr + "\\data\\COLECT.DBF");
    zrm::dbf::File c;
    QVERIFY(c.create({{"CODIGO", 'C', 3}, {"ASSOCI", 'N', 2}, {"NOME", 'C', 40}}, zrm::dbf::Format::DBase3,
                     zrm::textcodec::CodePage::Cp1252));
    const qint64 r = c.appendBlank();
    QVERIFY(c.setValue(r, "codigo", "7") && c.setValue(r, "associ", 5) && c.setValue(r, "nome", "Columbófila"));
    QByteArray bytes = c.toBytes();
    // Byte 29 of a DBF header holds the code page mark. It is cleared in memory after the name was
    // encoded as Windows text, so only the load's default can decode it: read as CP850, the
    // accented letter would come out as another character.
    bytes[29] = 0;
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    writeCensus({header(" 5", "007"), member(M{101, "A"})});
    zrm::Db db(d.dataDir());
    const sinc::LoadResult res = sinc::load(db, kNxr, kVkt);
    QVERIFY2(res.ok(), qPrintable(res.message));
    // value(0) gives an empty map when nothing was staged, so the comparison fails with a message
    // instead of reading past the end of the list.
    QCOMPARE(::rows("SELECT nome_c FROM bksinc").value(0).value("nome_c").toString().trimmed(), QString("Columbófila"));
}

void TestMembersImport::loadRefusals_data()
{
    // Each row names a situation that loadRefusals() builds from files, then the status and text
    // expected. Statuses travel as int, so the enum needs no registration with Qt's type system.
    QTest::addColumn<QString>("kase");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");   // "" : only its beginning is checked below
    QTest::newRow("no census") << "nocensus" << int(S::CensusMissing) << kNoCensus;
    QTest::newRow("no nxr") << "nonxr" << int(S::NxrMissing) << kNoNxr;
    QTest::newRow("no associ.dbf") << "noassocdbf" << int(S::NxrMissing) << kNoNxr;
    QTest::newRow("club 007 is not 70") << "club70" << int(S::NoClub) << kNoClub;
    QTest::newRow("association missing") << "noassoc" << int(S::NoAssociation) << kNoAssoc;
    // Without a header both club and association stay 0 and neither is in the tables. The club is
    // the one reported, which fixes the order of the two checks.
    QTest::newRow("no header: club 0") << "noheader" << int(S::NoClub) << kNoClub;
    QTest::newRow("no member lines") << "nolines" << int(S::NoMemberLines) << kNoLines;
    QTest::newRow("all known") << "allknown" << int(S::AllKnown) << kAllKnown;
    QTest::newRow("broken line") << "brokenline" << int(S::CensusBroken)
                                 << "O ficheiro C:\\VKT\\miskar2 está danificado: a linha 3 contém caracteres "
                                    "inválidos. Nada foi importado.";
    QTest::newRow("broken dbf") << "brokendbf" << int(S::NxrBroken) << "";
    QTest::newRow("dbf without a column") << "dbfcolumn" << int(S::NxrBroken) << "";
}

// The files are laid down in steps: a usual set first, then the case's own tables over it. Each
// case differs from a good load in one respect, so the status can be traced to it.
void TestMembersImport::loadRefusals()
{
    QFETCH(QString, kase);
    QFETCH(int, status);
    QFETCH(QString, message);
    FormDriver d;
    // Licence 100 is registered beforehand; this is what makes the "allknown" export, whose only
    // member is 100, have nothing to import.
    addMember(1, 100);
    const QStringList good = {header(" 5", "007"), member(M{100, "Um"}), member(M{101, "Dois"})};
    if (kase != "nonxr" && kase != "noassocdbf")
        standardNxr();
    if (kase == "noassocdbf")
        writeNxr({{"7", 5, "Aveiro"}}, {}, kNxr, false);
    if (kase == "club70")
        writeNxr({{"70", 5, "Setenta"}}, {{5, "Aveiro"}});
    if (kase == "noassoc")
        writeNxr({{"7", 5, "Aveiro"}}, {{6, "Seis"}});
    if (kase == "brokendbf") {
        // The lower-case name has to lead to the COLECT.DBF that standardNxr() wrote, so that the
        // good table is the one overwritten.
        QFile f(zrm::paths::map(kNxr + "\\data\\colect.dbf"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The length is given because a literal with zero bytes would otherwise be cut at the
        // first of them. Eight bytes cannot hold even the 32-byte start of a DBF header.
        f.write(QByteArray("\x03\x7c\x01\x01\xff\xff\x00\x00", 8));
    }
    if (kase == "dbfcolumn") {
        zrm::dbf::File c;
        // A readable table, but without ASSOCI, the column that tells apart clubs with the same
        // code. It is refused with the same status as an unreadable file.
        QVERIFY(c.create({{"CODIGO", 'C', 3}, {"NOME", 'C', 40}}, zrm::dbf::Format::DBase3));
        QVERIFY(c.save(zrm::paths::map(kNxr + "\\data\\colect.dbf")));
    }
    if (kase == "noheader")
        writeCensus({member(M{101, "Dois"})});
    else if (kase == "nolines")
        writeCensus({header(" 5", "007"), "====="});
    else if (kase == "allknown")
        writeCensus({header(" 5", "007"), member(M{100, "Um"})});
    else if (kase == "brokenline")
        writeCensus({header(" 5", "007"), member(M{101, "Dois"}), QString("  102 Tr") + QChar(0) + "es"});
    else if (kase != "nocensus")
        writeCensus(good);

    zrm::Db db(d.dataDir());
    // Rows of an earlier load are gone after any load.
    addRow("bksinc", {{"fed", 999}});
    const qint64 before = count(d, "SELECT count(*) FROM tconcorr");
    const sinc::LoadResult r = sinc::load(db, kNxr, kVkt);
    // The status is checked before the text, since several refusals could come with similar
    // wording.
    QCOMPARE(int(r.status), status);
    if (!message.isEmpty())
        QCOMPARE(r.message, message);
    else
        QVERIFY2(r.message.startsWith("O ficheiro C:\\NXR") && r.message.contains("colect.dbf") &&
                     r.message.endsWith("Nada foi importado."),
                 qPrintable(r.message));
    // A refused load must leave the register, the associations and the clubs as they were; those
    // tables are the import's business.
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr"), before);
    QCOMPARE(count(d, "SELECT count(*) FROM associ"), 0);
    QCOMPARE(count(d, "SELECT count(*) FROM colect"), 0);
    // For the other refusals the row with licence 999 must be gone and nothing new staged. With
    // the export missing, the state of the staging table is not checked.
    if (status != int(S::CensusMissing))
        QCOMPARE(count(d, "SELECT count(*) FROM bksinc"), 0);
}

// ---- import ----

void TestMembersImport::importChecks()
{
    FormDriver d;
    standardNxr();
    writeCensus({header(" 5", "007"), member(M{101, "A"}), member(M{102, "B"}), member(M{103, "C"})});
    zrm::Db db(d.dataDir());
    QVERIFY(sinc::load(db, kNxr, kVkt).ok());

    // Freshly staged rows all have number 0, which means not chosen, so there is nothing to import
    // yet.
    sinc::ImportResult r = sinc::import(db);
    QCOMPARE(int(r.status), int(sinc::ImportResult::Status::NoNumbers));
    QCOMPARE(r.message, kNoNumbers);

    // The equal numbers are put on the first and third rows, so a check that compared only
    // neighbouring rows would miss them.
    setStaged(d, 101, "numero", 7);
    setStaged(d, 103, "numero", 7);     // the row between is left at 0
    r = sinc::import(db);
    QCOMPARE(int(r.status), int(sinc::ImportResult::Status::Duplicates));
    QCOMPARE(r.message, kDuplicates);
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr"), 0);
    QCOMPARE(count(d, "SELECT count(*) FROM associ"), 0);

    // The same staged rows are used again, so a refused import must leave them in place. With 7
    // and 8 chosen, two of the three go in and the row still at 0 is passed over without
    // complaint.
    setStaged(d, 103, "numero", 8);
    r = sinc::import(db);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.imported, 2);
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr"), 2);
}

// Follows four staged members to different ends: 101 asks for a number in use and is skipped, 102
// takes one held only by a deleted member, 103 takes the highest five-digit number, and 104 has
// none and stays out. One refusal does not stop the others.
void TestMembersImport::importWrites()
{
    FormDriver d;
    standardNxr();
    addMember(12, 900);                                  // number 12 is taken
    addMember(13, 901, "S", true);                       // 13 only by a deleted member
    addRow("colect", {{"associ", 5}, {"codigo", "7"}, {"nome", "Nome do clube já gravado"}});
    writeCensus({header(" 5", "007"), member(M{101, "Álvaro"}), member(M{102, "Bruno"}), member(M{103, "Carla"}),
                 member(M{104, "Dora"})});
    zrm::Db db(d.dataDir());
    QVERIFY(sinc::load(db, kNxr, kVkt).ok());
    setStaged(d, 101, "numero", 12);
    setStaged(d, 102, "numero", 13);
    setStaged(d, 103, "numero", 99999);
    setStaged(d, 103, "quota", 250);                     // 2.50 as cents
    const sinc::ImportResult r = sinc::import(db);
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.skipped, QStringList{exists(12)});
    QCOMPARE(r.imported, 2);
    // The association was not registered and is added once for both imported members. Club "7" of
    // association 5 was there already, so no club is added.
    QCOMPARE(r.associationsAdded, 1);
    QCOMPARE(r.clubsAdded, 0);

    // Deleted members are left out of the query because the earlier holder of number 13 is still
    // in the table.
    const auto m = rows("SELECT * FROM tconcorr WHERE _deleted = 0 AND fed IN (102, 103) ORDER BY numero");
    QCOMPARE(m.size(), 2);
    QCOMPARE(m[0].value("numero").toLongLong(), 13);
    QCOMPARE(m[1].value("numero").toLongLong(), 99999);
    QCOMPARE(m[1].value("nome").toString().trimmed(), QString("Carla"));
    QCOMPARE(m[1].value("quota").toLongLong(), 250);
    QCOMPARE(m[1].value("categ").toLongLong(), 1);
    QCOMPARE(m[1].value("activo").toString(), QString("S"));
    QCOMPARE(m[1].value("associacao").toLongLong(), 5);
    QCOMPARE(m[1].value("colectivid").toString(), QString("7  "));
    QCOMPARE(m[1].value("data_adm").toString(), QDate(kYear, 1, 1).toString(Qt::ISODate));
    QCOMPARE(m[1].value("data_nasc").toString(), QString("1970-03-05"));
    // Columns the census export does not supply must hold blank or zero values in the new member.
    // The empty text for data_per fits both a null and an empty value.
    QCOMPARE(m[1].value("socpro").toLongLong(), 0);
    QCOMPARE(m[1].value("email").toString().trimmed(), QString());
    QCOMPARE(m[1].value("data_per").toString(), QString());
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr WHERE fed = 101"), 0);
    QCOMPARE(count(d, "SELECT count(*) FROM pimagem"), 0);
    // One association added; the existing club kept its name.
    const auto a = rows("SELECT codigo, nome FROM associ");
    QCOMPARE(a.size(), 1);
    QCOMPARE(a[0].value("nome").toString().trimmed(), QString("Associação Columbófila de Aveiro"));
    const auto c = rows("SELECT nome FROM colect");
    QCOMPARE(c.size(), 1);
    QCOMPARE(c[0].value("nome").toString().trimmed(), QString("Nome do clube já gravado"));

    // The skipped member is staged again by the next load.
    const sinc::LoadResult again = sinc::load(db, kNxr, kVkt);
    QVERIFY(again.ok());
    // 102 and 103 are now known by their licence numbers, so of the four lines only the two not
    // imported come back.
    QCOMPARE(again.staged, 2);   // 101 and 104
}

// The advice depends on all staged rows, including those without a member number that will not be
// imported: changing the row for 102 is enough to silence a hint. When both apply, the one on
// dates comes first.
void TestMembersImport::importAdvice_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("advice");
    QTest::newRow("nothing changed") << "" << QStringList{kDates, kAmounts};
    QTest::newRow("date of an unnumbered row") << "date0" << QStringList{kAmounts};
    QTest::newRow("amount of an unnumbered row") << "seguro0" << QStringList{kDates};
    QTest::newRow("both") << "both" << QStringList{};
}

void TestMembersImport::importAdvice()
{
    QFETCH(QString, change);
    FormDriver d;
    standardNxr();
    writeCensus({header(" 5", "007"), member(M{101, "A"}), member(M{102, "B"})});
    zrm::Db db(d.dataDir());
    QVERIFY(sinc::load(db, kNxr, kVkt).ok());
    // Only 101 gets a number, so one member is imported in each case, while the changes below are
    // made to 102.
    setStaged(d, 101, "numero", 1);
    if (change == "date0" || change == "both")
        setStaged(d, 102, "data_adm", "2001-05-06");
    // An amount of 1 is a single cent, the smallest that counts as entered.
    if (change == "seguro0" || change == "both")
        setStaged(d, 102, "seguro", 1);
    const sinc::ImportResult r = sinc::import(db);
    QVERIFY(r.ok());
    QTEST(r.advice, "advice");
    QCOMPARE(r.imported, 1);
}

// ---- the form ----

void TestMembersImport::formOpens()
{
    FormDriver d;
    // Rows left in both scratch tables before the form opens must be gone afterwards, as the two
    // counts below check.
    addRow("bksinc", {{"fed", 1}});
    addRow("bkexp", {{"texto", "x"}});
    QVERIFY2(d.open("sinc"), qPrintable(d.error()));
    QCOMPARE(d.form()->caption(), QString("Sincronização com NXR e Tavrel"));
    QCOMPARE(d.text("xnxr"), kNxr);
    QCOMPARE(d.text("xtavrel"), kVkt);
    QCOMPARE(d.focused(), QString("xnxr"));
    // Both buttons read "Importar", so tests tell them apart by control name: carregar loads the
    // export into the grid, guardar writes the grid's members to the register.
    QCOMPARE(d.text("guardar"), QString("Importar"));
    QCOMPARE(d.text("carregar"), QString("Importar"));
    QCOMPARE(d.text("sair"), QString("Sair"));
    QVERIFY(!d.isEnabled("grelha"));
    QVERIFY(!d.isEnabled("guardar"));
    QCOMPARE(count(d, "SELECT count(*) FROM bksinc"), 0);
    QCOMPARE(count(d, "SELECT count(*) FROM bkexp"), 0);
    auto *grid = d.get<QTableView>("grelha");
    QStringList headers;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    // The later grid tests address cells by these positions: 0 for the member number, 3 for the
    // admission date, 4 for the monthly quota and 6 for the insurance.
    QCOMPARE(headers, (QStringList{"Socio", "Lic Fed", "Nome", "Data Adm.", "Quota Mensal", "Quota Fed.", "Seguro"}));
    QVERIFY(d.click("sair"));
    QVERIFY(!d.form());
}

void TestMembersImport::formGridFitsTheWindow()
{
    FormDriver d;
    standardNxr();
    writeCensus({header(" 5", "007"), member(M{101, "Álvaro"}), member(M{102, "Bruno"})});
    QVERIFY(d.open("sinc"));
    QVERIFY(d.tab());
    QVERIFY(d.tab());            // the load
    auto *grid = d.get<QTableView>("grelha");
    QCOMPARE(grid->model()->rowCount(), 2);
    shoot(d, "sinc_grid");
    // At the opening size every column is in sight, the last one ("Seguro") too.
    const int last = grid->model()->columnCount() - 1;
    // A first column at a negative position would mean the grid had scrolled sideways, and the
    // check on the last column could then pass by accident.
    QVERIFY(grid->columnViewportPosition(0) >= 0);
    QVERIFY2(grid->columnViewportPosition(last) + grid->columnWidth(last) <= grid->viewport()->width(),
             qPrintable(QString("%1 + %2 > %3").arg(grid->columnViewportPosition(last)).arg(grid->columnWidth(last))
                            .arg(grid->viewport()->width())));
    // ... and wide enough for its title.
    for (int c = 0; c <= last; ++c)
        QVERIFY(grid->columnWidth(c)
                > grid->horizontalHeader()->fontMetrics().horizontalAdvance(grid->model()->headerData(c, Qt::Horizontal).toString()));
}

void TestMembersImport::formFolderChecks()
{
    FormDriver d;
    QVERIFY(d.open("sinc"));
    // No racing product: entering the census folder sends the user back.
    QVERIFY(d.tab());
    // The NXR folder is checked on entering the census field, before any load, and the focus
    // returns to the field that has to be corrected.
    QCOMPARE(d.messages(), QStringList{kNoNxr});
    QCOMPARE(d.focused(), QString("xnxr"));
    d.clearMessages();
    // No census export: the load button's check.
    standardNxr();
    // With the racing tables in place the first check passes, so the button gets as far as looking
    // for the export, and the focus goes to the census field.
    QVERIFY(d.click("carregar"));
    QCOMPARE(d.messages(), QStringList{kNoCensus});
    QCOMPARE(d.focused(), QString("xtavrel"));
    QVERIFY(!d.isEnabled("grelha"));
    d.clearMessages();
    // Leaving the census field runs the load, which finds no export either.
    QVERIFY(d.focus("xnxr"));
    QCOMPARE(d.messages(), QStringList{kNoCensus});
    QCOMPARE(d.focused(), QString("xtavrel"));
    QCOMPARE(d.boxes().first().title, QString("Aviso"));
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr"), 0);
}

// Takes the form from the two folder fields to a closed window. Number 12 is already taken, 5 is
// free and the third row keeps 0, so of three members one is imported, one is reported and one
// stays out.
void TestMembersImport::formLoadAndImport()
{
    FormDriver d;
    standardNxr();
    writeCensus({header(" 5", "007"), member(M{101, "Álvaro"}), member(M{102, "Bruno"}), member(M{103, "Carla"})});
    addMember(12, 900);
    QVERIFY(d.open("sinc"));
    QVERIFY(d.tab());            // into xtavrel
    QVERIFY(d.tab());            // leaves it: the load
    QCOMPARE(d.messages(), QStringList{});
    QCOMPARE(d.focused(), QString("grelha"));
    QVERIFY(d.isEnabled("grelha"));
    QVERIFY(d.isEnabled("guardar"));
    // After a load the folders are locked, so the grid cannot end up showing members from other
    // folders than those displayed.
    QVERIFY(!d.isEnabled("xnxr"));
    QVERIFY(!d.isEnabled("xtavrel"));
    auto *grid = d.get<QTableView>("grelha");
    QAbstractItemModel *m = grid->model();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->data(m->index(0, 2)).toString(), QString("Álvaro"));
    QCOMPARE(m->data(m->index(0, 3)).toString(), QDate(kYear, 1, 1).toString("dd/MM/yyyy"));
    QVERIFY(!(m->flags(m->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable));
    // The grid accepts a number that is already in use; the clash is found only by the import,
    // which reports it below.
    QVERIFY(m->setData(m->index(0, 0), 12));
    QVERIFY(m->setData(m->index(1, 0), 5));
    // 1050 units with two decimals is 10.50. The staging table and the register keep it as the
    // whole number 1050.
    QVERIFY(m->setData(m->index(1, 4), QVariant::fromValue(Decimal::fromUnits(1050, 2))));
    QVERIFY(!m->setData(m->index(1, 4), QVariant::fromValue(Decimal::fromUnits(-1, 2))));
    QVERIFY(!m->setData(m->index(1, 3), QDate()));   // the admission date stays a date
    // Member numbers have at most five digits, so 100000 is refused and the cell keeps the 5 set
    // before.
    QVERIFY(!m->setData(m->index(1, 0), 100000));
    // Edits are in the staging table at once, before any button is pressed, and this is where the
    // import reads them.
    QCOMPARE(count(d, "SELECT numero FROM bksinc WHERE fed = 102"), 5);
    QVERIFY(d.click("guardar"));
    // The quota entered above removes the hint about amounts, so after the skipped number only the
    // one about dates remains. The form closes even though a member was skipped.
    QCOMPARE(d.messages(), (QStringList{exists(12), kDates}));
    QVERIFY(!d.form());
    const auto found = ::rows("SELECT numero, quota, categ FROM tconcorr WHERE fed = 102");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].value("numero").toLongLong(), 5);
    QCOMPARE(found[0].value("quota").toLongLong(), 1050);
    // The two are the member registered at the start and 102.
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr"), 2);
    QCOMPARE(count(d, "SELECT count(*) FROM associ"), 1);
    QCOMPARE(count(d, "SELECT count(*) FROM colect"), 1);
}

void TestMembersImport::formLeaveThenClickStagesOnce()
{
    FormDriver d;
    standardNxr();
    // Names are matched without regard to case.
    writeCensus({header(" 5", "007"), member(M{101, "A"}), member(M{102, "B"})}, "C:\\vkt", "MISKAR2");
    QVERIFY(d.open("sinc"));
    QVERIFY(d.focus("xtavrel"));
    // The click first takes the focus out of the census field, and leaving that field also runs
    // the load. The count below shows the two events do not stage the members twice.
    QVERIFY(d.click("carregar"));
    QCOMPARE(d.messages(), QStringList{});
    QCOMPARE(count(d, "SELECT count(*) FROM bksinc"), 2);
    QCOMPARE(d.get<QTableView>("grelha")->model()->rowCount(), 2);
    QCOMPARE(d.focused(), QString("grelha"));
}

void TestMembersImport::formFailedLoad()
{
    FormDriver d;
    writeNxr({{"70", 5, "Setenta"}}, {{5, "Aveiro"}});
    writeCensus({header(" 5", "007"), member(M{101, "A"})});
    QVERIFY(d.open("sinc"));
    QVERIFY(d.focus("xtavrel"));
    QVERIFY(d.click("carregar"));
    QCOMPARE(d.messages(), QStringList{kNoClub});
    // A missing club points to the wrong racing folder, so the focus goes to that field. Both
    // folders stay open for correction, while the grid and the import button stay locked.
    QCOMPARE(d.focused(), QString("xnxr"));
    QVERIFY(d.isEnabled("xnxr"));
    QVERIFY(d.isEnabled("xtavrel"));
    QVERIFY(!d.isEnabled("grelha"));
    QVERIFY(!d.isEnabled("guardar"));
    // A broken line: refused, nothing staged.
    standardNxr();
    // A control character inside a line makes the export count as damaged, even when the rest of
    // the file can be read.
    writeCensus({header(" 5", "007"), QString("  101 A") + QChar(0x1A) + "x"});
    d.clearMessages();
    QVERIFY(d.click("carregar"));
    QCOMPARE(d.messages().size(), 1);
    QVERIFY(d.messages().first().contains("danificado"));
    QCOMPARE(count(d, "SELECT count(*) FROM bksinc"), 0);
    QCOMPARE(d.focused(), QString("xnxr"));
}

// An import that is refused must keep the form open with the focus in the grid, so the user can
// correct the numbers and press the button again. Leaving by "sair" then writes nothing to the
// register.
void TestMembersImport::formGridCheckFailure()
{
    FormDriver d;
    standardNxr();
    writeCensus({header(" 5", "007"), member(M{101, "A"}), member(M{102, "B"})});
    QVERIFY(d.open("sinc"));
    QVERIFY(d.focus("xtavrel"));
    QVERIFY(d.click("carregar"));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{kNoNumbers});
    QVERIFY(d.form());
    QCOMPARE(d.focused(), QString("grelha"));
    QAbstractItemModel *m = d.get<QTableView>("grelha")->model();
    QVERIFY(m->setData(m->index(0, 0), 3));
    QVERIFY(m->setData(m->index(1, 0), 3));
    QVERIFY(d.click("guardar"));
    QCOMPARE(d.takeMessages(), QStringList{kDuplicates});
    QCOMPARE(d.focused(), QString("grelha"));
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr"), 0);
    QVERIFY(d.click("sair"));
    QVERIFY(!d.form());
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr"), 0);
}

void TestMembersImport::formGridEditors()
{
    FormDriver d;
    standardNxr();
    writeCensus({header(" 5", "007"), member(M{101, "A"}), member(M{102, "B"})});
    QVERIFY(d.open("sinc"));
    QVERIFY(d.focus("xtavrel"));
    QVERIFY(d.click("carregar"));
    auto *grid = d.get<QTableView>("grelha");
    QAbstractItemModel *m = grid->model();
    auto typeInto = [&](int row, int col, const QString &keys) {
        const QModelIndex i = m->index(row, col);
        // Clearing the current cell first makes the next call a real change even when the same
        // cell is wanted again; without a change no editor would open to take the keys.
        grid->setCurrentIndex(QModelIndex());
        grid->setCurrentIndex(i);        // a new current cell opens its editor
        d.settle();
        QVERIFY(d.typeKeys(keys));
        QVERIFY(d.key(Qt::Key_Return));
        d.settle();
    };
    typeInto(1, 0, "42");
    typeInto(1, 3, "15032020");
    // The amount is typed with a decimal comma and without the second decimal. The grid shows
    // 12.50 and the table holds 1250 cents.
    typeInto(1, 6, "12,5");
    typeInto(0, 3, "31022020");       // no such day: the row keeps its date
    QCOMPARE(m->data(m->index(1, 0)).toString(), QString("42"));
    QCOMPARE(m->data(m->index(1, 3)).toString(), QString("15/03/2020"));
    QCOMPARE(m->data(m->index(1, 6)).toString(), QString("12.50"));
    QCOMPARE(m->data(m->index(0, 3)).toString(), QDate(kYear, 1, 1).toString("dd/MM/yyyy"));
    const auto staged = ::rows("SELECT numero, data_adm, seguro FROM bksinc WHERE fed = 102");
    QCOMPARE(staged.size(), 1);
    QCOMPARE(staged[0].value("numero").toLongLong(), 42);
    QCOMPARE(staged[0].value("data_adm").toString(), QString("2020-03-15"));
    QCOMPARE(staged[0].value("seguro").toLongLong(), 1250);
    QVERIFY(d.click("guardar"));
    // No hint appears because a date and an amount were both changed. The first row, still without
    // a number, is passed over silently.
    QCOMPARE(d.messages(), QStringList{});
    QVERIFY(!d.form());
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr WHERE numero = 42 AND data_adm = '2020-03-15'"), 1);
}

void TestMembersImport::formPickers()
{
    FormDriver d;
    standardNxr();
    writeCensus({header(" 5", "007"), member(M{101, "A"})});
    QVERIFY(d.open("sinc"));
    const QString other = folder("C:\\Outra\\Pasta");
    // The answer is set before the click because the folder question is asked, and has to be
    // answered, while the click is being handled.
    d.answerFolder(other);
    QVERIFY(d.click("vis_tavrel"));
    QCOMPARE(d.boxes().last().kind, zrm::BoxKind::Folder);
    QCOMPARE(d.boxes().last().text, QString("Localização de Tavrel"));
    // Compared in upper case, so the letter case in which the form shows the picked folder does
    // not matter.
    QCOMPARE(d.value("xtavrel").toString().toUpper(), QString("C:\\OUTRA\\PASTA"));
    QCOMPARE(d.focused(), QString("xtavrel"));
    // Cancelling empties the field; the focus goes to it, so the census field is
    // left and its load finds no export in the folder picked.
    d.answerFolder("");
    QVERIFY(d.click("vis_nxr"));
    QList<zrm::Box> pickers;
    // The list of boxes also holds the warnings raised on the way, so the folder questions are
    // sorted out by kind before they are counted.
    for (const zrm::Box &b : d.boxes())
        if (b.kind == zrm::BoxKind::Folder)
            pickers << b;
    QCOMPARE(pickers.size(), 2);
    QCOMPARE(pickers[1].text, QString("Localização Sistema NXR"));
    QCOMPARE(d.text("xnxr"), QString());
    QCOMPARE(d.messages().last(), kNoCensus);
    QCOMPARE(d.focused(), QString("xtavrel"));
    // A folder the field cannot hold whole is refused, not cut.
    const QString longDir = QDir::tempPath() + "/" + QString(110, 'x');
    QVERIFY(QDir().mkpath(longDir));
    d.clearMessages();
    d.answerFolder(longDir);
    QVERIFY(d.click("vis_nxr"));
    // Moving between the fields can raise other warnings, so the text is looked for among the
    // messages and not expected to stand alone.
    QVERIFY(d.messages().contains("A pasta escolhida tem mais de 100 caracteres. Escolha outra pasta."));
    QCOMPARE(d.text("xnxr"), QString());
    QDir(longDir).removeRecursively();
    // A path outside the mapped drives has no Windows form and is returned unchanged, while the
    // folder that stands for drive C comes back as "C:\".
    QCOMPARE(zrm::SincForm::folderText("/nowhere/vkt"), QString("/nowhere/vkt"));
    QCOMPARE(zrm::SincForm::folderText(zrm::paths::driveFolder('C')), QString("C:\\"));
}

void TestMembersImport::bigExport()
{
    FormDriver d;
    standardNxr();
    QStringList lines = {header(" 5", "007")};
    // For i up to 50000 the remainder is i itself, so the licence numbers run from 1 to 50000
    // without repeats.
    for (int i = 1; i <= 50000; ++i)
        lines << member(M{i % 100000, QStringLiteral("Sócio número %1").arg(i)});
    writeCensus(lines);
    zrm::Db db(d.dataDir());
    QElapsedTimer t;
    t.start();
    qint64 steps = 0;
    const sinc::LoadResult r = sinc::load(db, kNxr, kVkt, [&steps](qint64, qint64) { ++steps; });
    const qint64 loadMs = t.elapsed();
    QVERIFY2(r.ok(), qPrintable(r.message));
    QCOMPARE(r.staged, 50000);
    // At least 50 progress calls for 50,000 members is one per thousand on average, enough for a
    // progress display to move.
    QVERIFY(steps >= 50);
    // The licence numbers are distinct, not 0 and within five digits, so they serve as member
    // numbers that pass the import's checks.
    QVERIFY(exec("UPDATE bksinc SET numero = fed"));
    t.restart();
    const sinc::ImportResult i = sinc::import(db);
    const qint64 importMs = t.elapsed();
    QVERIFY2(i.ok(), qPrintable(i.message));
    QCOMPARE(i.imported, 50000);
    // The times are only printed and no limit is set on them, so a slow machine does not fail the
    // test.
    qInfo("50,000 lines: load %lld ms, import %lld ms", loadMs, importMs);
    QCOMPARE(count(d, "SELECT count(*) FROM tconcorr"), 50000);

    // Through the form: the load of the same export (every member now known
    // but the last 10,000, renumbered away) fills the grid.
    QVERIFY(exec("UPDATE tconcorr SET _deleted = 1 WHERE fed > 40000"));
    QVERIFY(d.open("sinc"));
    QVERIFY(d.focus("xtavrel"));
    t.restart();
    QVERIFY(d.click("carregar"));
    const qint64 formMs = t.elapsed();
    qInfo("50,000 lines through the form: %lld ms", formMs);
    QCOMPARE(d.messages(), QStringList{});
    // Licences 40001 to 50000 now belong only to deleted members and so are not known, which gives
    // the 10,000 rows; the other 40,000 are left out.
    QCOMPARE(d.get<QTableView>("grelha")->model()->rowCount(), 10000);
    QCOMPARE(d.focused(), QString("grelha"));
}

// Provides main() with the application object that the widget tests need. The moc include after it
// is required because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestMembersImport)
#include "test_members_import.moc"

// The command-line caller as the real program: a process with no display on a
// program folder holding a small season with a zone, its answers fed on
// standard input, its exit code, lines and the rows it leaves read back.
#include "support/formdriver.h"

#include "platform/catalog.h"
#include "platform/db.h"
#include "platform/instancelock.h"
#include "platform/memfile.h"
#include "platform/paths.h"
#include "platform/password.h"
#include "platform/schema.h"
#include "platform/store.h"
#include "platform/table.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

using namespace zrm;

namespace {

// The code starts at -1, which is not an exit code any test here expects, so a program that could
// not be started fails the comparison of codes instead of passing for a success.
struct Outcome {
    int code = -1;
    QString out, err;
};

} // namespace

// Each test works on its own FormDriver folder, which init() seeds and cleanup() drops. The
// program runs as a child process on that same folder, so arguments, standard input and files are
// the ways a test can reach it, and its effects are read back through the driver or a Db opened
// afterwards.
class TestCli : public QObject {
    Q_OBJECT

    std::unique_ptr<FormDriver> d_;

    // zrm with these arguments; `input` is what the user types, line by line.
    Outcome run(const QStringList &args, const QByteArray &input = "zrm\nsol\n")
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child must work on the test's folder: ZRM_HOME overrides whatever the environment of
        // the person running the tests holds. The rest of that environment is passed on, apart
        // from the display variables.
        env.insert(QStringLiteral("ZRM_HOME"), d_->home());
        // No window system at all.
        for (const char *v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(v));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZRM_EXE), args);
        if (!p.waitForStarted())
            return {};
        // The whole input is written at once and the channel then closed, so a read past the last
        // line meets the end of input instead of waiting. The "no password" case, which feeds only
        // a name, depends on this.
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            p.kill();
        // A crash gives -1, so it is not taken for one of the program's own exit codes. Both
        // streams are decoded as UTF-8 because the expected messages carry accented letters.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Everything the operations may write, as one fingerprint.
    QByteArray snapshot()
    {
        // Rows go in by rowid and QVariantMap iterates by key, so the same content gives the same
        // hash. The column name is hashed with its value, so a value that moves to another column
        // also changes the result. A table outside the list below can change unnoticed: an
        // operation that writes elsewhere needs its table added here.
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const char *t : {"tconcorr", "tconn", "tmov", "tmovn", "concurso", "user"})
            for (const QVariantMap &row : d_->rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(t))))
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    h.addData((it.key() + u'=' + it.value().toString() + u';').toUtf8());
        return h.result();
    }

    // The lines of a line table that are not deleted (trimmed).
    QStringList texts(const QString &table)
    {
        Db db(d_->dataDir());
        Table t(db, table);
        QStringList out;
        // trimmed() takes blanks off both ends, so a line stored as " 1|N |V linha da zona" comes
        // back as "1|N |V linha da zona". The blanks inside the line stay and are compared.
        for (t.first(); !t.eof(); t.next())
            out << t.str(QStringLiteral("texto")).trimmed();
        return out;
    }

    // One column of tconn as text, in competitor order: with competitors 1, 2 and 3 seeded, the
    // item at index 0 belongs to number 1. The name is pasted into the SQL and also used as the
    // key of the row, so it must be a plain column name.
    QStringList places(const QString &column)
    {
        QStringList out;
        for (const QVariantMap &r : d_->rows(QStringLiteral("SELECT %1 FROM tconn ORDER BY numero").arg(column)))
            out << r.value(column).toString();
        return out;
    }

private slots:
    void init()
    {
        d_ = std::make_unique<FormDriver>();
        // The stored pair is in capitals while run() types "zrm" and "sol" by default, so each
        // successful run also shows that the case of what is typed does not matter.
        addRow(*d_, QStringLiteral("user"), {{"utilizador", "ZRM"}, {"senha", password::hash(QStringLiteral("SOL"))}});
        // Zone N with its own movement and competitor tables.
        {
            // The inner block ends this connection before the rows below are added. The two tables
            // take the layout of tmov and bkconc from the catalog but are created under the names
            // for zone N.
            Db db(d_->dataDir());
            QString e;
            QVERIFY2(schema::createTable(db, *catalog::find("tmov"), &e, QStringLiteral("tmovn")), qPrintable(e));
            QVERIFY2(schema::createTable(db, *catalog::find("bkconc"), &e, QStringLiteral("tconn")), qPrintable(e));
        }
        // The code is stored padded to two characters, while the tests ask for "n" or "N": the
        // program has to match it in spite of the blank and the case.
        addRow(*d_, QStringLiteral("tzonas"), {{"zona", "N "}});
        // One race of type V and one of type M, so a ranking by type can be told from the total:
        // only race 1 may count for V.
        addRow(*d_, QStringLiteral("concurso"), {{"ano", 2024}, {"numero", 1}, {"nome", "Alpha"}, {"tipo", "V"},
                                                  {"oficial", "S"}, {"noc", "N"}});
        addRow(*d_, QStringLiteral("concurso"), {{"ano", 2024}, {"numero", 2}, {"nome", "Beta"}, {"tipo", "M"},
                                                  {"oficial", "S"}, {"noc", "N"}});
        for (int n : {1, 2, 3})
            addRow(*d_, QStringLiteral("tconn"), {{"numero", n}, {"associacao", 1}, {"colectivid", "ABC"}});
        // Points by race and member. Member 1 gets 10 + 5 = 15 over both races, member 2 gets 20
        // from race 1 alone, and member 3 has a movement but no points.
        const struct {
            int race, member;
            const char *points;
        } movs[] = {{1, 1, "10"}, {1, 2, "20"}, {1, 3, "0"}, {2, 1, "5"}};
        for (const auto &m : movs)
            addRow(*d_, QStringLiteral("tmovn"), {{"ano", 2024}, {"numero", m.race}, {"associacao", 1},
                                                  {"colectivid", "ABC"}, {"concorre", m.member}, {"oficial", "S"},
                                                  {"p_tipo2g", m.points}, {"p_tipo2t", m.points}, {"media", "900"}});
    }
    void cleanup() { d_.reset(); }

    // The right pair ranks the zone's competitors, says so in one line and
    // shows its progress on the terminal.
    void rightPairRanks()
    {
        // The zone is given in lower case on purpose; the line printed below must name it as N.
        const Outcome o = run({QStringLiteral("--run"), QStringLiteral("desempz"), QStringLiteral("--zona"),
                               QStringLiteral("n")});
        QVERIFY2(o.code == 0, qPrintable(o.err));
        // The full output is compared, so anything else written to standard output would fail
        // here. Member 3 counts among the 3 ranked but not among the 2 with points.
        QCOMPARE(o.out, QStringLiteral("desempz (zona N): 3 concorrentes classificados em tconn, 2 com pontos.\n"));
        // Progress belongs on standard error, which keeps standard output down to the one result
        // line.
        QVERIFY2(o.err.contains(QStringLiteral("desempz: a recalcular")), qPrintable(o.err));
        QVERIFY2(o.err.contains(QStringLiteral("\n  100 %\n")), qPrintable(o.err));
        // V: 2 (20) then 1 (10); 3 without points shares place 3. M: 1 alone.
        QCOMPARE(places(QStringLiteral("lugarv")), (QStringList{"2", "1", "3"}));
        // Totals are kept in thousandths: 10 + 5 gives 15000 and 20 gives 20000. Race 2 is
        // included here although it is not of type V.
        QCOMPARE(places(QStringLiteral("pontost")), (QStringList{"15000", "20000", "0"}));
        // The text names the last race counted for V. That is race 1, Alpha; race 2 is later but
        // of type M.
        QCOMPARE(places(QStringLiteral("finalv")).first().trimmed(), QStringLiteral("Até à prova 2024/1 - Alpha"));
        // The lock was held and is free again.
        QVERIFY(!InstanceLock::isHeld(d_->dataDir()));
    }

    // The export line list of the members that own pigeons, then a filter of a
    // line table by the publication's kept settings.
    void linesAndFilters()
    {
        // Ana and Rui are both members, but the only pigeon below belongs to number 2, so Ana
        // alone is listed.
        addRow(*d_, QStringLiteral("tconcorr"), {{"numero", 2}, {"associacao", 1}, {"colectivid", "ABC"}, {"nome", "Ana"}});
        addRow(*d_, QStringLiteral("tconcorr"), {{"numero", 3}, {"associacao", 1}, {"colectivid", "ABC"}, {"nome", "Rui"}});
        addRow(*d_, QStringLiteral("tpombos"), {{"anilha", "PT27-1"}, {"numero", 2}, {"associacao", 1}, {"colectivid", "ABC"}});
        Outcome o = run({QStringLiteral("--run"), QStringLiteral("passa_conco")});
        QVERIFY2(o.code == 0, qPrintable(o.err));
        QCOMPARE(o.out, QStringLiteral("passa_conco: 1 linhas em bk1.\n"));
        // The member number is right-aligned in five places, hence the four blanks before the 2.
        QCOMPARE(texts(QStringLiteral("bk1")), QStringList{"1|ABC|    2|Ana"});

        // Velocidade lines of the general zone go (__oo4 = 2); another zone's stay.
        addRow(*d_, QStringLiteral("bk2"), {{"texto", " 1|G |V linha geral"}});
        addRow(*d_, QStringLiteral("bk2"), {{"texto", " 1|N |V linha da zona"}});
        // The child cannot see this process's Store, so the setting has to reach it through a
        // file: the variables starting with __oo are saved to DATA\alojar.MEM, and this must
        // happen before run().
        Store::instance().set(QStringLiteral("__oo4"), 2);
        QVERIFY(memfile::save(paths::map(QStringLiteral("DATA\\alojar.MEM")), QStringLiteral("__oo")));
        o = run({QStringLiteral("--run"), QStringLiteral("apaga"), QStringLiteral("--ficheiro"), QStringLiteral("BK2")});
        QVERIFY2(o.code == 0, qPrintable(o.err));
        // The table is asked for as BK2 and reported as bk2, so its name is accepted in either
        // case.
        QCOMPARE(o.out, QStringLiteral("apaga (bk2): 1 linhas apagadas, 1 ficam.\n"));
        QCOMPARE(texts(QStringLiteral("bk2")), QStringList{"1|N |V linha da zona"});
    }

    // Every refusal: a message on standard error, a non-zero exit, nothing changed.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("running");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QStringList zoneN{"--run", "desempz", "--zona", "N"};
        // Exit codes by kind of refusal in these rows: 4 for the user name and password, 3 when
        // the program is already open, 1 when the operation itself refuses, 2 for a faulty command
        // line.
        QTest::newRow("wrong password") << zoneN << QByteArray("zrm\nsal\n") << false << 4 << "Senha invalida.";
        QTest::newRow("wrong name") << zoneN << QByteArray("outro\nsol\n") << false << 4 << "Utilizador invalido.";
        QTest::newRow("no password") << zoneN << QByteArray("zrm\n") << false << 4 << "Faltam o utilizador e a senha.";
        QTest::newRow("program running") << zoneN << QByteArray("zrm\nsol\n") << true << 3 << "O programa está aberto";
        // The zone code becomes part of table names, as N does in tmovn and tconn, so a code with
        // a quote in it has to be turned down.
        QTest::newRow("unsafe zone") << QStringList{"--run", "desempz", "--zona", "x'"} << QByteArray("zrm\nsol\n")
                                     << false << 1 << "não pode ser usado";
        QTest::newRow("general zone") << QStringList{"--run", "desempz_t", "--zona", "G"} << QByteArray("zrm\nsol\n")
                                      << false << 1 << "não pode ser usado";
        // init() creates tables for zone N only, so S is a well-formed code with nothing behind
        // it.
        QTest::newRow("zone without tables") << QStringList{"--run", "desempz", "--zona", "S"}
                                             << QByteArray("zrm\nsol\n") << false << 1 << "Nada foi alterado.";
        QTest::newRow("unknown race") << QStringList{"--run", "calitotz", "--zona", "N", "--ano", "2024", "--numero", "9"}
                                      << QByteArray("zrm\nsol\n") << false << 1 << "Não existe a prova 2024/9.";
        QTest::newRow("bad type") << QStringList{"--run", "desempa_p", "--tipo", "X"} << QByteArray("zrm\nsol\n")
                                  << false << 1 << "O tipo de prova é V, M, F ou G";
        QTest::newRow("not a line table") << QStringList{"--run", "apaga1", "--ficheiro", "tconcorr", "--tipo", "V"}
                                          << QByteArray("zrm\nsol\n") << false << 1 << "A tabela de linhas é uma de";
        // The rows with code 2 feed no input. If the program asked for the user before checking
        // its command line, they would end with 4, as "no password" does.
        QTest::newRow("unknown operation") << QStringList{"--run", "desempx"} << QByteArray() << false << 2
                                           << "Operação desconhecida: desempx.";
        QTest::newRow("missing option") << QStringList{"--run", "desempz"} << QByteArray() << false << 2
                                        << "precisa da opção --zona";
        QTest::newRow("option not taken") << QStringList{"--run", "desempz", "--zona", "N", "--tipo", "V"}
                                          << QByteArray() << false << 2 << "não usa a opção --tipo";
        QTest::newRow("unknown option") << QStringList{"--run", "desempz", "--zone", "N"} << QByteArray() << false
                                        << 2 << "Opção desconhecida: --zone.";
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(bool, running);
        QFETCH(int, code);
        QFETCH(QString, message);
        // Declared for each row but taken only when `running` is set. The object must live until
        // after run(), because the lock has to be held by this process while the child tries to
        // start.
        InstanceLock program(d_->dataDir());
        if (running)
            QCOMPARE(program.tryLock(), InstanceLock::Result::Acquired);
        // Taken just before the run, after all seeding, so a difference at the end can come only
        // from the refused command.
        const QByteArray before = snapshot();
        const Outcome o = run(args, input);
        QCOMPARE(o.code, code);
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QCOMPARE(o.out, QString());
        QCOMPARE(snapshot(), before);
    }

    // --help lists every operation with its options, and the options.
    void help()
    {
        // The explicit empty input replaces the default name and password: help has to work
        // without them.
        const Outcome o = run({QStringLiteral("--help")}, {});
        QCOMPARE(o.code, 0);
        // The two leading blanks and the line end are part of each text, so the whole option list
        // is checked: "apaga --ficheiro TABELA" cannot be satisfied by the longer apaga1 line. The
        // last text has no line end because a description follows it.
        for (const char *line : {"  desempz --zona CÓDIGO\n", "  desempa_p --tipo TIPO\n", "  desempa_total_old\n",
                                 "  calitot --ano ANO --numero NÚMERO\n", "  calitotz --zona CÓDIGO --ano ANO --numero NÚMERO\n",
                                 "  desempz_t --zona CÓDIGO\n", "  desempz_lugares_bom --zona CÓDIGO\n",
                                 "  desempa_p_t --tipo TIPO\n", "  desempa_p_lugares_bom --tipo TIPO\n", "  passa_conco\n",
                                 "  passa_colect\n", "  apaga --ficheiro TABELA\n", "  apaga1 --ficheiro TABELA --tipo TIPO\n",
                                 "  --zona CÓDIGO "})
            QVERIFY2(o.out.contains(QString::fromUtf8(line)), line);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the generated .moc has to be included after it
// or the meta-object code would be left out of the build.
QTEST_MAIN(TestCli)
#include "test_cli.moc"

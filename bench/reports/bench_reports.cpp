// Lays out and paints to PDF a 5,000-row member list (the example template,
// grouped by club, with sums and page numbers) and prints the times.
//   bench_reports [rows] [out.pdf]
#include "platform/decimal.h"
#include "platform/paths.h"
#include "platform/store.h"
#include "reports/layout.h"
#include "reports/paint.h"
#include "reports/template.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>

using namespace zrm;
using namespace zrm::reports;

int main(int argc, char **argv)
{
    // The platform must be chosen before QGuiApplication is constructed. A value already set is
    // kept; otherwise the offscreen plugin lets this run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Text that is not a number gives 0. The list is then empty, and the division by `count` in
    // the loop below is never reached.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;

    // The temporary folder serves as program folder and is deleted with this object when main()
    // returns.
    QTemporaryDir home;
    paths::setProgramFolder(home.path());
    QDir().mkpath(home.filePath("LOGO"));
    QImage blank(64, 64, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(home.filePath("LOGO/_vazio.bmp"), "BMP");

    QFile f(QStringLiteral(ZRM_SOURCE_DIR "/forms/exemplo.xml"));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
        return 1;
    }
    QString error;
    auto t = Template::parse(f.readAll(), QStringLiteral("exemplo"), &error);
    if (!t) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    setPub("nome_socio", QStringLiteral("Associação Columbófila de Exemplo"));
    setPub("titulo", QStringLiteral("Sócio activos por ordem numérica."));
    setPub("seleccao1", QStringLiteral("Da colectividade  1/AAA à colectividade 50/ZZZ"));
    setPub("seleccao2", QStringLiteral("Da categoria   1 Geral à categoria 9 Outros"));
    setPub("nome_imagem", QStringLiteral("gg"));

    QList<Row> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Integer division cuts the list into 50 consecutive clubs; 5,000 rows give 100 to each.
        // The number never falls as i grows, so the rows of a club stay together for the grouping.
        const int club = i * 50 / count;
        // The quota runs from 150 to 849 cents, or 1.50 to 8.49, and repeats every 700 rows. Money
        // is passed as Decimal, not as a floating-point number.
        rows << Row{{"numero", qint64(i + 1)},
                    {"nome", QStringLiteral("Sócio Número %1 da Conceição").arg(i + 1).leftJustified(40)},
                    {"associacao", qint64(club % 20 + 1)},
                    {"colectivid", QStringLiteral("C%1").arg(club, 2, 10, QLatin1Char('0'))},
                    {"data_adm", QDate(1990, 1, 1).addDays(i)},
                    {"quota", QVariant::fromValue(Decimal::fromUnits(250 + (i % 700) - 100, 2))}};
    }
    // Ignores the table name and answers from the row itself, so no database time enters the
    // layout figure.
    Lookup lookup = [](const QString &, const Row &r) {
        return Row{{"nome", QStringLiteral("Colectividade ") + r.value("colectivid").toString()}};
    };

    // Started after the template is parsed and the rows are built, so the first time is the layout
    // alone.
    QElapsedTimer timer;
    timer.start();
    auto doc = layout(*t, Data(rows, lookup), &error);
    const qint64 layoutMs = timer.elapsed();
    if (!doc) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Without a second argument the PDF goes into the temporary folder and disappears with it;
    // pass a path to keep the file.
    const QString out = argc > 2 ? QString::fromLocal8Bit(argv[2]) : home.filePath("bench.pdf");
    // Restarted so that the PDF time leaves out the layout and the two can be added up below.
    timer.restart();
    if (!writePdf(*doc, out, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const qint64 pdfMs = timer.elapsed();
    std::printf("report list: %d rows, %d pages: layout %lld ms, PDF %lld ms, total %lld ms (%lld KB)\n", count,
                doc->pageCount(), layoutMs, pdfMs, layoutMs + pdfMs, QFileInfo(out).size() / 1024);
    return 0;
}

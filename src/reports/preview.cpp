/*
 * Shows a laid-out document in a dialog with a toolbar, and prints it or saves it as PDF from
 * there. The constructor sets up one printer from the document's page layout; the preview widget
 * and the print command both use it. Whenever the widget wants its pages it emits paintRequested,
 * answered by the same print() that serves the real printer, while PDF saving goes straight from
 * the document to writePdf(). The page moves change the widget's current page and then rewrite the
 * page label.
 */
#include "reports/preview.h"

#include "reports/paint.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace zrm::reports {

// The document is moved into doc_, so the body reads doc_ and not the emptied parameter.
PreviewDialog::PreviewDialog(Document doc, QWidget *parent)
    : QDialog(parent), doc_(std::move(doc)), printer_(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("preview"));
    setWindowTitle(QStringLiteral("Pré-visualização - %1").arg(doc_.name));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    printer_.setPageLayout(doc_.pageLayout());
    // Set after the page layout, which carries a mode of its own. Full-page mode puts the origin
    // at the paper's corner, where PagePainter expects it.
    printer_.setFullPage(true);
    printer_.setDocName(doc_.name);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barra"));
    // Adds one button and ties it to a slot. An empty key, as for "largura", leaves the action
    // without a shortcut.
    auto add = [&](const char *name, const QString &text, const QKeySequence &key, void (PreviewDialog::*slot)()) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("imprimir", QStringLiteral("Imprimir"), QKeySequence::Print, &PreviewDialog::printDocument);
    add("guardar_pdf", QStringLiteral("Guardar PDF"), QKeySequence::Save, &PreviewDialog::saveAsPdf);
    bar->addSeparator();
    add("primeira", QStringLiteral("Primeira"), QKeySequence(Qt::CTRL | Qt::Key_Home), &PreviewDialog::firstPage);
    add("anterior", QStringLiteral("Anterior"), QKeySequence(Qt::Key_PageUp), &PreviewDialog::previousPage);
    // Created between the two groups of page buttons because the toolbar shows its items in the
    // order they are added.
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("pagina"));
    pageLabel_->setMinimumWidth(90);
    pageLabel_->setAlignment(Qt::AlignCenter);
    bar->addWidget(pageLabel_);
    add("seguinte", QStringLiteral("Seguinte"), QKeySequence(Qt::Key_PageDown), &PreviewDialog::nextPage);
    add("ultima", QStringLiteral("Última"), QKeySequence(Qt::CTRL | Qt::Key_End), &PreviewDialog::lastPage);
    bar->addSeparator();
    add("zoom_mais", QStringLiteral("Ampliar"), QKeySequence::ZoomIn, &PreviewDialog::zoomIn);
    add("zoom_menos", QStringLiteral("Reduzir"), QKeySequence::ZoomOut, &PreviewDialog::zoomOut);
    add("largura", QStringLiteral("Largura da página"), QKeySequence(), &PreviewDialog::fitWidth);
    add("pagina_inteira", QStringLiteral("Página inteira"), QKeySequence(), &PreviewDialog::fitPage);
    bar->addSeparator();
    add("fechar", QStringLiteral("Fechar"), QKeySequence(Qt::Key_Escape), &PreviewDialog::reject);

    view_ = new QPrintPreviewWidget(&printer_, this);
    view_->setObjectName(QStringLiteral("paginas"));
    // Both signals are connected before updatePreview() below, which makes the widget ask for its
    // pages. The page label must exist by then too, since refreshPageLabel() writes to it.
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &PreviewDialog::paintRequested);
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &PreviewDialog::refreshPageLabel);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(bar);
    lay->addWidget(view_, 1);

    if (const QScreen *s = QGuiApplication::primaryScreen()) {
        const QRect a = s->availableGeometry();
        // An available area of 1920 × 1040 gives a window of 1536 × 936; small screens still get
        // at least 640 × 480.
        resize(qMax(640, a.width() * 4 / 5), qMax(480, a.height() * 9 / 10));
    }
    view_->updatePreview();
    view_->fitInView();
    refreshPageLabel();
}

PreviewDialog::~PreviewDialog() = default;

int PreviewDialog::currentPage() const { return view_->currentPage(); }

int PreviewDialog::pageCount() const { return view_->pageCount(); }

void PreviewDialog::paintRequested(QPrinter *printer)
{
    print(doc_, printer);
}

void PreviewDialog::refreshPageLabel()
{
    // An empty document reads "0 / 0" rather than showing a current page that does not exist.
    pageLabel_->setText(QStringLiteral("%1 / %2").arg(doc_.pageCount() ? view_->currentPage() : 0).arg(doc_.pageCount()));
}

bool PreviewDialog::savePdf(const QString &file, QString *error)
{
    return writePdf(doc_, file, error);
}

void PreviewDialog::printDocument()
{
    QPrintDialog dlg(&printer_, this);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    // The upper limit stays at 1 for an empty document, so the range never runs backwards.
    dlg.setMinMax(1, qMax(1, doc_.pageCount()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!print(doc_, &printer_, &error))
        dialogs().info(error);
}

void PreviewDialog::saveAsPdf()
{
    const QString dir = QDir::homePath() + QLatin1Char('/') + doc_.name + QStringLiteral(".pdf");
    QString file = dialogs().getSaveFile(QStringLiteral("Guardar PDF"), dir, QStringLiteral("PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // "mapa" becomes "mapa.pdf" and "mapa.v2" becomes "mapa.v2.pdf", while "mapa.PDF" is kept as
    // typed.
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    QString error;
    if (!savePdf(file, &error))
        dialogs().info(error);
}

void PreviewDialog::firstPage()
{
    view_->setCurrentPage(1);
    refreshPageLabel();
}

void PreviewDialog::previousPage()
{
    // Pages count from 1, so going back from page 1 stays there.
    view_->setCurrentPage(qMax(1, view_->currentPage() - 1));
    refreshPageLabel();
}

void PreviewDialog::nextPage()
{
    view_->setCurrentPage(qMin(view_->pageCount(), view_->currentPage() + 1));
    refreshPageLabel();
}

void PreviewDialog::lastPage()
{
    view_->setCurrentPage(view_->pageCount());
    refreshPageLabel();
}

// zoomOut() uses the same factor, so one step in and one step out cancel each other.
void PreviewDialog::zoomIn() { view_->zoomIn(1.25); }

void PreviewDialog::zoomOut() { view_->zoomOut(1.25); }

void PreviewDialog::fitWidth() { view_->fitToWidth(); }

void PreviewDialog::fitPage() { view_->fitInView(); }

} // namespace zrm::reports

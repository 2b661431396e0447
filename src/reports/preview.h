#pragma once
// The report preview: every report and label opens here first; printing and
// saving a PDF are done from it. Pages, zoom and page moves on a toolbar.
//
//   zrm::reports::PreviewDialog dlg(std::move(doc), parentWindow);
//   dlg.exec();       // the printing form carries on when the user closes it
#include "reports/document.h"

#include <QDialog>
#include <QPrinter>

class QAction;
class QLabel;
class QPrintPreviewWidget;

namespace zrm::reports {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreviewDialog(Document doc, QWidget *parent = nullptr);
    ~PreviewDialog() override;

    const Document &document() const { return doc_; }
    int currentPage() const;           // 1-based
    int pageCount() const;
    QPrintPreviewWidget *view() const { return view_; }

    // Writes the PDF without asking (the toolbar's button asks for the file).
    bool savePdf(const QString &file, QString *error = nullptr);

public slots:
    void printDocument();              // the printer dialog, then prints
    void saveAsPdf();                  // asks for a file, then savePdf
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();

private:
    void paintRequested(QPrinter *printer);
    void refreshPageLabel();

    Document doc_;
    QPrinter printer_;
    QPrintPreviewWidget *view_ = nullptr;
    QLabel *pageLabel_ = nullptr;
};

} // namespace zrm::reports

#include "ui/mainwindow.h"

#include "ui/form.h"
#include "ui/registry.h"

#include <QMdiSubWindow>
#include <QToolBar>

namespace zrm {

LogoArea::LogoArea(QWidget *parent) : QMdiArea(parent) {}
void LogoArea::setLogo(const QPixmap &logo) { logo_ = logo; viewport()->update(); }
void LogoArea::paintEvent(QPaintEvent *e) { QMdiArea::paintEvent(e); }

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), mdi_(new LogoArea(this)) { setCentralWidget(mdi_); }
MainWindow::~MainWindow() = default;
bool MainWindow::loadLogo() { return false; }
void MainWindow::addTopToolBar(QToolBar *bar) { addToolBar(Qt::TopToolBarArea, bar); }
Form *MainWindow::openForm(const QString &name)
{
    Form *f = registry::create(name);
    if (f) addForm(f);
    return f;
}
QMdiSubWindow *MainWindow::addForm(Form *form)
{
    QMdiSubWindow *s = mdi_->addSubWindow(form, subWindowFlags());
    s->show();
    return s;
}
QList<Form *> MainWindow::forms() const { return {}; }
void MainWindow::closeAllForms() {}
Qt::WindowFlags MainWindow::subWindowFlags()
{
    return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
}

} // namespace zrm

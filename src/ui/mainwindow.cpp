/*
 * Hosts forms as sub-windows of an MDI area that paints a logo behind them, and routes Alt+letter
 * to the active form ahead of the menu bar. openForm() gets a form from the registry, and
 * addForm() wraps it in a sub-window that refuses Close events until the form reports isClosing().
 * Keys arrive through a filter on the application object: eventFilter() picks the active form,
 * accessOf() finds the control owning the letter and useAccess() acts on it. The destructor
 * removes that filter before closing the remaining forms.
 */
#include "ui/mainwindow.h"

#include "platform/paths.h"
#include "ui/form.h"
#include "ui/registry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionTitleBar>
#include <QToolBar>

namespace zrm {

LogoArea::LogoArea(QWidget *parent) : QMdiArea(parent)
{
    setObjectName(QStringLiteral("oLogo"));
}

// A null pixmap is valid and clears the logo, since paintEvent() then draws the background alone.
void LogoArea::setLogo(const QPixmap &logo)
{
    logo_ = logo;
    viewport()->update();
}

void LogoArea::paintEvent(QPaintEvent *e)
{
    // The base class paints the background first; drawn earlier, the logo would be covered by it.
    QMdiArea::paintEvent(e);
    if (logo_.isNull())
        return;
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    QSize size = logo_.size();
    // Shrinks but does not enlarge: a 1000x500 logo in an 800x600 area is drawn at 800x400, while
    // a 200x100 one keeps its size.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    const QRect target(QPoint(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2), size);
    p.drawPixmap(target, logo_);
}

namespace {
// Keeps a form's sub-window open unless the form itself is closing ("Sair").
class SubWindowGuard : public QObject {
public:
    // The sub-window is the parent, so the guard is deleted with it. The form is held in a
    // QPointer: once it is destroyed the pointer is null and Close passes through.
    SubWindowGuard(QMdiSubWindow *s, Form *f) : QObject(s), form_(f) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Close && form_ && !form_->isClosing()) {
            e->ignore();
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QPointer<Form> form_;
};

// The styles draw a sub-window's close button whenever it has a window menu:
// this one draws the title bar without it, and a click where it would be is a
// click on the caption.
class NoCloseButtonStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, QPainter *p,
                            const QWidget *w) const override
    {
        if (cc == CC_TitleBar) {
            if (const auto *tb = qstyleoption_cast<const QStyleOptionTitleBar *>(opt)) {
                QStyleOptionTitleBar copy(*tb);
                copy.subControls &= ~(SC_TitleBarCloseButton | SC_TitleBarMinButton | SC_TitleBarMaxButton
                                      | SC_TitleBarNormalButton | SC_TitleBarShadeButton
                                      | SC_TitleBarUnshadeButton);
                // Keeps the active controls a subset of the visible ones, so that no hover or
                // pressed state refers to a button taken out above.
                copy.activeSubControls &= copy.subControls;
                QProxyStyle::drawComplexControl(cc, &copy, p, w);
                return;
            }
        }
        QProxyStyle::drawComplexControl(cc, opt, p, w);
    }
    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex *opt, const QPoint &pt,
                                     const QWidget *w) const override
    {
        SubControl sc = QProxyStyle::hitTestComplexControl(cc, opt, pt, w);
        if (cc == CC_TitleBar
            && (sc == SC_TitleBarCloseButton || sc == SC_TitleBarMinButton || sc == SC_TitleBarMaxButton
                || sc == SC_TitleBarNormalButton || sc == SC_TitleBarShadeButton || sc == SC_TitleBarUnshadeButton))
            return SC_TitleBarLabel;
        return sc;
    }
};

// The access letter of a caption ("&Consultar") as the key pressed with Alt.
bool hasLetter(const QString &caption, Qt::Key key)
{
    // A caption without "&" gives an empty sequence, which equals no key; "&Consultar" gives
    // Alt+C.
    return QKeySequence::mnemonic(caption) == QKeySequence(QKeyCombination(Qt::AltModifier, key));
}

// The control of `form` that owns the access letter, and the page of a tab bar.
struct Access {
    // A null control means that nothing in the form owns the letter; page stays -1 unless the
    // control is a tab bar.
    QWidget *control = nullptr;
    int page = -1;
};

// The first visible match in findChildren() order wins. Skipping hidden widgets lets controls on
// different tab pages share a letter. A disabled control still matches, so its letter is consumed
// rather than passed on.
Access accessOf(Form *form, Qt::Key key)
{
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        if (auto *bar = qobject_cast<QTabBar *>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (hasLetter(bar->tabText(i), key))
                    return {bar, i};
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (hasLetter(b->text(), key))
                return {b, -1};
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->buddy() && hasLetter(l->text(), key))
                return {l->buddy(), -1};
        }
    }
    return {};
}

// What the letter does: the page is shown, the button pressed (the focus on it
// first, as a click would), the captioned field given the focus. A control
// that is disabled does nothing, and the pads do not get the letter either.
void useAccess(const Access &a)
{
    if (!a.control || !a.control->isEnabled())
        return;
    if (auto *bar = qobject_cast<QTabBar *>(a.control)) {
        if (bar->isTabEnabled(a.page))
            bar->setCurrentIndex(a.page);
        return;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(a.control)) {
        if (b->focusPolicy() != Qt::NoFocus)
            b->setFocus(Qt::ShortcutFocusReason);
        b->click();
        return;
    }
    a.control->setFocus(Qt::ShortcutFocusReason);
}

void trimSystemMenu(QMdiSubWindow *s)
{
    QMenu *menu = s->systemMenu();
    if (!menu)
        return;
    // The window menu stays (move, size), but nothing in it closes, minimises or maximises.
    for (QAction *a : menu->actions()) {
        // The "&" goes first because it can split a word: "Mi&nimize" becomes "minimize" and
        // matches "minimi". English and Portuguese texts are both tested, as the menu may be
        // translated.
        const QString t = a->text().remove(QLatin1Char('&')).toLower();
        if (t.contains(QLatin1String("close")) || t.contains(QLatin1String("minimi"))
            || t.contains(QLatin1String("maximi")) || t.contains(QLatin1String("fechar"))
            || t.contains(QLatin1String("minimiz")) || t.contains(QLatin1String("maximiz"))) {
            a->setEnabled(false);
            a->setVisible(false);
            a->setShortcut(QKeySequence());
        }
    }
}
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), mdi_(new LogoArea(this))
{
    setObjectName(QStringLiteral("mainwindow"));
    setCentralWidget(mdi_);
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    loadLogo();
    setWindowIcon(Form::programIconPicture());
    qApp->installEventFilter(this);
}

// Null while another window, a modal dialog or a popup such as an open menu is in front, so that
// their own Alt keys work normally.
Form *MainWindow::activeForm() const
{
    if (!isActiveWindow() || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return nullptr;
    QMdiSubWindow *s = mdi_->activeSubWindow();
    auto *f = s ? qobject_cast<Form *>(s->widget()) : nullptr;
    return f && !f->isClosing() ? f : nullptr;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress)
        return QMainWindow::eventFilter(watched, event);
    auto *k = static_cast<QKeyEvent *>(event);
    // The keypad flag is ignored, but Alt+Shift or Ctrl+Alt combinations are left alone, as is Alt
    // pressed by itself.
    if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || k->key() == Qt::Key_Alt)
        return QMainWindow::eventFilter(watched, event);
    Form *f = activeForm();
    auto *w = qobject_cast<QWidget *>(watched);
    // The application filter sees events for every kind of object; the cast drops non-widgets, and
    // the ancestor test drops widgets outside the active form.
    if (!f || !w || !(w == f || f->isAncestorOf(w)))
        return QMainWindow::eventFilter(watched, event);
    const Access a = accessOf(f, Qt::Key(k->key()));
    if (!a.control)
        return QMainWindow::eventFilter(watched, event);
    // Qt sends ShortcutOverride before the key press. Accepting it makes the key arrive as an
    // ordinary KeyPress, and the action waits for that, so it runs once rather than twice.
    if (t == QEvent::ShortcutOverride) {
        // The key is the form's: no shortcut of the menu bar runs for it.
        k->accept();
        return true;
    }
    useAccess(a);
    return true;
}

MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    closeAllForms();
}

// On an empty path or a failed load the previous logo is cleared too, and false is returned.
bool MainWindow::loadLogo()
{
    const QString file = paths::inProgram(QStringLiteral("tlw.bmp"));
    QPixmap pm;
    if (file.isEmpty() || !pm.load(file)) {
        mdi_->setLogo(QPixmap());
        return false;
    }
    mdi_->setLogo(pm);
    return true;
}

void MainWindow::addTopToolBar(QToolBar *bar)
{
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    bar->setMovable(true);
    bar->setFloatable(true);
    addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
}

Qt::WindowFlags MainWindow::subWindowFlags()
{
    return Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
}

// Returns null, with no sub-window added, when the registry yields no form for the name.
Form *MainWindow::openForm(const QString &name)
{
    Form *f = registry::create(name);
    if (!f)
        return nullptr;
    addForm(f);
    return f;
}

QMdiSubWindow *MainWindow::addForm(Form *form)
{
    QMdiSubWindow *s = mdi_->addSubWindow(form, subWindowFlags());
    s->setAttribute(Qt::WA_DeleteOnClose, true);
    s->setObjectName(form->name() + QStringLiteral("_window"));
    s->setWindowTitle(form->windowTitle());
    s->setWindowIcon(form->windowIcon());
    s->installEventFilter(new SubWindowGuard(s, form));
    auto *style = new NoCloseButtonStyle;
    // setStyle() does not take ownership, so the sub-window is made the parent to delete the style
    // along with itself.
    style->setParent(s);
    s->setStyle(style);
    trimSystemMenu(s);
    // The title and icon set above are a one-time copy; these connections carry later changes to
    // the sub-window.
    connect(form, &QWidget::windowTitleChanged, s, &QWidget::setWindowTitle);
    connect(form, &QWidget::windowIconChanged, s, &QWidget::setWindowIcon);
    s->adjustSize();
    s->show();
    mdi_->setActiveSubWindow(s);
    return s;
}

QList<Form *> MainWindow::forms() const
{
    QList<Form *> out;
    for (QMdiSubWindow *s : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (auto *f = qobject_cast<Form *>(s->widget()); f && !f->isClosing())
            out << f;
    return out;
}

void MainWindow::closeAllForms()
{
    // forms() returns a separate list, so sub-windows leaving the area during the loop do not
    // disturb the iteration.
    for (Form *f : forms())
        f->closeForm();
}

} // namespace zrm

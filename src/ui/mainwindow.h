#pragma once
// zrm::MainWindow — the main window: menu bar, a toolbar docked at the top,
// and the MDI area whose background shows the program's logo (tlw.bmp of the
// program folder). Forms open by name through the registry as sub-windows that
// keep their window menu but have no close, minimise or maximise button;
// "Sair" (Form::closeForm) is the only way out of a form.
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QString>

class QMdiSubWindow;
class QToolBar;

namespace zrm {

class Form;

// The MDI area, painting the logo centred on its background.
class LogoArea : public QMdiArea {
    Q_OBJECT
public:
    explicit LogoArea(QWidget *parent = nullptr);
    void setLogo(const QPixmap &logo);
    QPixmap logo() const { return logo_; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap logo_;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    LogoArea *mdi() const { return mdi_; }
    // Loads tlw.bmp from the program folder (found without regard to case);
    // false when it is missing or unreadable (the background stays plain).
    bool loadLogo();

    // A toolbar docked at the top (movable; floats with its caption).
    void addTopToolBar(QToolBar *bar);

    // A new copy of the named form as an active sub-window, shown; nullptr for
    // an unknown name.
    Form *openForm(const QString &name);
    // Adds a form made elsewhere (tests' own forms) the same way.
    QMdiSubWindow *addForm(Form *form);
    // The open forms, oldest first.
    QList<Form *> forms() const;
    // Closes every form at once, without asking ("Sair" of the menu).
    void closeAllForms();

    // The sub-window flags every form gets.
    static Qt::WindowFlags subWindowFlags();
    // The form the user works in: the active sub-window's, while this window
    // is active and no box is up (nullptr otherwise).
    Form *activeForm() const;

protected:
    // A form's own access letters (its pages, buttons, captions) win over the
    // menu pads' while the form is active.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LogoArea *mdi_ = nullptr;
};

} // namespace zrm

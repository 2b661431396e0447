#pragma once
// FormDriver — opens a form by name on a fresh temporary program folder and
// drives it by control names, as a person would: focus, type, Tab, click,
// double-click a list row, answer the next question; then reads the boxes
// shown, the fields' texts and the rows written.
//
//   FormDriver d;                              // fresh program folder, scripted dialogs
//   QVERIFY2(d.open("associ"), qPrintable(d.error()));
//   d.type("xcodigo", "12");
//   d.tab();                                   // leaves xcodigo: the look-up runs
//   QCOMPARE(d.text("estado"), "Novo");
//   d.click("xnome");                          // focus by mouse
//   d.answer(true);                            // the next question gets Yes
//   d.click("anular");
//   QCOMPARE(d.messages(), QStringList{"Deseja anular Associação Distrital ?"});
//   QCOMPARE(d.rows("SELECT codigo FROM associ WHERE _deleted=0").size(), 0);
//
// Every action runs the event loop until the queued work (failure boxes, focus
// moves) is done. Actions return false (and set error()) when the control is
// missing, hidden or disabled, so QVERIFY(d.click("guardar")) reads well.
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>
#include <memory>

#include "platform/table.h"
#include "reports/recorder.h"
#include "ui/dialogs.h"

class QWidget;

namespace zrm {
class Form;
class MainWindow;
}

class FormDriver {
public:
    // What the program folder holds: Full, a ready program folder with a fresh
    // data folder; NoData, the same without data/ (tests of the start-up work);
    // Empty, an empty folder (widget tests that need no table: fastest).
    enum class Folder { Full, NoData, Empty };

    // Makes the program folder (ZRM_HOME, drives C: and A: inside the test's
    // temporary folder) and installs the scripted dialogs.
    explicit FormDriver(Folder kind = Folder::Full);
    explicit FormDriver(bool withData);
    ~FormDriver();
    FormDriver(const FormDriver &) = delete;
    FormDriver &operator=(const FormDriver &) = delete;

    QString home() const;           // the program folder
    QString dataDir() const;        // <home>/data
    QString error() const { return error_; }

    // Opens a registered form in the main window, shows and activates it (the
    // window is active before any focus move, on offscreen and on Xvfb).
    bool open(const QString &formName);
    // The same for a form made by the test.
    bool open(zrm::Form *form);
    zrm::Form *form() const;
    zrm::MainWindow *mainWindow() const { return main_.get(); }

    // A control of the form (or of the main window) by objectName.
    QWidget *widget(const QString &name) const;
    template <class T> T *get(const QString &name) const { return qobject_cast<T *>(widget(name)); }

    // Focus moves.
    bool focus(const QString &name);                 // as a click on it would (Qt::MouseFocusReason)
    bool tab(int times = 1);                         // Tab from the focused control
    bool backtab(int times = 1);
    QString focused() const;                         // objectName of the focused control
    // Typing: the characters go one by one into the named control (focused
    // first when it is not), non-ASCII ones (ç, ã) too. Existing text stays unless
    // the field selects all on entry.
    bool type(const QString &name, const QString &text);
    // Selects all and types (replaces the content).
    bool replace(const QString &name, const QString &text);
    bool typeKeys(const QString &text);              // into whatever has the focus
    bool key(int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);   // into the focus
    // A mouse click on a button, field, option or check box (press moves the focus).
    bool click(const QString &name);
    // Rows of a QueryList/QTreeView/QTableView by index.
    bool clickRow(const QString &listName, int row);
    bool doubleClickRow(const QString &listName, int row);
    // A page of a QTabWidget by its caption without "&" ("Consultar").
    bool selectPage(const QString &tabWidgetName, const QString &caption);

    // The scripted dialogs.
    zrm::ScriptedDialogs &dialogs() { return dialogs_; }
    void answer(bool yes) { dialogs_.answer(yes); }
    void answerFile(const QString &path) { dialogs_.answerFile(path); }
    void answerFolder(const QString &path) { dialogs_.answerFolder(path); }
    QList<zrm::Box> boxes() const { return dialogs_.boxes(); }
    // Every preview a form asks for is recorded here (a modal preview would
    // stop the test); a test may install its own ServiceScope over it.
    zrm::reports::RecordingService &reports() { return reports_; }
    QStringList messages() const { return dialogs_.texts(); }   // texts of the boxes so far
    QStringList takeMessages();                                 // and forget them
    void clearMessages() { dialogs_.clear(); }

    // Reads: a field's text as shown (QLineEdit, QLabel, button caption, check
    // box/radio caption, combo text); its typed value (zrm::Field); enabled/visible.
    QString text(const QString &name) const;
    QVariant value(const QString &name) const;
    bool isEnabled(const QString &name) const;
    bool isVisible(const QString &name) const;

    // Runs the event loop until the form's queued work is done.
    void settle();

    // Rows read back with SQL on the data folder's database (own connection);
    // column names are lower case keys. Texts come as stored (padded).
    QList<QVariantMap> rows(const QString &sql, const QVariantList &binds = {}) const;
    QVariant scalar(const QString &sql, const QVariantList &binds = {}) const;
    bool exec(const QString &sql, const QVariantList &binds = {}) const;

    // Closes the form (as "Sair" would, when the form has not closed itself).
    void closeForm();

private:
    bool fault(const QString &message);
    bool ready(QWidget *w, const QString &name);
    QWidget *focusWidget() const;

    QTemporaryDir dir_;
    zrm::ScriptedDialogs dialogs_;
    std::unique_ptr<zrm::DialogsScope> scope_;
    zrm::reports::RecordingService reports_;
    std::unique_ptr<zrm::reports::ServiceScope> reportsScope_;
    std::unique_ptr<zrm::MainWindow> main_;
    QString error_;
    QString connection_;
    QByteArray oldHome_;
    bool hadHome_ = false;
};

// Appends one row through the table layer (a fixture), soft-deleted when asked.
void addRow(FormDriver &d, const QString &table, const zrm::Table::Values &values, bool deleted = false);
// A picture of the open form, to look at: written into $ZRM_SHOTS (the
// temporary folder when unset); returns the file.
QString shoot(FormDriver &d, const QString &name);

// Reads rows back from a data folder without a form (tests of plain functions).
QList<QVariantMap> readRows(const QString &dataDir, const QString &sql, const QVariantList &binds = {});

/*
 * Gives each driver its own program folder, copied from a template made once per process, and
 * works the real main window in it with synthesized mouse and key events. Actions on a named
 * control share one path: widget() finds it, ready() refuses it when missing, hidden or disabled,
 * the event is sent, and settle() runs the event loop until the form is quiet. The SQL helpers
 * reach the same data through a separate connection, opened on first use. ZRM_HOME is
 * process-wide, so the constructor saves it and the destructor puts it back after the window is
 * gone.
 */
#include "support/formdriver.h"

#include "platform/datafolder.h"
#include "platform/db.h"
#include "platform/paths.h"
#if __has_include("platform/programfolder.h")
#include "platform/programfolder.h"
// Without that header the template is a bare folder to which only the data folder is added.
#define ZRM_HAVE_PROGRAMFOLDER 1
#endif
#include "ui/fields.h"
#include "ui/form.h"
#include "ui/mainwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QUuid>

namespace {

// A failed statement and one that matches nothing both give an empty list; only *error, when the
// caller passes it, tells them apart. Keys are lower-cased column names, so two columns named nome
// and NOME leave one entry holding the later value; give them aliases in the SQL to keep both.
QList<QVariantMap> runRows(QSqlDatabase db, const QString &sql, const QVariantList &binds, QString *error)
{
    QList<QVariantMap> out;
    QSqlQuery q(db);
    // Has to be set before prepare(); the rows are read once from first to last, so no result
    // cache is needed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        qWarning("FormDriver: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return out;
    }
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        qWarning("FormDriver: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return out;
    }
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), q.value(i));
        out << row;
    }
    return out;
}

// Qt keeps connections by name for the whole process, so a second call finds the one already
// registered. The data folder is used only while that connection is closed: an open one stays on
// its first database whatever dataDir says. When opening fails the closed handle is returned and
// the caller's prepare() reports it.
QSqlDatabase openDb(const QString &name, const QString &dataDir)
{
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (!db.isOpen()) {
        db.setDatabaseName(dataDir + QStringLiteral("/tlw.db"));
        // SQLite holds collations per connection, so they are registered after each successful
        // open; SQL that names one would fail on a connection without them.
        if (db.open())
            zrm::registerCollations(db);
    }
    return db;
}

} // namespace

namespace {

// Copies depth first and stops at the first failure, leaving what was already copied.
// QFile::copy() does not overwrite, so the target must not yet hold files of the same names.
bool copyTree(const QString &from, const QString &to)
{
    QDir src(from);
    if (!QDir().mkpath(to))
        return false;
    const QFileInfoList entries = src.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &e : entries) {
        const QString target = to + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            if (!copyTree(e.filePath(), target))
                return false;
        } else {
            if (!QFile::copy(e.filePath(), target))
                return false;
            // The copy inherits the source's permissions, and a read-only file would stop the
            // program from writing to it: r--r--r-- becomes rw-r--r--.
            QFile::setPermissions(target, e.permissions() | QFileDevice::WriteOwner);
        }
    }
    return true;
}

// A program folder made once per test process and copied for each driver:
// making one from the resources takes far longer than copying it.
struct Pristine {
    // Removed together with its contents when the static instance is destroyed at process exit, so
    // the template outlives each single test.
    QTemporaryDir dir;
    QString home() const { return dir.path() + QStringLiteral("/zrm"); }
    bool ok = false;

    // ZRM_HOME names the template only while it is being made and is then restored. The program
    // folder set through zrm::paths is not restored here; the FormDriver constructor sets its own
    // after calling instance().
    Pristine()
    {
        QString err;
        const QByteArray saved = qgetenv("ZRM_HOME");
        // qgetenv() gives an empty value for an unset variable as well as for an empty one, so
        // whether it was set is kept separately.
        const bool had = qEnvironmentVariableIsSet("ZRM_HOME");
        qputenv("ZRM_HOME", home().toLocal8Bit());
        zrm::paths::setProgramFolder(home());
#ifdef ZRM_HAVE_PROGRAMFOLDER
        zrm::programfolder::Options opts;
        // The drive folders lie beside home(), not inside it. Copying home() therefore leaves them
        // out, and each driver makes its own pair.
        opts.drives.insert(QLatin1Char('C'), dir.path() + QStringLiteral("/drive_c"));
        opts.drives.insert(QLatin1Char('A'), dir.path() + QStringLiteral("/drive_a"));
        ok = zrm::programfolder::create(home(), opts, &err);
        if (!ok)
            qWarning("FormDriver: program folder: %s", qPrintable(err));
#else
        QDir().mkpath(home());
#endif
        // Runs when the step above left no database, which includes builds without the
        // programfolder header.
        if (!QFileInfo::exists(home() + QStringLiteral("/data/tlw.db"))) {
            ok = zrm::datafolder::create(home() + QStringLiteral("/data"), &err);
            if (!ok)
                qWarning("FormDriver: data folder: %s", qPrintable(err));
        }
        if (had)
            qputenv("ZRM_HOME", saved);
        else
            qunsetenv("ZRM_HOME");
    }

    // Built on first use, so a process whose drivers are all Folder::Empty never pays for the
    // template.
    static Pristine &instance()
    {
        static Pristine p;
        return p;
    }
};

} // namespace

FormDriver::FormDriver(bool withData) : FormDriver(withData ? Folder::Full : Folder::NoData) {}

// The order matters: the template is made first because that changes the program folder for a
// while, then this driver's folder is filled and announced, and last the dialogs and report
// service are installed. The window waits for open(), so it is created with all of this in place.
FormDriver::FormDriver(Folder kind)
{
    hadHome_ = qEnvironmentVariableIsSet("ZRM_HOME");
    oldHome_ = qgetenv("ZRM_HOME");
    const QString home = this->home();

    if (kind != Folder::Empty) {
        Pristine &p = Pristine::instance();
        if (!copyTree(p.home(), home))
            qWarning("FormDriver: could not copy the program folder");
        // The drive mapping names the pristine copy's folders: point it at ours.
        QFile ini(home + QStringLiteral("/zrm.ini"));
        if (ini.open(QIODevice::ReadOnly)) {
            QByteArray text = ini.readAll();
            ini.close();
            // A plain replacement of each occurrence: with the template in /tmp/t1 and this driver
            // in /tmp/t2, /tmp/t1/drive_c becomes /tmp/t2/drive_c. Without it, drivers would share
            // the template's drives.
            text.replace(p.dir.path().toUtf8(), dir_.path().toUtf8());
            if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
                ini.write(text);
        }
        QDir().mkpath(dir_.path() + QStringLiteral("/drive_c"));
        QDir().mkpath(dir_.path() + QStringLiteral("/drive_a"));
        if (kind == Folder::NoData)
            QDir(dataDir()).removeRecursively();
    } else {
        QDir().mkpath(home);
    }
    qputenv("ZRM_HOME", home.toLocal8Bit());
    zrm::paths::setProgramFolder(home);

    // qFail() records the failure but does not leave the test function, so the code after the box
    // still runs. The failure is reported at this place, hence the box text in the message. A test
    // may put its own handler in its place.
    dialogs_.onUnanswered = [](const QString &what) {
        qWarning("FormDriver: %s", qPrintable(what));
        QTest::qFail(qPrintable(QStringLiteral("unexpected box: ") + what), __FILE__, __LINE__);
    };
    // Both scopes are given the address of a member of this driver, so the destructor ends them
    // before those members go.
    scope_ = std::make_unique<zrm::DialogsScope>(&dialogs_);
    reportsScope_ = std::make_unique<zrm::reports::ServiceScope>(&reports_);
    // A unique name keeps drivers in one process from sharing a connection, and with it another
    // driver's database.
    connection_ = QStringLiteral("formdriver_") + QUuid::createUuid().toString(QUuid::Id128);
}

// Takes things down in order of dependence: forms and window first, while dialogs, reports and
// data folder still exist, then the SQL connection, then the scopes. dir_ is the first member
// declared and so the last destroyed, which removes the folder after all its users.
FormDriver::~FormDriver()
{
    if (main_) {
        main_->closeAllForms();
        main_.reset();
    }
    // processEvents() does not carry out deleteLater() requests when no event loop is running, so
    // they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    if (QSqlDatabase::contains(connection_)) {
        {
            // The handle lives in its own block because removeDatabase() warns that the connection
            // is still in use while a QSqlDatabase for it exists.
            QSqlDatabase db = QSqlDatabase::database(connection_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection_);
    }
    scope_.reset();
    reportsScope_.reset();
    if (hadHome_)
        qputenv("ZRM_HOME", oldHome_);
    else
        qunsetenv("ZRM_HOME");
}

QString FormDriver::home() const
{
    return dir_.path() + QStringLiteral("/zrm");
}

QString FormDriver::dataDir() const
{
    return home() + QStringLiteral("/data");
}

// Returns false so that an action can end with "return fault(...)". A later success does not clear
// the text, so error() speaks of the latest failure, not the latest action.
bool FormDriver::fault(const QString &message)
{
    error_ = message;
    qWarning("FormDriver: %s", qPrintable(message));
    return false;
}

// The main window is made on the first call and reused, so a second open() adds a form beside the
// first.
bool FormDriver::open(const QString &formName)
{
    if (!main_) {
        main_ = std::make_unique<zrm::MainWindow>();
        main_->resize(1100, 800);
        main_->show();
        main_->activateWindow();
        // Focus goes to a control only in an active window, so no form is opened before that.
        if (!QTest::qWaitForWindowActive(main_.get()))
            return fault(QStringLiteral("the main window did not become active"));
    }
    zrm::Form *f = main_->openForm(formName);
    if (!f)
        return fault(QStringLiteral("no form named %1").arg(formName));
    settle();
    return true;
}

bool FormDriver::open(zrm::Form *form)
{
    if (!form)
        return fault(QStringLiteral("no form"));
    if (!main_) {
        main_ = std::make_unique<zrm::MainWindow>();
        main_->resize(1100, 800);
        main_->show();
        main_->activateWindow();
        if (!QTest::qWaitForWindowActive(main_.get()))
            return fault(QStringLiteral("the main window did not become active"));
    }
    main_->addForm(form);
    settle();
    return true;
}

// With several forms open, actions go to the one the main window lists last.
zrm::Form *FormDriver::form() const
{
    if (!main_)
        return nullptr;
    const QList<zrm::Form *> fs = main_->forms();
    return fs.isEmpty() ? nullptr : fs.last();
}

// The form is searched first, so its controls win over others of the same name. The second search
// covers the whole main window, so a name the form lacks can still find a control outside it.
QWidget *FormDriver::widget(const QString &name) const
{
    if (zrm::Form *f = form()) {
        if (QWidget *w = f->findChild<QWidget *>(name))
            return w;
    }
    if (main_)
        return main_->findChild<QWidget *>(name);
    return nullptr;
}

// Visible and enabled include the parents: a control on a tab page that is not showing counts as
// not visible until selectPage() brings it up. Callers that cast first pass null for a control of
// the wrong class, which is reported as missing.
bool FormDriver::ready(QWidget *w, const QString &name)
{
    if (!w)
        return fault(QStringLiteral("no control named %1").arg(name));
    if (!w->isVisible())
        return fault(QStringLiteral("%1 is not visible").arg(name));
    if (!w->isEnabled())
        return fault(QStringLiteral("%1 is disabled").arg(name));
    return true;
}

QWidget *FormDriver::focusWidget() const
{
    return QApplication::focusWidget();
}

// One pass may queue more work, so four quiet passes in a row are required; a busy one after three
// quiet ones starts the count again at zero. After 3 s it gives up without an error, and the
// calling action still returns true.
void FormDriver::settle()
{
    QElapsedTimer t;
    t.start();
    int quietPasses = 0;
    while (t.elapsed() < 3000) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Fetched anew on each pass, since the events just handled may have closed the form.
        zrm::Form *f = form();
        // Busy: a failure waits for its box or focus move, or the activation
        // asked for after a box is still on its way (nothing is active yet).
        const bool busy = (f && f->failurePending())
            || (main_ && main_->isVisible() && !QApplication::activeWindow() && !QApplication::activeModalWidget());
        if (busy) {
            quietPasses = 0;
            QTest::qWait(5);
            continue;
        }
        if (++quietPasses >= 4)
            break;
    }
}

// True means the focus was asked for, not that it arrived: a form may send it elsewhere. type()
// and replace() therefore compare the focused widget afterwards.
bool FormDriver::focus(const QString &name)
{
    QWidget *w = widget(name);
    if (!ready(w, name))
        return false;
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractItemView *>(w)) {
        // As the user does: a click into the field.
        QWidget *target = w;
        QPoint at = w->rect().center();
        if (auto *v = qobject_cast<QAbstractItemView *>(w)) {
            target = v->viewport();
            at = QPoint(2, 2);
            // The view gets the focus without a press, so no row is clicked; clickRow() does that.
            v->setFocus(Qt::MouseFocusReason);
        } else {
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
        }
    } else {
        // A click here would also press the button or toggle the check box, so the focus is set
        // directly.
        w->setFocus(Qt::TabFocusReason);
    }
    settle();
    return true;
}

// The focused control is looked up on each round, because every Tab may move it and the work set
// off by leaving a field is settled before the next.
bool FormDriver::tab(int times)
{
    for (int i = 0; i < times; ++i) {
        QWidget *w = focusWidget();
        if (!w)
            return fault(QStringLiteral("Tab with no control focused"));
        QTest::keyClick(w, Qt::Key_Tab);
        settle();
    }
    return true;
}

bool FormDriver::backtab(int times)
{
    for (int i = 0; i < times; ++i) {
        QWidget *w = focusWidget();
        if (!w)
            return fault(QStringLiteral("Shift+Tab with no control focused"));
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
    }
    return true;
}

QString FormDriver::focused() const
{
    QWidget *w = focusWidget();
    return w ? w->objectName() : QString();
}

// Each character goes to whatever has the focus at that moment, so the text follows if a key moves
// it. The event loop is settled once, after the last character.
bool FormDriver::typeKeys(const QString &text)
{
    for (QChar c : text) {
        QWidget *w = focusWidget();
        if (!w)
            return fault(QStringLiteral("typing with no control focused"));
        // Printable ASCII, 0x20 to 0x7e, is sent as real keys. Others, such as ç (0xE7), travel as
        // the event's text with an unknown key; a tab character takes that way too, so it does not
        // act as the Tab key.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            // QTest::keyClicks aborts on characters outside ASCII.
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    settle();
    return true;
}

bool FormDriver::type(const QString &name, const QString &text)
{
    QWidget *w = widget(name);
    if (!ready(w, name))
        return false;
    // A field that already has the focus is not clicked again, which would move its cursor.
    if (focusWidget() != w && !focus(name))
        return false;
    if (focusWidget() != w)
        return fault(QStringLiteral("%1 did not take the focus (it is on %2)").arg(name, focused()));
    return typeKeys(text);
}

bool FormDriver::replace(const QString &name, const QString &text)
{
    QWidget *w = widget(name);
    if (!ready(w, name))
        return false;
    if (focusWidget() != w && !focus(name))
        return false;
    if (focusWidget() != w)
        return fault(QStringLiteral("%1 did not take the focus (it is on %2)").arg(name, focused()));
    // Comes after the focus step, because the click made there would drop the selection.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->selectAll();
    return typeKeys(text);
}

bool FormDriver::key(int qtKey, Qt::KeyboardModifiers mods)
{
    QWidget *w = focusWidget();
    if (!w)
        return fault(QStringLiteral("a key with no control focused"));
    QTest::keyClick(w, Qt::Key(qtKey), mods);
    settle();
    return true;
}

bool FormDriver::click(const QString &name)
{
    QWidget *w = widget(name);
    if (!ready(w, name))
        return false;
    // The control is not touched after this, since the click may close the form that owns it.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    settle();
    return true;
}

// row counts from 0 among the top-level rows, and the click lands in column 0.
bool FormDriver::clickRow(const QString &listName, int row)
{
    auto *v = qobject_cast<QAbstractItemView *>(widget(listName));
    if (!ready(v, listName))
        return false;
    const QModelIndex i = v->model() ? v->model()->index(row, 0) : QModelIndex();
    if (!i.isValid())
        return fault(QStringLiteral("%1 has no row %2").arg(listName).arg(row));
    // A row scrolled out of sight has a rectangle outside the viewport, where the click would miss
    // it. visualRect() is in viewport coordinates, so the viewport receives the event.
    v->scrollTo(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(i).center());
    settle();
    return true;
}

bool FormDriver::doubleClickRow(const QString &listName, int row)
{
    auto *v = qobject_cast<QAbstractItemView *>(widget(listName));
    if (!ready(v, listName))
        return false;
    const QModelIndex i = v->model() ? v->model()->index(row, 0) : QModelIndex();
    if (!i.isValid())
        return fault(QStringLiteral("%1 has no row %2").arg(listName).arg(row));
    v->scrollTo(i);
    // Worked out once, so both clicks hit the same point even if the first one changes the view.
    // Queued work is settled only after the second.
    const QPoint at = v->visualRect(i).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
    return true;
}

bool FormDriver::selectPage(const QString &tabWidgetName, const QString &caption)
{
    auto *tw = qobject_cast<QTabWidget *>(widget(tabWidgetName));
    if (!ready(tw, tabWidgetName))
        return false;
    QTabBar *bar = tw->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        // tabText() returns a copy, so the tab keeps its mnemonic: "&Consultar" matches the
        // caption "Consultar". The comparison is case-sensitive and the first match wins.
        if (bar->tabText(i).remove(QLatin1Char('&')) == caption) {
            if (!bar->isTabEnabled(i) || !tw->isTabEnabled(i))
                return fault(QStringLiteral("page %1 is disabled").arg(caption));
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
            settle();
            return true;
        }
    }
    return fault(QStringLiteral("%1 has no page %2").arg(tabWidgetName, caption));
}

QStringList FormDriver::takeMessages()
{
    const QStringList m = messages();
    clearMessages();
    return m;
}

// Gives what is on screen: a password field yields its mask characters, and a button caption keeps
// its "&". Controls of other classes yield their window title. A missing control gives an empty
// string, the same as a blank one.
QString FormDriver::text(const QString &name) const
{
    QWidget *w = widget(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->displayText();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *t = qobject_cast<QPlainTextEdit *>(w))
        return t->toPlainText();
    if (w)
        return w->windowTitle();
    return {};
}

QVariant FormDriver::value(const QString &name) const
{
    return zrm::fieldValue(widget(name));
}

// A missing control counts as not enabled, so a negative check also passes for a misspelled name;
// isVisible() behaves alike.
bool FormDriver::isEnabled(const QString &name) const
{
    QWidget *w = widget(name);
    return w && w->isEnabled();
}

bool FormDriver::isVisible(const QString &name) const
{
    QWidget *w = widget(name);
    return w && w->isVisible();
}

// Being a connection of its own, it sees only what the program has committed.
QList<QVariantMap> FormDriver::rows(const QString &sql, const QVariantList &binds) const
{
    return runRows(openDb(connection_, dataDir()), sql, binds, nullptr);
}

// Takes the first column of the first row; a failed statement, no row and an SQL NULL all come
// back as a null value.
QVariant FormDriver::scalar(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q(openDb(connection_, dataDir()));
    if (!q.prepare(sql)) {
        qWarning("FormDriver: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return {};
    }
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (q.exec() && q.next())
        return q.value(0);
    return {};
}

// No transaction is begun, so each statement is committed at once and visible to the program's own
// connection.
bool FormDriver::exec(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q(openDb(connection_, dataDir()));
    if (!q.prepare(sql)) {
        qWarning("FormDriver: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    for (const QVariant &b : binds)
        q.addBindValue(b);
    if (!q.exec()) {
        qWarning("FormDriver: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

void FormDriver::closeForm()
{
    if (zrm::Form *f = form())
        f->closeForm();
    settle();
    // Really deletes a form that asked for deleteLater(), so the next action cannot find it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Uses a connection for this one call. The rows are kept outside the block so that the handle is
// gone before the connection is removed.
QList<QVariantMap> readRows(const QString &dataDir, const QString &sql, const QVariantList &binds)
{
    const QString name = QStringLiteral("readrows_") + QUuid::createUuid().toString(QUuid::Id128);
    QList<QVariantMap> out;
    {
        QSqlDatabase db = openDb(name, dataDir);
        out = runRows(db, sql, binds, nullptr);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// QVERIFY2 leaves only this function: the failure is recorded, but the calling test goes on.
void addRow(FormDriver &d, const QString &table, const zrm::Table::Values &values, bool deleted)
{
    zrm::Db db(d.dataDir());
    zrm::Table t(db, table);
    QVERIFY2(t.isOpen(), qPrintable(t.lastError()));
    QVERIFY2(t.append(values), qPrintable(t.lastError()));
    if (deleted)
        QVERIFY2(t.remove(), qPrintable(t.lastError()));
}

QString shoot(FormDriver &d, const QString &name)
{
    if (!d.form())
        return {};
    d.settle();
    // The MDI subwindow is preferred because it includes the frame and title bar.
    QWidget *w = d.form()->subWindow() ? static_cast<QWidget *>(d.form()->subWindow()) : d.form();
    QString dir = qEnvironmentVariable("ZRM_SHOTS");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(file);
    return file;
}

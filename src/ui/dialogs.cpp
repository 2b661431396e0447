/*
 * Keeps the process-wide Dialogs service and both its implementations: real Qt boxes, and a double
 * that records each box and answers from queues. dialogs() returns the installed service, or the
 * built-in Qt one while none is installed. Both implementations take the icon and the parent
 * window of a message from the helpers below. In the double, a question or picker takes the oldest
 * queued answer; an empty queue goes through fault(), and if that returns the box is still
 * recorded, as No or cancelled.
 */
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace zrm {
namespace {

QtDialogs &realDialogs()
{
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid.
    static QtDialogs d;
    return d;
}
// Null stands for the real boxes. The pointer is not owned: whoever installs a service must put
// another back before destroying it.
Dialogs *current = nullptr;

QWidget *boxParent()
{
    if (QWidget *w = QApplication::activeWindow())
        return w;
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return nullptr;
}

QMessageBox::Icon qtIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Exclamation: return QMessageBox::Warning;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::Critical: return QMessageBox::Critical;
    case BoxIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Dialogs &dialogs()
{
    return current ? *current : realDialogs();
}

Dialogs *setDialogs(Dialogs *d)
{
    // May be null, when the real boxes were in use. Passing that null back restores them, which
    // lets nested DialogsScope objects unwind in reverse order.
    Dialogs *previous = current;
    current = d;
    return previous;
}

// ---- the real boxes

void QtDialogs::message(const QString &text, const QString &title, BoxIcon icon)
{
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::Ok, boxParent());
    box.exec();
}

bool QtDialogs::question(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, boxParent());
    // The captions do not depend on Qt's translations being installed.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
    box.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
    // No is the default: Enter or Escape pressed by mistake never goes on.
    box.setDefaultButton(QMessageBox::No);
    // Closing the box by its title bar counts as the escape button too, so it also answers No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::getOpenFile(const QString &caption, const QString &dir, const QString &filter,
                               const QString &prompt)
{
    if (prompt.isEmpty())
        return QFileDialog::getOpenFileName(boxParent(), caption, dir, filter);
    // The prompt can be set only on Qt's own dialog.
    QFileDialog d(boxParent(), caption, dir, filter);
    // Set before the other properties: a native dialog would ignore the label text given below.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setLabelText(QFileDialog::FileName, prompt);
    if (d.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string for an empty list, the same answer as a cancel.
    return d.selectedFiles().value(0);
}

QString QtDialogs::getSaveFile(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(boxParent(), caption, dir, filter);
}

QString QtDialogs::getFolder(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(boxParent(), caption, dir);
}

// ---- the double

ScriptedDialogs::ScriptedDialogs() = default;
ScriptedDialogs::~ScriptedDialogs() = default;

void ScriptedDialogs::fault(const QString &what)
{
    // Recorded before the handler runs, so the handler can already read it in unanswered().
    // Without a handler qFatal ends the process; with one, control returns to the caller, which
    // goes on with its default answer.
    unanswered_ << what;
    if (onUnanswered)
        onUnanswered(what);
    else
        qFatal("ScriptedDialogs: %s", qPrintable(what));
}

void ScriptedDialogs::message(const QString &text, const QString &title, BoxIcon icon)
{
    // Recorded before the box opens, because exec() below runs an event loop and code called from
    // it may already look at boxes().
    boxes_.append({BoxKind::Info, title, text, icon, {}});
    if (!showBoxes_)
        return;
    // A real modal box that closes itself once it is up: the focus leaves the
    // form and comes back exactly as with the user's OK.
    QMessageBox box(qtIcon(icon), title, text, QMessageBox::Ok, boxParent());
    QPointer<QMessageBox> guard(&box);
    QTimer closer;
    // The timer repeats: a tick that comes before the box is visible does nothing and the next
    // one, 20 ms later, tries again. It must start before exec(), which blocks until the click.
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, &box, [guard] {
        if (guard && guard->isVisible())
            guard->button(QMessageBox::Ok)->click();
    });
    closer.start();
    box.exec();
}

bool ScriptedDialogs::question(const QString &text, const QString &title)
{
    Box b{BoxKind::Question, title, text, BoxIcon::Exclamation, {}};
    bool yes = false;
    if (answers_.isEmpty())
        fault(QStringLiteral("question \"%1\" (%2) asked with no answer queued").arg(text, title));
    else
        yes = answers_.takeFirst();
    b.answer = yes ? QStringLiteral("yes") : QStringLiteral("no");
    // Appended only once the answer is known, since the list keeps a copy of b.
    boxes_.append(b);
    return yes;
}

QString ScriptedDialogs::getOpenFile(const QString &caption, const QString &, const QString &, const QString &prompt)
{
    Box b{BoxKind::OpenFile, caption, caption, BoxIcon::None, {}, prompt};
    if (files_.isEmpty())
        fault(QStringLiteral("file picker \"%1\" opened with no answer queued").arg(caption));
    else
        b.answer = files_.takeFirst();
    boxes_.append(b);
    return b.answer;
}

QString ScriptedDialogs::getSaveFile(const QString &caption, const QString &, const QString &)
{
    Box b{BoxKind::SaveFile, caption, caption, BoxIcon::None, {}};
    // Open and save pickers share this queue, so answers must be queued in the order the pickers
    // open: with "a" then "b" queued, an open followed by a save gets "a" and "b".
    if (files_.isEmpty())
        fault(QStringLiteral("save picker \"%1\" opened with no answer queued").arg(caption));
    else
        b.answer = files_.takeFirst();
    boxes_.append(b);
    return b.answer;
}

QString ScriptedDialogs::getFolder(const QString &caption, const QString &)
{
    Box b{BoxKind::Folder, caption, caption, BoxIcon::None, {}};
    if (folders_.isEmpty())
        fault(QStringLiteral("folder picker \"%1\" opened with no answer queued").arg(caption));
    else
        b.answer = folders_.takeFirst();
    boxes_.append(b);
    return b.answer;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const Box &b : boxes_)
        out << b.text;
    return out;
}

void ScriptedDialogs::reset()
{
    // showBoxes_ and onUnanswered are settings, not records, and survive a reset.
    boxes_.clear();
    answers_.clear();
    files_.clear();
    folders_.clear();
    unanswered_.clear();
}

} // namespace zrm

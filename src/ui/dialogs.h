#pragma once
// The one service for every message box and file/folder picker. Forms never
// create a QMessageBox or QFileDialog themselves: they call zrm::dialogs(),
// which tests replace with a ScriptedDialogs that records every box and
// answers from a queue.
//
//   zrm::dialogs().info("Preencha o código de Associação.");          // "Aviso", information icon, OK
//   if (!zrm::dialogs().question("Deseja anular Sócio ?", "Anulação de Sócios")) return;
//   zrm::dialogs().done();                // "Procedimento Terminado", titled "Informação"
//   QString f = zrm::dialogs().getOpenFile({}, dir, "Images (*.bmp *.jpg)", "Fotografia");
//
// Inside a Form's focus handler, use Form::fail() / Form::later() instead of
// calling a box directly: a modal box must never run inside focusChanged.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace zrm {

enum class BoxKind { Info, Question, OpenFile, SaveFile, Folder };
enum class BoxIcon { None, Information, Exclamation, Question, Critical };

// One box as it was shown (or asked of the double).
struct Box {
    BoxKind kind = BoxKind::Info;
    QString title;
    QString text;       // the message; for pickers the picker's caption
    BoxIcon icon = BoxIcon::None;
    QString answer;     // what it answered: "yes"/"no", the path chosen, "" when cancelled
    QString prompt;     // for the file picker: the prompt beside the file-name box
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message with one OK button.
    virtual void message(const QString &text, const QString &title, BoxIcon icon) = 0;
    // Yes/No with the exclamation icon; true only for Yes (No and Escape give false).
    virtual bool question(const QString &text, const QString &title) = 0;
    // File and folder pickers; an empty string when the user cancels.
    // filter: Qt's form, "Imagens (*.bmp *.jpg);;Todos (*)"; prompt: the text
    // beside the file-name box (Qt's own when empty).
    virtual QString getOpenFile(const QString &caption, const QString &dir = {},
                                const QString &filter = {}, const QString &prompt = {}) = 0;
    virtual QString getSaveFile(const QString &caption, const QString &dir = {},
                                const QString &filter = {}) = 0;
    virtual QString getFolder(const QString &caption, const QString &dir = {}) = 0;

    // Information icon, OK; "Aviso" unless the form's own title is given.
    void info(const QString &text, const QString &title = QStringLiteral("Aviso"))
    {
        message(text, title, BoxIcon::Information);
    }
    // The end of a long operation.
    void done() { message(QStringLiteral("Procedimento Terminado"), QStringLiteral("Informação"), BoxIcon::Information); }
    // The spreadsheet export.
    void fileCreated() { message(QStringLiteral("Ficheiro criado com sucesso"), QStringLiteral("Informação"), BoxIcon::Information); }
};

// The process-wide service (the real one unless a test installed another).
Dialogs &dialogs();
// Installs a service (not owned; nullptr puts the real one back). Returns the previous one.
Dialogs *setDialogs(Dialogs *d);

// The real boxes: QMessageBox / QFileDialog, parented on the active window.
class QtDialogs : public Dialogs {
public:
    void message(const QString &text, const QString &title, BoxIcon icon) override;
    bool question(const QString &text, const QString &title) override;
    QString getOpenFile(const QString &caption, const QString &dir, const QString &filter,
                        const QString &prompt) override;
    QString getSaveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString getFolder(const QString &caption, const QString &dir) override;
};

// The double for tests: records every box; answers questions and pickers from
// queues. A question or picker with its queue empty is a test fault: it is
// recorded in unanswered(), reported through onUnanswered (default: qFatal),
// and answered No / cancelled.
//
// With showBoxes(true) every message is also shown as a real modal QMessageBox
// that closes itself once it is up, so the focus and activation effects of a
// real box can be tested.
class ScriptedDialogs : public Dialogs {
public:
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void message(const QString &text, const QString &title, BoxIcon icon) override;
    bool question(const QString &text, const QString &title) override;
    QString getOpenFile(const QString &caption, const QString &dir, const QString &filter,
                        const QString &prompt) override;
    QString getSaveFile(const QString &caption, const QString &dir, const QString &filter) override;
    QString getFolder(const QString &caption, const QString &dir) override;

    // Queues.
    void answer(bool yes) { answers_.append(yes); }
    void answerFile(const QString &path) { files_.append(path); }   // "" = cancel
    void answerFolder(const QString &path) { folders_.append(path); } // "" = cancel
    int pendingAnswers() const { return int(answers_.size() + files_.size() + folders_.size()); }

    // What was shown, oldest first.
    const QList<Box> &boxes() const { return boxes_; }
    QStringList texts() const;                  // the text of every box
    Box last() const { return boxes_.isEmpty() ? Box{} : boxes_.last(); }
    void clear() { boxes_.clear(); }            // forget the boxes (not the queues)
    void reset();                               // boxes, queues and faults

    const QStringList &unanswered() const { return unanswered_; }
    std::function<void(const QString &)> onUnanswered;

    void showBoxes(bool on) { showBoxes_ = on; }

private:
    void fault(const QString &what);
    QList<Box> boxes_;
    QList<bool> answers_;
    QStringList files_, folders_, unanswered_;
    bool showBoxes_ = false;
};

// Installs a service for a scope (tests).
class DialogsScope {
public:
    explicit DialogsScope(Dialogs *d) : previous_(setDialogs(d)) {}
    ~DialogsScope() { setDialogs(previous_); }
    DialogsScope(const DialogsScope &) = delete;
    DialogsScope &operator=(const DialogsScope &) = delete;

private:
    Dialogs *previous_;
};

} // namespace zrm

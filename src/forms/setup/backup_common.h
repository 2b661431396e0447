#pragma once
// What the backup and restore forms share: their layout (warning lines,
// "Destino :" with "Disquete" / "Outra Localização", "Localização :", the
// action button and "Sair"), the remembered folders of the settings files
// "data\expmem.mem" and "data\impmem.mem", the mapping of the typed folder,
// and the end of a backup or restore: the five-second wait, every form and
// connection closed, the script started with its one argument, the quit.
#include "ui/form.h"

#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;

namespace zrm {

class MaskedEdit;
class OptionGroup;

namespace backup {

// The settings files, as local paths.
QString expMemFile();   // data\expmem.mem: __expseg, __expsegd, __expcfic
QString impMemFile();   // data\impmem.mem: __imprep

// Empties the public `name`, loads every value of memFile (when it is there)
// and gives back the value of `name`.
QString loadRemembered(const QString &memFile, const QString &name);
// Sets the public `name` to folder and rewrites memFile with every public value
// whose name begins with prefix ("__exp" / "__imp").
bool remember(const QString &memFile, const QString &prefix, const QString &name,
              const QString &folder, QString *error = nullptr);

// The local folder a typed folder stands for ("C:\COPIAS", "/home/x", a folder
// of the program folder), found without regard to case; empty when its drive
// has no mapping. It need not exist.
QString localFolder(const QString &typed);
// The script's argument for an existing local folder: absolute, with one
// trailing separator.
QString targetArgument(const QString &localFolder);
// Whether a local folder is the data folder or lies inside it: a backup kept
// there would be replaced by the restore it is for.
bool insideData(const QString &localFolder);
QString insideDataMessage();   // "A localização indicada não pode ser a pasta de dados."
// The folder of drive A: (the removable medium) as an argument; empty when unset.
QString floppyArgument();

// The wait before the script: `ms` milliseconds, ended sooner by a key press;
// the mouse and the keyboard do nothing else meanwhile.
void pause(int ms);

// The end of a backup or restore, run after the current handler: waits five
// seconds, closes every form (and so every connection), starts the script
// without waiting for it, with one argument, and quits the program. When the
// script cannot be started the program says so and goes on.
void finish(Form *from, const QString &script, const QString &target);

// Whether the script is there; says so when it is not.
bool scriptReady(const QString &script);

// A copy script run and waited for (the wait cursor meanwhile, at most
// timeoutMs), so that its failure is told rather than "done": true when it
// ended with code 0; otherwise false after one message, `failure` followed by
// the reason (or the missing script's own message).
bool runCopy(const QString &script, const QStringList &arguments, const QString &failure, int timeoutMs);

// Test seams: what pause() and the quit do instead (an empty function puts the
// real one back).
void setPauseHook(std::function<void(int ms)> hook);
void setQuitHook(std::function<void()> hook);

} // namespace backup

// The layout of `segur`, `segurd` and `repor`.
class CopyForm : public Form {
    Q_OBJECT
public:
    CopyForm(const QString &name, const QString &caption, const QStringList &warnings,
             const QString &actionName, const QString &actionCaption);

    OptionGroup *destino = nullptr;
    QRadioButton *disquete = nullptr;
    QRadioButton *outra = nullptr;
    MaskedEdit *xdestino = nullptr;
    QPushButton *action = nullptr;
    QPushButton *sair = nullptr;

protected:
    bool floppyChosen() const;
    // The field without surrounding blanks.
    QString typedFolder() const;
    // Shows a remembered folder in "Localização :" (at most 30 characters).
    void showFolder(const QString &folder);
    // "Disquete" disables "Localização :" again (not in the restore).
    void setFloppyDisables(bool on) { floppyDisables_ = on; }
    // The check when the action button receives the focus: under "Outra
    // Localização" an empty field gets "Tem de indicar a localização.".
    void checkEmptyFolderOnEntry();

private:
    void chosen(bool other);
    bool floppyDisables_ = true;
};

// `segur` and `segurd`: the backup to the removable medium or to a folder.
class BackupForm : public CopyForm {
    Q_OBJECT
public:
    struct Kind {
        QString name, caption;
        QStringList warnings;
        QString remembered;     // __expseg / __expsegd
        QString floppyScript;   // segur / segurd
        QString folderScript;   // segurc / segurdc
        bool emptyFolderCheck;  // "Tem de indicar a localização." on entering the button
    };
    explicit BackupForm(const Kind &kind);

private:
    void backup();
    Kind kind_;
};

} // namespace zrm

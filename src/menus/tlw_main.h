#pragma once
// The main menu: its pads, their pop-ups and the form each entry opens, kept as
// data so that the bar, the tests and the access-letter checks read one table.
#include <QList>
#include <QString>
#include <functional>

class QMenuBar;
class QAction;

namespace zrm::tlw_main {

// A pop-up entry: a prompt and the form it opens by name; an entry with an
// empty prompt is a separator.
struct Entry {
    QString prompt; // with the access marker "\<" before the access letter
    QString form;
    bool isSeparator() const { return prompt.isEmpty(); }
};

enum class PadKind { Popup, About, Quit };

struct Pad {
    QString name;   // objectName of the pad's action and of its pop-up menu
    QString prompt; // with "\<"
    PadKind kind;
    QList<Entry> entries;
};

// The ten pads, in order.
const QList<Pad> &pads();

// "\<Sócios" -> "&Sócios"; a literal "&" is doubled so it stays a character.
QString qtText(const QString &prompt);
// The access letter of a prompt ("\<Sócios" -> 'S', "S\<obre ..." -> 'o'), or a null char.
QChar accessLetter(const QString &prompt);

// What the bar does with a choice; each is given the form name or nothing.
struct Handlers {
    std::function<void(const QString &form)> open;
    std::function<void()> about;
    std::function<void()> quit;
    // Whether a form can be opened now (registered); entries of forms not yet
    // available are shown disabled.
    std::function<bool(const QString &form)> available;
};

// Installs the menu: empties the bar, then defines the pads and pop-ups.
// Each entry's action carries the form name as objectName; each pad's
// pop-up menu and action carry the pad's name.
void install(QMenuBar *bar, const Handlers &handlers);

// The action of an entry on an installed bar, by form name (nullptr when none).
QAction *entryAction(QMenuBar *bar, const QString &form);
QAction *padAction(QMenuBar *bar, const QString &padName);

} // namespace zrm::tlw_main

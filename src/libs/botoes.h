#pragma once
// The desktop toolbar: six picture buttons that open the most used forms.
#include <QList>
#include <QString>
#include <QToolBar>
#include <functional>

class QToolButton;

namespace zrm {

class Botoes : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        QString picture; // in the bitmaps folder
        QString tooltip;
        QString form;    // opened by name
    };
    // The controls in order; an empty form is a separator.
    static const QList<Button> &layout();
    // The picture the three dues buttons share.
    static QString duesPicture();

    // open: opens a form by name; available: whether that form exists yet
    // (a button whose form does not exist is disabled).
    Botoes(std::function<void(const QString &)> open, std::function<bool(const QString &)> available,
           QWidget *parent = nullptr);

    // The button that opens a form (objectName "botao_<form>"), or nullptr.
    QToolButton *button(const QString &form) const;
};

} // namespace zrm

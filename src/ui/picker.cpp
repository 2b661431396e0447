#include "ui/picker.h"

#include "ui/form.h"

#include <QFrame>
#include <QPushButton>
#include <QToolButton>

namespace zrm {

Picker::Picker(Form *form, const Spec &spec, const QSqlDatabase &db) : QObject(form), form_(form), spec_(spec), db_(db)
{
    button_ = new QToolButton(form);
    button_->setObjectName(spec.name);
    panel_ = new QFrame(form);
    panel_->hide();
    title_ = new QPushButton(spec.title, panel_);
    title_->setObjectName(spec.titleName);
    list_ = new QueryList(panel_);
    list_->setObjectName(spec.listName);
}
Picker::~Picker() = default;
void Picker::open() {}
void Picker::hide() { panel_->hide(); }
bool Picker::isOpen() const { return panel_->isVisible(); }
void Picker::pick(int) {}
void hidePickers(QWidget *) {}

} // namespace zrm

#include "ui/fields.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QRadioButton>

namespace zrm {

Field *asField(QWidget *w) { return dynamic_cast<Field *>(w); }
QVariant fieldValue(const QWidget *w)
{
    auto *f = dynamic_cast<const Field *>(w);
    return f ? f->fieldValue() : QVariant();
}
bool setFieldValue(QWidget *w, const QVariant &v)
{
    Field *f = asField(w);
    if (!f) return false;
    f->setFieldValue(v);
    return true;
}
bool clearField(QWidget *w)
{
    Field *f = asField(w);
    if (!f) return false;
    f->clearValue();
    return true;
}

namespace mask {
bool isLiteral(QChar m) { return !QStringLiteral("9X#!").contains(m); }
bool accepts(QChar, QChar) { return true; }
QString apply(const QString &, const QString &, const QString &typed) { return typed; }
QString strip(const QString &, const QString &, const QString &shown) { return shown; }
QString show(const QString &, const QString &, const QString &value) { return value; }
} // namespace mask

MaskedEdit::MaskedEdit(QWidget *parent) : QLineEdit(parent) {}
MaskedEdit::MaskedEdit(const QString &m, const QString &f, QWidget *parent) : QLineEdit(parent), mask_(m), format_(f) {}
void MaskedEdit::setMask(const QString &m) { mask_ = m; }
void MaskedEdit::setFormat(const QString &f) { format_ = f; }
QString MaskedEdit::value() const { return text(); }
void MaskedEdit::setValue(const QString &v) { setText(v); }
void MaskedEdit::focusInEvent(QFocusEvent *e) { QLineEdit::focusInEvent(e); }
void MaskedEdit::keyPressEvent(QKeyEvent *e) { QLineEdit::keyPressEvent(e); }
void MaskedEdit::inputMethodEvent(QInputMethodEvent *e) { QLineEdit::inputMethodEvent(e); }
bool MaskedEdit::upperAll() const { return format_.contains(QLatin1Char('!')); }
void MaskedEdit::rebuild() {}

NumberEdit::NumberEdit(int width, QWidget *parent) : MaskedEdit(QString(width, QLatin1Char('9')), {}, parent), width_(width) {}
qint64 NumberEdit::value() const { return text().trimmed().toLongLong(); }
void NumberEdit::setValue(qint64 v) { setText(QString::number(v)); }
void NumberEdit::setFieldValue(const QVariant &v) { setValue(v.toLongLong()); }

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent) {}
AmountEdit::AmountEdit(const QString &e, const QString &d, QWidget *parent) : QLineEdit(parent), entry_(e), display_(d) {}
void AmountEdit::setPictures(const QString &e, const QString &d) { entry_ = e; display_ = d; }
void AmountEdit::setAllowNegative(bool on) { negative_ = on; }
Decimal AmountEdit::value() const { return Decimal::parseOr(text(), decimals_); }
void AmountEdit::setValue(const Decimal &v) { setText(v.toString()); }
void AmountEdit::setFieldValue(const QVariant &v) { setValue(v.value<Decimal>()); }
void AmountEdit::focusInEvent(QFocusEvent *e) { QLineEdit::focusInEvent(e); }
void AmountEdit::focusOutEvent(QFocusEvent *e) { QLineEdit::focusOutEvent(e); }
void AmountEdit::showValue(bool) {}

DateEdit::DateEdit(QWidget *parent) : MaskedEdit(QStringLiteral("99/99/9999"), {}, parent) {}
QDate DateEdit::value() const { return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy")); }
void DateEdit::setValue(const QDate &d) { setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString()); }
bool DateEdit::isEmpty() const { return text().trimmed().isEmpty(); }
bool DateEdit::isValidInput() const { return isEmpty() || value().isValid(); }
void DateEdit::setFieldValue(const QVariant &v) { setValue(v.toDate()); }
QString DateEdit::problem() const { return isValidInput() ? QString() : invalidMessage(); }

PasswordEdit::PasswordEdit(const QString &m, const QString &f, QWidget *parent) : MaskedEdit(m, f, parent)
{
    setEchoMode(QLineEdit::Password);
}

OptionGroup::OptionGroup(QWidget *parent) : QWidget(parent), group_(new QButtonGroup(this)) {}
QRadioButton *OptionGroup::addOption(const QString &name, const QString &caption, const QVariant &value)
{
    auto *b = new QRadioButton(caption, this);
    b->setObjectName(name);
    group_->addButton(b, int(values_.size()));
    values_ << value;
    return b;
}
QList<QRadioButton *> OptionGroup::options() const
{
    QList<QRadioButton *> out;
    for (QAbstractButton *b : group_->buttons()) out << static_cast<QRadioButton *>(b);
    return out;
}
QVariant OptionGroup::value() const
{
    int id = group_->checkedId();
    return id >= 0 ? values_.value(id) : QVariant();
}
void OptionGroup::setValue(const QVariant &v)
{
    for (int i = 0; i < values_.size(); ++i)
        if (values_[i] == v) { group_->button(i)->setChecked(true); return; }
}
void OptionGroup::clearValue() { if (!values_.isEmpty()) group_->button(0)->setChecked(true); }

CheckField::CheckField(const QString &caption, QWidget *parent) : QCheckBox(caption, parent) {}
void CheckField::setValue(const QString &sn) { setChecked(sn.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0); }
void CheckField::setFieldValue(const QVariant &v) { setValue(v.toString()); }

} // namespace zrm

/*
 * Implements the form's entry fields: masked text, whole numbers, amounts, dates, passwords,
 * options and check boxes, which generic code reads, sets and clears as QVariants through the
 * Field interface. The mask functions turn a picture into either a Qt input mask or a
 * position-by-position validator, and MaskedEdit chooses between them in rebuild(). NumberEdit,
 * DateEdit and PasswordEdit build on MaskedEdit. AmountEdit keeps its value apart from its text,
 * because the text changes form as the focus comes and goes. Whenever a picture or format changes,
 * rebuild() must run before the field is used again.
 */
#include "ui/fields.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QValidator>

namespace zrm {

Field *asField(QWidget *w)
{
    // A cast across the class tree: Field is not a QWidget base, so only the run-time type can
    // tell. A null or non-field widget gives null, which the helpers below turn into false or an
    // invalid QVariant.
    return dynamic_cast<Field *>(w);
}

QVariant fieldValue(const QWidget *w)
{
    auto *f = dynamic_cast<const Field *>(w);
    return f ? f->fieldValue() : QVariant();
}

bool setFieldValue(QWidget *w, const QVariant &v)
{
    Field *f = asField(w);
    if (!f)
        return false;
    f->setFieldValue(v);
    return true;
}

bool clearField(QWidget *w)
{
    Field *f = asField(w);
    if (!f)
        return false;
    f->clearValue();
    return true;
}

// ---- mask rules

namespace mask {

bool isLiteral(QChar m)
{
    // 9, X, # and ! are entry positions; everything else stands for itself, like the slashes of
    // "99/99/9999".
    return m != QLatin1Char('9') && m != QLatin1Char('X') && m != QLatin1Char('#') && m != QLatin1Char('!');
}

bool accepts(QChar m, QChar c)
{
    switch (m.unicode()) {
    // isDigit() also takes digits of other scripts; the limit of 128 keeps it to 0-9.
    case '9': return c.isDigit() && c.unicode() < 128;
    case '#': return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char(' ') || c == QLatin1Char('+') || c == QLatin1Char('-');
    case 'X':
    // Case is not judged here: the callers turn the character to upper case before asking.
    case '!': return c.isPrint() || c == QLatin1Char(' ');
    default: return c == m;
    }
}

bool templated(const QString &m)
{
    for (QChar c : m)
        if (isLiteral(c))
            return true;
    return false;
}

QString strip(const QString &m, const QString &format, const QString &shown)
{
    // Only with R in the format are the literals left out of the value. Mask "99/99" showing
    // "12/03" gives "1203" with R and "12/03" without.
    if (!format.contains(QLatin1Char('R')) || !templated(m))
        return shown;
    QString out;
    for (int i = 0; i < shown.size(); ++i)
        if (i >= m.size() || !isLiteral(m[i]))
            out += shown[i];
    return out;
}

QString show(const QString &m, const QString &format, const QString &value)
{
    // The reverse of strip(): with R the value fills the entry positions in turn and blanks fill
    // the rest. Mask "99/99/9999" and "1203" give "12/03/    "; characters beyond the last
    // position are dropped.
    if (!format.contains(QLatin1Char('R')) || !templated(m))
        return value;
    QString out;
    int v = 0;
    for (QChar c : m) {
        if (isLiteral(c))
            out += c;
        else
            out += v < value.size() ? value[v++] : QLatin1Char(' ');
    }
    return out;
}

QString qtInputMask(const QString &m, const QString &format)
{
    // Characters with a meaning in Qt's input masks; as literals they need a backslash, or Qt
    // would take them for entry positions or case switches.
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    QString out;
    if (format.contains(QLatin1Char('!')))
        out += QLatin1Char('>');
    for (QChar c : m) {
        switch (c.unicode()) {
        case '9': out += QLatin1Char('0'); break;                 // a digit, not required
        case '#': out += QLatin1Char('#'); break;                 // digit or sign; blank allowed
        case 'X': out += QLatin1Char('x'); break;                 // any; blank allowed
        case '!':
            // ">x!" turns upper case on for this one position and off again. When the whole mask
            // is already upper case a plain "x" is used, as the closing "!" would end the
            // conversion for the positions that follow. Mask "!9" alone becomes ">x!0; ".
            out += format.contains(QLatin1Char('!')) ? QStringLiteral("x") : QStringLiteral(">x!");
            break;
        default:
            if (special.contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    // The part after the semicolon makes a space the blank character, which setValue() and
    // contentEnd() rely on.
    return out + QStringLiteral("; ");
}

} // namespace mask

namespace {

// Position-by-position check for masks without literals; turns case as it goes.
class PositionValidator : public QValidator {
public:
    PositionValidator(const QString &m, bool upper, QObject *parent)
        : QValidator(parent), mask_(m), upper_(upper) {}
    // input is a reference, so the upper-case letters written here reach the edit. Text shorter
    // than the mask, even empty, is Acceptable; too long a text or one wrong character is Invalid
    // and the keystroke is refused.
    State validate(QString &input, int &) const override
    {
        if (!mask_.isEmpty() && input.size() > mask_.size())
            return Invalid;
        for (int i = 0; i < input.size(); ++i) {
            const QChar m = mask_.isEmpty() ? QLatin1Char('X') : mask_[i];
            if (upper_ || m == QLatin1Char('!'))
                input[i] = input[i].toUpper();
            if (!mask::accepts(m, input[i]))
                return Invalid;
        }
        return Acceptable;
    }

private:
    QString mask_;
    bool upper_;
};

QString fit(const QString &m, bool upper, const QString &value)
{
    QString v = value;
    // Cut first, so that m[i] stays in range in the loop.
    if (!m.isEmpty() && v.size() > m.size())
        v.truncate(m.size());
    for (int i = 0; i < v.size(); ++i) {
        const QChar mc = m.isEmpty() ? QLatin1Char('X') : m[i];
        if (upper || mc == QLatin1Char('!'))
            v[i] = v[i].toUpper();
    }
    return v;
}

QString trimRight(const QString &s)
{
    // Only trailing blanks go. Leading ones hold positions: "  34567/24  " becomes "  34567/24".
    int n = int(s.size());
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace

// ---- MaskedEdit

MaskedEdit::MaskedEdit(QWidget *parent) : QLineEdit(parent)
{
    rebuild();
}

MaskedEdit::MaskedEdit(const QString &m, const QString &f, QWidget *parent)
    : QLineEdit(parent), mask_(m), format_(f)
{
    rebuild();
}

void MaskedEdit::setMask(const QString &m)
{
    // Read before mask_ changes, because value() interprets the text through the current mask; it
    // is then laid out again under the new one.
    const QString v = value();
    mask_ = m;
    rebuild();
    setValue(v);
}

void MaskedEdit::setFormat(const QString &f)
{
    const QString v = value();
    format_ = f;
    rebuild();
    setValue(v);
}

bool MaskedEdit::upperAll() const
{
    return format_.contains(QLatin1Char('!'));
}

void MaskedEdit::rebuild()
{
    // Cached here, and value(), setValue() and the cursor handling branch on it, so it must always
    // match mask_.
    templated_ = mask::templated(mask_);
    if (QValidator *old = const_cast<QValidator *>(validator())) {
        // The validator is a child of this widget and would otherwise pile up with each rebuild;
        // it is detached before it is deleted.
        setValidator(nullptr);
        delete old;
    }
    if (templated_) {
        setMaxLength(32767);
        setInputMask(mask::qtInputMask(mask_, format_));
    } else {
        // Cleared before the length is set: while an input mask is active the length follows the
        // mask.
        setInputMask(QString());
        setMaxLength(mask_.isEmpty() ? 32767 : int(mask_.size()));
        setValidator(new PositionValidator(mask_, upperAll(), this));
    }
}

QString MaskedEdit::value() const
{
    // text() leaves out the blank positions of an input mask, which would shift the characters
    // after them; the displayed text keeps each one in its place.
    if (templated_)
        return trimRight(mask::strip(mask_, format_, displayText()));
    return trimRight(text());
}

void MaskedEdit::setValue(const QString &v)
{
    if (templated_) {
        // Qt's setText skips blanks; put the characters in place one by one so
        // that a value with blanks ("  34567/24") keeps its positions.
        QString shown = mask::show(mask_, format_, v);
        setText(QString());
        QString full;
        for (int i = 0; i < mask_.size(); ++i) {
            const QChar m = mask_[i];
            // A value shorter than the mask is filled up with blanks, and the loop's bound drops
            // what is beyond it.
            QChar c = i < shown.size() ? shown[i] : QLatin1Char(' ');
            if (mask::isLiteral(m))
                c = m;
            else if (upperAll() || m == QLatin1Char('!'))
                c = c.toUpper();
            // A character the position refuses becomes a blank instead of shifting the rest:
            // without R, mask "99/99" and value "1a/03" show "1 /03".
            if (!mask::isLiteral(m) && !mask::accepts(m, c))
                c = QLatin1Char(' ');
            full += c;
        }
        // With the blank character ' ', a space is a blank position.
        setText(full);
        setCursorPosition(0);
        return;
    }
    setText(fit(mask_, upperAll(), v));
    setCursorPosition(0);
}

void MaskedEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (format_.contains(QLatin1Char('K'))) {
        selectAll();
        // A mouse press right after the focus places the cursor: select again after it.
        if (e->reason() == Qt::MouseFocusReason) {
            QPointer<MaskedEdit> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && self->hasFocus())
                    self->selectAll();
            });
        }
    } else if (templated_) {
        // Keeps the cursor from starting beyond the typed part, as mousePressEvent() does for
        // clicks.
        setCursorPosition(qMin(cursorPosition(), contentEnd()));
    }
}

int MaskedEdit::contentEnd() const
{
    // The index just after the last filled entry position; literals do not count. "12/  /    "
    // gives 2, an empty field 0.
    const QString shown = displayText();
    int end = 0;
    for (int i = 0; i < shown.size() && i < mask_.size(); ++i)
        if (!mask::isLiteral(mask_[i]) && shown[i] != QLatin1Char(' '))
            end = i + 1;
    return end;
}

void MaskedEdit::mousePressEvent(QMouseEvent *e)
{
    QLineEdit::mousePressEvent(e);
    // A click past what was typed puts the cursor where typing goes on, not
    // beyond blank positions the typing would never reach.
    if (templated_ && !hasSelectedText() && cursorPosition() > contentEnd())
        setCursorPosition(contentEnd());
}

// ---- NumberEdit

NumberEdit::NumberEdit(int width, QWidget *parent)
    : MaskedEdit(QString(qMax(1, width), QLatin1Char('9')), {}, parent), width_(qMax(1, width))
{
    // A mask of 9s only has no literals, so the field runs on the position validator with plain
    // text. The width is at least 1, since an empty mask would mean no limit.
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

qint64 NumberEdit::value() const
{
    // An emptied field reads as 0.
    return text().trimmed().toLongLong();
}

void NumberEdit::setValue(qint64 v)
{
    // Negative values are shown as 0, as the mask has no place for a sign.
    QString s = QString::number(qMax<qint64>(0, v));
    if (s.size() > width_)
        s = s.right(width_);   // never happens with stored values of this width
    setText(s);
}

void NumberEdit::setFieldValue(const QVariant &v)
{
    // A Decimal goes through truncated(); other values go through their text, where blank or
    // non-integer text gives 0.
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        setValue(v.value<Decimal>().truncated());
    else
        setValue(v.toString().trimmed().toLongLong());
}

// ---- AmountEdit

namespace {
class AmountValidator : public QValidator {
public:
    AmountValidator(int digits, int decimals, bool negative, QObject *parent)
        : QValidator(parent)
    {
        // For 5 digits and 2 decimals the pattern is ^\d{0,5}([.,]\d{0,2})?$. Each part may be
        // missing, so half-typed input such as "", "12," or ".5" passes, while "123456" is
        // refused.
        QString re = negative ? QStringLiteral("^-?") : QStringLiteral("^");
        re += QStringLiteral("\\d{0,%1}").arg(digits);
        if (decimals > 0)
            re += QStringLiteral("([.,]\\d{0,%1})?").arg(decimals);
        re += QLatin1Char('$');
        re_.setPattern(re);
    }
    State validate(QString &input, int &) const override
    {
        const QString t = input.trimmed();
        return re_.match(t).hasMatch() ? Acceptable : Invalid;
    }

private:
    QRegularExpression re_;
};
} // namespace

AmountEdit::AmountEdit(QWidget *parent) : AmountEdit(QStringLiteral("99999.99"), QStringLiteral("999999.99"), parent)
{
}

AmountEdit::AmountEdit(const QString &entryPicture, const QString &displayPicture, QWidget *parent)
    : QLineEdit(parent), entry_(entryPicture), display_(displayPicture)
{
    // The value follows what the user types; the program's setText does not change it.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        // Reparsed at each edit, so value() is current before the focus leaves.
        value_ = Decimal::parseOr(t.trimmed(), decimals_, Decimal(0, decimals_));
    });
    rebuild();
}

void AmountEdit::setPictures(const QString &entryPicture, const QString &displayPicture)
{
    entry_ = entryPicture;
    display_ = displayPicture;
    rebuild();
}

void AmountEdit::setAllowNegative(bool on)
{
    negative_ = on;
    rebuild();
}

void AmountEdit::rebuild()
{
    // The entry picture sets the limits: "99999.99" has its point at 5, giving 5 integer digits
    // and 8 - 5 - 1 = 2 decimals. Without a point all characters are integer digits and there are
    // no decimals.
    const int dot = int(entry_.indexOf(QLatin1Char('.')));
    intDigits_ = dot < 0 ? int(entry_.size()) : dot;
    decimals_ = dot < 0 ? 0 : int(entry_.size()) - dot - 1;
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (QValidator *old = const_cast<QValidator *>(validator())) {
        setValidator(nullptr);
        delete old;
    }
    setValidator(new AmountValidator(intDigits_, decimals_, negative_, this));
    // Brought to the new picture's scale before it is shown, so value and text agree.
    value_ = value_.rescaled(decimals_);
    showValue(hasFocus());
}

Decimal AmountEdit::value() const
{
    return value_.rescaled(decimals_);
}

void AmountEdit::setValue(const Decimal &v)
{
    value_ = v.rescaled(decimals_);
    showValue(hasFocus());
}

void AmountEdit::setFieldValue(const QVariant &v)
{
    // The type is tested exactly, so that only a real Decimal takes this branch. An invalid
    // QVariant falls to the last one and sets zero.
    if (v.userType() == qMetaTypeId<Decimal>())
        setValue(v.value<Decimal>());
    else if (v.typeId() == QMetaType::QString)
        setValue(Decimal::parseOr(v.toString(), decimals_, Decimal(0, decimals_)));
    else
        setValue(Decimal(v.toLongLong(), decimals_));
}

void AmountEdit::showValue(bool editing)
{
    // While typing: the plain value ("1234.50"); otherwise through the display picture.
    const QString shown = editing ? value_.format(entry_) : value_.format(display_);
    // setText() does not emit textEdited, so changing the form of the text never feeds back into
    // value_.
    setText(shown.trimmed());
}

void AmountEdit::focusInEvent(QFocusEvent *e)
{
    // Must come before selectAll(), because replacing the text drops the selection.
    showValue(true);
    QLineEdit::focusInEvent(e);
    if (format_.contains(QLatin1Char('K'))) {
        selectAll();
        if (e->reason() == Qt::MouseFocusReason) {
            QPointer<AmountEdit> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self && self->hasFocus())
                    self->selectAll();
            });
        }
    }
}

void AmountEdit::focusOutEvent(QFocusEvent *e)
{
    // The base class goes first: it emits editingFinished, and slots connected to it still see the
    // text as typed.
    QLineEdit::focusOutEvent(e);
    // A context menu takes the focus only for a moment; replacing the text then would lose the
    // selection its commands work on.
    if (e->reason() != Qt::PopupFocusReason)
        showValue(false);
}

// ---- DateEdit

namespace {
// Day, month and year from "dd/mm/yyyy" (blanks inside a part allowed); the
// year must have four digits.
QDate parseDate(const QString &shown, bool *empty)
{
    // Digits alone decide emptiness, so the bare slashes of "  /  /    " count as an empty date,
    // not a wrong one.
    QString digits;
    for (QChar c : shown)
        if (c.isDigit())
            digits += c;
    *empty = digits.isEmpty();
    if (*empty)
        return {};
    const QStringList parts = shown.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool ok1 = false, ok2 = false, ok3 = false;
    const QString y = parts[2].trimmed();
    const int d = parts[0].trimmed().toInt(&ok1);
    const int m = parts[1].trimmed().toInt(&ok2);
    const int yr = y.toInt(&ok3);
    // The year needs four characters and a value from 1000 up: "24" and "0024" are both refused,
    // as is a year with a blank inside.
    if (!ok1 || !ok2 || !ok3 || y.size() != 4 || yr < 1000)
        return {};
    return QDate(yr, m, d);   // invalid when the day does not exist
}
} // namespace

DateEdit::DateEdit(QWidget *parent) : MaskedEdit(QStringLiteral("99/99/9999"), {}, parent) {}

QDate DateEdit::value() const
{
    bool empty = false;
    // A null date comes back both for an empty field and for a wrong one; isEmpty() and
    // isValidInput() tell them apart.
    const QDate d = parseDate(displayText(), &empty);
    return d.isValid() ? d : QDate();
}

void DateEdit::setValue(const QDate &d)
{
    MaskedEdit::setValue(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
}

bool DateEdit::isEmpty() const
{
    bool empty = false;
    parseDate(displayText(), &empty);
    return empty;
}

bool DateEdit::isValidInput() const
{
    bool empty = false;
    const QDate d = parseDate(displayText(), &empty);
    // An empty date passes: "31/02/2024" is a problem, a blank field is not.
    return empty || d.isValid();
}

void DateEdit::setFieldValue(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        // Text is taken as ISO: "2024-03-12" shows as "12/03/2024". Text that is not an ISO date
        // blanks the field.
        const QString s = v.toString().trimmed();
        setValue(s.isEmpty() ? QDate() : QDate::fromString(s, Qt::ISODate));
    } else {
        setValue(v.toDate());
    }
}

QString DateEdit::problem() const
{
    return isValidInput() ? QString() : invalidMessage();
}

// ---- PasswordEdit

PasswordEdit::PasswordEdit(const QString &m, const QString &f, QWidget *parent) : MaskedEdit(m, f, parent)
{
    setEchoMode(QLineEdit::Password);
    // "*" for each character, as the users know it (the style's default is a bullet).
    setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

// ---- OptionGroup

namespace {
// Qt puts the option that receives the focus in the Tab order (and takes the
// others out): an option the form keeps out of it stays out, clicked or not.
class OptionButton : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        // Collected before the base handler runs, since that handler is what changes the policies;
        // afterwards it would be too late to know which options were kept out. A button without a
        // group looks only at itself.
        const QList<QAbstractButton *> group = this->group() ? this->group()->buttons()
                                                             : QList<QAbstractButton *>{this};
        QList<QAbstractButton *> outside;
        for (QAbstractButton *b : group)
            if (!(b->focusPolicy() & Qt::TabFocus))
                outside << b;
        QRadioButton::focusInEvent(e);
        // Only the Tab bit is removed, so the option can still be clicked into.
        for (QAbstractButton *b : outside)
            b->setFocusPolicy(Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
    }
};
} // namespace

OptionGroup::OptionGroup(QWidget *parent) : QWidget(parent), group_(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // A change of choice toggles two buttons, one off and one on; reporting only the latter
        // gives one signal per change.
        if (on)
            emit valueChanged(values_.value(id));
    });
}

QRadioButton *OptionGroup::addOption(const QString &name, const QString &caption, const QVariant &value)
{
    auto *b = new OptionButton(caption, this);
    b->setObjectName(name);
    // The id is the index the value is about to take in values_, so this must come before the
    // append. value(), setValue() and options() all rely on ids running from 0 in step with that
    // list.
    group_->addButton(b, int(values_.size()));
    values_ << value;
    if (auto *l = qobject_cast<QHBoxLayout *>(layout()))
        l->addWidget(b);
    return b;
}

QList<QRadioButton *> OptionGroup::options() const
{
    QList<QRadioButton *> out;
    for (int i = 0; i < values_.size(); ++i)
        out << static_cast<QRadioButton *>(group_->button(i));
    return out;
}

QVariant OptionGroup::value() const
{
    const int id = group_->checkedId();
    // checkedId() is -1 when nothing is chosen, which gives an invalid QVariant.
    return id >= 0 ? values_.value(id) : QVariant();
}

void OptionGroup::setValue(const QVariant &v)
{
    for (int i = 0; i < values_.size(); ++i) {
        // Texts also match without their outer blanks, so "A  " from a padded column finds the
        // option "A". The first match wins.
        const bool same = values_[i] == v
            || (values_[i].typeId() == QMetaType::QString && v.typeId() == QMetaType::QString
                && values_[i].toString().trimmed() == v.toString().trimmed());
        if (same) {
            group_->button(i)->setChecked(true);
            return;
        }
    }
    // No option has the value: none chosen.
    group_->setExclusive(false);
    for (QAbstractButton *b : group_->buttons())
        b->setChecked(false);
    group_->setExclusive(true);
}

void OptionGroup::clearValue()
{
    // Clearing goes back to the first option, not to none chosen; a group without options is left
    // alone.
    if (!values_.isEmpty())
        group_->button(0)->setChecked(true);
}

// ---- CheckField

CheckField::CheckField(const QString &caption, QWidget *parent) : QCheckBox(caption, parent) {}

void CheckField::setValue(const QString &sn)
{
    // "S" and " s " check the box; any other text, including an empty one, unchecks it.
    setChecked(sn.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0);
}

void CheckField::setFieldValue(const QVariant &v)
{
    // A bool must not go through its text: "true" is not "S" and would uncheck the box.
    if (v.typeId() == QMetaType::Bool)
        setChecked(v.toBool());
    else
        setValue(v.toString());
}

} // namespace zrm

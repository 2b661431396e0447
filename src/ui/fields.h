#pragma once
// Field widgets: the masks and formats the forms use, with typed values.
//
// Masks, one character per position:
//   "9" a digit; "X" any character; "#" a digit, a blank or a sign (+ -);
//   "!" any character, turned to upper case; any other character is a literal
//   shown in its place and skipped by the cursor ("/" in "#######/99").
// Formats: "K" selects the whole content when the field receives the focus;
//   "!" turns every letter to upper case as it is typed; "R" shows the mask's
//   literals but leaves them out of the value.
//
//   auto *xcodigo = new zrm::NumberEdit(2, this);       // mask "99", a number
//   xcodigo->setFormat("K");
//   auto *xnome = new zrm::MaskedEdit(QString(50, 'X'), {}, this);
//   auto *xcod = new zrm::MaskedEdit("XXX", "K!", this);
//   auto *anilha = new zrm::MaskedEdit("#######/99", {}, this);   // value "1234567/24"
//   auto *xquota = new zrm::AmountEdit(this);          // "99999.99" in, "999999.99" out
//   auto *xdata = new zrm::DateEdit(this);             // dd/mm/yyyy, empty allowed
//   zrm::setFieldValue(xquota, t.value("quota"));      // by column kind
//
// Every field implements zrm::Field, so a form can fill and read its fields
// from a table row by column kind (text QString, number qint64, amount
// zrm::Decimal, date QDate — null for the empty date —, "S"/"N" QString).
#include "platform/decimal.h"
#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

class QRadioButton;
class QButtonGroup;

namespace zrm {

// Typed access common to every field.
class Field {
public:
    virtual ~Field() = default;
    virtual QVariant fieldValue() const = 0;
    // Accepts the value a zrm::Table gives for the column (or a compatible one).
    virtual void setFieldValue(const QVariant &value) = 0;
    // The value of a new row: blank text, 0, the empty date, unchecked.
    virtual void clearValue() = 0;
    // Non-empty when the content cannot be left as it is (an impossible date):
    // the Form shows it and keeps the focus on the field.
    virtual QString problem() const { return {}; }
};

Field *asField(QWidget *w);                         // nullptr when w is no field
QVariant fieldValue(const QWidget *w);              // invalid when w is no field
bool setFieldValue(QWidget *w, const QVariant &value);
bool clearField(QWidget *w);

// The mask rules, for the edit and for tests.
namespace mask {
// Whether mask character m is a literal (not 9 X # !).
bool isLiteral(QChar m);
// Whether c may stand at a position of mask character m.
bool accepts(QChar m, QChar c);
// Whether the mask has literals (it is then edited as a fixed template).
bool templated(const QString &mask);
// The value kept from a shown text: without the literals when the format has "R".
QString strip(const QString &mask, const QString &format, const QString &shown);
// The text shown for a value: literals put in their places when the format
// has "R"; otherwise the value as it is (it holds them).
QString show(const QString &mask, const QString &format, const QString &value);
// Qt's input-mask form of a templated mask.
QString qtInputMask(const QString &mask, const QString &format);
} // namespace mask

// A text box with a mask and a format. Without a mask it takes any text.
class MaskedEdit : public QLineEdit, public Field {
    Q_OBJECT
public:
    explicit MaskedEdit(QWidget *parent = nullptr);
    MaskedEdit(const QString &mask, const QString &format = {}, QWidget *parent = nullptr);

    void setMask(const QString &mask);
    QString mask() const { return mask_; }
    void setFormat(const QString &format);
    QString format() const { return format_; }
    // Shorthand for a mask of n "X": n characters of any kind.
    void setWidthChars(int n) { setMask(QString(n, QLatin1Char('X'))); }

    // The stored form of the content: literals left out under "R"; trailing
    // blanks removed (texts are padded by the table layer).
    QString value() const;
    void setValue(const QString &value);

    QVariant fieldValue() const override { return value(); }
    void setFieldValue(const QVariant &v) override { setValue(v.toString()); }
    void clearValue() override { setValue(QString()); }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    bool upperAll() const;
    // Where typing goes on in a template: just after the last character typed.
    int contentEnd() const;

private:
    void rebuild();
    QString mask_;
    QString format_;
    bool templated_ = false;    // the mask has literals: fixed template editing
};

// A whole number through a mask of `width` "9" (e.g. "99999"), right-aligned.
class NumberEdit : public MaskedEdit {
    Q_OBJECT
public:
    explicit NumberEdit(int width = 5, QWidget *parent = nullptr);
    int width() const { return width_; }
    qint64 value() const;               // an empty field is 0
    void setValue(qint64 v);
    QVariant fieldValue() const override { return value(); }
    void setFieldValue(const QVariant &v) override;
    void clearValue() override { setValue(0); }

private:
    int width_;
};

// An amount: typed through the entry picture ("99999.99": five digits, two
// decimals; "," is taken for "." as the keyboard gives it) and shown through the
// display picture ("999999.99", right-aligned) while the field does not have the
// focus. The value is a zrm::Decimal at the picture's decimals.
class AmountEdit : public QLineEdit, public Field {
    Q_OBJECT
public:
    explicit AmountEdit(QWidget *parent = nullptr);
    AmountEdit(const QString &entryPicture, const QString &displayPicture, QWidget *parent = nullptr);

    void setPictures(const QString &entryPicture, const QString &displayPicture);
    void setFormat(const QString &format) { format_ = format; }   // "K"
    void setAllowNegative(bool on);
    int decimals() const { return decimals_; }

    Decimal value() const;
    void setValue(const Decimal &v);

    QVariant fieldValue() const override { return QVariant::fromValue(value()); }
    void setFieldValue(const QVariant &v) override;
    void clearValue() override { setValue(Decimal(0, decimals_)); }

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    void showValue(bool editing);
    void rebuild();
    Decimal value_;
    QString entry_ = QStringLiteral("99999.99");
    QString display_ = QStringLiteral("999999.99");
    QString format_ = QStringLiteral("K");
    int intDigits_ = 5;
    int decimals_ = 2;
    bool negative_ = false;
};

// A date, day/month/year with four-digit years ("99/99/9999"); the empty date is
// allowed. A date that does not exist (31/02/2024, a partly typed date) is
// refused when the user leaves the field: the Form shows "Data inválida." and
// keeps the focus on it; value() reads it as the empty date meanwhile.
class DateEdit : public MaskedEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
    QDate value() const;                // null for empty (or invalid) content
    void setValue(const QDate &d);      // null: the empty date
    bool isEmpty() const;               // nothing typed
    bool isValidInput() const;          // empty or a real date

    QVariant fieldValue() const override { return value(); }
    void setFieldValue(const QVariant &v) override;
    void clearValue() override { setValue(QDate()); }
    QString problem() const override;

    static QString invalidMessage() { return QStringLiteral("Data inválida."); }
};

// A password: shows "*" for each character typed.
class PasswordEdit : public MaskedEdit {
    Q_OBJECT
public:
    explicit PasswordEdit(const QString &mask = {}, const QString &format = {}, QWidget *parent = nullptr);
};

// An option group: radio buttons, each with the value it stands for.
class OptionGroup : public QWidget, public Field {
    Q_OBJECT
public:
    explicit OptionGroup(QWidget *parent = nullptr);
    // Adds a radio button named `name` ("option1") with its caption and value;
    // laid out in a row unless the form places the buttons itself.
    QRadioButton *addOption(const QString &name, const QString &caption, const QVariant &value);
    QList<QRadioButton *> options() const;
    QVariant value() const;             // invalid when none is chosen
    void setValue(const QVariant &v);   // none chosen when no option has it

    QVariant fieldValue() const override { return value(); }
    void setFieldValue(const QVariant &v) override { setValue(v); }
    void clearValue() override;         // the first option

signals:
    void valueChanged(const QVariant &value);

private:
    QButtonGroup *group_;
    QList<QVariant> values_;
};

// A check box held as "S" (checked) / "N".
class CheckField : public QCheckBox, public Field {
    Q_OBJECT
public:
    explicit CheckField(const QString &caption = {}, QWidget *parent = nullptr);
    QString value() const { return isChecked() ? QStringLiteral("S") : QStringLiteral("N"); }
    void setValue(const QString &sn);   // "S" (any case) checks; anything else unchecks

    QVariant fieldValue() const override { return value(); }
    void setFieldValue(const QVariant &v) override;
    void clearValue() override { setChecked(false); }
};

} // namespace zrm

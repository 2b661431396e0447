/*
 * Holds the helpers the dues forms share: SQL fragments that format stored values for a grid, the
 * test of a category's mark, payment numbering, the paid and unpaid tests, and button creation.
 */
#include "forms/accounts/dues_common.h"

#include "platform/db.h"
#include "platform/keys.h"
#include "platform/table.h"
#include "ui/maintenance.h"

#include <QPushButton>

namespace zrm::dues {

QString sqlAmount(const QString &column)
{
    // The sign is written apart because integer division drops it: -50 gives 0 and 50, shown as
    // "-0.50".
    const QString c = QLatin1Char('"') + column + QLatin1Char('"');
    return QStringLiteral("(CASE WHEN %1 < 0 THEN '-' ELSE '' END || printf('%d.%02d', abs(%1) / 100, abs(%1) % 100))")
        .arg(c);
}

// Expects yyyy-mm-dd text: "2024-03-05" becomes "05/03/2024". Without the empty case an unpaid row
// would show "//".
QString sqlDate(const QString &column)
{
    const QString c = QLatin1Char('"') + column + QLatin1Char('"');
    return QStringLiteral("(CASE WHEN %1 = '' THEN '' ELSE substr(%1, 9, 2) || '/' || substr(%1, 6, 2) || '/' || "
                          "substr(%1, 1, 4) END)")
        .arg(c);
}

bool categoryPays(Table &categ, qint64 codigo)
{
    return categ.seek(keys::str(codigo, 3)) && categ.text(QStringLiteral("paga")).trimmed() == QLatin1String("S");
}

qint64 nextDoc(Db &db, const QString &table)
{
    const QVariant v =
        db.scalar(QStringLiteral("SELECT MAX(\"doc_pag\") FROM ") + db.ref(table) + QStringLiteral(" WHERE \"_deleted\" = 0"));
    // MAX over no rows is NULL, so numbering starts at 1.
    const qint64 top = v.isValid() && !v.isNull() ? v.toLongLong() : 0;
    return qMax<qint64>(top, 0) + 1;
}

// A row with just one half filled is neither unpaid nor paid.
bool unpaid(qint64 docPag, const QDate &dataPag) { return docPag == 0 && !dataPag.isValid(); }
bool paid(qint64 docPag, const QDate &dataPag) { return docPag > 0 && dataPag.isValid(); }

QPushButton *button(const QString &name, const QString &caption, const QString &picture, QWidget *parent)
{
    QPushButton *b = pictureButton(name, caption, picture, parent);
    b->setFocusPolicy(Qt::ClickFocus);
    b->setMinimumWidth(92);
    return b;
}

} // namespace zrm::dues

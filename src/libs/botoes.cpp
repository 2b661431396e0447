/*
 * Builds the desktop toolbar from one table, layout(). The constructor walks it in order, turning
 * an entry without a form into a separator and any other into an action that passes its form name
 * to the `open` callback. Adding a button therefore means adding a table entry.
 */
#include "libs/botoes.h"

#include "platform/paths.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

namespace zrm {

QString Botoes::duesPicture() { return QStringLiteral("quotas_peq.bmp"); }

const QList<Botoes::Button> &Botoes::layout()
{
    // Built once, on the first call, so the returned reference stays valid for the whole run. The
    // entries written as {} have an empty form name and become separators.
    static const QList<Button> buttons = {
        {QStringLiteral("list_peq.bmp"), QStringLiteral("Fichas de Sócios"), QStringLiteral("tconcorr")},
        {duesPicture(), QStringLiteral("Quotas do Clube"), QStringLiteral("quotas")},
        {duesPicture(), QStringLiteral("Quotas Federativas"), QStringLiteral("quotasf")},
        {duesPicture(), QStringLiteral("Seguro Desportivo"), QStringLiteral("quotass")},
        {},
        {QStringLiteral("sit_peq.bmp"), QStringLiteral("Conta Corrente de Sócio"), QStringLiteral("cp_socio")},
        {QStringLiteral("sit_peq.bmp"), QStringLiteral("Custos e Proveitos do Clube"), QStringLiteral("cp_geral")},
        {}, {}, {}, {},
    };
    return buttons;
}

namespace {
QIcon picture(const QString &name)
{
    const QString file = paths::resolve(paths::inProgram(QStringLiteral("bitmaps/") + name));
    QPixmap pm(file);
    // Stops here for a picture that cannot be loaded, as there is no corner pixel to read; the
    // action then has no icon.
    if (pm.isNull())
        return {};
    // Bitmaps of this kind paint their background in the corner colour.
    const QImage img = pm.toImage();
    if (!img.hasAlphaChannel()) {
        const QColor corner = img.pixelColor(0, 0);
        // Every pixel of the corner colour turns transparent, also inside the drawing. Pictures
        // with their own alpha channel are left alone.
        pm.setMask(pm.createMaskFromColor(corner, Qt::MaskInColor));
    }
    return QIcon(pm);
}
} // namespace

Botoes::Botoes(std::function<void(const QString &)> open, std::function<bool(const QString &)> available,
               QWidget *parent)
    : QToolBar(QStringLiteral("Toolbar"), parent)
{
    setObjectName(QStringLiteral("botoes"));
    setWindowTitle(QStringLiteral("Toolbar"));
    setFloatable(true);
    setMovable(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(24, 24));
    for (const Button &b : layout()) {
        if (b.form.isEmpty()) {
            addSeparator();
            continue;
        }
        auto *a = new QAction(picture(b.picture), QString(), this);
        a->setToolTip(b.tooltip);
        a->setObjectName(QStringLiteral("acao_") + b.form);
        // Without an `available` callback all the buttons are enabled.
        a->setEnabled(!available || available(b.form));
        const QString form = b.form;
        // The callback and the name are captured by copy, because they are used long after the
        // constructor has returned.
        connect(a, &QAction::triggered, this, [open, form] {
            if (open)
                open(form);
        });
        addAction(a);
        // The toolbar creates the button when the action is added, so it can only be named
        // afterwards; button() searches by this name.
        if (auto *tb = qobject_cast<QToolButton *>(widgetForAction(a))) {
            tb->setObjectName(QStringLiteral("botao_") + b.form);
            tb->setToolTip(b.tooltip);
        }
    }
}

QToolButton *Botoes::button(const QString &form) const
{
    return findChild<QToolButton *>(QStringLiteral("botao_") + form);
}

} // namespace zrm

/*
 * Asks for one line of text in a modal box built by hand, unless an answerer is installed: then
 * the question goes to it and no window is made. The controls are stacked from the top, each
 * placed under the bottom edge of the one before, so their geometry must be set in this order. The
 * caller's string is written only after the box was accepted.
 */
#include "platform/ui/InputQuery.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

namespace {

// The line edit's password echo shows this style's character.
class HashMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return '#';
        // With no delay a typed character is masked at once, even where the platform style would
        // show it for a moment.
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

bool InputQueryEx(const QString& caption, const QString& prompt, QString& value, bool masked)
{
    if (ui::Answerer* a = ui::answerer()) return a->input(caption, prompt, value, masked);

    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    QDialog dlg(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dlg.setObjectName(QStringLiteral("InputQueryEx"));
    dlg.setWindowTitle(caption);

    // Sizes in dialog units: W is the average width of the letters, H the font height.
    const QFontMetrics fm(dlg.font());
    const int W = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const int H = fm.height();
    // Multiplied before dividing to keep the fraction: with W = 7, dx(50) is 350 / 4 = 87.
    auto dx = [W](int units) { return units * W / 4; };
    auto dy = [H](int units) { return units * H / 8; };

    auto* label = new QLabel(prompt, &dlg);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    // A long prompt wraps and makes the label taller, which pushes down all that follows.
    label->setGeometry(dx(8), dy(8), dx(164), label->heightForWidth(dx(164)));

    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(255);
    if (masked) {
        auto* style = new HashMaskStyle;
        // setStyle takes no ownership, so the edit is made the style's parent and deletes it.
        style->setParent(edit);
        edit->setStyle(style);
        edit->setEchoMode(QLineEdit::Password);
    }
    edit->setText(value);
    edit->selectAll();
    // QRect::bottom() is the last row inside the rectangle; 1 more is the first free one.
    edit->setGeometry(dx(8), label->geometry().bottom() + 1 + 5, dx(164), edit->sizeHint().height());

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto* ok = new QPushButton(QStringLiteral("确定"), &dlg);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setDefault(true);
    ok->setGeometry(dx(38), buttonTop, dx(50), dy(14));
    auto* cancel = new QPushButton(QStringLiteral("取消"), &dlg);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(dx(92), buttonTop, dx(50), dy(14));
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);

    dlg.setFixedSize(dx(180), buttonTop + dy(14) + 13);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect r(QPoint(), dlg.size());
        r.moveCenter(screen->availableGeometry().center());
        dlg.move(r.topLeft());
    }
    edit->setFocus();

    if (ui::execDialog(&dlg) != QDialog::Accepted) return false;
    value = edit->text();
    return true;
}

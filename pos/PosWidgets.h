#pragma once
#include "platform/ui/LineGrid.h"
#include <QDate>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QTreeWidget>
#include <functional>
#include <type_traits>

class QLabel;
class QTimer;

// Pieces both cash desks show: the top strip, the held-bill tree and a line grid whose footer
// the desk computes itself.
namespace pos::widgets {

// Runs a desk action. A database error (the connection lost, say) ends the action with its
// message shown, and what the cashier typed stays on the screen: Qt must not see the throw.
void guarded(const std::function<void()>& action);
// A slot running f guarded; f takes all of the signal's arguments, or none.
template <class F>
auto guardedSlot(F f)
{
    return [f](auto&&... args) {
        guarded([&] {
            if constexpr (std::is_invocable_v<F, decltype(args)...>) f(args...);
            else f();
        });
    };
}

// A desk centred on its screen's free area, its title bar included: over a parent placed low,
// its key strip would fall under the task bar.
void centerOnScreen(QWidget* desk);

// "张三 2026年12月12日 星期六 ": the operator and the day as the top strip shows them.
QString operatorAndDay(const QString& operatorName, const QDate& day);

// The strip above a desk: a scrolling welcome text (RzMarqueeStatus3) at the left, the caption,
// and the operator and day (Lbl_oper) at the right.
class TopStrip : public QFrame {
    Q_OBJECT
public:
    TopStrip(const QString& caption, QWidget* parent = nullptr);
    void setWelcome(const QString& text);           // "欢迎光临 " + site name
    QString welcome() const { return m_welcome; }
    void setOperatorAndDay(const QString& text);
    QLabel* RzMarqueeStatus3 = nullptr;
    QLabel* Lbl_oper = nullptr;

private:
    void step();
    QString m_welcome;
    int m_offset = 0;
    QTimer* m_timer = nullptr;
};

// The held bills: one root, one child per bill number, newest first.
class HeldBillTree : public QTreeWidget {
    Q_OBJECT
public:
    HeldBillTree(const QString& rootText, QWidget* parent = nullptr);
    void setNumbers(const QStringList& numbers);
    QTreeWidgetItem* root() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    // The node of that number (caseless), or nullptr.
    QTreeWidgetItem* node(const QString& number) const;
signals:
    // A click on a bill node (not the root).
    void billClicked(const QString& number);

private:
    QString m_rootText;
};

// A LineGrid whose footer shows the texts the desk sets (the desk's totals leave out lines
// without goods); "合计:" stays in the first column.
class FooterLineGrid : public LineGrid {
    Q_OBJECT
public:
    using LineGrid::LineGrid;
    void setFooterTexts(const QHash<QString, QString>& texts);

protected:
    QString footerCell(int c) const override;

private:
    QHash<QString, QString> m_footer;
};

// A member's name where a desk or its dialog shows it: the label's size never follows the
// name (a long one would widen the window past the screen); a name wider than the label is
// shown cut with "…". text() stays the whole name.
class NameLabel : public QLabel {
    Q_OBJECT
public:
    explicit NameLabel(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text as painted at the label's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

}

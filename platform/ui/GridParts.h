#pragma once
#include "platform/ui/GridColumn.h"
#include <QHeaderView>
#include <QTableView>
#include <QWidget>
#include <functional>


// Pieces the two grids share: the title header with merged multi-level titles and sort
// markers, and the footer strip under the table.
namespace ui::detail {

class GroupHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GroupHeader(QWidget* parent);
    // Title of each logical column ("a|b").
    void setTitles(const QStringList& titles);
    // Sort marker: column and order, column -1 for none.
    void setMarker(int column, Qt::SortOrder order);
    int levels() const { return m_levels; }
    QSize sizeHint() const override;
protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override;
private:
    QStringList parts(int logical) const;
    // A title level's top and height: each level as high as its longest title in lines ("a\nb").
    int levelTop(int level, const QRect& rect) const;
    int levelHeight(int level, const QRect& rect) const;
    QStringList m_titles;
    int m_levels = 1;
    QList<int> m_lines{1};          // lines of text per level
    int m_markCol = -1;
    Qt::SortOrder m_markOrder = Qt::AscendingOrder;
};

// A row of footer texts drawn under the table, aligned with the columns and scrolling with them.
class FooterStrip : public QWidget {
    Q_OBJECT
public:
    FooterStrip(QTableView* view, std::function<QString(int)> text, std::function<bool(int)> numeric);
    void setFrozen(QTableView* frozen, int count) { m_frozen = frozen; m_frozenCount = count; update(); }
    int preferredHeight() const;
    // The text as drawn in its cell.
    QString shownText(int logical) const;
protected:
    void paintEvent(QPaintEvent*) override;
private:
    QTableView* m_view;
    QTableView* m_frozen = nullptr;
    int m_frozenCount = 0;
    std::function<QString(int)> m_text;
    std::function<bool(int)> m_numeric;
};

// The table view both grids build on: the merged-title header and the footer strip below
// the rows (inside the frame, above the horizontal scroll bar).
class GridViewBase : public QTableView {
    Q_OBJECT
public:
    explicit GridViewBase(QWidget* parent);
    void setFooterVisible(bool on);
    bool footerVisible() const { return m_footerOn; }
    GroupHeader* groupHeader() const { return m_header; }
    // How often the grid has laid itself out; tests use it to see that the layout comes to rest.
    int layoutPasses() const { return m_layoutPasses; }
protected:
    virtual QString footerCell(int column) const = 0;
    virtual bool numericColumn(int column) const = 0;
    void updateGeometries() override;
    void refreshFooter();
    FooterStrip* footer() const { return m_footer; }
private:
    GroupHeader* m_header;
    FooterStrip* m_footer;
    bool m_footerOn = false;
    bool m_inGeometry = false;
    int m_layoutPasses = 0;
};

} // namespace ui::detail

#pragma once
#include "pos/CheckoutEntry.h"
#include <QImage>
#include <QTabWidget>

Q_DECLARE_METATYPE(pos::checkout::Tile)

class QListWidget;
class QListWidgetItem;

// The item tiles of the checkout desk: up to three pages "首页", "中间页" and "尾页" of large
// icons 135 × 74 apart, the tabs shown only while more than one page is in use. A tile shows
// the picture of its kind (BackImg/背景图.png, or 背景图2.png for a special price), its price at
// (90, 10) and its name at (10, 45).
class CheckoutTiles : public QTabWidget {
    Q_OBJECT
public:
    explicit CheckoutTiles(QWidget* parent = nullptr);

    QListWidget* AdvLV1 = nullptr;
    QListWidget* AdvLV2 = nullptr;
    QListWidget* AdvLV3 = nullptr;

    // Rebuilds the pages; the first page comes to the front.
    void setPages(const pos::checkout::TilePages& pages);
    const pos::checkout::TilePages& pages() const { return m_pages; }
    void clearTiles();
    // Pages shown (1 to 3).
    int visiblePages() const;
    // The tile drawn by the list item.
    static pos::checkout::Tile tileOf(const QListWidgetItem* item);
    // The price as a tile draws it ("#00.##").
    static QString priceText(Fixed price);

signals:
    void tileClicked(const pos::checkout::Tile& tile);

private:
    QListWidget* makeList(const char* name, const QString& caption);
    pos::checkout::TilePages m_pages;
    QImage m_pictures[2];
};

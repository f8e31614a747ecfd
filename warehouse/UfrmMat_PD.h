#pragma once
#include "warehouse/StoreDocWindow.h"

#include <QDate>
#include <optional>

class QLabel;
class QToolButton;

// "商品盘点单": a member of the goods-document window over the one-warehouse documents, with
// "差错" (the counts against the book stock) and "调整" (the differences into a profit-and-loss
// document).
class TfrmMat_PD : public StoreDocWindow {
    Q_OBJECT
public:
    explicit TfrmMat_PD(QWidget* parent = nullptr);

    void SpeedButtonChaClick();
    void ToolBtn_tzClick();

    QToolButton* SpeedButtonCha;
    QToolButton* ToolBtn_tz;

    QLabel* PnlShow;   // "正在处理数据,请稍等......" while 差错 runs

private:
    void commandsFollowState();
    void hideAdjustment();
    class QAction* m_tzAction = nullptr;   // 调整's place on the tool bar
    // What the last 差错 found, kept apart from the grid: 调整 writes these, whatever the grid
    // shows by then.
    struct Differences {
        QString lsh, store, storeName;
        QDate day;
        QList<goodsdoc::GoodsLine> lines;
        goodsdoc::LinesView view;   // the view the differences replaced
    };
    std::optional<Differences> m_differences;
};

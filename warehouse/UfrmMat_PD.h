#pragma once
#include "warehouse/StoreDocWindow.h"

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

private:
    void commandsFollowState();
    class QAction* m_tzAction = nullptr;   // 调整's place on the tool bar
};

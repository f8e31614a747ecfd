#pragma once
#include "families/chooser/ListChooser.h"

class QTableWidget;

// Several weekdays: Edit0 returns their numbers (星期日 1 … 星期六 7) as "2, 4", Edit2 their
// names as "星期一,星期三", both in week order. No Picked: an empty Edit2 means no choice.
class TFrmBweekQ : public TChooserDialog {
    Q_OBJECT
public:
    explicit TFrmBweekQ(QWidget* parent = nullptr);
    static ListChooserDesc descriptor();
    QTableWidget* StringGrid2;
    QLineEdit* Edit0;
    QLineEdit* Edit2;

protected:
    void confirm() override;
};

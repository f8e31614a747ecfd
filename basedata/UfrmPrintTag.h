#pragma once
#include "basedata/HangTags.h"
#include <QWidget>

class LineGrid;
class QDialog;
class QLineEdit;
class QToolButton;

// Hang tags: the goods and the number of tags each, printed by the label program on the label
// template chosen in TFrmDP_BQ.
class TfrmPrintTag : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPrintTag(QWidget* parent = nullptr);

    // A row of the goods multi-chooser's pick list.
    struct PickedGoods {
        QString matno, matname, gg, unit, price;
    };

    QLineEdit* Edt_qdname = nullptr;    // label name
    QLineEdit* Edt_wjmc = nullptr;      // template file
    LineGrid* AdvstGrid1 = nullptr;
    QToolButton* Tbtn_bq = nullptr;
    QToolButton* SpeedButtonprint = nullptr;

    // The rows of the goods multi-chooser's pick list (StringGrid2), found by their titles.
    static QList<PickedGoods> pickList(QDialog* chooser);

public slots:
    void Tbtn_bqClick();
    void PrintTags(devices::LabelMode mode);
    void DesignTemplate();
    // The goods multi-chooser for the current line.
    void AddGoodsLines();
    // Picked goods into the lines from the current one on; stops at a code another line has.
    void addPickedGoods(const QList<TfrmPrintTag::PickedGoods>& picks);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<basedata::hangtags::TagLine> tagLines() const;
    bool mayPrint() const;
    void codeEntered(int line);
    void refuseCode(int line, int other);
    void fillGoods(int line, const basedata::hangtags::Goods& g);
    void showOutcome(const QString& message, bool plain);

    bool m_filling = false;     // lines being filled by code, not typed
};

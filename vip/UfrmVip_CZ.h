#pragma once
#include "vip/VipRecharge.h"
#include <QSqlRecord>
#include <QWidget>

class CardPanel;
class QComboBox;
class QLineEdit;
class ResultGrid;

// "VIP充值": amount and gift onto an issued card at a site, with its receipt and the card's
// recharge history.
class TfrmVip_CZ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVip_CZ(QWidget* parent = nullptr);

    CardPanel* Panel = nullptr;
    QLineEdit* Edt_kah = nullptr;       // the card to read
    QComboBox* DBlcPayno = nullptr;     // pay method code
    QLineEdit* Edt_payna = nullptr;
    QLineEdit* Edt_addje = nullptr;
    QLineEdit* Edt_zsje = nullptr;
    QLineEdit* EdtDept_no = nullptr;    // recharge site
    QLineEdit* EdtDept_name = nullptr;
    ResultGrid* DBGridEh1 = nullptr;    // 充值记录明细
    QString operTime() const { return m_operTime; }

public slots:
    void LookUp();                      // Enter in the card number
    void SpeedButtonAddClick();         // 充值
    void ToolButton1Click();            // 明细
    void ToolButton2Click();            // 打印
    void ToolButton3Click();            // 导出

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void clearCard();
    void clearPanel();
    void showOperator();
    void recharge(const vip::recharge::Recharge& r);
    // While the recharge's outcome is unknown its inputs take no change: 充值 tries the same
    // recharge again, closing asks the server first.
    void setDoubted(std::optional<vip::recharge::Recharge> r);
    QString m_operTime;                 // the business day of the card read
    bool m_cardEdited = false;          // the card number changed since it was last read
    std::optional<vip::recharge::Recharge> m_doubted;
};

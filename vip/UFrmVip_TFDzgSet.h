#pragma once
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The placement dialog: the site and one card or a range (from the tool bar) or the cards of the
// list. After "确定" Picked is 1 and placement() says what to do.
class TFrmVip_TFDzgSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVip_TFDzgSet(QWidget* parent = nullptr);
    QString PlaceMode = QStringLiteral("1");    // "1" place, "0" recover
    QString RangeMode;                          // "1": the range and both boxes can be used
    quint8 Picked = 0;

    QLineEdit* Edt_cardid = nullptr;
    QLineEdit* Edt_counterno = nullptr;
    QLineEdit* Edt_countername = nullptr;
    QLineEdit* Edt_begin = nullptr;
    QLineEdit* Edt_end = nullptr;
    QCheckBox* CheckBox1 = nullptr;     // 单卡
    QCheckBox* CheckBox2 = nullptr;     // 批量
    QPushButton* BitBtn1 = nullptr;     // 确定
    QPushButton* BitBtn2 = nullptr;     // 退出

    // One card ("单卡" ticked without emptying the number) or the batch.
    void presetSingle(const QString& card);
    void presetBatch();

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void tick(bool single);
};

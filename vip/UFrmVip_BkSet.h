#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The replacement dialog: the new card for a lost one. It checks that the new card is a made or
// placed card of the lost card's kind and grade; the window then replaces in one transaction.
class TFrmVip_BkSet : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVip_BkSet(QWidget* parent = nullptr);
    QLineEdit* Edt_cardid = nullptr;    // the old card, set by the window
    QLabel* Label3 = nullptr;           // the old card's category name, set by the window
    QLineEdit* Edt_newcard = nullptr;
    QLabel* Label4 = nullptr;           // the new card's category name
    QPushButton* BitBtn1 = nullptr;     // 确定
    QPushButton* BitBtn2 = nullptr;     // 退出
    QString ChangeMode;
    quint8 Picked = 0;
    QString OldBeginJf;                 // the old card's upgrade points, set by the window
    QString OldKind = QStringLiteral("1");   // the old card's kind (stype), set by the window

public slots:
    void BitBtn1Click();

private:
    QString m_newBeginJf;
};

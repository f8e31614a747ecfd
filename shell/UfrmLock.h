#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

// "您已经加锁": covers the work area until the operator's password is typed again.
class TfrmLock : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLock(QWidget* parent = nullptr);
    QLineEdit* Edit1;
    QPushButton* btnUnLock;
    void btnUnLockClick();
signals:
    void unlocked();
protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void paintEvent(QPaintEvent* ev) override;
};

#pragma once
#include <QLabel>
#include <QWidget>

// The start-up picture, shown until the menu is built.
class Tfrm_Spalsh : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_Spalsh(QWidget* parent = nullptr);
    QLabel* Lbl_load;
protected:
    void paintEvent(QPaintEvent* ev) override;
};

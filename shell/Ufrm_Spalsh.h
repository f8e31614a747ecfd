#pragma once
#include <QLabel>
#include <QWidget>

class QVariantAnimation;

// The start-up picture, shown until the menu is built. It opens from its centre.
class Tfrm_Spalsh : public QWidget {
    Q_OBJECT
public:
    explicit Tfrm_Spalsh(QWidget* parent = nullptr);
    QLabel* Lbl_load;
    static constexpr int kOpeningMs = 1000;
protected:
    void paintEvent(QPaintEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
private:
    void openTo(qreal part);
    QVariantAnimation* m_opening = nullptr;
    bool m_opened = false;   // once, when first shown
};

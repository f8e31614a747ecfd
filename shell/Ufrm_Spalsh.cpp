#include "shell/Ufrm_Spalsh.h"
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVariantAnimation>

Tfrm_Spalsh::Tfrm_Spalsh(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName("frm_Spalsh");
    setWindowTitle(QStringLiteral("登录界面"));
    setFixedSize(700, 509);
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    Lbl_load = new QLabel(this);
    Lbl_load->setObjectName("Lbl_load");
    QFont f = font();
    f.setBold(true);
    f.setPointSize(11);
    Lbl_load->setFont(f);
    Lbl_load->setStyleSheet("color: white;");
    Lbl_load->setGeometry(40, 430, 620, 24);
    auto* contact = new QLabel(QStringLiteral("启睿超市收银系统  技术支持：本店系统管理员"), this);
    contact->setObjectName("LblContact");
    contact->setStyleSheet("color: #DDE8F5;");
    contact->setGeometry(40, 470, 620, 20);

    m_opening = new QVariantAnimation(this);
    m_opening->setStartValue(0.0);
    m_opening->setEndValue(1.0);
    m_opening->setDuration(kOpeningMs);
    connect(m_opening, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { openTo(v.toReal()); });
    connect(m_opening, &QVariantAnimation::finished, this, [this] { clearMask(); });
}

void Tfrm_Spalsh::showEvent(QShowEvent* ev)
{
    QWidget::showEvent(ev);
    if (!m_opened) {
        m_opened = true;
        openTo(0);
        m_opening->start();
    }
}

// The part of the window shown, a rectangle growing from the centre to the whole window.
void Tfrm_Spalsh::openTo(qreal part)
{
    const int w = qMax(2, qRound(width() * part)), h = qMax(2, qRound(height() * part));
    QRect r(0, 0, w, h);
    r.moveCenter(rect().center());
    setMask(QRegion(r));
}

void Tfrm_Spalsh::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x3E, 0x8B, 0xE3));
    g.setColorAt(1, QColor(0x12, 0x3A, 0x6E));
    p.fillRect(rect(), g);
    QFont f(QStringLiteral("Noto Sans CJK SC"), 30, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 150, width(), 80), Qt::AlignCenter, QStringLiteral("启睿超市收银系统"));
    f.setPointSize(12);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 230, width(), 30), Qt::AlignCenter, QStringLiteral("商品 · 仓库 · 会员 · 收银"));
}

/*
 * Asks for an operator code and a password, and accepts only after the operator has been passed to
 * setOperator. Leaving the code field runs the look-up, which keeps the found row in m_row and
 * replaces the code with the operator's name. The OK button runs the look-up itself if none has
 * completed, then checks the password against the kept row. Typing in the code field discards that
 * row, and unknown codes and refused passwords share one failure counter.
 */
#include "shell/UFrmLogin.h"
#include "shell/Login.h"
#include "platform/ui/Msg.h"
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopedValueRollback>

TFrmLogin::TFrmLogin(QWidget* splash, QWidget* parent) : QDialog(parent)
{
    setObjectName("FrmLogin");
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(420, 250);

    auto* title = new QLabel(QStringLiteral("用户登录"), this);
    title->setObjectName("LblTitle");
    QFont tf(QStringLiteral("Noto Sans CJK SC"), 16, QFont::Bold);
    title->setFont(tf);
    title->setStyleSheet("color: white;");

    auto* lu = new QLabel(QStringLiteral("用户码："), this);
    auto* lp = new QLabel(QStringLiteral("口  令："), this);
    for (QLabel* l : {lu, lp}) l->setStyleSheet("color: white;");
    EdUser = new QLineEdit(this);
    EdUser->setObjectName("EdUser");
    EdUser->setMaxLength(15);
    Edpassword = new QLineEdit(this);
    Edpassword->setObjectName("Edpassword");
    Edpassword->setEchoMode(QLineEdit::Password);
    BBtnOk = new QPushButton(QStringLiteral("登录"), this);
    BBtnOk->setObjectName("BBtnOk");
    BitBtn1 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn1->setObjectName("BitBtn1");
    // The picture buttons take no focus: a click leaves the focus where it was.
    BBtnOk->setFocusPolicy(Qt::NoFocus);
    BitBtn1->setFocusPolicy(Qt::NoFocus);
    // With auto-default off, the dialog does not press a button on Enter; eventFilter decides what
    // Enter does in the two fields.
    BBtnOk->setAutoDefault(false);
    BitBtn1->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->setContentsMargins(40, 24, 40, 24);
    g->addWidget(title, 0, 0, 1, 3, Qt::AlignCenter);
    g->setRowMinimumHeight(1, 16);
    g->addWidget(lu, 2, 0);
    g->addWidget(EdUser, 2, 1, 1, 2);
    g->addWidget(lp, 3, 0);
    g->addWidget(Edpassword, 3, 1, 1, 2);
    g->setRowMinimumHeight(4, 12);
    g->addWidget(BBtnOk, 5, 1);
    g->addWidget(BitBtn1, 5, 2);

    EdUser->installEventFilter(this);
    Edpassword->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText or clear, so the name lookUp
    // writes into the field does not wipe the row it has just stored.
    connect(EdUser, &QLineEdit::textEdited, this, [this] {
        // a new code: the earlier look-up no longer applies
        m_showingName = false;
        m_queryOpen = false;
        m_row.reset();
    });
    connect(BBtnOk, &QPushButton::clicked, this, &TFrmLogin::BBtnOkClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    LoginFailures = 0;
    if (splash) move(splash->pos() + QPoint(271, 151));
}

void TFrmLogin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x3E, 0x8B, 0xE3));
    g.setColorAt(1, QColor(0x1E, 0x4E, 0x8C));
    p.fillRect(rect(), g);
    p.setPen(QColor(0xDD, 0xE8, 0xF5));
    // A one pixel pen draws the right and bottom edges one pixel past the rectangle's size, so the
    // 420 by 250 dialog passes 419 by 249 to keep them visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmLogin::showEvent(QShowEvent* ev)
{
    QDialog::showEvent(ev);
    EdUser->setFocus();
}

bool TFrmLogin::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(ev);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (obj == EdUser) Edpassword->setFocus();   // the focus change runs the look-up
            else if (obj == Edpassword) BBtnOkClick();
            return true;
        }
    } else if (ev->type() == QEvent::FocusOut && obj == EdUser) {
        // Only leaving the field counts: the message box of a look-up run by 登录 takes the
        // activation from the dialog, and that must not look the code up a second time.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(ev)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && why != Qt::MenuBarFocusReason)
            lookUp();
    }
    return QDialog::eventFilter(obj, ev);
}

void TFrmLogin::lookUp()
{
    const QString code = EdUser->text().trimmed();
    // A shown name must not be looked up as a code. m_lookingUp stops a second run while a message
    // box or focus change below is still inside the first.
    if (code.isEmpty() || m_showingName || m_lookingUp) return;
    const QScopedValueRollback guard(m_lookingUp, true);
    const shell::LoginLookUp found = shell::findLoginOperator(code);
    if (found.result == shell::LoginLookUp::Failed) return;   // look-up errors are left to the OK button
    // Set for an unknown code too: it marks a completed query, while m_row tells whether an
    // operator was found. A failed query returns before this, so OK tries again.
    m_queryOpen = true;
    m_row.reset();
    if (found.result == shell::LoginLookUp::Found) {
        m_row = found.user;
        EdUser->setText(m_row->Emp_Name);
        m_showingName = true;
    } else {
        ui::message(QStringLiteral("用户无效或已停用。"), QStringLiteral("错误"), ui::Icon::Error);
        EdUser->clear();
        EdUser->setFocus();
    }
}

void TFrmLogin::fail()
{
    ++LoginFailures;
    // Tested after the increment: counts 1 to 3 return to the dialog, and the fourth failure calls
    // endProgram.
    if (LoginFailures > 3) ui::endProgram(1);
}

void TFrmLogin::BBtnOkClick()
{
    if (EdUser->text().trimmed().isEmpty()) {
        ui::message(QStringLiteral("请输入用户码。"), QStringLiteral("错误"), ui::Icon::Error);
        EdUser->setFocus();
        return;
    }
    if (!m_queryOpen) lookUp();
    if (!m_row) {
        ui::message(QStringLiteral("用户码错误！"), QStringLiteral("错误"), ui::Icon::Error);
        fail();
        EdUser->clear();
        EdUser->setFocus();
        m_queryOpen = false;
        m_showingName = false;
        return;
    }
    QString refusal;
    if (!shell::logInWith(*m_row, Edpassword->text(), &refusal)) {
        ui::message(refusal.isEmpty() ? QStringLiteral("口令错误！") : refusal, QStringLiteral("错误"), ui::Icon::Error);
        fail();
        // Only the password is asked for again: m_row and the shown name stay, so the next OK
        // checks the same operator without a new look-up.
        Edpassword->clear();
        Edpassword->setFocus();
        return;
    }
    core::setOperator(*m_row);
    accept();
}

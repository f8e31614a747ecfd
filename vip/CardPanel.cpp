/*
 * Shows one membership card in a form that is either filled in for a new card or, in View mode,
 * only read. The panel does no card look-up itself: it emits signals for Enter or a double click
 * in the head boxes, and its owner answers with fill() or clearCard(). Names of sites follow their
 * code boxes through textChanged, whether the code was typed or set by code. The mode decides
 * which boxes are editable and which exist at all.
 */
#include "vip/CardPanel.h"
#include "vip/VipCards.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CardPanel::CardPanel(Mode mode, const QString& siteLabel, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    setObjectName("CardPanel");
    const bool issue = mode == Mode::Issue;
    auto* outer = new QVBoxLayout(this);
    GroupBox1 = new QGroupBox(QStringLiteral("会员卡"), this);
    GroupBox1->setObjectName("GroupBox1");
    auto* gl = new QHBoxLayout(GroupBox1);
    Edt_kh = field("Edt_kh", true);
    // A card number as every card box takes it: full width read, anything else refused aloud.
    ui::installCodeFilter(Edt_kh, QStringLiteral("-"), 30);
    // field() has already installed the panel as a filter. Installing it again moves it ahead of
    // the code filter, because Qt asks the filter installed last first.
    Edt_kh->installEventFilter(this);   // Enter (the look-up) reaches the panel first
    Edt_fkd = field("Edt_fkd", true);
    Edt_fkdna = field("Edt_fkdna", false);
    gl->addWidget(new QLabel(QStringLiteral("卡  号："), GroupBox1));
    gl->addWidget(Edt_kh, 2);
    gl->addWidget(new QLabel(issue ? QStringLiteral("发卡地：") : QStringLiteral("操作地："), GroupBox1));
    gl->addWidget(Edt_fkd, 1);
    gl->addWidget(Edt_fkdna, 2);
    outer->addWidget(GroupBox1);

    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    Edt_cardid = field("Edt_cardid", false);
    Edt_cdno = field("Edt_cdno", false);
    // Kept out of the layout and hidden; it only carries the cd_no of the card that fill() put in.
    Edt_cdno->hide();
    Edt_counterno = field("Edt_counterno", false);
    Edt_countername = field("Edt_countername", false);
    Edt_man = field("Edt_man", false);
    Edt_manna = field("Edt_manna", false);
    Edt_begindt = field("Edt_begindt", false);
    Edt_enddt = dateField("Edt_enddt", issue);
    Edt_birthday = dateField("Edt_birthday", issue);
    Edt_stypena = field("Edt_stypena", false);
    Edt_lbna = field("Edt_lbna", false);
    Edt_discount = field("Edt_discount", false);
    Edt_initje = field("Edt_initje", false);
    Edt_cdname = field("Edt_cdname", issue);
    Edt_tel = field("Edt_tel", issue);
    Edt_tel2 = field("Edt_tel2", issue);
    Edt_qq = field("Edt_qq", issue);
    Edt_email = field("Edt_email", issue);
    Edt_zjhao = field("Edt_zjhao", issue);
    Edt_address = field("Edt_address", issue);
    Edt_postcode = field("Edt_postcode", issue);
    Cmb_sex = new QComboBox(this);
    Cmb_sex->setObjectName("Cmb_sex");
    Cmb_sex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    Cmb_sex->setEnabled(issue);

    // The code box and its name box share one grid cell, a third of the width for the code and two
    // thirds for the name.
    auto pair = [this](QLineEdit* a, QLineEdit* b) {
        auto* w = new QWidget(this);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(a, 1);
        l->addWidget(b, 2);
        return w;
    };
    // The left field of a line uses r and the right one r++, so the line advances after its second
    // field. A field that stands alone on its line has to advance r itself.
    int r = 0;
    row(grid, r, 0, QStringLiteral("卡  号："), Edt_cardid);
    row(grid, r++, 1, siteLabel, pair(Edt_counterno, Edt_countername));
    row(grid, r, 0, QStringLiteral("发卡人："), pair(Edt_man, Edt_manna));
    row(grid, r++, 1, QStringLiteral("发卡日期："), Edt_begindt);
    row(grid, r, 0, QStringLiteral("有效日期："), Edt_enddt);
    row(grid, r++, 1, QStringLiteral("出生日期："), Edt_birthday);
    row(grid, r, 0, QStringLiteral("性  质："), Edt_stypena);
    row(grid, r++, 1, QStringLiteral("类  别："), Edt_lbna);
    row(grid, r, 0, QStringLiteral("折扣%："), Edt_discount);
    row(grid, r++, 1, QStringLiteral("起始金额："), Edt_initje);
    row(grid, r, 0, QStringLiteral("会员名称："), Edt_cdname);
    row(grid, r++, 1, QStringLiteral("性  别："), Cmb_sex);
    row(grid, r, 0, QStringLiteral("手机号："), Edt_tel);
    row(grid, r++, 1, QStringLiteral("电 话："), Edt_tel2);
    row(grid, r, 0, QStringLiteral("QQ/MSN："), Edt_qq);
    row(grid, r++, 1, QStringLiteral("EMAIL："), Edt_email);
    row(grid, r, 0, QStringLiteral("证件号："), Edt_zjhao);
    row(grid, r++, 1, QStringLiteral("邮  编："), Edt_postcode);
    row(grid, r++, 0, QStringLiteral("地  址："), Edt_address);
    // The password boxes exist only in Issue mode and Edt_cardvalue only in the other, so code
    // that runs in both modes must check before touching them, as clearCard() does with Chk_pwd.
    if (issue) {
        Chk_pwd = new QCheckBox(QStringLiteral("启用"), this);
        Chk_pwd->setObjectName("Chk_pwd");
        Edt_pwd1 = field("Edt_pwd1", false);
        Edt_pwd2 = field("Edt_pwd2", false);
        for (QLineEdit* p : {Edt_pwd1, Edt_pwd2}) {
            p->setEchoMode(QLineEdit::Password);
            // Digits and points only, typed or pasted.
            ui::installCodeFilter(p, QStringLiteral("."), 32767, false);
        }
        row(grid, r++, 0, QStringLiteral("启用密码："), Chk_pwd);
        row(grid, r, 0, QStringLiteral("新 密 码："), Edt_pwd1);
        row(grid, r++, 1, QStringLiteral("确认密码："), Edt_pwd2);
        // Switching the password off also empties both boxes, so no hidden entry stays behind.
        // They start read-only, which matches the unticked box.
        connect(Chk_pwd, &QCheckBox::toggled, this, [this](bool on) {
            for (QLineEdit* p : {Edt_pwd1, Edt_pwd2}) {
                if (!on) p->clear();
                p->setReadOnly(!on);
            }
        });
    } else {
        Edt_cardvalue = field("Edt_cardvalue", false);
        row(grid, r++, 0, QStringLiteral("卡余额："), Edt_cardvalue);
    }
    // Columns 1 and 3 hold the input boxes and take the spare width; the labels stand in 0 and 2.
    for (int c : {1, 3}) grid->setColumnStretch(c, 1);

    connect(Edt_fkd, &QLineEdit::textChanged, this,
            [this](const QString& code) { Edt_fkdna->setText(vip::cards::siteName(code)); });
    connect(Edt_counterno, &QLineEdit::textChanged, this,
            [this](const QString& code) { Edt_countername->setText(vip::cards::partyName(code)); });
}

// Boxes that cannot be edited are read-only rather than disabled, so they still take the focus and
// their text can be copied. The filter on each box is what gives Enter its meaning.
QLineEdit* CardPanel::field(const QString& name, bool editable)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(!editable);
    e->installEventFilter(this);
    return e;
}

// The date may be blank, since a card need not have a birthday or an end date. Without editing the
// arrow buttons go too.
QDateEdit* CardPanel::dateField(const QString& name, bool editable)
{
    auto* d = new ui::DateBox(this, ui::Blank::Allowed);
    d->setObjectName(name);
    d->setReadOnly(!editable);
    if (!editable) d->setButtonSymbols(QAbstractSpinBox::NoButtons);
    d->installEventFilter(this);
    return d;
}

// c counts pairs of label and box: pair 0 takes grid columns 0 and 1, pair 1 takes 2 and 3. The
// address spans three columns and so fills its line to the right edge.
void CardPanel::row(QGridLayout* g, int r, int c, const QString& label, QWidget* w)
{
    g->addWidget(new QLabel(label, this), r, c * 2, Qt::AlignRight);
    g->addWidget(w, r, c * 2 + 1, 1, c == 0 && w == Edt_address ? 3 : 1);
}

bool CardPanel::eventFilter(QObject* o, QEvent* e)
{
    // A double click is only reported and then goes on to the box, which still selects its text as
    // usual.
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == Edt_kh) emit cardDoubleClicked();
        if (o == Edt_fkd) emit siteDoubleClicked();
    }
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            if (o == Edt_kh) {
                emit lookupRequested();
                // Returning true swallows the key: the focus stays in the card box, and Enter does
                // not travel on to a default button of the surrounding window.
                return true;
            }
            // Enter moves on to the next field.
            focusNextPrevChild(true);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

namespace {
QString dayText(const QVariant& v)
{
    const QDate d = db::toDate(v);
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
// Without a valid date the box is emptied, otherwise it would go on showing the date of the card
// before.
void showDay(QDateEdit* box, const QVariant& v)
{
    const QDate d = db::toDate(v);
    if (d.isValid()) box->setDate(d);
    else ui::clearDate(box);
}
}

// Setting Edt_counterno also fills the site name through the connection made in the constructor,
// so the name is not set here.
void CardPanel::fill(const QSqlRecord& c)
{
    Edt_cardid->setText(db::text(c.value("card_id")));
    Edt_cdno->setText(db::text(c.value("cd_no")));
    Edt_counterno->setText(db::text(c.value("counterno")));
    Edt_stypena->setText(db::text(c.value("stype_na")));
    Edt_lbna->setText(db::text(c.value("lb_na")));
    Edt_discount->setText(Fixed::fromVariant(c.value("discount")).format(QStringLiteral("0.##")));
    Edt_initje->setText(Fixed::fromVariant(c.value("initje")).format(QStringLiteral("0.00")));
    // For a card being issued only the data of the card itself is taken over; the holder's fields
    // stay as the operator has typed them.
    if (m_mode == Mode::Issue) return;
    Edt_begindt->setText(dayText(c.value("BeginDt")));
    showDay(Edt_enddt, c.value("EndDt"));
    showDay(Edt_birthday, c.value("birthday"));
    Edt_cdname->setText(db::text(c.value("cd_name")));
    Edt_tel->setText(db::text(c.value("tel")));
    Edt_tel2->setText(db::text(c.value("tel2")));
    // Anything other than 女 is shown as 男, an empty value included.
    Cmb_sex->setCurrentText(db::text(c.value("sex")) == QStringLiteral("女") ? QStringLiteral("女") : QStringLiteral("男"));
    Edt_qq->setText(db::text(c.value("qq")));
    Edt_email->setText(db::text(c.value("email")));
    Edt_address->setText(db::text(c.value("address")));
    Edt_postcode->setText(db::text(c.value("postcode")));
    Edt_zjhao->setText(db::text(c.value("zjhao")));
    Edt_man->setText(db::text(c.value("man")));
    Edt_manna->setText(db::text(c.value("man_na")));
    Edt_cardvalue->setText(Fixed::fromVariant(c.value("cardValue")).format(QStringLiteral("0.00")));
}

void CardPanel::clearCard()
{
    // The search also finds the line edits inside the date boxes. They are passed over by their
    // parent and emptied through clearDate() below, which keeps text and date of such a box in
    // step.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (e != Edt_kh && e != Edt_fkd && e != Edt_fkdna && e != Edt_man && e != Edt_manna
            && !qobject_cast<QDateEdit*>(e->parentWidget()))
            e->clear();
    for (QDateEdit* d : {Edt_enddt, Edt_birthday}) ui::clearDate(d);
    // In View mode the issuer came with the card and goes with it; in Issue mode both boxes keep
    // what they hold for the next card.
    if (m_mode == Mode::View) {
        Edt_man->clear();
        Edt_manna->clear();
    }
    Cmb_sex->setCurrentIndex(0);
    // Unticking runs the toggled handler, which makes the password boxes read-only again.
    if (Chk_pwd) Chk_pwd->setChecked(false);
}

QString CardPanel::siteCode() const { return Edt_fkd->text().trimmed(); }
QString CardPanel::siteName() const { return Edt_fkdna->text().trimmed(); }

#include "basedata/UFrmDP_BQ.h"
#include "basedata/HangTags.h"
#include "core/WindowRegistry.h"
#include "families/frame/FrameRights.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ht = basedata::hangtags;

namespace {
// Positions of the button rights: a label added, changed, deleted.
constexpr int kAddRight = 1, kEditRight = 2, kDeleteRight = 3;
}

TFrmDP_BQ::TFrmDP_BQ(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("吊牌标签维护"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    auto field = [&](const QString& label, const char* name, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        auto* l = new QLabel(label, this);
        l->setBuddy(e);
        fields->addWidget(l, row, 0, Qt::AlignRight);
        fields->addWidget(e, row, 1);
        return e;
    };
    Edt_qdname = field(QStringLiteral("标签名："), "Edt_qdname", 0);
    Edt_wjmc = field(QStringLiteral("模板名："), "Edt_wjmc", 1);
    outer->addLayout(fields);
    Edt_ord = new QLineEdit(this);
    Edt_ord->setObjectName("Edt_ord");
    Edt_ord->hide();
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Btn_add = button(QStringLiteral("增加"), "Btn_add");
    Btn_clear = button(QStringLiteral("清空"), "Btn_clear");
    Button1 = button(QStringLiteral("退出"), "Button1");
    outer->addLayout(buttons);

    strgrid2 = new ResultGrid(this);
    strgrid2->setObjectName("strgrid2");
    strgrid2->setColumns({{.field = "ord", .title = "ord", .visible = false},
                          {.field = "Bq_name", .title = "标签名", .width = 160},
                          {.field = "Bq_wjmc", .title = "模板名", .width = 260}});
    strgrid2->installEventFilter(this);
    outer->addWidget(strgrid2, 1);

    connect(Btn_add, &QPushButton::clicked, this, &TFrmDP_BQ::Btn_addClick);
    connect(Btn_clear, &QPushButton::clicked, this, &TFrmDP_BQ::Btn_clearClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(strgrid2, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { takeRow(i.row()); });
    connect(strgrid2, &ResultGrid::rowDoubleClicked, this, [this](int row) {
        if (!takeRow(row)) return;
        Edit1->setText(Edt_wjmc->text());
        Picked = 1;
        accept();
    });
    resize(520, 400);
    // The rights of the window it was opened from (the hang tags, under the goods window's key).
    windowRights(this);
}

bool TFrmDP_BQ::may(int position) const
{
    WindowRights* r = windowRights(const_cast<TFrmDP_BQ*>(this));
    return !r->applied() || r->granted(position);
}

void TFrmDP_BQ::showMode(bool editing)
{
    Btn_add->setText(editing ? QStringLiteral("修改") : QStringLiteral("增加"));
    Btn_add->setEnabled(may(editing ? kEditRight : kAddRight));
}

void TFrmDP_BQ::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    showMode(!Edt_ord->text().isEmpty());
    loadLabels();
}

void TFrmDP_BQ::loadLabels()
{
    const db::Stmt s = ht::labelsStatement();
    try {
        strgrid2->load(s.sql, s.params);
    } catch (const db::DbError& e) {
        ui::error(e.message());
    }
}

bool TFrmDP_BQ::takeRow(int row)
{
    const QString ord = db::text(strgrid2->value(row, "ord"));
    if (ord.isEmpty()) return false;
    Edt_ord->setText(ord);
    Edt_qdname->setText(db::text(strgrid2->value(row, "Bq_name")));
    Edt_wjmc->setText(db::text(strgrid2->value(row, "Bq_wjmc")));
    showMode(true);
    return true;
}

void TFrmDP_BQ::Btn_addClick()
{
    const bool editing = !Edt_ord->text().isEmpty();
    if (!may(editing ? kEditRight : kAddRight)) return;
    if (auto r = ht::checkLabel(Edt_qdname->text(), Edt_wjmc->text())) {
        ui::message(r->message, r->caption, ui::Icon::Warning);
        (r->field == ht::LabelName ? Edt_qdname : Edt_wjmc)->setFocus();
        return;
    }
    try {
        ht::saveLabel(editing ? Edt_ord->text() : QString(), Edt_qdname->text(),
                      Edt_wjmc->text());
    } catch (const db::DbError& e) {
        ui::error(e.message());
        return;
    }
    Btn_clearClick();
    loadLabels();
}

void TFrmDP_BQ::Btn_clearClick()
{
    Edt_qdname->clear();
    Edt_wjmc->clear();
    Edt_ord->clear();
    showMode(false);
}

void TFrmDP_BQ::deleteRow(int row)
{
    const QString ord = db::text(strgrid2->value(row, "ord"));
    if (ord.isEmpty() || !may(kDeleteRight) || !ui::ask(QStringLiteral("是否确认删除？"), QStringLiteral("提示"))) return;
    try {
        ht::deleteLabel(ord);
    } catch (const db::DbError& e) {
        ui::error(e.message());
        return;
    }
    loadLabels();
}

bool TFrmDP_BQ::eventFilter(QObject* o, QEvent* e)
{
    if (o == strgrid2 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        deleteRow(strgrid2->currentRow());
        return true;
    }
    return QDialog::eventFilter(o, e);
}

QR_REGISTER_WINDOW(TFrmDP_BQ, Modal);

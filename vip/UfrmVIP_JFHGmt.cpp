#include "vip/UfrmVIP_JFHGmt.h"
#include "core/WindowRegistry.h"
#include "vip/RedemptionForm.h"
#include "platform/ui/Msg.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace vip::redemption;

TfrmVIP_JFHGmt::TfrmVIP_JFHGmt(QWidget* parent) : GoodsDocForm(descriptor(), parent)
{
    auto* g = qobject_cast<QGridLayout*>(findChild<QWidget*>("Panel1")->layout());
    const int row = g->rowCount();
    auto shown = [&](const char* name, const QString& label, int col) {
        auto* l = new QLabel(label, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col);
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setFixedWidth(100);
        g->addWidget(e, row, col + 1);
        return e;
    };
    EdtKyJF = shown("EdtKyJF", QStringLiteral("可用积分："), 0);
    EdtHGjf = shown("EdtHGjf", QStringLiteral("换购积分："), 2);
    EdtLb_na = shown("EdtLb_na", QStringLiteral("类 别："), 4);

    // A card typed while editing brings its holder, category, site and points.
    connect(codeEdit(kCard), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!editing()) return;
        changeDocument([&](goodsdoc::FormDoc& f) { takeCard(f, text); }, false);
        EdtKyJF->setText(document().head.codes.value(kAvailable));
        EdtLb_na->setText(document().head.codes.value(kCategory));
    });
    connect(this, &GoodsDocForm::headShown, this, [this] {
        EdtKyJF->setText(document().head.codes.value(kAvailable));
        EdtLb_na->setText(document().head.codes.value(kCategory));
    });
    connect(this, &GoodsDocForm::linesDrawn, this,
            [this] { EdtHGjf->setText(redeemedPoints(document()).format("0.##")); });
    EdtHGjf->setText("0");

    auto* last = new QGroupBox(QStringLiteral("最后一次换购记录"), this);
    last->setObjectName("GroupLast");
    auto* lg = new QGridLayout(last);
    lg->setContentsMargins(8, 4, 8, 4);
    auto field = [&](const char* name, const QString& label, int r, int c, int width) {
        if (!label.isEmpty()) {
            auto* l = new QLabel(label, last);
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            lg->addWidget(l, r, c);
        }
        auto* e = new QLineEdit(last);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->setFixedWidth(width);
        return e;
    };
    EdtLastLsh = field("EdtLastLsh", QStringLiteral("流水号："), 0, 0, 130);
    lg->addWidget(EdtLastLsh, 0, 1);
    EdtLastDate = field("EdtLastDate", QStringLiteral("换购日期："), 0, 2, 100);
    lg->addWidget(EdtLastDate, 0, 3);
    EdtLastMan = field("EdtLastMan", QStringLiteral("制单人："), 0, 4, 70);
    EdtLastManName = field("EdtLastManName", {}, 0, 5, 80);
    auto* man = new QHBoxLayout;
    man->addWidget(EdtLastMan);
    man->addWidget(EdtLastManName);
    lg->addLayout(man, 0, 5);
    EdtLastMandate = field("EdtLastMandate", QStringLiteral("制单日期："), 0, 6, 100);
    lg->addWidget(EdtLastMandate, 0, 7);
    EdtLastRemarks = field("EdtLastRemarks", QStringLiteral(" 摘 要 ："), 1, 0, 400);
    lg->addWidget(EdtLastRemarks, 1, 1, 1, 5);
    lg->setColumnStretch(8, 1);
    SgLast = new QTableWidget(0, 8, last);
    SgLast->setObjectName("SgLast");
    SgLast->setHorizontalHeaderLabels({QStringLiteral("礼品编码"), QStringLiteral("礼品名称"), QStringLiteral("单价"),
                                       QStringLiteral("积分"), QStringLiteral("数量"), QStringLiteral("合计金额"),
                                       QStringLiteral("合计积分"), QStringLiteral("备注")});
    SgLast->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SgLast->verticalHeader()->hide();
    SgLast->setFixedHeight(100);
    lg->addWidget(SgLast, 2, 0, 1, 9);
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    outer->insertWidget(outer->indexOf(findChild<QWidget*>("Panel1")) + 1, last);

    connect(codeEdit(kCard), &QLineEdit::returnPressed, this, &TfrmVIP_JFHGmt::showLast);
    connect(this, &GoodsDocForm::stateApplied, this, [this] {
        if (EditMode == QStringLiteral("增加")) {
            for (QLineEdit* e : {EdtLastLsh, EdtLastDate, EdtLastMan, EdtLastManName, EdtLastMandate, EdtLastRemarks})
                e->clear();
            SgLast->setRowCount(0);
        }
    });
    if (QList<QLabel*> panels = StatusBar1->findChildren<QLabel*>(); !panels.isEmpty())
        panels.last()->setText(QStringLiteral("卡号回车带出最后一次换购记录"));
}

void TfrmVIP_JFHGmt::showLast()
{
    const QString card = codeEdit(kCard)->text().trimmed();
    if (!editing() || card.isEmpty()) return;
    std::optional<Redemption> r;
    try {
        r = lastOf(card);
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
        return;
    }
    const Redemption none;
    const Redemption& shown = r ? *r : none;
    EdtLastLsh->setText(shown.lsh);
    EdtLastDate->setText(shown.orderdate.toString("yyyy-MM-dd"));
    EdtLastMan->setText(shown.man);
    EdtLastManName->setText(shown.manName);
    EdtLastMandate->setText(shown.mandate.toString("yyyy-MM-dd"));
    EdtLastRemarks->setText(shown.remarks);
    SgLast->setRowCount(int(shown.lines.size()));
    for (int i = 0; i < shown.lines.size(); ++i) {
        const GiftLine& l = shown.lines[i];
        const QStringList cells{l.lpNo,          l.lpName,          l.dj.format("0.##"),          l.jf.format("0.##"),
                                l.num.format("0"), l.amount().format("0.##"), l.points().format("0.##"), l.remark};
        for (int c = 0; c < cells.size(); ++c) SgLast->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

QR_REGISTER_WINDOW(TfrmVIP_JFHGmt, Mdi);

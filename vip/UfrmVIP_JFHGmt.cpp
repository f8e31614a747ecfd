#include "vip/UfrmVIP_JFHGmt.h"
#include "core/WindowRegistry.h"
#include "vip/RedemptionForm.h"
#include <QGridLayout>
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
}

QR_REGISTER_WINDOW(TfrmVIP_JFHGmt, Mdi);

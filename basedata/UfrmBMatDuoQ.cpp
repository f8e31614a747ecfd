#include "basedata/UfrmBMatDuoQ.h"
#include "basedata/GoodsChoosers.h"
#include "basedata/UfrmBMatsQ.h"
#include "core/Session.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QLineEdit>

namespace gc = basedata::goodschoosers;

namespace {
const QString WidthKey = QStringLiteral("frmBMatDuoQ");
}

ListChooserDesc TfrmBMatDuoQ::descriptor()
{
    // The goods chooser's list and tree; the pick list takes the list's columns.
    ListChooserDesc d = TfrmBMatsQ::descriptor();
    d.caption = QStringLiteral("商品多选查询");
    d.filters = {{.label = "编 码/名 称：", .objectName = "Edt_Matno"}};
    d.resultField.clear();
    d.size = {1160, 560};
    d.pickColumns = d.columns;
    d.pickColumns[0].footer = GridColumn::NoFooter;
    d.pickColumns[0].width = 80;    // narrower: the pick list also numbers its rows
    d.pickColumns[1].width = 120;
    d.pickKey = QStringLiteral("Matno");
    d.alreadyPicked = QStringLiteral("该商品已选择!");
    return d;
}

TfrmBMatDuoQ::TfrmBMatDuoQ(QWidget* parent) : TMultiListChooser(descriptor(), parent), Edt_Matno(filter("Edt_Matno"))
{
    setObjectName(WidthKey);
    ckb1 = new QCheckBox(QStringLiteral("客户二次筛选"), this);
    ckb1->setObjectName("ckb1");
    addFilterField(QString(), ckb1);
    ckb1->hide();
    connect(ckb1, &QCheckBox::clicked, this, [this] {
        if (m_shown) filterChanged();
    });
    m_grid->setFooterVisible(true);
    StringGrid2->setWidthKey(WidthKey);
    GridColWidths(StringGrid2, 3, WidthKey);
    if (!core::session().Switches.GgVisible) {
        m_grid->setColumnVisible(m_grid->columnOf("gg"), false);
        StringGrid2->setColumnVisible("gg", false);
    }
}

db::Stmt TfrmBMatDuoQ::listStatement() const
{
    gc::ListQuery q{.text = Edt_Matno->text(), .mode = gc::modeOf(ChooseMode), .storeNo = KcStoreNo};
    if (ckb1->isChecked()) q.extra = CustWhere;
    // A clicked category lists its whole subtree.
    if (m_category && !m_category->isEmpty()) q.categories = m_categorySubtree;
    return gc::goodsList(q);
}

QR_REGISTER_WINDOW(TfrmBMatDuoQ, Modal);

namespace {
// The goods multi-picker, provided when the program starts: the codes of the pick list.
const bool provided = core::providePicker<core::GoodsMultiPick>(
    [](const core::GoodsMultiPick& r, QWidget* parent) -> std::optional<core::Picked> {
        TfrmBMatDuoQ c(parent);
        // Stock is asked of a warehouse only when one is given: a stock mode without one would
        // list nothing at all.
        const gc::Mode m = gc::modeOf(r.mode);
        const bool noStore = r.storeNo.trimmed().isEmpty();
        c.ChooseMode = noStore && m == gc::Mode::KcMatlb ? QStringLiteral("matlb")
                       : noStore && m == gc::Mode::Kc    ? QStringLiteral("all")
                                                         : r.mode;
        c.KcStoreNo = r.storeNo;
        if (!r.text.trimmed().isEmpty()) c.Edt_Matno->setText(r.text.trimmed());
        if (!r.buyer.trimmed().isEmpty()) {
            c.CustWhere = gc::boughtBy(r.buyer);
            c.ckb1->show();
            c.ckb1->setChecked(true);
        }
        if (ui::execDialog(&c) != QDialog::Accepted && !c.Picked) return std::nullopt;
        core::Picked p;
        for (const QMap<QString, QString>& row : c.picks())
            if (const QString code = row.value("Matno").trimmed(); !code.isEmpty()) p.codes << code;
        if (p.codes.isEmpty()) return std::nullopt;
        p.code = p.codes.first();
        return p;
    });
}

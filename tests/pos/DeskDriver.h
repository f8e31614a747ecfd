#pragma once
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/Shop.h"
#include "families/picklist/PickListForm.h"
#include "pos/PosWidgets.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/CheckoutTiles.h"
#include "pos/UfrmMat_XchuPos.h"
#include "pos/UfrmVip_jzPos.h"
#include <QListWidget>
#include <QTreeWidget>
#include <memory>

// The cash desks as a cashier drives them: typed text and Enter, the F-keys, the lines on
// screen, the checkout tiles.
namespace qrtest {

// The retail desk's shop: site S01 with warehouse 01, goods G9 (barcode 6909) bought at 80.00 and
// sold at 100.00, 100 in stock.
inline void retailShop()
{
    Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .store("01", "总仓")
        .goods({.matno = "G9", .name = "大米", .unit = "袋",
                .units = {{.unit = "袋", .barcode = "6909", .cgprice = Fixed(80), .xsprice = Fixed(100)}}})
        .stock({.store = "01", .matno = "G9", .num = Fixed(100), .price = Fixed(80), .amount = Fixed(8000)});
}

struct RetailDesk {
    std::unique_ptr<TfrmMat_XchuPos> w;
    RetailDesk()
    {
        w.reset(qobject_cast<TfrmMat_XchuPos*>(core::createWindow("TfrmMat_XchuPos")));
        w->show();
        settle();
    }
    void typeAndEnter(QLineEdit* e, const QString& text) const
    {
        e->setFocus();
        typeKeys(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        settle();
    }
    void scan(const QString& code) const { typeAndEnter(w->EdtBarcode, code); }
    void key(int k) const
    {
        QTest::keyClick(w->EdtBarcode, Qt::Key(k));
        settle();
    }
    // The goods codes of the lines, or with their quantities as "code×quantity".
    QStringList lines(bool withQuantity = true) const
    {
        QStringList out;
        for (int r = 0; r < w->AdvstGrid1->lineCount(); ++r)
            if (const QString code = w->AdvstGrid1->text(r, "matno"); !code.isEmpty())
                out << (withQuantity ? code + "×" + w->AdvstGrid1->text(r, "num") : code);
        return out;
    }
};

// A click on the checkout desk's tile of the item, its page brought to the front first.
inline void clickTile(TfrmVip_jzPos* w, const QString& code)
{
    for (QListWidget* l : {w->PageControl1->AdvLV1, w->PageControl1->AdvLV2, w->PageControl1->AdvLV3})
        for (int i = 0; i < l->count(); ++i)
            if (CheckoutTiles::tileOf(l->item(i)).xmNo == code) {
                w->PageControl1->setCurrentWidget(l);
                QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
                settle();
                return;
            }
    QFAIL(qPrintable("no tile " + code));
}

// The F10 pick-list answered as a cashier: F2 lists the bills, F3 steps `steps` times, Esc
// closes. listed receives the numbers of the tree.
inline std::function<int(QDialog*)> pickList(int steps, QStringList* listed = nullptr, QString* caption = nullptr)
{
    return [=](QDialog* d) {
        auto* p = qobject_cast<TPickListForm*>(d);
        if (!p) return int(QDialog::Rejected);
        p->show();
        qrtest::settle();
        if (caption) *caption = p->windowTitle();
        QTest::keyClick(p->Edt_Card_id, Qt::Key_F2);
        if (listed) {
            listed->clear();
            if (QTreeWidgetItem* root = p->TreeView1->topLevelItem(0))
                for (int i = 0; i < root->childCount(); ++i) *listed << root->child(i)->text(0);
        }
        for (int i = 0; i < steps; ++i) QTest::keyClick(p->TreeView1, Qt::Key_F3);
        QTest::keyClick(p->TreeView1, Qt::Key_Escape);
        return p->result();
    };
}

// The payment dialog confirmed with cash for the amount due, without a receipt.
inline std::function<int(QDialog*)> payCash()
{
    return [](QDialog* d) {
        auto* pay = qobject_cast<TFrmVip_JZ_Zfjs*>(d);
        if (!pay) return int(QDialog::Rejected);
        pay->EdtZ_XJ->setText(pay->EdtYS->text());
        pay->Picked = true;
        pay->PrintMark.clear();
        return int(QDialog::Accepted);
    };
}

}

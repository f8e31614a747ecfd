/*
 * Lists open purchase orders in a modal dialog and returns the number picked. pickOpenOrder()
 * hosts the form, and closing the form ends the dialog through closeEvent().
 */
#include "purchasing/UfrmMat_CgwrQ.h"
#include "platform/ui/Msg.h"
#include "purchasing/PurchaseQueries.h"
#include <QCloseEvent>
#include <QDialog>
#include <QVBoxLayout>

TfrmMat_CgwrQ::TfrmMat_CgwrQ(QWidget* parent) : TQueryForm(descriptor(), parent) {}

QueryDesc TfrmMat_CgwrQ::descriptor() { return purchasing::openOrderDescriptor(); }

db::Stmt TfrmMat_CgwrQ::statement() const { return purchasing::openOrdersStatement(criteriaWhere()); }

db::Stmt TfrmMat_CgwrQ::linesStatement(const QString& lsh) const { return purchasing::openOrderLinesStatement(lsh); }

void TfrmMat_CgwrQ::closeEvent(QCloseEvent* e)
{
    TQueryForm::closeEvent(e);
    // 关闭 and a pick close the dialog the list is shown in.
    if (auto* dlg = qobject_cast<QDialog*>(window()); dlg) dlg->reject();
}

namespace purchasing {

std::optional<QString> pickOpenOrder(QWidget* parent)
{
    QDialog dlg(parent);
    dlg.setObjectName("frmMat_CgwrQ");
    dlg.setWindowTitle(QStringLiteral("采购订单列表"));
    auto* list = new TfrmMat_CgwrQ(&dlg);
    // The dialog owns the list as its child and lives on the stack, so the list must not delete
    // itself on close.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* v = new QVBoxLayout(&dlg);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(list);
    QString picked;
    // The lambda holds references to locals, which outlive the modal loop below.
    list->pickNumber([&](const QString& lsh) {
        picked = lsh;
        dlg.accept();
    });
    dlg.setWindowState(Qt::WindowMaximized);
    ui::execDialog(&dlg);
    // The result rests on picked, not on the dialog's return code, so a reject() from closeEvent()
    // after accept() loses nothing.
    if (picked.isEmpty()) return std::nullopt;
    return picked;
}

}

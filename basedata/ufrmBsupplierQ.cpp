#include "basedata/ufrmBsupplierQ.h"
#include "basedata/Supplier.h"
#include "core/WindowRegistry.h"
#include <QKeyEvent>
#include <QLineEdit>

TfrmBsupplierQ::TfrmBsupplierQ(QWidget* parent)
    : TCategoryListChooser({QStringLiteral("供应商选择"), QStringLiteral("供应商编号："),
                            QStringLiteral("【供应商类别】"), "baseSupplierLb", 3, "supplierno",
                            QStringLiteral("供应商编码"), 100, "suppliername", QStringLiteral("供应商名称"), 220,
                            QSize(600, 440)},
                           parent)
{
}

db::Stmt TfrmBsupplierQ::listStatement() const
{
    return basedata::supplier::chooserStatement(Edt_code->text(), Edtname->text(), m_category);
}

void TfrmBsupplierQ::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TListChooser::keyPressEvent(e);
}

QR_REGISTER_WINDOW(TfrmBsupplierQ, Modal);

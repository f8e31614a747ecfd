#include "basedata/ufrmBstoreQ.h"
#include "basedata/Store.h"
#include <QLineEdit>

TfrmBstoreQ::TfrmBstoreQ(QWidget* parent)
    : TCategoryListChooser({QStringLiteral("仓库选择"), QStringLiteral("仓库编号："), QStringLiteral("【仓库类别】"),
                            "basestoreLb", 1, "storeno", QStringLiteral("仓库编码"), 90, "storename",
                            QStringLiteral("仓库名称"), 170, QSize(560, 420)},
                           parent)
{
}

db::Stmt TfrmBstoreQ::listStatement() const
{
    return basedata::store::chooserStatement(Edt_code->text(), Edtname->text(), ChooseMode, InputMode, m_category);
}

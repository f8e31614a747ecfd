#include "hr/UfrmBzjDuoQ.h"
#include "hr/HrCodes.h"
#include "core/WindowRegistry.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

ListChooserDesc TfrmBzjDuoQ::descriptor()
{
    ListChooserDesc d = hr::chooserDesc(hr::CodeList::Certificate);
    d.caption = QStringLiteral("证件多项选择");
    d.size = {720, 420};
    // No category tree: the certificates are one flat list.
    d.treeDepth = 0;
    d.pickColumns = {{.field = "code", .title = "编号", .width = 90}, {.field = "codename", .title = "名称", .width = 150}};
    d.pickKey = "code";
    d.alreadyPicked = QStringLiteral("该证件已选择!");
    return d;
}

TfrmBzjDuoQ::TfrmBzjDuoQ(QWidget* parent) : TMultiListChooser(descriptor(), parent)
{
    setObjectName("frmBzjDuoQ");
    TreeView1->hide();
}

db::Stmt TfrmBzjDuoQ::listStatement() const
{
    return hr::chooserList(hr::CodeList::Certificate, filter("Edtcode")->text(), filter("Edtname")->text());
}

void TfrmBzjDuoQ::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) return;
    TMultiListChooser::keyPressEvent(e);
}

QR_REGISTER_WINDOW(TfrmBzjDuoQ, Modal);

#include "hr/UfrmDptchoose.h"
#include "hr/Departments.h"
#include "core/DeptPicker.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include <QLineEdit>

TfrmDptchoose::TfrmDptchoose(QWidget* parent) : TTreeChooser(hr::dept::chooserDesc(), parent)
{
    setObjectName("frmDptchoose");
}

QR_REGISTER_WINDOW(TfrmDptchoose, Modal);

namespace {
// The typed picker of the departments, provided when the program starts.
const bool provided = core::provideDeptPicker([](const core::DeptPickRequest& r, QWidget* parent) -> std::optional<QString> {
    TfrmDptchoose chooser(parent);
    chooser.TreeDepth = r.treeDepth;
    chooser.SkipCode = r.skipCode;
    ui::execDialog(&chooser);
    const QString code = chooser.Edit1->text().trimmed();
    if (!chooser.Picked || code.isEmpty()) return std::nullopt;
    return code;
});
}

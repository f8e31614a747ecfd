#include "hr/UfrmDptchoose.h"
#include "hr/Departments.h"
#include "core/DeptPicker.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"

TfrmDptchoose::TfrmDptchoose(QWidget* parent) : TTreeChooser(hr::dept::chooserDesc(), parent)
{
    setObjectName("frmDptchoose");
}

QR_REGISTER_WINDOW(TfrmDptchoose, Modal);

namespace {
// The typed picker of the departments, provided when the program starts.
const bool provided = core::provideDeptPicker(pickers::treePicker<TfrmDptchoose>());
}

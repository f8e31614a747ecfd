#include "core/DeptPicker.h"

namespace core {
namespace {
DeptPicker& provided()
{
    static DeptPicker p;
    return p;
}
}

bool provideDeptPicker(DeptPicker picker)
{
    provided() = std::move(picker);
    return true;
}

std::optional<QString> pickDept(const DeptPickRequest& request, QWidget* parent)
{
    if (!provided()) return std::nullopt;
    return provided()(request, parent);
}

}

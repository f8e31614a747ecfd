#include "core/Pickers.h"

namespace core {
namespace {
template <class Request>
Picker<Request>& provided()
{
    static Picker<Request> p;
    return p;
}
}

template <class Request>
bool providePicker(Picker<Request> picker)
{
    provided<Request>() = std::move(picker);
    return true;
}

template <class Request>
Picker<Request> providedPicker()
{
    return provided<Request>();
}

template <class Request>
std::optional<PickResultOf<Request>> pick(const Request& request, QWidget* parent)
{
    if (!provided<Request>()) return std::nullopt;
    return provided<Request>()(request, parent);
}

#define QR_PICK_INSTANTIATE(R)                                                                               \
    template bool providePicker<R>(Picker<R>);                                                               \
    template Picker<R> providedPicker<R>();                                                                  \
    template std::optional<PickResultOf<R>> pick<R>(const R&, QWidget*);
QR_PICK_REQUESTS(QR_PICK_INSTANTIATE)
#undef QR_PICK_INSTANTIATE

}

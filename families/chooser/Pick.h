#pragma once
#include "core/Pickers.h"
#include "platform/ui/Msg.h"
#include <QDialog>
#include <QLineEdit>
#include <QTableWidget>

// How a subsystem turns its own chooser into a typed picker (core/Pickers.h).
namespace pickers {

// Shows the chooser modally: the trimmed code of its result edit, and the text of its name
// edit when it has one, once the user confirmed a pick that has a code; else nothing.
template <class Chooser>
std::optional<core::Picked> run(Chooser& c, const char* codeEdit = "Edit1", const char* nameEdit = "Edit2")
{
    const bool accepted = ui::execDialog(&c) == QDialog::Accepted;
    if (!accepted && !c.Picked) return std::nullopt;
    const auto* code = c.template findChild<QLineEdit*>(QString::fromLatin1(codeEdit));
    const QString picked = code ? code->text().trimmed() : QString();
    if (picked.isEmpty()) return std::nullopt;
    const auto* name = c.template findChild<QLineEdit*>(QString::fromLatin1(nameEdit));
    return core::Picked{.code = picked, .name = name ? name->text().trimmed() : QString()};
}

// The typed picker of a single-pick tree chooser class: shown with the request's depth and the
// node it leaves out.
template <class TreeChooser>
core::TreePicker treePicker()
{
    return [](const core::TreePickRequest& r, QWidget* parent) -> std::optional<QString> {
        TreeChooser c(parent);
        c.TreeDepth = r.treeDepth;
        c.SkipCode = r.skipCode;
        const std::optional<core::Picked> p = run(c);
        if (!p) return std::nullopt;
        return p->code;
    };
}

// Provides the picker of Request through the chooser class made, set up and read as above.
template <class Request, class Chooser>
bool provide(std::function<void(const Request&, Chooser&)> setup = {})
{
    return core::providePicker<Request>([setup](const Request& r, QWidget* parent) -> std::optional<core::Picked> {
        Chooser c(parent);
        if (setup) setup(r, c);
        return run(c);
    });
}

// Provides the picker of a multi-pick Request: the chooser's result edits as run() reads them,
// and what read takes from its pick list (codes and names), so callers never parse the text.
template <class Request, class Chooser>
bool provideSeveral(std::function<void(const Request&, Chooser&)> setup,
                    std::function<void(const Chooser&, core::Picked&)> read, const char* codeEdit = "Edit1",
                    const char* nameEdit = "Edit2")
{
    return core::providePicker<Request>(
        [setup, read, codeEdit, nameEdit](const Request& r, QWidget* parent) -> std::optional<core::Picked> {
            Chooser c(parent);
            if (setup) setup(r, c);
            std::optional<core::Picked> p = run(c, codeEdit, nameEdit);
            if (p) read(c, *p);
            return p;
        });
}

// The picks of a multi-pick tree chooser: the codes and names of its pick list, in order.
template <class TreeChooser>
void treePicks(const TreeChooser& c, core::Picked& p)
{
    for (int r = 0; r < c.StrGrid1->rowCount(); ++r) {
        const QTableWidgetItem* code = c.StrGrid1->item(r, 0);
        if (!code || code->text().trimmed().isEmpty()) continue;
        const QTableWidgetItem* name = c.StrGrid1->item(r, 1);
        p.codes << code->text().trimmed();
        p.names << (name ? name->text().trimmed() : QString());
    }
}

}

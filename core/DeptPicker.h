#pragma once
#include "core/Pickers.h"

// The department chooser as a typed picker: the subsystem that keeps the departments provides
// it at start-up; documents, queries and statistics of every subsystem pick a department
// through pickDept, never by the chooser's class or its edits.
namespace core {

using DeptPickRequest = TreePickRequest;
using DeptPicker = TreePicker;

// Replaces the provided picker (an empty one withdraws it).
bool provideDeptPicker(DeptPicker picker);
// The chosen department code; nullopt when the user cancelled, chose none or no picker exists.
std::optional<QString> pickDept(const DeptPickRequest& request = {}, QWidget* parent = nullptr);

}

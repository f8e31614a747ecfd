/*
 * Describes the unit table to the parameter window, sorted by ord.
 */
#include "basedata/UfrmBaseUnit.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"

codetable::ParamTableDesc TfrmBaseUnit::descriptor()
{
    // The automatic numbering setting is read as the window is built, not afterwards.
    return {.caption = "单位维护",
            .table = "BaseUnit",
            .orderBy = "ord",
            .uniqueName = true,
            .inUse = inuse::Kind::Unit,
            .autoCode = core::session().SysSet.UnitAutoCode};
}

TfrmBaseUnit::TfrmBaseUnit(QWidget* parent) : TfrmBaseParamTable(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseUnit, Mdi);

#include "core/Record.h"
#include "platform/db/Db.h"

namespace core {

QString deleteErrorText(const db::DbError& e)
{
    if (e.kind() == db::DbError::RowGone) return e.message();
    return e.kind() == db::DbError::ForeignKey ? QStringLiteral("  有相关记录存在，不能删除!  ")
                                               : QStringLiteral("删除时发生错误！");
}

}

#pragma once
#include "families/stats/StatsReport.h"

// The card statistics as reports of the statistics frame.
namespace vip::cardstats {

::stats::Report pointsReport();         // VIP积分统计
::stats::Report movementReport();       // 会员消费明细表
::stats::Report consumptionReport();    // VIP消费分析

// A range bound typed as a number; empty: none. Text that is no number is refused.
std::optional<Fixed> bound(const QString& text, const QString& what);

}

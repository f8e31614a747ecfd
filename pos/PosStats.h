#pragma once
#include "families/stats/StatsReport.h"

// The point-of-sale statistics as reports of the statistics frame.
namespace pos::stats {

::stats::Report retailReport();     // Pos零售统计
::stats::Report checkoutReport();   // Pos销售统计
::stats::Report rankingReport();    // 日销售排名表

}

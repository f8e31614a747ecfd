#pragma once
#include "families/stats/StatsReport.h"

// The gift statistics as reports of the statistics frame.
namespace gifts::stats {

// 礼品入库统计 (central) or 礼品发放统计 (sites): in, return, profit and loss, and the net of the
// first two, as lines or totals per gift, price and points.
::stats::Report movementReport(bool sites);
// 礼品赠送统计: the gifts taken for points in audited redemptions, as lines or totals per gift
// split by date, site and card as ticked, within a range of the total quantity.
::stats::Report givingReport();

}

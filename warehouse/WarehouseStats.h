#pragma once
#include "families/stats/StatsReport.h"

// The warehouse statistics as reports of the statistics frame.
namespace warehouse::stats {

::stats::Report transferReport();       // 商品调拨统计
::stats::Report requisitionReport();    // 商品领、退料统计
::stats::Report stocktakeReport();      // 商品盘点统计

}

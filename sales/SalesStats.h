#pragma once
#include "families/stats/StatsReport.h"

// The sales statistics as reports of the statistics frame.
namespace sales::stats {

::stats::Report receiptReport(bool onAccount);  // 客户收款统计, 挂单客户收款统计
::stats::Report memberSalesReport();            // 会员销售统计

}

#pragma once
#include "families/stats/StatsReport.h"

// The purchasing statistics as reports of the statistics frame.
namespace purchasing::stats {

::stats::Report orderReport();          // 商品采购订单统计
::stats::Report rtsReport();            // 商品入退损统计
::stats::Report receiptReport();        // 商品采购入库统计
::stats::Report requestReport();        // 采购申请统计
::stats::Report supplierPayReport();    // 供应商付款统计

}

#pragma once
#include "families/query/QueryForm.h"
#include "purchasing/PurchaseDoc.h"

// The queries of the four purchasing documents and the open-order chooser as members of the
// criteria-query family: what each finds its documents by, the columns it shows and the
// document window it opens.
namespace purchasing {

// The query window of a kind ("采购入库单查询", "商品退货单查询", "采购申请单查询", "采购订单查询"):
// its document's criteria, header list and lines; a double-click opens its document window.
QueryDesc queryDescriptor(Kind k);

// "采购订单列表": the audited orders with an open line, found by the order's criteria (the
// state boxes take no part), newest first, over the clicked order's open lines.
QueryDesc openOrderDescriptor();
// The orders the chooser lists for its criteria; the open lines of one order.
db::Stmt openOrdersStatement(const SqlFragment& criteria);
db::Stmt openOrderLinesStatement(const QString& orderLsh);

}

/*
 * Routes one document, given as a kind and a number, to the purchasing, warehouse, sales or retail
 * service that handles that kind. Both functions switch on the kind and hand back the service's
 * own result, so a refusal reaches the caller unchanged. Nothing is kept between calls.
 */
#pragma once
#include "StockFixture.h"
#include "pos/RetailBill.h"
#include "purchasing/PurchaseDoc.h"
#include "sales/SaleDocument.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/Transfer.h"

// The audit, un-audit and deletion of a document of any stock-moving kind, through the services
// the windows use.
namespace docactions {

using stockfx::Doc;

struct Pooled {
    // Must match how the document was written: stockfx::doc puts SalesNote and RetailBill rows in
    // the same table, mat_xchumt, differing in mark ("0" against "3"), so the table alone does not
    // tell them apart.
    Doc kind;
    QString lsh;
};

inline goodsdoc::Result audit(const Pooled& d, bool on)
{
    using warehouse::StoreDocKind;
    // Four kinds share this pair of calls and differ only in StoreDocKind: Requisition "LL1" with
    // on false becomes unAuditStoreDoc(StoreDocKind::Requisition, "LL1").
    auto store = [&](StoreDocKind k) {
        return on ? warehouse::auditStoreDoc(k, d.lsh) : warehouse::unAuditStoreDoc(k, d.lsh);
    };
    switch (d.kind) {
    case Doc::Receipt:
        return on ? purchasing::auditDoc(purchasing::Kind::Receipt, d.lsh)
                  : purchasing::unAuditDoc(purchasing::Kind::Receipt, d.lsh);
    case Doc::PurchaseReturn:
        return on ? purchasing::auditDoc(purchasing::Kind::Return, d.lsh)
                  : purchasing::unAuditDoc(purchasing::Kind::Return, d.lsh);
    case Doc::Transfer: return on ? warehouse::auditTransfer(d.lsh) : warehouse::unAuditTransfer(d.lsh);
    case Doc::Requisition: return store(StoreDocKind::Requisition);
    case Doc::MaterialReturn: return store(StoreDocKind::MaterialReturn);
    case Doc::ProfitLoss: return store(StoreDocKind::ProfitLoss);
    case Doc::Stocktake: return store(StoreDocKind::Stocktake);
    case Doc::SalesNote:
        return on ? sales::auditSale(sales::SaleKind::DeliveryNote, d.lsh)
                  : sales::unAuditSale(sales::SaleKind::DeliveryNote, d.lsh);
    case Doc::MemberReturn:
        return on ? sales::auditSale(sales::SaleKind::MemberReturn, d.lsh)
                  : sales::unAuditSale(sales::SaleKind::MemberReturn, d.lsh);
    // Only un-auditing takes the extra text argument; deleting a retail bill passes the same one.
    case Doc::RetailBill: return on ? pos::auditBill(d.lsh) : pos::unAuditBill(d.lsh, QStringLiteral("零售"));
    }
    // Reached only when kind holds no listed enumerator; a new Doc value without a case here would
    // call no service.
    return {};
}

// Does not un-audit first: an audited document goes to the delete service as it stands, so a
// caller wanting it un-audited calls audit(d, false) beforehand.
inline goodsdoc::Result remove(const Pooled& d)
{
    using warehouse::StoreDocKind;
    switch (d.kind) {
    case Doc::Receipt: return purchasing::deleteDoc(purchasing::Kind::Receipt, d.lsh);
    case Doc::PurchaseReturn: return purchasing::deleteDoc(purchasing::Kind::Return, d.lsh);
    case Doc::Transfer: return warehouse::deleteTransfer(d.lsh);
    case Doc::Requisition: return warehouse::deleteStoreDoc(StoreDocKind::Requisition, d.lsh);
    case Doc::MaterialReturn: return warehouse::deleteStoreDoc(StoreDocKind::MaterialReturn, d.lsh);
    case Doc::ProfitLoss: return warehouse::deleteStoreDoc(StoreDocKind::ProfitLoss, d.lsh);
    case Doc::Stocktake: return warehouse::deleteStoreDoc(StoreDocKind::Stocktake, d.lsh);
    case Doc::SalesNote: return sales::deleteSale(sales::SaleKind::DeliveryNote, d.lsh);
    case Doc::MemberReturn: return sales::deleteSale(sales::SaleKind::MemberReturn, d.lsh);
    case Doc::RetailBill: return pos::deleteBill(d.lsh, QStringLiteral("零售"));
    }
    return {};
}

} // namespace docactions

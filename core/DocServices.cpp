#include "core/DocServices.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "platform/ui/TypedText.h"
#include <QApplication>
#include <QDialog>
#include <memory>
#include <stdexcept>

namespace core {

const QList<DocTables>& documentTables()
{
    static const QList<DocTables> tables{
        {.head = "Mat_Xchumt", .lines = "Mat_Xchudt"},  // sales notes and retail bills
        {.head = "Mat_Xthmt", .lines = "Mat_Xthdt"},    // member returns
        {.head = "Mat_RKmt", .lines = "Mat_RKdt"},      // goods receipts
        {.head = "Mat_THmt", .lines = "Mat_THdt"},      // purchase returns
        {.head = "Mat_CGmt", .lines = "Mat_CGdt"},      // purchase orders
        {.head = "Mat_Sqmt", .lines = "Mat_Sqdt"},      // purchase requests
        {.head = "Mat_YKmt", .lines = "Mat_YKdt"},      // transfers
        {.head = "Mat_SYmt", .lines = "Mat_SYdt"},      // profit and loss
        {.head = "Mat_PDmt", .lines = "Mat_PDdt"},      // stocktakes
        {.head = "Mat_LLmt", .lines = "Mat_LLdt"},      // requisitions of material
        {.head = "Mat_TLmt", .lines = "Mat_TLdt"},      // returns of material
        {.head = "LP_RKMT", .lines = "LP_RKDT"},        // gift documents
        {.head = "LP_THMT", .lines = "LP_THdT"},
        {.head = "LP_SYMT", .lines = "LP_SYdT"},
        {.head = "LP_FFMT", .lines = "LP_FFDT"},
        {.head = "LP_HSMT", .lines = "LP_HSDT"},
        {.head = "LP_zgsymt", .lines = "Lp_zgsydt"},
        {.head = "vip_JFHGMT", .lines = "Vip_JFHGDT"},  // points redemptions
    };
    return tables;
}

namespace {
bool same(const QString& a, const QString& b) { return a.trimmed().compare(b, Qt::CaseInsensitive) == 0; }

std::optional<DocTables> byLines(const QString& lineTable)
{
    for (const DocTables& t : documentTables())
        if (same(lineTable, t.lines)) return t;
    return std::nullopt;
}
}

std::optional<DocTables> documentTables(const QString& lineTable, const QString& headTable)
{
    const std::optional<DocTables> t = byLines(lineTable);
    if (t && same(headTable, t->head)) return t;
    return std::nullopt;
}

std::optional<BarcodeUnit> matByBarcode(const QString& barcode, const QString& storeNo)
{
    // Typed in a Chinese input mode, a barcode comes full width: read as what it stands for.
    const QString code = ui::foldWidth(barcode).trimmed();
    if (code.isEmpty()) return std::nullopt;
    // barcode <> '' lets both engines use the unique index of the non-empty barcodes.
    // Prepared once: a scanner sends one look-up after another.
    static db::PreparedStmt any("select b.matno, b.unit from BaseMats_Unit b where b.barcode = :bc and b.barcode <> '' "
                                "limit 1");
    static db::PreparedStmt inStore("select b.matno, b.unit from BaseMats_Unit b where b.barcode = :bc "
                                    "and b.barcode <> '' and exists (select 1 from mat_kc e where e.matno = b.matno "
                                    "and e.storeno = :st) limit 1");
    const QString store = storeNo.trimmed();
    db::Rows q = store.isEmpty() ? any.exec({{"bc", code}}) : inStore.exec({{"bc", code}, {"st", store}});
    std::optional<BarcodeUnit> found;
    if (q.next()) found = BarcodeUnit{.matNo = db::text(q.value(0)), .unit = db::text(q.value(1))};
    // A statement left open would hold SQLite's read snapshot and hide other desks' changes.
    q.finish();
    return found;
}

bool GetMatByBarcode(const QString& barcode, const QString& storeNo, QString& matNo, QString& unit)
{
    const std::optional<BarcodeUnit> found = matByBarcode(barcode, storeNo);
    if (!found) {
        ui::info(QStringLiteral("条形码不存在?"));
        return false;
    }
    matNo = found->matNo;
    unit = found->unit;
    return true;
}

void ShowKcCheck(const QString& lineTable, const QString& headTable, const QString& lsh, const QString& storeNo,
                 const QString& storeName, int sign, QWidget* parent)
{
    for (const QString* s : {&lineTable, &headTable, &lsh, &storeNo, &storeName})
        if (s->trimmed().isEmpty()) return;
    const std::optional<DocTables> tables = documentTables(lineTable, headTable);
    if (!tables)
        throw std::invalid_argument("ShowKcCheck: not the tables of a goods document: " + lineTable.toStdString()
                                    + ", " + headTable.toStdString());
    std::unique_ptr<QWidget> w(createWindow(QStringLiteral("TfrmMat_kcCheck"), parent ? parent : QApplication::activeWindow()));
    auto* view = dynamic_cast<KcCheckView*>(w.get());
    auto* dialog = qobject_cast<QDialog*>(w.get());
    if (!view || !dialog) return;
    view->setRequest({.lineTable = tables->lines,
                      .headTable = tables->head,
                      .lsh = lsh.trimmed(),
                      .storeNo = storeNo.trimmed(),
                      .storeName = storeName.trimmed(),
                      .sign = sign});
    ui::execDialog(dialog);
}

void copyDocument(const QString& lsh, const QString& lineTable)
{
    const std::optional<DocTables> t = byLines(lineTable);
    if (!t) throw std::invalid_argument("copyDocument: not a goods document line table: " + lineTable.toStdString());
    session().Clipboard = {.No = lsh.trimmed(), .CopyType = t->lines};
    ui::warn(QStringLiteral("复制成功！"));
}

bool canPaste() { return !session().Clipboard.No.trimmed().isEmpty(); }

QList<QSqlRecord> pasteDocument()
{
    DocClipboard& c = session().Clipboard;
    if (c.No.trimmed().isEmpty() || c.CopyType.trimmed().isEmpty()) return {};
    const std::optional<DocTables> t = byLines(c.CopyType);
    if (!t) throw std::invalid_argument("pasteDocument: not a goods document line table: " + c.CopyType.toStdString());
    const QList<QSqlRecord> lines = db::records("select * from " + t->lines + " where lsh = :lsh", {{"lsh", c.No.trimmed()}});
    c = {};
    return lines;
}

}

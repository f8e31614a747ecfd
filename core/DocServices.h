#pragma once
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <optional>

class QWidget;

// What the main window offers every goods document: the barcode look-up, the stock preview
// before an audit and the document clipboard. The documents only call these.
namespace core {

// The header and line tables of a goods document. A document table name reaches SQL only
// through this fixed list.
struct DocTables {
    QString head;
    QString lines;
};
const QList<DocTables>& documentTables();
// The pair that holds both names (case ignored), spelled as the list spells it; nullopt when
// the two are not the tables of one document.
std::optional<DocTables> documentTables(const QString& lineTable, const QString& headTable);

// ---- barcode look-up ----

struct BarcodeUnit {
    QString matNo;
    QString unit;
};
// The goods code and unit of a barcode; with a warehouse, only goods that have a stock row in
// it. nullopt for an empty or unknown barcode.
std::optional<BarcodeUnit> matByBarcode(const QString& barcode, const QString& storeNo = {});
// The same for the documents: found, matNo and unit take the result; not found, the message
// "条形码不存在?" and both keep what they held. Database errors reach the caller.
bool GetMatByBarcode(const QString& barcode, const QString& storeNo, QString& matNo, QString& unit);

// ---- stock preview ----

// One document against one warehouse; sign 1 adds the document's base quantities and amounts
// to the stock, -1 takes them away.
struct KcCheckRequest {
    QString lineTable;
    QString headTable;
    QString lsh;
    QString storeNo;
    QString storeName;
    int sign = 1;
};

// What the stock preview window (TfrmMat_kcCheck, opened by name) takes before it is shown.
class KcCheckView {
public:
    virtual ~KcCheckView() = default;
    virtual void setRequest(const KcCheckRequest& request) = 0;
};

// Shows the stock preview modally; does nothing unless the five texts hold something. The two
// table names must be a pair of documentTables() (std::invalid_argument otherwise).
void ShowKcCheck(const QString& lineTable, const QString& headTable, const QString& lsh, const QString& storeNo,
                 const QString& storeName, int sign, QWidget* parent = nullptr);

// ---- document clipboard (session().Clipboard) ----

// "复制": keeps the trimmed number and the line table and says "复制成功！". The line table
// must be one of documentTables() (std::invalid_argument otherwise).
void copyDocument(const QString& lsh, const QString& lineTable);
// A new document may offer "粘贴".
bool canPaste();
// "粘贴": the lines of the copied document, and the clipboard emptied; nothing when either
// part of the clipboard is empty (the clipboard then stays as it is).
QList<QSqlRecord> pasteDocument();

}

#pragma once
#include "families/goodsdoc/GoodsLine.h"
#include <QSet>
#include <QStringList>
#include "core/SqlFragment.h"

// What a goods-document window reads besides its document: a scanned text turned into goods,
// the neighbouring documents of the browse buttons, and the summed view of a document's lines.
// Table names come from the members' descriptors only.
namespace goodsdoc {

// A scan: the unit's barcode first, then goods whose code or name contains the text (its own %
// and _ stand for themselves). Several goods: the window lets the operator choose.
struct BarcodeHit {
    enum Kind { None, One, Several } kind = None;
    QString matno, unit;
};
BarcodeHit findGoodsByBarcode(const QString& text);

// 最前, 向前, 向后, 最后 by ord within the operator's scope (empty: every document).
enum class Step { First, Previous, Next, Last };
// The number of the document the step reaches from ord; empty when there is none.
QString neighbour(const QString& headTable, Step step, qint64 ord, const SqlFragment& scope = {});
// The operator's own documents only, when his rights hold "0" at the query-scope position.
SqlFragment makerScope(const QString& frmId);

// 汇总: lines of the same goods, units, rate, price, discount and remark as one, quantities and
// amounts summed, without keys; the base quantity is the summed quantity × rate.
QList<GoodsLine> summaryLines(const QString& lineTable, const QString& lsh);

// Of the codes, those whose goods exist, as given: one statement for all of a document's lines.
QSet<QString> existingGoods(const QStringList& codes);

// The header's ord of a number, 0 when there is none.
qint64 headOrd(const QString& headTable, const QString& lsh);
// The text of a remark code (baseremark), empty when the code names none.
QString remarkText(const QString& code);
// The warehouse's stock of the goods in base units; nullopt without a stock row there.
std::optional<Fixed> stockNum(const QString& storeno, const QString& matno);
// One more print of the document, counted in the database: the new count, -1 when the
// document is gone.
int countPrint(const QString& headTable, const QString& lsh);
// The server's time, for the making date of a new document.
QDateTime serverTime();
// The code of the only active warehouse; empty when there are none or several.
QString soleStore();

}

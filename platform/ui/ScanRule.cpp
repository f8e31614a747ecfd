#include "platform/ui/ScanRule.h"
#include "platform/ui/Msg.h"
#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

namespace ui {

namespace {

constexpr const char* kGuarded = "qrRefusesScan";
constexpr const char* kBefore = "qrScanBefore";   // the box's text before this visit's keys
constexpr int kShortestBarcode = 8;
constexpr int kWholePlaces = 14;                  // what numeric(18,4) keeps

// The barcode field of the window the box is in: the nearest one up the box's parents, not
// beyond its window or its document's sub-window (another document's field is not this one's).
QLineEdit* barcodeField(QWidget* box)
{
    for (QWidget* w = box->parentWidget(); w; w = w->parentWidget()) {
        if (auto* field = w->findChild<QLineEdit*>(QStringLiteral("EdtBarcode")))
            return field->isVisible() && field->isEnabled() && !field->isReadOnly() ? field : nullptr;
        if (w->isWindow() || w->inherits("QMdiSubWindow")) break;
    }
    return nullptr;
}

// The view whose in-place editor the box is; nullptr for a box of its own.
QAbstractItemView* viewOf(QLineEdit* box)
{
    QWidget* viewport = box->parentWidget();
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    return view && view->viewport() == viewport ? view : nullptr;
}

void refuse(QLineEdit* box)
{
    const QString scanned = box->text().trimmed();
    QLineEdit* barcode = barcodeField(box);
    if (QAbstractItemView* view = viewOf(box)) {
        // The cell keeps its value: its editor goes without committing.
        if (QAbstractItemDelegate* d = view->itemDelegateForIndex(view->currentIndex()))
            emit d->closeEditor(box, QAbstractItemDelegate::RevertModelCache);
    } else {
        box->setText(box->property(kBefore).toString());
        box->selectAll();
    }
    if (barcode) barcode->setFocus();
    ui::message(scanRefusal(scanned), QStringLiteral("提示框"), ui::Icon::Warning);
    if (barcode) barcode->setFocus();
}

// Sees the keys of every guarded box before the box, its window's filters and its grid do:
// a window's Enter (a dialog's confirmation, a grid's commit) must not take the scan first.
class ScanGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::KeyPress && t != QEvent::FocusIn && t != QEvent::FocusOut) return false;
        auto* box = qobject_cast<QLineEdit*>(o);
        if (!box || !box->property(kGuarded).toBool()) return false;
        if (t != QEvent::KeyPress) {
            box->setProperty(kBefore, QVariant());
            return false;
        }
        if (!box->property(kBefore).isValid()) box->setProperty(kBefore, box->text());
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
        if (box->isReadOnly() || !looksLikeScan(box->text())) return false;
        refuse(box);
        return true;
    }
};

} // namespace

bool looksLikeScan(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() < kShortestBarcode || t.size() > kWholePlaces) return false;
    return std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

QString scanRefusal(const QString& text)
{
    return "\"" + text + "\" 不是有效的数字：像是扫描的条形码，请在条形码栏扫描；"
           "真有这么大的数，请带小数点输入（如 " + text + ".0）！";
}

void refuseScans(QLineEdit* box)
{
    if (!box || !qApp) return;
    static QPointer<ScanGuard> guard;
    if (!guard) guard = new ScanGuard(qApp);
    // Installed again, it sees the keys before any window filter installed since.
    qApp->installEventFilter(guard);
    box->setProperty(kGuarded, true);
}

} // namespace ui

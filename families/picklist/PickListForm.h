#pragma once
#include "families/picklist/PickList.h"
#include "platform/ui/GridColumn.h"
#include <QDialog>
#include <QList>
#include <functional>

class LineGrid;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace picklist {
// Columns 0 to 5 of every pick-list grid: key, serial, spare, card, member, telephone.
QList<GridColumn> leadColumns();
// The bill's header columns after the lines: number, site, (warehouse,) date, remarks, maker,
// making date, auditor, audit date, on-account customer.
QList<GridColumn> headColumns(bool withStore);
}

// A member of the pick-list family, written with designated initialisers; what it leaves out
// keeps the defaults below.
struct PickListDesc {
    QString caption;                // "Pos零售查询"
    QString objectName;             // "frmMat_xchuPosQuery"; also the section of its column widths
    QString rootText;               // "【零售列表】"
    QString siteLabelName = QStringLiteral("Label5");
    QString siteLabel;              // empty: the main window's CashDeskLabel
    QString rightsWindow;           // whose un-audit right unlocks the date: "frmMat_xchuPos"
    // The default site: false sets it only for an operator with exactly one site; true sets the
    // first site of the operator (Admin: of all sites) while the caller's code names no site.
    bool firstSiteDefault = false;
    // The grid's columns in order; field is the query column a column shows (a field the query
    // does not return stays empty). The serial column is filled by the window.
    QList<GridColumn> columns;
    QString serialField = QStringLiteral("Xh");
    QString quantityField = QStringLiteral("num");  // the footer sums it and the column right of it
    QStringList cgUnitFields;       // shown only while UseCgUnit is on
    picklist::Source source;
};

// The pick-list of audited bills that F10 of a point-of-sale window opens: criteria on top, the
// bill numbers in a tree on the left, the lines of the selected bill on the right. It never
// writes. The caller creates it, may put a site code into Edt_shopid, shows it through
// ui::execDialog and reads handedBack(): the number of the bill on screen when it closed, by
// any path, or empty for none.
class TPickListForm : public QDialog {
    Q_OBJECT
public:
    // The Lsh cell of the grid's first line row.
    QString handedBack() const;

    void SBtnSearchClick();
    void TreeView1Change();
    void SBtnExitClick();
    void Edt_Card_idKeyPress();     // Enter on the card number
    void Edt_shopidDblClick();
    void Edt_gznoDblClick();
    void stepTree();                // F3

    QLabel* PanelTop = nullptr;
    QLabel* SiteLabel = nullptr;    // Label5 or Lbl_shop
    QLineEdit* Edt_shopid = nullptr;
    QLineEdit* Edt_shopname = nullptr;
    QDateEdit* DTPorderdate = nullptr;
    QLineEdit* Edt_Card_id = nullptr;
    QLineEdit* Edt_cd_name = nullptr;
    QLineEdit* Edt_gzno = nullptr;
    QLineEdit* Edt_gzname = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    LineGrid* AdvStringGrid1 = nullptr;
    QToolButton* SBtnSearch = nullptr;
    QToolButton* SBtnExit = nullptr;

protected:
    TPickListForm(PickListDesc desc, QWidget* parent);
    // The caller's road: a new window over parent with the site code (when given), shown
    // modally, and the number it hands back.
    template <class W>
    static QString pickWith(QWidget* parent, const QString& shopId)
    {
        W w(parent);
        return w.run(shopId);
    }
    QString run(const QString& shopId);
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FormShow();
    void chooseDefaultSite();
    void showBill(const QString& lsh);
    // Runs a step that reads the database; a failure is shown and the window stays as it is.
    bool guarded(const std::function<void()>& step);

    PickListDesc m_desc;
    QTreeWidgetItem* m_root = nullptr;
    bool m_shown = false;
};

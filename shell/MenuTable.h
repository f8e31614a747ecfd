/*
 * Holds the one table of menu captions and derives from it both what a caption opens and the rows
 * that seed `Modules`. menuEntries ties each caption to a group, menuFolders arranges the groups
 * into folders, and moduleRows walks folders, groups and entries to number them. The three are
 * joined by the group's text alone, so a group must be spelled alike everywhere. Codes come from
 * positions, which makes the order of the tables part of the data.
 */
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The menu dispatcher: which window a menu caption opens. The menu rows of `Modules` are
// written from the same table, so a caption in the menu always has its entry here.
namespace shell {

// The kind tells the dispatcher how to open an entry; the class name alone would not tell a modal
// window from a child window.
enum class OpenKind {
    Nothing,    // a caption that is known but opens nothing
    Mdi,        // one instance per class, as a child of the main window
    Modal,      // created, shown modally, freed
    Backup,     // the database backup (mode 0)
    Restore     // the database restore (mode 1)
};

// One line of the table. The text members point at string literals, which live as long as the
// program, so entries may be copied freely. They hold UTF-8 and are converted with fromUtf8 where
// a QString is needed.
struct MenuEntry {
    const char* caption;
    // Must equal one of the group names in menuFolders, or moduleRows writes no row for the entry.
    const char* group;
    const char* className;   // empty for Nothing, Backup and Restore
    OpenKind kind;
    // Matters for captions with Latin letters, such as "Vip类型": with false, another casing of the
    // same caption matches too.
    bool exact;              // compared with regard to letter case
    // Null and empty differ here: null means the key is derived from className, an empty string
    // means the entry has no key.
    const char* powerId;     // the rights key of v_Operator; a query window takes its document's
};

// The kind is written bare in the table and gets its OpenKind:: here. The macro is undefined after
// the table so that it does not reach files that include this header.
#define QR_M(caption, group, cls, kind, exact, power) MenuEntry{caption, group, cls, OpenKind::kind, exact, power}
// Every entry in dispatch order: the groups in their order, within a group the captions in theirs.
// Kept in this header so that the schema can write the menu rows without linking the shell.
inline const QList<MenuEntry>& menuEntries()
{
    // Built once, at the first call. An entry's place within its group becomes the last two digits
    // of its code, and Operator stores rights by such codes. Inserting or moving an entry
    // therefore renumbers those behind it, and a stored right would then point at a different
    // entry; adding at the end of a group keeps the existing codes.
    static const QList<MenuEntry> t = {
        QR_M("刷单方式", "系统管理", "", Nothing, true, ""),
        QR_M("国际码设置", "系统管理", "", Nothing, true, ""),
        QR_M("图片/打印设置", "系统管理", "TFrmSysSet_tp", Modal, true, nullptr),
        QR_M("基础设置", "系统管理", "", Nothing, true, ""),

        QR_M("部门维护", "档案管理", "TfrmBaseDept", Mdi, true, nullptr),
        QR_M("员工维护", "档案管理", "TfrmBaseEmployee", Mdi, true, nullptr),
        QR_M("仓库维护", "档案管理", "TfrmStore", Mdi, true, nullptr),
        QR_M("供应商维护", "档案管理", "TfrmBaseSupplier", Mdi, true, nullptr),
        QR_M("区域维护", "档案管理", "", Nothing, true, ""),
        QR_M("客户维护", "档案管理", "TfrmBaseCustomer", Mdi, false, nullptr),
        QR_M("会员维护", "档案管理", "TfrmBaseCustomer", Mdi, false, nullptr),
        QR_M("商品维护", "档案管理", "TfrmBaseMats", Mdi, true, nullptr),
        QR_M("结算方式", "档案管理", "TfrmBaseJies", Mdi, true, nullptr),
        QR_M("费用维护", "档案管理", "TfrmBaseFy", Mdi, true, nullptr),
        QR_M("备注说明", "档案管理", "TfrmBaseRemark", Mdi, true, nullptr),
        QR_M("员工查询", "档案管理", "TfrmBemployeeQ", Mdi, true, "frmBaseEmployee"),
        QR_M("付款方式", "档案管理", "TfrmBasePayMent", Mdi, true, nullptr),
        QR_M("送货方式", "档案管理", "TfrmBaseDelivery", Mdi, false, nullptr),
        QR_M("包装方式", "档案管理", "TfrmBaseDelivery", Mdi, false, nullptr),
        QR_M("场地维护", "档案管理", "TfrmBaseCustomer_cd", Mdi, false, nullptr),
        QR_M("门店维护", "档案管理", "TfrmBaseCustomer_cd", Mdi, false, nullptr),
        QR_M("收银台维护", "档案管理", "TfrmBaseCustomer_cd", Mdi, false, nullptr),
        QR_M("项目类别", "档案管理", "TfrmXM_Lb", Mdi, false, nullptr),
        QR_M("项目维护", "档案管理", "TfrmXM_info", Mdi, false, nullptr),
        QR_M("每日项目", "档案管理", "TfrmBaseCustomer_cdday", Mdi, false, nullptr),
        QR_M("结算客户", "档案管理", "TfrmBaseCustomer_Fk", Mdi, false, nullptr),
        QR_M("挂单客户", "档案管理", "TfrmBaseCustomer_Gz", Mdi, false, nullptr),

        QR_M("商品申请单", "商品管理", "TfrmMat_SQ", Mdi, false, nullptr),
        QR_M("商品计划单", "商品管理", "", Nothing, false, ""),
        QR_M("商品订单", "商品管理", "TfrmMat_Cg", Mdi, false, nullptr),
        QR_M("商品品检单", "商品管理", "", Nothing, false, ""),
        QR_M("商品入库单", "商品管理", "TfrmMat_RK", Mdi, false, nullptr),
        QR_M("商品退货单", "商品管理", "TfrmMat_TH", Mdi, false, nullptr),
        QR_M("商品损益单", "商品管理", "TfrmMat_SY", Mdi, false, nullptr),
        QR_M("商品调拨单", "商品管理", "TfrmMat_YK", Mdi, false, nullptr),
        QR_M("商品盘点单", "商品管理", "TfrmMat_PD", Mdi, false, nullptr),
        QR_M("商品领料单", "商品管理", "TfrmMat_LL", Mdi, false, nullptr),
        QR_M("商品退料单", "商品管理", "TfrmMat_TL", Mdi, false, nullptr),
        QR_M("商品申请统计", "商品管理", "TfrmMat_sqQ", Mdi, false, "frmMat_SQ"),
        QR_M("商品订单统计", "商品管理", "TfrmMat_CGQ", Mdi, false, "frmMat_Cg"),
        QR_M("商品品检统计", "商品管理", "", Nothing, false, ""),
        QR_M("商品入库统计", "商品管理", "TfrmMat_RKQ", Mdi, false, "frmMat_RK"),
        QR_M("商品订单进度查询", "商品管理", "TfrmMat_CgjdQ", Mdi, false, "frmMat_Cg"),
        QR_M("商品入退损统计", "商品管理", "TfrmMat_RTSQ", Mdi, false, nullptr),
        QR_M("商品调拨统计", "商品管理", "TfrmMat_YkQ", Mdi, false, "frmMat_YK"),
        QR_M("商品盘点统计", "商品管理", "TfrmMat_PDQ", Mdi, false, "frmMat_PD"),
        QR_M("商品领、退料统计", "商品管理", "TfrmMat_TLQ", Mdi, false, nullptr),
        QR_M("商品库存查询", "商品管理", "TfrmMat_kcDuoQ", Mdi, false, "frmMat_kcQ"),

        QR_M("销售出库单", "销售管理", "TfrmMat_Xchu", Mdi, false, nullptr),
        QR_M("客户退货单", "销售管理", "TfrmMat_Xth", Mdi, false, nullptr),
        QR_M("会员退货单", "销售管理", "TfrmMat_Xth", Mdi, false, nullptr),
        QR_M("客户销售统计", "销售管理", "TfrmMat_XsQ", Mdi, false, nullptr),
        QR_M("会员销售统计", "销售管理", "TfrmMat_XsQ", Mdi, false, nullptr),
        QR_M("会员配送表", "销售管理", "TfrmMat_hyps", Mdi, false, nullptr),
        QR_M("会员配送", "销售管理", "TfrmMat_hyps", Mdi, false, nullptr),
        QR_M("出入库销售统计表", "销售管理", "TfrmMat_crkxslr", Mdi, false, nullptr),
        QR_M("出入库销售利润表", "销售管理", "TfrmMat_crkxslr", Mdi, false, nullptr),
        QR_M("会员余额查询", "销售管理", "TfrmMat_hyye", Mdi, false, nullptr),
        QR_M("会员配送余额查询", "销售管理", "TfrmMat_hyye", Mdi, false, nullptr),
        QR_M("客户余额查询", "销售管理", "TfrmMat_hyye_Fk", Mdi, false, nullptr),
        QR_M("卡余额查询", "销售管理", "TfrmMat_hyye_Fk", Mdi, false, nullptr),
        QR_M("会员暂停申请", "销售管理", "TfrmBaseCounter_psDateSq", Mdi, false, nullptr),
        QR_M("会员停用申请", "销售管理", "TfrmBaseCounter_psDateSq", Mdi, false, nullptr),

        QR_M("供应商付款单", "财务管理", "TfrmSup_inmoney", Mdi, false, nullptr),
        QR_M("供应商付款统计", "财务管理", "TfrmSup_inmoneyQ", Mdi, false, "frmSup_inmoney"),
        QR_M("供应商应付款分析", "财务管理", "TfrmSup_SKtj", Mdi, false, nullptr),
        QR_M("客户收款单", "财务管理", "TfrmCust_inmoney", Mdi, false, nullptr),
        QR_M("客户收款统计", "财务管理", "TfrmCust_inmoneyQ", Mdi, false, "frmCust_inmoney"),
        QR_M("客户应收款分析", "财务管理", "TfrmCust_SKtj", Mdi, false, nullptr),
        QR_M("挂单客户收款单", "财务管理", "TfrmCust_inmoney_Gz", Mdi, false, nullptr),
        QR_M("挂单客户收款统计", "财务管理", "TfrmCust_inmoneyQ_Gz", Mdi, false, "frmCust_inmoney_Gz"),
        QR_M("挂单客户应收款分析", "财务管理", "TfrmCust_SKtj_Gz", Mdi, false, nullptr),
        QR_M("转账单", "财务管理", "TfrmBaseCounter_zzd", Mdi, false, nullptr),
        QR_M("会员卡收入平衡", "财务管理", "TfrmVip_SKtj", Mdi, false, nullptr),
        QR_M("会员收支平衡", "财务管理", "TfrmVip_SKtj", Mdi, false, nullptr),

        QR_M("商品月报表", "报表管理", "TfrmMat_MonthReport", Mdi, false, nullptr),
        QR_M("商品月报分析表", "报表管理", "TfrmMat_MonthReportFX", Mdi, false, nullptr),
        QR_M("商品历史库存", "报表管理", "TfrmMat_HistoryStoreQ", Mdi, false, nullptr),
        QR_M("反结转", "报表管理", "TFrmJZ_NO", Mdi, false, nullptr),

        QR_M("礼品类别", "礼品管理", "TfrmLP_lb", Mdi, false, nullptr),
        QR_M("礼品档案", "礼品管理", "TfrmLP_info", Mdi, false, nullptr),
        QR_M("礼品入库单", "礼品管理", "TfrmLP_RK", Mdi, false, nullptr),
        QR_M("礼品退货单", "礼品管理", "TfrmLP_TH", Mdi, false, nullptr),
        QR_M("礼品损益单", "礼品管理", "TfrmLP_SY", Mdi, false, nullptr),
        QR_M("礼品发放单", "礼品管理", "TfrmLP_FF", Mdi, false, nullptr),
        QR_M("礼品回收单", "礼品管理", "TfrmLP_HS", Mdi, false, nullptr),
        QR_M("场地礼品损益单", "礼品管理", "TfrmLP_ZGSY", Mdi, false, nullptr),
        QR_M("礼品入库统计", "礼品管理", "TfrmLp_RkTJ", Mdi, false, "frmLP_RK"),
        QR_M("礼品发放统计", "礼品管理", "TfrmLp_FFTJ", Mdi, false, "frmLP_FF"),
        QR_M("礼品赠送统计", "礼品管理", "TfrmLp_XSTJ", Mdi, false, nullptr),
        QR_M("礼品库存", "礼品管理", "TfrmLP_KC", Mdi, false, nullptr),

        QR_M("VIP类别", "VIP会员管理", "TfrmVip_LB", Mdi, false, nullptr),
        QR_M("Vip类型", "VIP会员管理", "TfrmVip_LB", Mdi, false, nullptr),
        QR_M("VIP制卡", "VIP会员管理", "TfrmVip_zhika", Mdi, false, nullptr),
        QR_M("VIP投放", "VIP会员管理", "TfrmVip_TFd", Mdi, false, nullptr),
        QR_M("VIP发卡", "VIP会员管理", "TfrmVip_FK", Mdi, false, nullptr),
        QR_M("VIP开卡", "VIP会员管理", "TfrmVip_FK", Mdi, false, nullptr),
        QR_M("VIP充值", "VIP会员管理", "TfrmVip_CZ", Mdi, false, nullptr),
        QR_M("VIP挂失/停用", "VIP会员管理", "TfrmVip_GS", Mdi, false, nullptr),
        QR_M("VIP挂失", "VIP会员管理", "TfrmVip_GS", Mdi, false, nullptr),
        QR_M("VIP停用", "VIP会员管理", "TfrmVip_GS", Mdi, false, nullptr),
        QR_M("VIP补卡", "VIP会员管理", "TfrmVip_BK", Mdi, false, nullptr),
        QR_M("VIP解挂", "VIP会员管理", "TfrmVip_BK", Mdi, false, nullptr),
        QR_M("VIP启用", "VIP会员管理", "TfrmVip_BK", Mdi, false, nullptr),
        QR_M("VIP补卡/解挂/启用", "VIP会员管理", "TfrmVip_BK", Mdi, false, nullptr),
        QR_M("VIP结账", "VIP会员管理", "TfrmVip_jzPos", Modal, false, nullptr),
        QR_M("VIP结算", "VIP会员管理", "TfrmVip_jzPos", Modal, false, nullptr),
        QR_M("VIP会员资料", "VIP会员管理", "TfrmVip_Cardinfo", Mdi, false, nullptr),
        QR_M("VIP积分换购", "VIP会员管理", "TfrmVIP_JFHGmt", Mdi, false, nullptr),
        QR_M("VIP会员查询", "VIP会员管理", "TfrmVip_CardQ", Mdi, false, nullptr),
        QR_M("VIP积分统计", "VIP会员管理", "TfrmVip_JFTJ", Mdi, false, nullptr),
        QR_M("VIP生日提醒", "VIP会员管理", "TfrmVIP_Birthday", Mdi, false, nullptr),
        QR_M("VIP升级提醒", "VIP会员管理", "", Nothing, false, ""),
        QR_M("VIP充值统计", "VIP会员管理", "TfrmVip_CzTJ", Mdi, false, "frmVip_CZ"),
        QR_M("VIP消费统计", "VIP会员管理", "", Nothing, false, ""),
        QR_M("VIP消费分析", "VIP会员管理", "TFrmVIP_xsFx", Mdi, false, nullptr),

        QR_M("Pos收银", "收银管理", "TfrmVip_jzPos", Modal, false, nullptr),
        QR_M("Pos收银查询", "收银管理", "TfrmVip_JzQry", Mdi, false, "frmVip_jzPos"),
        QR_M("销售统计", "收银管理", "TfrmVip_JzQ", Mdi, false, "frmVip_jzPos"),
        QR_M("Pos零售", "收银管理", "TfrmMat_XchuPos", Modal, false, nullptr),
        QR_M("Pos零售查询", "收银管理", "TfrmMat_xchuPosQry", Mdi, false, "frmMat_XchuPos"),
        QR_M("Pos零售统计", "收银管理", "TfrmMat_xchuPosQ", Mdi, false, "frmMat_XchuPos"),
        QR_M("日销售排行", "收银管理", "TfrmVip_JzQday", Mdi, false, "frmVip_jzPos"),
        QR_M("存款单", "收银管理", "TfrmBaseCounter_zzd", Mdi, false, nullptr),
        QR_M("日结账", "收银管理", "TfrmBaseCounter_JzDay", Mdi, false, nullptr),
        QR_M("日记账", "收银管理", "TfrmBaseCounter_JzDay", Mdi, false, nullptr),
        QR_M("会员卡余额", "收银管理", "TfrmVip_HistoryBalance", Mdi, false, nullptr),
        QR_M("会员消费明细表", "收银管理", "TfrmVip_CzXsTj", Mdi, false, nullptr),

        QR_M("操作员维护", "权限管理", "TfrmUser_add", Mdi, true, nullptr),
        QR_M("操作员权限", "权限管理", "TfrmUser_Oper", Mdi, true, nullptr),
        QR_M("按钮权限", "权限管理", "TfrmUser_TtnOper", Mdi, true, nullptr),
        QR_M("操作日志查询", "权限管理", "TfrmTLogoperQ", Mdi, true, nullptr),
        QR_M("数据备份", "权限管理", "", Backup, true, ""),
        QR_M("恢复数据", "权限管理", "", Restore, true, ""),
    };
    // The reference stays valid until the program ends, so callers may keep pointers to single
    // entries.
    return t;
}
#undef QR_M

// The ten group captions in the order they are compared.
inline const QStringList& menuGroups()
{
    // This order is independent of the tree: "系统管理" comes first here, yet its folder is the last
    // one in menuFolders. Codes are not taken from this list.
    static const QStringList g = {"系统管理", "档案管理", "商品管理", "销售管理", "财务管理",
                                  "报表管理", "礼品管理", "VIP会员管理", "收银管理", "权限管理"};
    return g;
}

// The first-level folders of the menu tree; the groups are their children, so that a caption's
// parent node is always its group.
struct MenuFolder {
    // Shown as the first-level caption of the tree; it is not a group, and no entry names it.
    const char* caption;
    // The order gives the two digits that follow the folder's code.
    QStringList groups;
};
inline const QList<MenuFolder>& menuFolders()
{
    // Each of the ten groups stands in exactly one folder. A group left out would lose its rows
    // and those of its entries; one listed twice would get them twice under different codes. The
    // position counts: "进销存管理" is second and becomes 002, and its first group "商品管理" becomes
    // 00201.
    static const QList<MenuFolder> f = {
        {"基础资料", {"档案管理"}},
        {"进销存管理", {"商品管理", "销售管理", "财务管理", "报表管理"}},
        {"会员与礼品", {"VIP会员管理", "礼品管理"}},
        {"前台收银", {"收银管理"}},
        {"系统维护", {"系统管理", "权限管理"}},
    };
    return f;
}

// The rights key of an entry: its own component name unless it borrows its document's.
inline QString menuPowerId(const MenuEntry& e)
{
    // Tested for null and not for emptiness, so an entry with "" keeps an empty key. "商品入库统计"
    // gives "frmMat_RK" this way and shares the right of "商品入库单".
    if (e.powerId) return QString::fromUtf8(e.powerId);
    // Dropping the first letter of the class gives the component name: "TfrmMat_RK" becomes
    // "frmMat_RK". The case of the rest is kept, so "TFrmSysSet_tp" gives "FrmSysSet_tp".
    return QString::fromUtf8(e.className).mid(1);
}

// A seed row of `Modules`: folders have 3-character codes, groups 5, entries 7.
struct ModuleRow {
    // The code begins with the parent's code, which lets loadMenu find the folder and group of a
    // granted entry by cutting it to 3 or 5 characters.
    QString sn;
    QString name;
    // "0" for a folder, the value by which loadMenu selects the first level; otherwise the sn of
    // the row above.
    QString parentId;
    // Counts from 1 within the parent and equals the number at the end of sn.
    int sort = 0;
    // Empty for folders and groups, and for entries without a window of their own, such as the
    // backup.
    QString frmId;      // the window class the entry opens
    QString powerId;    // the rights key
};
// Builds the rows depth first, so a parent always comes before its children and rows can be
// inserted in this order. The result depends only on the tables above and is the same on each
// call.
inline QList<ModuleRow> moduleRows()
{
    QList<ModuleRow> rows;
    int fi = 0;
    for (const MenuFolder& f : menuFolders()) {
        // Padded with zeros to three digits and counted from 1, so the first folder is 001. The
        // fixed width is what makes cutting a code by length work.
        const QString fsn = QString("%1").arg(++fi, 3, 10, QChar('0'));
        rows.append({fsn, QString::fromUtf8(f.caption), "0", fi, {}, {}});
        int gi = 0;
        for (const QString& g : f.groups) {
            // Two digits are a minimum width, not a limit: a hundredth group would give a code of
            // six characters and no longer fit the cut at five.
            const QString gsn = fsn + QString("%1").arg(++gi, 2, 10, QChar('0'));
            rows.append({gsn, g, fsn, gi, {}, {}});
            // Starts again for each group, so entry numbers are unique only together with the
            // group's code.
            int ei = 0;
            for (const MenuEntry& e : menuEntries()) {
                // The whole table is read once per group, and ei advances only for matching
                // entries. Entries of a group need not stand together in the table; only their
                // order among themselves counts.
                if (QString::fromUtf8(e.group) != g) continue;
                // "商品入库单" is the fifth entry of "商品管理", so its code is 00201 followed by 05. The
                // two entries before it that open nothing are counted as well. In the same way
                // "数据备份", fifth in "权限管理", becomes 0050205.
                const QString esn = gsn + QString("%1").arg(++ei, 2, 10, QChar('0'));
                // Entries of kind Nothing get a row too, with both frmId and powerId empty, so
                // they appear in the menu and can be granted like the others.
                rows.append({esn, QString::fromUtf8(e.caption), gsn, ei, QString::fromUtf8(e.className), menuPowerId(e)});
            }
        }
    }
    return rows;
}

// The entry a caption and group caption dispatch to, or nullptr (no group, no caption).
const MenuEntry* resolveMenu(const QString& caption, const QString& groupCaption);

// Runs the backup (0) or the restore (1) of the database named in the main window. Set by the
// backup module; while unset those two captions do nothing.
extern std::function<void(int mode)> BackupHook;

}

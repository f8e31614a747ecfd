/*
 * Holds the menu as constant tables and derives two things from them: the entry a caption stands
 * for, and the tree of rows seeded into `Modules`. menuEntries() is the common source:
 * resolveMenu() searches it by group and caption, while moduleRows() walks the folders, their
 * groups and the entries of each group, numbering as it goes. The group caption links the tables
 * and is compared as text, so its spelling must agree in menuEntries(), menuGroups() and
 * menuFolders(). The tables are built on first use, so the functions need no set-up call and no
 * order among themselves.
 */
#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The menu dispatcher: which window a menu caption opens. The menu rows of `Modules` are
// written from the same table, so a caption in the menu always has its entry here.
namespace menu {

// How an entry is opened. The kind decides, not the class name: Backup and Restore do something
// although their className is as empty as that of Nothing.
enum class OpenKind {
    // Keeps a caption without a window apart from an unknown one: resolveMenu() returns an entry
    // of this kind for the first and nullptr for the second. Such a caption still gets its row in
    // `Modules`.
    Nothing,    // a caption that is known but opens nothing
    Mdi,        // one instance per class, as a child of the main window
    Modal,      // created, shown modally, freed
    Backup,     // the database backup (mode 0)
    Restore     // the database restore (mode 1)
};

// One line of the menu. The texts are plain pointers that the entry does not own; the table fills
// them with string literals, which live as long as the program, and readers decode them as UTF-8.
// The table names its fields with designated initialisers, which must follow the order of
// declaration here, so moving a field means reordering the entries too.
struct MenuEntry {
    // Has to be unique within its group, since resolveMenu() returns the first match. Where exact
    // is false, two captions that differ only in letter case count as the same, and the later one
    // would never be reached.
    const char* caption = "";
    // Spelled exactly as in menuGroups(), letter case included: resolveMenu() forgives case in the
    // caller's group caption, but compares this text with the listed spelling strictly. An entry
    // under an unlisted group is never found.
    const char* group = "";
    // Does not identify an entry, because several captions may share a class: 客户维护 and 会员维护 both
    // name TfrmBaseCustomer, and TfrmVip_jzPos is named from two different groups. Unless powerId
    // is given, the rights key is cut from this name, so renaming a class changes its key as well.
    const char* className = "";    // empty for Nothing, Backup and Restore
    // An entry that leaves the kind out opens nothing, even if it names a class.
    OpenKind kind = OpenKind::Nothing;
    // Makes a difference only for captions with Latin letters, as Chinese characters have no case.
    // With false, "POS收银" finds the entry Pos收银; with true it would not.
    bool exact = true;             // compared with regard to letter case
    // Has three states. nullptr, the default, derives the key from className; a text is taken as
    // it stands; an empty text is also taken as it stands and leaves the entry without a key.
    // 商品入库统计, for instance, gives "frmMat_RK", the key that 商品入库单 derives from its class
    // TfrmMat_RK. A borrowed key is a copy of the text and does not follow when the document's
    // class is renamed.
    const char* powerId = nullptr; // the rights key of v_Operator; a query window takes its document's
};

// Every entry in dispatch order: the groups in their order, within a group the captions in theirs.
// The schema writes the menu rows from it and the main window dispatches by it.
inline const QList<MenuEntry>& menuEntries()
{
    // The position of an entry within its group becomes the last two digits of its code in
    // moduleRows(). A new entry put between others therefore renumbers those after it: one
    // inserted before 员工维护 would take 0010102 and push 员工维护 to 0010103. Added at the end of its
    // group, it leaves the existing codes alone. The groups' order in this table has no effect on
    // the codes, which follow menuFolders().
    static const QList<MenuEntry> t = {
        MenuEntry{.caption = "刷单方式", .group = "系统管理", .kind = OpenKind::Nothing, .powerId = ""},
        MenuEntry{.caption = "国际码设置", .group = "系统管理", .kind = OpenKind::Nothing, .powerId = ""},
        MenuEntry{.caption = "图片/打印设置", .group = "系统管理", .className = "TFrmSysSet_tp", .kind = OpenKind::Modal},
        MenuEntry{.caption = "基础设置", .group = "系统管理", .kind = OpenKind::Nothing, .powerId = ""},

        MenuEntry{.caption = "部门维护", .group = "档案管理", .className = "TfrmBaseDept", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "员工维护", .group = "档案管理", .className = "TfrmBaseEmployee", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "仓库维护", .group = "档案管理", .className = "TfrmStore", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "供应商维护", .group = "档案管理", .className = "TfrmBaseSupplier", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "区域维护", .group = "档案管理", .kind = OpenKind::Nothing, .powerId = ""},
        MenuEntry{.caption = "客户维护", .group = "档案管理", .className = "TfrmBaseCustomer", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员维护", .group = "档案管理", .className = "TfrmBaseCustomer", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品维护", .group = "档案管理", .className = "TfrmBaseMats", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "结算方式", .group = "档案管理", .className = "TfrmBaseJies", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "费用维护", .group = "档案管理", .className = "TfrmBaseFy", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "备注说明", .group = "档案管理", .className = "TfrmBaseRemark", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "员工查询", .group = "档案管理", .className = "TfrmBemployeeQ", .kind = OpenKind::Mdi, .powerId = "frmBaseEmployee"},
        MenuEntry{.caption = "付款方式", .group = "档案管理", .className = "TfrmBasePayMent", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "送货方式", .group = "档案管理", .className = "TfrmBaseDelivery", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "包装方式", .group = "档案管理", .className = "TfrmBaseDelivery", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "场地维护", .group = "档案管理", .className = "TfrmBaseCustomer_cd", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "门店维护", .group = "档案管理", .className = "TfrmBaseCustomer_cd", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "收银台维护", .group = "档案管理", .className = "TfrmBaseCustomer_cd", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "项目类别", .group = "档案管理", .className = "TfrmXM_Lb", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "项目维护", .group = "档案管理", .className = "TfrmXM_info", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "每日项目", .group = "档案管理", .className = "TfrmBaseCustomer_cdday", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "结算客户", .group = "档案管理", .className = "TfrmBaseCustomer_Fk", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "挂单客户", .group = "档案管理", .className = "TfrmBaseCustomer_Gz", .kind = OpenKind::Mdi, .exact = false},

        MenuEntry{.caption = "商品申请单", .group = "商品管理", .className = "TfrmMat_SQ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品计划单", .group = "商品管理", .kind = OpenKind::Nothing, .exact = false, .powerId = ""},
        MenuEntry{.caption = "商品订单", .group = "商品管理", .className = "TfrmMat_Cg", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品品检单", .group = "商品管理", .kind = OpenKind::Nothing, .exact = false, .powerId = ""},
        MenuEntry{.caption = "商品入库单", .group = "商品管理", .className = "TfrmMat_RK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品退货单", .group = "商品管理", .className = "TfrmMat_TH", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品损益单", .group = "商品管理", .className = "TfrmMat_SY", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品调拨单", .group = "商品管理", .className = "TfrmMat_YK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品盘点单", .group = "商品管理", .className = "TfrmMat_PD", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品领料单", .group = "商品管理", .className = "TfrmMat_LL", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品退料单", .group = "商品管理", .className = "TfrmMat_TL", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品申请统计", .group = "商品管理", .className = "TfrmMat_sqQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmMat_SQ"},
        MenuEntry{.caption = "商品订单统计", .group = "商品管理", .className = "TfrmMat_CGQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmMat_Cg"},
        MenuEntry{.caption = "商品品检统计", .group = "商品管理", .kind = OpenKind::Nothing, .exact = false, .powerId = ""},
        MenuEntry{.caption = "商品入库统计", .group = "商品管理", .className = "TfrmMat_RKQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmMat_RK"},
        MenuEntry{.caption = "商品订单进度查询", .group = "商品管理", .className = "TfrmMat_CgjdQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmMat_Cg"},
        MenuEntry{.caption = "商品入退损统计", .group = "商品管理", .className = "TfrmMat_RTSQ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品调拨统计", .group = "商品管理", .className = "TfrmMat_YkQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmMat_YK"},
        MenuEntry{.caption = "商品盘点统计", .group = "商品管理", .className = "TfrmMat_PDQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmMat_PD"},
        MenuEntry{.caption = "商品领、退料统计", .group = "商品管理", .className = "TfrmMat_TLQ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品库存查询", .group = "商品管理", .className = "TfrmMat_kcDuoQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmMat_kcQ"},

        MenuEntry{.caption = "销售出库单", .group = "销售管理", .className = "TfrmMat_Xchu", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "客户退货单", .group = "销售管理", .className = "TfrmMat_Xth", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员退货单", .group = "销售管理", .className = "TfrmMat_Xth", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "客户销售统计", .group = "销售管理", .className = "TfrmMat_XsQ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员销售统计", .group = "销售管理", .className = "TfrmMat_XsQ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员配送表", .group = "销售管理", .className = "TfrmMat_hyps", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员配送", .group = "销售管理", .className = "TfrmMat_hyps", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "出入库销售统计表", .group = "销售管理", .className = "TfrmMat_crkxslr", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "出入库销售利润表", .group = "销售管理", .className = "TfrmMat_crkxslr", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员余额查询", .group = "销售管理", .className = "TfrmMat_hyye", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员配送余额查询", .group = "销售管理", .className = "TfrmMat_hyye", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "客户余额查询", .group = "销售管理", .className = "TfrmMat_hyye_Fk", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "卡余额查询", .group = "销售管理", .className = "TfrmMat_hyye_Fk", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员暂停申请", .group = "销售管理", .className = "TfrmBaseCounter_psDateSq", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员停用申请", .group = "销售管理", .className = "TfrmBaseCounter_psDateSq", .kind = OpenKind::Mdi, .exact = false},

        MenuEntry{.caption = "供应商付款单", .group = "财务管理", .className = "TfrmSup_inmoney", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "供应商付款统计", .group = "财务管理", .className = "TfrmSup_inmoneyQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmSup_inmoney"},
        MenuEntry{.caption = "供应商应付款分析", .group = "财务管理", .className = "TfrmSup_SKtj", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "客户收款单", .group = "财务管理", .className = "TfrmCust_inmoney", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "客户收款统计", .group = "财务管理", .className = "TfrmCust_inmoneyQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmCust_inmoney"},
        MenuEntry{.caption = "客户应收款分析", .group = "财务管理", .className = "TfrmCust_SKtj", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "挂单客户收款单", .group = "财务管理", .className = "TfrmCust_inmoney_Gz", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "挂单客户收款统计", .group = "财务管理", .className = "TfrmCust_inmoneyQ_Gz", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmCust_inmoney_Gz"},
        MenuEntry{.caption = "挂单客户应收款分析", .group = "财务管理", .className = "TfrmCust_SKtj_Gz", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "转账单", .group = "财务管理", .className = "TfrmBaseCounter_zzd", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员卡收入平衡", .group = "财务管理", .className = "TfrmVip_SKtj", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员收支平衡", .group = "财务管理", .className = "TfrmVip_SKtj", .kind = OpenKind::Mdi, .exact = false},

        MenuEntry{.caption = "商品月报表", .group = "报表管理", .className = "TfrmMat_MonthReport", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品月报分析表", .group = "报表管理", .className = "TfrmMat_MonthReportFX", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "商品历史库存", .group = "报表管理", .className = "TfrmMat_HistoryStoreQ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "反结转", .group = "报表管理", .className = "TFrmJZ_NO", .kind = OpenKind::Mdi, .exact = false},

        MenuEntry{.caption = "礼品类别", .group = "礼品管理", .className = "TfrmLP_lb", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "礼品档案", .group = "礼品管理", .className = "TfrmLP_info", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "礼品入库单", .group = "礼品管理", .className = "TfrmLP_RK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "礼品退货单", .group = "礼品管理", .className = "TfrmLP_TH", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "礼品损益单", .group = "礼品管理", .className = "TfrmLP_SY", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "礼品发放单", .group = "礼品管理", .className = "TfrmLP_FF", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "礼品回收单", .group = "礼品管理", .className = "TfrmLP_HS", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "场地礼品损益单", .group = "礼品管理", .className = "TfrmLP_ZGSY", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "礼品入库统计", .group = "礼品管理", .className = "TfrmLp_RkTJ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmLP_RK"},
        MenuEntry{.caption = "礼品发放统计", .group = "礼品管理", .className = "TfrmLp_FFTJ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmLP_FF"},
        MenuEntry{.caption = "礼品赠送统计", .group = "礼品管理", .className = "TfrmLp_XSTJ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "礼品库存", .group = "礼品管理", .className = "TfrmLP_KC", .kind = OpenKind::Mdi, .exact = false},

        MenuEntry{.caption = "VIP类别", .group = "VIP会员管理", .className = "TfrmVip_LB", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "Vip类型", .group = "VIP会员管理", .className = "TfrmVip_LB", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP制卡", .group = "VIP会员管理", .className = "TfrmVip_zhika", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP投放", .group = "VIP会员管理", .className = "TfrmVip_TFd", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP发卡", .group = "VIP会员管理", .className = "TfrmVip_FK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP开卡", .group = "VIP会员管理", .className = "TfrmVip_FK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP充值", .group = "VIP会员管理", .className = "TfrmVip_CZ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP挂失/停用", .group = "VIP会员管理", .className = "TfrmVip_GS", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP挂失", .group = "VIP会员管理", .className = "TfrmVip_GS", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP停用", .group = "VIP会员管理", .className = "TfrmVip_GS", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP补卡", .group = "VIP会员管理", .className = "TfrmVip_BK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP解挂", .group = "VIP会员管理", .className = "TfrmVip_BK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP启用", .group = "VIP会员管理", .className = "TfrmVip_BK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP补卡/解挂/启用", .group = "VIP会员管理", .className = "TfrmVip_BK", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP结账", .group = "VIP会员管理", .className = "TfrmVip_jzPos", .kind = OpenKind::Modal, .exact = false},
        MenuEntry{.caption = "VIP结算", .group = "VIP会员管理", .className = "TfrmVip_jzPos", .kind = OpenKind::Modal, .exact = false},
        MenuEntry{.caption = "VIP会员资料", .group = "VIP会员管理", .className = "TfrmVip_Cardinfo", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP积分换购", .group = "VIP会员管理", .className = "TfrmVIP_JFHGmt", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP会员查询", .group = "VIP会员管理", .className = "TfrmVip_CardQ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP积分统计", .group = "VIP会员管理", .className = "TfrmVip_JFTJ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP生日提醒", .group = "VIP会员管理", .className = "TfrmVIP_Birthday", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "VIP升级提醒", .group = "VIP会员管理", .kind = OpenKind::Nothing, .exact = false, .powerId = ""},
        MenuEntry{.caption = "VIP充值统计", .group = "VIP会员管理", .className = "TfrmVip_CzTJ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmVip_CZ"},
        MenuEntry{.caption = "VIP消费统计", .group = "VIP会员管理", .kind = OpenKind::Nothing, .exact = false, .powerId = ""},
        MenuEntry{.caption = "VIP消费分析", .group = "VIP会员管理", .className = "TFrmVIP_xsFx", .kind = OpenKind::Mdi, .exact = false},

        MenuEntry{.caption = "Pos收银", .group = "收银管理", .className = "TfrmVip_jzPos", .kind = OpenKind::Modal, .exact = false},
        MenuEntry{.caption = "Pos收银查询", .group = "收银管理", .className = "TfrmVip_JzQry", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmVip_jzPos"},
        MenuEntry{.caption = "销售统计", .group = "收银管理", .className = "TfrmVip_JzQ", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmVip_jzPos"},
        MenuEntry{.caption = "Pos零售", .group = "收银管理", .className = "TfrmMat_XchuPos", .kind = OpenKind::Modal, .exact = false},
        MenuEntry{.caption = "Pos零售查询", .group = "收银管理", .className = "TfrmMat_xchuPosQry", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmMat_XchuPos"},
        // Its own key: the cost right given on this entry shows 成本额/利润, the desk's does not.
        MenuEntry{.caption = "Pos零售统计", .group = "收银管理", .className = "TfrmMat_xchuPosQ", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "日销售排行", .group = "收银管理", .className = "TfrmVip_JzQday", .kind = OpenKind::Mdi, .exact = false, .powerId = "frmVip_jzPos"},
        MenuEntry{.caption = "存款单", .group = "收银管理", .className = "TfrmBaseCounter_zzd", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "日结账", .group = "收银管理", .className = "TfrmBaseCounter_JzDay", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "日记账", .group = "收银管理", .className = "TfrmBaseCounter_JzDay", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员卡余额", .group = "收银管理", .className = "TfrmVip_HistoryBalance", .kind = OpenKind::Mdi, .exact = false},
        MenuEntry{.caption = "会员消费明细表", .group = "收银管理", .className = "TfrmVip_CzXsTj", .kind = OpenKind::Mdi, .exact = false},

        MenuEntry{.caption = "操作员维护", .group = "权限管理", .className = "TfrmUser_add", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "操作员权限", .group = "权限管理", .className = "TfrmUser_Oper", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "按钮权限", .group = "权限管理", .className = "TfrmUser_TtnOper", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "操作日志查询", .group = "权限管理", .className = "TfrmTLogoperQ", .kind = OpenKind::Mdi},
        MenuEntry{.caption = "数据备份", .group = "权限管理", .kind = OpenKind::Backup, .powerId = ""},
        MenuEntry{.caption = "恢复数据", .group = "权限管理", .kind = OpenKind::Restore, .powerId = ""},
    };
    // The list is a constant static inside an inline function, so the whole program shares one
    // copy. That is why resolveMenu() may return a pointer into it: the pointer stays valid while
    // the program runs, and the caller must not free it.
    return t;
}

// The ten group captions in the order they are compared.
inline const QStringList& menuGroups()
{
    // resolveMenu() accepts only groups named here, whereas moduleRows() never reads this list. A
    // new group therefore goes into both this list and menuFolders(). Left out here, its captions
    // would appear in the seed rows but resolve to nullptr; left out there, they would resolve but
    // have no row.
    static const QStringList g = {"系统管理", "档案管理", "商品管理", "销售管理", "财务管理",
                                  "报表管理", "礼品管理", "VIP会员管理", "收银管理", "权限管理"};
    return g;
}

// The first-level folders of the menu tree; the groups are their children, so that a caption's
// parent node is always its group.
struct MenuFolder {
    // Only a heading in the tree: resolveMenu() does not look at folders, so passing this text as
    // the group caption finds nothing.
    const char* caption;
    // The order here numbers the groups under the folder. Each name must equal the entries' group
    // text, letter case included, or the group's row is written with no entries beneath it.
    QStringList groups;
};
inline const QList<MenuFolder>& menuFolders()
{
    // The order of the folders gives the first three digits of the codes, and the order inside a
    // folder the next two. 档案管理 becomes 00101, 商品管理 to 报表管理 become 00201 to 00204, and 权限管理
    // becomes 00502. This differs from the order of menuGroups(): VIP会员管理 comes before 礼品管理 here.
    // A group belongs under one folder only; listed twice, its entries would be written twice
    // under different codes.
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
    // Tests the pointer, not the text, so an empty string counts as a given key and ends here.
    // Testing for an empty text instead would let an entry that names a class but is meant to have
    // no key fall through to the derived one.
    if (e.powerId) return QString::fromUtf8(e.powerId);
    // Drops the first character, the T of the class name, and keeps the case of the rest:
    // TfrmBaseDept gives frmBaseDept, TFrmJZ_NO gives FrmJZ_NO. A class name without that leading
    // letter would lose a character it needs. An empty class name gives an empty key.
    return QString::fromUtf8(e.className).mid(1);
}

// A seed row of `Modules`: folders have 3-character codes, groups 5, entries 7.
struct ModuleRow {
    // Begins with the code of the parent, so a row's place in the tree can be read from the code
    // alone: 0010102 lies under 00101, which lies under 001.
    QString sn;
    QString name;
    // The sn of the row above; folders have none above them and carry "0".
    QString parentId;
    // Counts from 1 under each parent and is the same number that ends the row's own code.
    int sort = 0;
    // Keeps the full class name with its leading T, unlike the key below. Empty for folders,
    // groups and entries without a window class.
    QString frmId;      // the window class the entry opens
    QString powerId;    // the rights key
};
// Builds the rows anew from the tables at each call and returns them by value, touching no
// database. A parent is appended before its children, so rows inserted in this order never refer
// to a parent that is still to come.
inline QList<ModuleRow> moduleRows()
{
    QList<ModuleRow> rows;
    // Incremented before use here and in the two loops below, so numbering starts at 1 and the
    // first folder is 001.
    int fi = 0;
    for (const MenuFolder& f : menuFolders()) {
        // Pads to three digits in base 10. The width is a minimum, not a limit, so a number that
        // outgrows it lengthens the code instead of being cut.
        const QString fsn = QString("%1").arg(++fi, 3, 10, QChar('0'));
        // Folders, like the groups below, open no window, hence the empty class and rights key.
        rows.append({fsn, QString::fromUtf8(f.caption), "0", fi, {}, {}});
        // Restarts for every folder; the folder's code in front keeps the group codes distinct, as
        // in 00101 and 00201.
        int gi = 0;
        for (const QString& g : f.groups) {
            const QString gsn = fsn + QString("%1").arg(++gi, 2, 10, QChar('0'));
            rows.append({gsn, g, fsn, gi, {}, {}});
            // Counts only the entries that belong to this group, not positions in the whole table.
            // 图片/打印设置 is the third entry of 系统管理, which is the first group of the fifth folder, so
            // its code is 0050103.
            int ei = 0;
            for (const MenuEntry& e : menuEntries()) {
                // The whole table is scanned once per group, so entries of one group keep their
                // order even if others stand between them. The comparison is strict, and a group
                // text that matches no folder's group drops the entry from the rows without any
                // error.
                if (QString::fromUtf8(e.group) != g) continue;
                // Two digits hold up to 99 entries in a group. A hundredth would get an
                // eight-character code and break the fixed length of the entry codes.
                const QString esn = gsn + QString("%1").arg(++ei, 2, 10, QChar('0'));
                // Entries that open nothing are written too: 商品计划单 becomes 0020102 with empty
                // class and key. For Pos收银查询 the row is 0040102 under 00401, sort 2, class
                // TfrmVip_JzQry, and the borrowed key frmVip_jzPos.
                rows.append({esn, QString::fromUtf8(e.caption), gsn, ei, QString::fromUtf8(e.className), menuPowerId(e)});
            }
        }
    }
    return rows;
}

// The entry a caption and group caption dispatch to, or nullptr (no group, no caption).
const MenuEntry* resolveMenu(const QString& caption, const QString& groupCaption);


}

#include "tests/common/TestHarness.h"
#include "shell/FrmMainLogic.h"
#include "db/schema/MenuTable.h"

using menu::OpenKind;
Q_DECLARE_METATYPE(QList<shell::ChildState>)

// The dispatcher as written down for each group: "caption>window:kind", kinds M (MDI), D (modal),
// - (opens nothing), B (backup), R (restore). Several captions may share one window.
static const QList<QPair<QString, QStringList>> kExpected = {
    {"系统管理", {"刷单方式>:-", "国际码设置>:-", "图片/打印设置>TFrmSysSet_tp:D", "基础设置>:-"}},
    {"档案管理",
     {"部门维护>TfrmBaseDept:M", "员工维护>TfrmBaseEmployee:M", "仓库维护>TfrmStore:M",
      "供应商维护>TfrmBaseSupplier:M", "区域维护>:-", "客户维护>TfrmBaseCustomer:M", "会员维护>TfrmBaseCustomer:M",
      "商品维护>TfrmBaseMats:M", "结算方式>TfrmBaseJies:M", "费用维护>TfrmBaseFy:M", "备注说明>TfrmBaseRemark:M",
      "员工查询>TfrmBemployeeQ:M", "付款方式>TfrmBasePayMent:M", "送货方式>TfrmBaseDelivery:M",
      "包装方式>TfrmBaseDelivery:M", "场地维护>TfrmBaseCustomer_cd:M", "门店维护>TfrmBaseCustomer_cd:M",
      "收银台维护>TfrmBaseCustomer_cd:M", "项目类别>TfrmXM_Lb:M", "项目维护>TfrmXM_info:M",
      "每日项目>TfrmBaseCustomer_cdday:M", "结算客户>TfrmBaseCustomer_Fk:M", "挂单客户>TfrmBaseCustomer_Gz:M"}},
    {"商品管理",
     {"商品申请单>TfrmMat_SQ:M", "商品计划单>:-", "商品订单>TfrmMat_Cg:M", "商品品检单>:-", "商品入库单>TfrmMat_RK:M",
      "商品退货单>TfrmMat_TH:M", "商品损益单>TfrmMat_SY:M", "商品调拨单>TfrmMat_YK:M", "商品盘点单>TfrmMat_PD:M",
      "商品领料单>TfrmMat_LL:M", "商品退料单>TfrmMat_TL:M", "商品申请统计>TfrmMat_sqQ:M", "商品订单统计>TfrmMat_CGQ:M",
      "商品品检统计>:-", "商品入库统计>TfrmMat_RKQ:M", "商品订单进度查询>TfrmMat_CgjdQ:M",
      "商品入退损统计>TfrmMat_RTSQ:M", "商品调拨统计>TfrmMat_YkQ:M", "商品盘点统计>TfrmMat_PDQ:M",
      "商品领、退料统计>TfrmMat_TLQ:M", "商品库存查询>TfrmMat_kcDuoQ:M"}},
    {"销售管理",
     {"销售出库单>TfrmMat_Xchu:M", "客户退货单>TfrmMat_Xth:M", "会员退货单>TfrmMat_Xth:M", "客户销售统计>TfrmMat_XsQ:M",
      "会员销售统计>TfrmMat_XsQ:M", "会员配送表>TfrmMat_hyps:M", "会员配送>TfrmMat_hyps:M",
      "出入库销售统计表>TfrmMat_crkxslr:M", "出入库销售利润表>TfrmMat_crkxslr:M", "会员余额查询>TfrmMat_hyye:M",
      "会员配送余额查询>TfrmMat_hyye:M", "客户余额查询>TfrmMat_hyye_Fk:M", "卡余额查询>TfrmMat_hyye_Fk:M",
      "会员暂停申请>TfrmBaseCounter_psDateSq:M", "会员停用申请>TfrmBaseCounter_psDateSq:M"}},
    {"财务管理",
     {"供应商付款单>TfrmSup_inmoney:M", "供应商付款统计>TfrmSup_inmoneyQ:M", "供应商应付款分析>TfrmSup_SKtj:M",
      "客户收款单>TfrmCust_inmoney:M", "客户收款统计>TfrmCust_inmoneyQ:M", "客户应收款分析>TfrmCust_SKtj:M",
      "挂单客户收款单>TfrmCust_inmoney_Gz:M", "挂单客户收款统计>TfrmCust_inmoneyQ_Gz:M",
      "挂单客户应收款分析>TfrmCust_SKtj_Gz:M", "转账单>TfrmBaseCounter_zzd:M", "会员卡收入平衡>TfrmVip_SKtj:M",
      "会员收支平衡>TfrmVip_SKtj:M"}},
    {"报表管理",
     {"商品月报表>TfrmMat_MonthReport:M", "商品月报分析表>TfrmMat_MonthReportFX:M",
      "商品历史库存>TfrmMat_HistoryStoreQ:M", "反结转>TFrmJZ_NO:M"}},
    {"礼品管理",
     {"礼品类别>TfrmLP_lb:M", "礼品档案>TfrmLP_info:M", "礼品入库单>TfrmLP_RK:M", "礼品退货单>TfrmLP_TH:M",
      "礼品损益单>TfrmLP_SY:M", "礼品发放单>TfrmLP_FF:M", "礼品回收单>TfrmLP_HS:M", "场地礼品损益单>TfrmLP_ZGSY:M",
      "礼品入库统计>TfrmLp_RkTJ:M", "礼品发放统计>TfrmLp_FFTJ:M", "礼品赠送统计>TfrmLp_XSTJ:M", "礼品库存>TfrmLP_KC:M"}},
    {"VIP会员管理",
     {"VIP类别>TfrmVip_LB:M", "Vip类型>TfrmVip_LB:M", "VIP制卡>TfrmVip_zhika:M", "VIP投放>TfrmVip_TFd:M",
      "VIP发卡>TfrmVip_FK:M", "VIP开卡>TfrmVip_FK:M", "VIP充值>TfrmVip_CZ:M", "VIP挂失/停用>TfrmVip_GS:M",
      "VIP挂失>TfrmVip_GS:M", "VIP停用>TfrmVip_GS:M", "VIP补卡>TfrmVip_BK:M", "VIP解挂>TfrmVip_BK:M",
      "VIP启用>TfrmVip_BK:M", "VIP补卡/解挂/启用>TfrmVip_BK:M", "VIP结账>TfrmVip_jzPos:D", "VIP结算>TfrmVip_jzPos:D",
      "VIP会员资料>TfrmVip_Cardinfo:M", "VIP积分换购>TfrmVIP_JFHGmt:M", "VIP会员查询>TfrmVip_CardQ:M",
      "VIP积分统计>TfrmVip_JFTJ:M", "VIP生日提醒>TfrmVIP_Birthday:M", "VIP升级提醒>:-", "VIP充值统计>TfrmVip_CzTJ:M",
      "VIP消费统计>:-", "VIP消费分析>TFrmVIP_xsFx:M"}},
    {"收银管理",
     {"Pos收银>TfrmVip_jzPos:D", "Pos收银查询>TfrmVip_JzQry:M", "销售统计>TfrmVip_JzQ:M", "Pos零售>TfrmMat_XchuPos:D",
      "Pos零售查询>TfrmMat_xchuPosQry:M", "Pos零售统计>TfrmMat_xchuPosQ:M", "日销售排行>TfrmVip_JzQday:M",
      "存款单>TfrmBaseCounter_zzd:M", "日结账>TfrmBaseCounter_JzDay:M", "日记账>TfrmBaseCounter_JzDay:M",
      "会员卡余额>TfrmVip_HistoryBalance:M", "会员消费明细表>TfrmVip_CzXsTj:M"}},
    {"权限管理",
     {"操作员维护>TfrmUser_add:M", "操作员权限>TfrmUser_Oper:M", "按钮权限>TfrmUser_TtnOper:M",
      "操作日志查询>TfrmTLogoperQ:M", "数据备份>:B", "恢复数据>:R"}},
};

static QString kindLetter(OpenKind k)
{
    switch (k) {
    case OpenKind::Nothing: return "-";
    case OpenKind::Mdi: return "M";
    case OpenKind::Modal: return "D";
    case OpenKind::Backup: return "B";
    case OpenKind::Restore: return "R";
    }
    return "?";
}

static QString resolved(const QString& caption, const QString& group)
{
    const menu::MenuEntry* e = menu::resolveMenu(caption, group);
    if (!e) return "none";
    return QString::fromUtf8(e->className) + ":" + kindLetter(e->kind);
}

class TestMenu : public QObject {
    Q_OBJECT

    // The Modules code of a caption under its group.
    QString snOf(const QString& caption, const QString& group)
    {
        return db::text(db::scalar("select m.SN from Modules m join Modules g on g.SN = m.ParentID "
                                   "where m.Frm_Name = :c and g.Frm_Name = :g",
                                   {{"c", caption}, {"g", group}}));
    }

    void grant(const QString& emp, const QString& sn)
    {
        db::execute("insert into Operator(syscode,Emp_Code,SN) values('1',:e,:s)", {{"e", emp}, {"s", sn}});
    }

    static QStringList flatten(const QList<shell::MenuNode>& nodes, const QString& indent = {})
    {
        QStringList out;
        for (const shell::MenuNode& n : nodes) {
            out << indent + n.caption;
            out += flatten(n.children, indent + "  ");
        }
        return out;
    }

private slots:
    void init() { qrtest::freshDatabase(); }

    void everyCaptionDispatchesAsWritten()
    {
        int count = 0;
        QStringList dead;
        for (const auto& [group, rows] : kExpected) {
            for (const QString& row : rows) {
                const QString caption = row.section('>', 0, 0);
                const QString want = row.section('>', 1);
                QCOMPARE(resolved(caption, group), want);
                if (want.endsWith(":-")) dead << caption;
                ++count;
            }
        }
        QCOMPARE(dead.size(), 9);
        // Nothing in the dispatcher that is not written down above.
        QCOMPARE(menu::menuEntries().size(), count);
        QCOMPARE(menu::menuGroups().size(), 10);
    }

    void lettersAndGroups_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("want");
        QTest::newRow("latin caption in other case") << "vip类别" << "VIP会员管理" << "TfrmVip_LB:M";
        QTest::newRow("group in other case") << "VIP类别" << "vip会员管理" << "TfrmVip_LB:M";
        QTest::newRow("both lower") << "pos零售" << "收银管理" << "TfrmMat_XchuPos:D";
        QTest::newRow("slashes kept") << "vip补卡/解挂/启用" << "Vip会员管理" << "TfrmVip_BK:M";
        QTest::newRow("dead caption in other case") << "vip消费统计" << "VIP会员管理" << ":-";
        QTest::newRow("first-level node") << "档案管理" << "档案管理" << "none";
        QTest::newRow("caption of another group") << "部门维护" << "商品管理" << "none";
        QTest::newRow("unknown group") << "部门维护" << "基础资料" << "none";
        QTest::newRow("unknown caption") << "部门维护x" << "档案管理" << "none";
        QTest::newRow("blank around caption") << " 部门维护" << "档案管理" << "none";
        QTest::newRow("same window other group") << "存款单" << "收银管理" << "TfrmBaseCounter_zzd:M";
    }
    void lettersAndGroups()
    {
        QFETCH(QString, caption);
        QFETCH(QString, group);
        QFETCH(QString, want);
        QCOMPARE(resolved(caption, group), want);
    }

    void menuRowsHoldEveryCaptionUnderItsGroup()
    {
        // Codes of 3, 5 and 7 characters, each below a parent one level up.
        QCOMPARE(db::scalar("select count(*) from Modules where length(SN) not in (3,5,7)").toInt(), 0);
        QCOMPARE(db::scalar("select count(*) from Modules m where ParentID <> '0' and not exists "
                            "(select 1 from Modules p where p.SN = m.ParentID and length(p.SN) = length(m.SN) - 2)")
                     .toInt(),
                 0);
        QCOMPARE(db::scalar("select count(*) from Modules where length(SN)=3 and ParentID <> '0'").toInt(), 0);
        QCOMPARE(db::scalar("select count(*) from Modules where syscode <> '1' or flag <> '1'").toInt(), 0);
        for (const auto& [group, rows] : kExpected) {
            QCOMPARE(db::scalar("select length(SN) from Modules where Frm_Name=:g", {{"g", group}}).toInt(), 5);
            for (const QString& row : rows) {
                const QString caption = row.section('>', 0, 0);
                const QString sn = snOf(caption, group);
                QVERIFY2(sn.size() == 7, qPrintable(caption));
                // The window the row names is the one the caption opens.
                const QString cls = row.section('>', 1).section(':', 0, 0);
                QCOMPARE(db::text(db::scalar("select Frm_ID from Modules where SN=:s", {{"s", sn}})), cls);
            }
        }
    }

    void adminSeesEveryEntryOnThreeLevels()
    {
        for (const QString& code : {"Admin", "ADMIN", "admin"}) {
            const QList<shell::MenuNode> menu = shell::loadMenu(code);
            QCOMPARE(flatten(menu).size(), db::scalar("select count(*) from Modules").toInt());
            int groups = 0;
            for (const auto& folder : menu) groups += folder.children.size();
            QCOMPARE(groups, 10);
        }
        // Order by Sort: the groups keep the order of their codes.
        const QList<shell::MenuNode> menu = shell::loadMenu("Admin");
        QCOMPARE(menu.first().children.first().caption, QString("档案管理"));
        QCOMPARE(menu.first().children.first().children.first().caption, QString("部门维护"));
    }

    void operatorSeesGrantedEntriesAndTheirParents()
    {
        grant("u1", snOf("商品入库单", "商品管理"));
        grant("u1", snOf("商品调拨统计", "商品管理"));
        grant("u1", snOf("VIP充值", "VIP会员管理"));
        grant("u2", snOf("部门维护", "档案管理"));     // another operator's rights stay his
        const QStringList seen = flatten(shell::loadMenu("u1"));
        QCOMPARE(seen, QStringList({"进销存管理", "  商品管理", "    商品入库单", "    商品调拨统计", "会员与礼品",
                                    "  VIP会员管理", "    VIP充值"}));
        // Codes compare without regard to letter case, like every text column.
        QCOMPARE(flatten(shell::loadMenu("U1")).size(), seen.size());
        QVERIFY(shell::loadMenu("nobody").isEmpty());
    }

    void grantedGroupAloneShowsNoEntries()
    {
        // A granted 5-character code opens its folder and group but no entry below it.
        grant("u1", snOf("商品管理", "进销存管理"));
        QCOMPARE(flatten(shell::loadMenu("u1")), QStringList({"进销存管理", "  商品管理"}));
    }

    void fhlxLevel()
    {
        QCOMPARE(shell::loadFhlxLevel("u1"), QString("1"));
        db::execute("insert into Oper_Fhlx(syscode,Emp_Code,Fhlx) values('1','u1','2')");
        db::execute("insert into Oper_Fhlx(syscode,Emp_Code,Fhlx) values('1','u2','3')");
        db::execute("insert into Oper_Fhlx(syscode,Emp_Code,Fhlx) values('2','u3','2')");
        QCOMPARE(shell::loadFhlxLevel("u1"), QString("2"));
        QCOMPARE(shell::loadFhlxLevel("u2"), QString("1"));
        QCOMPARE(shell::loadFhlxLevel("u3"), QString("1"));
    }

    void rightsViewGivesOneRowPerWindow()
    {
        // A new grant: every right "0", never NULL; flag is not "0".
        grant("u1", snOf("商品调拨单", "商品管理"));
        QSqlRecord r = db::records("select * from Operator where Emp_Code='u1'").first();
        QVERIFY(db::text(r.value("flag")) != "0");
        for (const char* c : {"AddNo", "GaiUncheckNo", "ReadNO", "ADeptNo"}) QCOMPARE(db::text(r.value(c)), QString("0"));
        // The transfer query shares the key of the transfer document, but a right given for
        // the query's entry does not grant it to the document's key.
        grant("u1", snOf("商品调拨统计", "商品管理"));
        db::execute("update Operator set AQueryNo='1' where SN=:s", {{"s", snOf("商品调拨统计", "商品管理")}});
        // Two captions of one window.
        grant("u1", snOf("客户维护", "档案管理"));
        grant("u1", snOf("会员维护", "档案管理"));
        grant("u1", snOf("区域维护", "档案管理"));     // opens nothing, so has no rights row
        const auto rows = db::records("select Frm_ID, AQueryNo, AddNo from v_Operator where Emp_Code='u1' and syscode='1' "
                                      "order by Frm_ID");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(db::text(rows[0].value(0)), QString("frmBaseCustomer"));
        QCOMPARE(db::text(rows[1].value(0)), QString("frmMat_YK"));
        QCOMPARE(db::text(rows[1].value(1)), QString("0"));
        QCOMPARE(db::text(rows[1].value(2)), QString("0"));
        // Window keys compare without regard to case, as the windows pass them.
        QVERIFY(db::exists("select 1 from v_Operator where Emp_Code='u1' and Frm_ID='frmmat_yk'"));
        QVERIFY(db::exists("select 1 from v_Modules where sn=:s and Parentid=:p",
                           {{"s", snOf("商品调拨单", "商品管理")}, {"p", snOf("商品管理", "进销存管理")}}));
    }

    void statusLineAtTheServersMidnight_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("want");
        QTest::newRow("before") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))
                                << "操作员: 001(张三)  2026年12月31日 星期四 23:59:59";
        QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0))
                                  << "操作员: 001(张三)  2027年1月1日 星期五 00:00:00";
        QTest::newRow("sunday") << QDateTime(QDate(2027, 1, 3), QTime(9, 5, 7))
                                << "操作员: 001(张三)  2027年1月3日 星期日 09:05:07";
    }
    void statusLineAtTheServersMidnight()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, want);
        QCOMPARE(shell::statusText("001", "张三", at), want);
    }

    void locationBarRules_data()
    {
        using C = shell::ChildState;
        QTest::addColumn<QList<shell::ChildState>>("children");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("buttons");
        QTest::newRow("no child") << QList<C>{} << "[我的工作台]" << false;
        QTest::newRow("one normal") << QList<C>{{"商品入库单", false, false, false}} << "[商品入库单]" << false;
        QTest::newRow("one maximised") << QList<C>{{"商品入库单", false, true, false}} << "[商品入库单]" << true;
        QTest::newRow("maximised fixed") << QList<C>{{"商品入库单", false, true, true}} << "[商品入库单]" << false;
        QTest::newRow("one closing") << QList<C>{{"商品入库单", true, true, false}} << "[我的工作台]" << false;
        QTest::newRow("front closing of two")
            << QList<C>{{"商品入库单", true, true, false}, {"会员维护", false, true, false}} << "[会员维护]" << true;
        QTest::newRow("front closing, next fixed")
            << QList<C>{{"商品入库单", true, true, false}, {"会员维护", false, true, true}} << "[会员维护]" << false;
        QTest::newRow("all closing")
            << QList<C>{{"商品入库单", true, true, false}, {"会员维护", true, true, false}} << "[我的工作台]" << false;
        QTest::newRow("two closing in front")
            << QList<C>{{"商品入库单", true, true, false}, {"会员维护", true, true, false}, {"领料单", false, true, false}}
            << "[领料单]" << true;
        QTest::newRow("second not maximised matters not")
            << QList<C>{{"商品入库单", false, false, false}, {"会员维护", false, true, false}} << "[商品入库单]" << false;
    }
    void locationBarRules()
    {
        QFETCH(QList<shell::ChildState>, children);
        QFETCH(QString, location);
        QFETCH(bool, buttons);
        const QString active = children.isEmpty() ? QString() : children.first().caption;
        const shell::BorderState s = shell::borderState(children, active);
        QCOMPARE(s.location, location);
        QCOMPARE(s.buttonsVisible, buttons);
    }
};

QR_TEST_MAIN(TestMenu)
#include "tst_menu.moc"

#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/ufrmStore.h"
#include "parties/UfrmBaseCustomer_cd.h"
#include "core/UMyUtils.h"
#include "shell/UFrmMain.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

// A window whose categories are kept in another window (opened from its "维护" menu) shows
// what was added there: as soon as it is in front again, and after the other one is closed.
class TestMaintenanceWindows : public QObject {
    Q_OBJECT

    static QStringList treeCodes(QTreeWidget* tree)
    {
        QStringList out;
        QTreeWidgetItem* root = tree->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) out << NodeCode(root->child(i));
        return out;
    }
    static QStringList comboCodes(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemData(i).toString();
        return out;
    }
    static QMdiSubWindow* frameOf(TFrmMain& main, QWidget* w)
    {
        for (QMdiSubWindow* s : main.mdiArea()->subWindowList())
            if (s->widget() == w) return s;
        return nullptr;
    }

private slots:
    void init()
    {
        ResetUnitStart();
        qrtest::freshDatabaseAsAdmin();
        db::execute("insert into basestoreLb(Lb,Lbname,ParentId) values('01','门店','')");
    }
    void cleanup() { ResetUnitStart(); }

    void storeWindowShowsATypeAddedThroughItsMenu()
    {
        qrtest::ScriptedAnswerer answers;
        TFrmMain main;
        main.resize(1366, 768);
        main.show();
        auto* store = qobject_cast<TfrmStore*>(main.ShowMDIForm1("TfrmStore"));
        QVERIFY(store);
        QCOMPARE(treeCodes(store->TreeView1), QStringList{"01"});

        store->findChild<QAction*>("N_StoreType")->trigger();
        QWidget* types = main.mdiArea()->activeSubWindow()->widget();
        QCOMPARE(types->metaObject()->className(), "TfrmStoreType");
        qrtest::clickTool(types, "SpeedButtonAdd");
        auto* code = types->findChild<QLineEdit*>("DBEdit1");
        auto* name = types->findChild<QLineEdit*>("DBEdit2");
        QVERIFY(code && name);
        qrtest::retype(code, "02");
        qrtest::retype(name, "冷库");
        qrtest::clickTool(types, "SpeedButtonSave");
        QVERIFY2(answers.shown.isEmpty(), qPrintable(answers.texts().join('|')));
        QVERIFY(db::exists("select 1 from basestoreLb where Lb = '02'"));

        // Back in front, the type window still open.
        main.mdiArea()->setActiveSubWindow(frameOf(main, store));
        QCOMPARE(treeCodes(store->TreeView1), (QStringList{"01", "02"}));
        QCOMPARE(comboCodes(store->wwDBLookupCombo1), (QStringList{"01", "02"}));

        // Another type, and the type window closed from the front.
        main.mdiArea()->setActiveSubWindow(frameOf(main, types));
        db::execute("insert into basestoreLb(Lb,Lbname,ParentId) values('03','外仓','')");
        frameOf(main, types)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.mdiArea()->activeSubWindow(), frameOf(main, store));
        QCOMPARE(treeCodes(store->TreeView1), (QStringList{"01", "02", "03"}));
        QCOMPARE(comboCodes(store->wwDBLookupCombo1), (QStringList{"01", "02", "03"}));

        // 刷新 reads the drop-down list again as well.
        db::execute("insert into basestoreLb(Lb,Lbname,ParentId) values('04','暂存','')");
        qrtest::clickTool(store, "SpeedButtonRefresh");
        QCOMPARE(comboCodes(store->wwDBLookupCombo1), (QStringList{"01", "02", "03", "04"}));
    }

    // 收银台维护: a level, an area and a type kept through its "维护" menu show in its lists, the
    // area tree and the names beside the codes, in front again and once the other window closes.
    void siteWindowShowsWhatItsMenuKept()
    {
        qrtest::ScriptedAnswerer answers;
        db::execute("insert into baseCounterLevel(lev, levName) values('V1', '金卡')");
        db::execute("insert into basequyu(CodeNo, CodeName, ParentID) values('01', '城东', '')");
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Quyu, Lb) values('001', '一店', '1', '02', 'T9')");
        TFrmMain main;
        main.resize(1366, 768);
        main.show();
        auto* sites = qobject_cast<TPartyRecordForm*>(main.ShowMDIForm1("TfrmBaseCustomer_cd"));
        QVERIFY(sites);
        QCOMPARE(comboCodes(sites->DBLKCB_Dlev), (QStringList{"", "V1"}));
        QCOMPARE(treeCodes(sites->TreeView1), QStringList{"01"});
        // The window opens with an empty card; the site is shown as a find shows it, its area
        // and type not kept yet.
        sites->ShowMember(db::scalar("select ord from BaseCounter where CounterNo = '001'"));
        QCOMPARE(sites->DBEdt_no->text(), QString("001"));
        QCOMPARE(sites->Edt_qyname->text() + sites->Edt_lbname->text(), QString());

        sites->findChild<QAction*>("N3")->trigger();
        QWidget* levels = main.mdiArea()->activeSubWindow()->widget();
        QCOMPARE(levels->metaObject()->className(), "TfrmBaseCounterLevel");
        db::execute("insert into baseCounterLevel(lev, levName) values('V2', '银卡')");
        main.mdiArea()->setActiveSubWindow(frameOf(main, sites));
        QCOMPARE(comboCodes(sites->DBLKCB_Dlev), (QStringList{"", "V1", "V2"}));

        // Closed from the front: the areas and types added meanwhile are there too.
        main.mdiArea()->setActiveSubWindow(frameOf(main, levels));
        db::execute("insert into baseCounterLevel(lev, levName) values('V3', '普卡')");
        db::execute("insert into basequyu(CodeNo, CodeName, ParentID) values('02', '城西', '')");
        db::execute("insert into basecounterlb(Lb, LbName) values('T9', '旗舰店')");
        frameOf(main, levels)->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(main.mdiArea()->activeSubWindow(), frameOf(main, sites));
        QCOMPARE(comboCodes(sites->DBLKCB_Dlev), (QStringList{"", "V1", "V2", "V3"}));
        QCOMPARE(treeCodes(sites->TreeView1), (QStringList{"01", "02"}));
        QCOMPARE(sites->DBEdt_no->text(), QString("001"));
        QCOMPARE(sites->Edt_qyname->text(), QString("城西"));
        QCOMPARE(sites->Edt_lbname->text(), QString("旗舰店"));
        QVERIFY2(answers.texts().isEmpty(), qPrintable(answers.texts().join('|')));
    }
};

QR_TEST_MAIN(TestMaintenanceWindows)
#include "tst_maintenancewindows.moc"

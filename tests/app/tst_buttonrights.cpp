#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "shell/UFrmMain.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include "core/RightsOpener.h"
#include "db/schema/MenuTable.h"
#include "core/powerCK.h"
#include "families/frame/FrameRights.h"
#include "families/ledger/LedgerAnalysisForm.h"
#include "families/ledger/LedgerDetailForm.h"
#include "families/query/QueryForm.h"
#include "db/schema/MenuTable.h"
#include "platform/ui/ResultGrid.h"
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

// Every registered window, opened by an operator who holds every menu entry but none of its
// button rights: no control that adds, edits, deletes, audits, un-audits, prints or exports,
// nor one that changes a card's status or its money, may be usable, be it a button, a key's
// button or a pop-up entry.
class TestButtonRights : public QObject {
    Q_OBJECT

    // Captions of the controls that need a button right (parts of a caption count: "单卡投放").
    static const QStringList& governed()
    {
        static const QStringList g{"增加", "修改", "删除", "审核", "反审", "打印", "补打", "导出",
                                   "挂失", "停用", "补卡", "解挂", "启用", "充值", "开卡", "投放", "回收"};
        return g;
    }
    static bool isGoverned(QString caption)
    {
        caption.remove(u'&');
        // A key's help in brackets ("(Insert插入当前行 Del删除当前行)") names other commands;
        // "不打印" settles without a receipt; a line's quantity is part of ringing up a sale.
        caption = caption.section(u'(', 0, 0).trimmed();
        // "会员充值" only opens the recharge window, whose own commands are governed there.
        if (caption.isEmpty() || caption.contains(QStringLiteral("不打印")) || caption.contains(QStringLiteral("修改数量"))
            || caption.contains(QStringLiteral("会员充值")))
            return false;
        return std::any_of(governed().cbegin(), governed().cend(), [&](const QString& g) { return caption.contains(g); });
    }

    // Windows that check no rights (statistics, analyses): their export needs none.
    static bool exportsFreely(QWidget* w, const QString& caption)
    {
        const auto* q = qobject_cast<TQueryForm*>(w);
        return q && !q->queryDesc().exportNeedsPrintRight && caption.contains(QStringLiteral("导出"));
    }

    // What the operator could still use in the window: "class: caption" lines.
    static QStringList usable(const QString& cls, QWidget* w)
    {
        QStringList out;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
            // Ticks and choices are settings of a form, not commands.
            if (!qobject_cast<QToolButton*>(b) && !qobject_cast<QPushButton*>(b)) continue;
            if (isGoverned(b->text()) && !exportsFreely(w, b->text()) && b->isEnabled() && b->isVisibleTo(w))
                out << cls + ": " + b->objectName() + " " + b->text().trimmed();
        }
        for (QAction* a : w->findChildren<QAction*>()) {
            if (a->isSeparator() || !isGoverned(a->text()) || exportsFreely(w, a->text()) || !a->isEnabled()
                || !a->isVisible())
                continue;
            out << cls + ": " + a->text().trimmed() + " (pop-up or key)";
        }
        return out;
    }

    // "clerk" logged in, holding every menu entry with these fifteen rights on each.
    static void loginClerk(const QString& rights)
    {
        db::execute("insert into Dict_Employee(Emp_Code, Emp_Name, Dept_No) values('clerk', '店员', '')");
        QStringList set;
        for (int i = 0; i < PowerColumns().size(); ++i) set << PowerColumns()[i] + "='" + rights[i] + "'";
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'clerk', SN from Modules where length(SN) = 7");
        db::execute("update Operator set " + set.join(',') + " where Emp_Code = 'clerk'");
        qrtest::loginAs("clerk");
    }

    // "clerk" logged in, holding the menu entries of one window only, with these rights.
    static void loginClerkOn(const QString& openerClass, const QString& rights)
    {
        db::execute("insert into Dict_Employee(Emp_Code, Emp_Name, Dept_No) values('clerk', '店员', '')");
        QStringList set;
        for (int i = 0; i < PowerColumns().size(); ++i) set << PowerColumns()[i] + "='" + rights[i] + "'";
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'clerk', SN from Modules "
                    "where length(SN) = 7 and Frm_ID = :c",
                    {{"c", openerClass}});
        db::execute("update Operator set " + set.join(',') + " where Emp_Code = 'clerk'");
        qrtest::loginAs("clerk");
    }

    static bool hasMenuEntry(const QString& cls)
    {
        const auto& entries = menu::menuEntries();
        return std::any_of(entries.cbegin(), entries.cend(),
                           [&](const menu::MenuEntry& e) { return cls == QString::fromUtf8(e.className); });
    }

    // What the operator can use in the window of that class, made by the registry.
    static QStringList usableIn(const QString& cls)
    {
        std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
        if (!w) return {QStringLiteral("not built: ") + cls};
        w->show();
        QCoreApplication::processEvents();
        const QStringList out = usable(cls, w.get());
        w->hide();
        return out;
    }

    // The rights key a window of that class works under, made by the registry and shown.
    static QString rightsKeyOf(const QString& cls)
    {
        std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
        if (!w) return {};
        w->show();
        QCoreApplication::processEvents();
        const QString key = windowRights(w.get())->rightsId();
        w->hide();
        return key;
    }

    // Whether some menu entry's window works under that key: rights given on that entry reach it.
    static bool anEntrysKey(const QString& key)
    {
        const auto& entries = menu::menuEntries();
        return std::any_of(entries.cbegin(), entries.cend(), [&](const menu::MenuEntry& e) {
            return WindowRightsId(QString::fromUtf8(e.className)).compare(key, Qt::CaseInsensitive) == 0;
        });
    }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
    }
    void cleanup() { ResetUnitStart(); }

    void noButtonRightNoCommand()
    {
        loginClerk(QString(15, '0'));
        qrtest::ScriptedAnswerer answers;
        TFrmMain main;
        main.resize(1366, 768);
        main.show();
        QStringList found;
        int windows = 0;
        for (const QString& cls : core::registeredWindows()) {
            QWidget* w = core::createWindow(cls, nullptr);
            if (!w) continue;
            std::unique_ptr<QWidget> owner(w);
            ++windows;
            w->show();
            QCoreApplication::processEvents();
            found << usable(cls, w);
            w->hide();
        }
        qInfo("%d windows", windows);
        QVERIFY(windows > 40);
        found.sort();
        for (const QString& f : found) qWarning("usable without the right: %s", qPrintable(f));
        QCOMPARE(found, QStringList{});
    }

    // Statistics windows and the ledger analyses check no rights: a clerk without 打印 exports
    // from each, opened from its menu entry, and from the ledger details it drills down to; the
    // document queries keep 导出 under their document's print right.
    void statisticsExportWithoutPrintRight()
    {
        loginClerk("111110111111111");
        db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P1', '供货一厂')");
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('M1', '会员一', '4')");
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values('G1', '挂单甲', '4')");
        for (const QString& t : {QStringLiteral("sup_imoney"), QStringLiteral("cust_imoney"), QStringLiteral("cust_imoney_Gz")})
            db::execute("insert into " + t + "(lsh, " + (t == "sup_imoney" ? "sup_no" : "cust_no") +
                            ", orderdate, mark, salemoney, flag, stype) values('L1', :p, '2026-05-01', '1', 9.99, '1', '0')",
                        {{"p", t == "sup_imoney" ? "P1" : t == "cust_imoney" ? "M1" : "G1"}});
        qrtest::ScriptedAnswerer answers;
        TFrmMain main;
        main.resize(1366, 768);
        main.show();
        const QStringList statistics{"TfrmMat_CGQ", "TfrmMat_RTSQ", "TfrmMat_CgjdQ", "TfrmMat_RKQ", "TfrmMat_sqQ",
                                     "TfrmSup_inmoneyQ", "TfrmSup_SKtj", "TfrmCust_inmoneyQ", "TfrmCust_inmoneyQ_Gz",
                                     "TfrmCust_SKtj", "TfrmCust_SKtj_Gz", "TfrmMat_XsQ", "TfrmMat_xchuPosQ", "TfrmVip_JzQ",
                                     "TfrmVip_JzQday", "TfrmVip_CzTJ"};
        QStringList refused;
        for (const QString& cls : statistics) {
            const auto& entries = menu::menuEntries();
            const auto e = std::find_if(entries.cbegin(), entries.cend(),
                                        [&](const menu::MenuEntry& m) { return cls == QString::fromUtf8(m.className); });
            QVERIFY2(e != entries.cend(), qPrintable(cls));
            main.OpenModule(QString::fromUtf8(e->caption), QString::fromUtf8(e->group));
            auto* w = qobject_cast<TQueryForm*>(main.setChildForm(cls));
            QVERIFY2(w, qPrintable(cls));
            QCoreApplication::processEvents();
            auto exportable = [&](TQueryForm* f, const QString& name) {
                auto* b = f->findChild<QToolButton*>("BtnExport");
                if (!b || !b->isEnabled()) refused << name + " 导出";
                if (f->N1 && !f->N1->isEnabled()) refused << name + " 主表导出";
            };
            exportable(w, cls);
            if (auto* a = qobject_cast<LedgerAnalysisForm*>(w)) {
                qrtest::clickTool(a, "BtnQuery");
                QVERIFY2(a->grid()->rowCount() > 0, qPrintable(cls));
                qrtest::doubleClick(a->grid(), a->grid()->model()->index(0, a->grid()->columnOf("cust_name")));
                QVERIFY2(a->detailWindow(), qPrintable(cls));
                exportable(a->detailWindow(), cls + " detail");
            }
            w->close();
            QCoreApplication::processEvents();
        }
        QCOMPARE(refused, QStringList{});
        // A document query still needs the print right of its document.
        std::unique_ptr<QWidget> q(core::createWindow("TfrmMat_RkQuery", nullptr));
        QVERIFY(q);
        q->show();
        auto* b = q->findChild<QToolButton*>("BtnExport");
        QVERIFY(b && !b->isEnabled());
    }

    // The same sweep with every right granted finds those controls usable where the window's
    // state allows: the sweep sees the controls it guards.
    void theSweepSeesTheControls()
    {
        loginClerk(QString(15, '1'));
        qrtest::ScriptedAnswerer answers;
        QStringList found;
        for (const QString& cls : {QStringLiteral("TfrmVip_CZ"), QStringLiteral("TfrmBaseDelivery"),
                                   QStringLiteral("TfrmVip_CzTJ"), QStringLiteral("TfrmVip_TFd")}) {
            std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
            QVERIFY2(w, qPrintable(cls));
            w->show();
            QCoreApplication::processEvents();
            found << usable(cls, w.get());
        }
        for (const QString& want : {QStringLiteral("TfrmVip_CZ: SpeedButtonAdd 充值"), QStringLiteral("TfrmVip_CZ: ToolButton2 打印"),
                                    QStringLiteral("TfrmVip_CZ: ToolButton3 导出"),
                                    QStringLiteral("TfrmBaseDelivery: speedbuttonAdd 增加"),
                                    QStringLiteral("TfrmVip_TFd: 单卡投放 (pop-up or key)")})
            QVERIFY2(found.contains(want), qPrintable(want + " not in " + found.join(", ")));
        // The recharge statistics check no rights: their export is no control the rights guard.
        QVERIFY2(!found.join('\n').contains(QStringLiteral("TfrmVip_CzTJ")), qPrintable(found.join(", ")));
    }

    // Every window without a menu entry of its own that has commands governed by rights names
    // the window it is opened from, or works under the key of a menu entry's window (a
    // document's query under its document's): else nobody but Admin could ever use them.
    void everyWindowWithoutAnEntryHasAnOpener()
    {
        qrtest::loginAs("Admin");
        qrtest::ScriptedAnswerer answers;
        QStringList orphans;
        for (const QString& cls : core::registeredWindows()) {
            if (hasMenuEntry(cls) || !core::rightsOpener(cls).isEmpty()) continue;
            const QStringList governed = usableIn(cls);
            if (!governed.isEmpty() && !anEntrysKey(rightsKeyOf(cls))) orphans << governed;
        }
        for (const QString& o : orphans) qWarning("no opener: %s", qPrintable(o));
        QCOMPARE(orphans, QStringList{});
    }

    // Such a window works under its opener's rights: every right on the opener's entry makes its
    // commands usable, none keeps them all disabled.
    void openedWindowTakesItsOpenersRights_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("opener");
        for (const auto& [window, opener] : QList<QPair<const char*, const char*>>{
                 {"TfrmBaseZW", "TfrmBaseEmployee"},      {"TfrmBaseDoc", "TfrmBaseEmployee"},
                 {"TfrmBaseZF", "TfrmBaseEmployee"},      {"TfrmBaseZt", "TfrmBaseEmployee"},
                 {"TfrmBasexueli", "TfrmBaseEmployee"},   {"TfrmBaseZj", "TfrmBaseEmployee"},
                 {"TfrmBaseMats_lb", "TfrmBaseMats"},     {"TfrmBaseSupplierLb", "TfrmBaseSupplier"},
                 {"TfrmBaseSupplierLevel", "TfrmBaseSupplier"}, {"TfrmStoreType", "TfrmStore"},
                 {"TfrmArea", "TfrmBaseCustomer_cd"},     {"TFrmBaseCounterLb", "TfrmBaseCustomer_cd"},
                 {"TfrmBaseCounterLevel", "TfrmBaseCustomer_cd"}, {"TfrmBaseUnitMb", "TfrmBaseMats"},
                 {"TfrmBaseSetMealMb", "TfrmBaseCustomer"}})
            QTest::newRow(window) << QString(window) << QString(opener);
    }
    void openedWindowTakesItsOpenersRights()
    {
        QFETCH(QString, window);
        QFETCH(QString, opener);
        QCOMPARE(core::rightsOpener(window), opener);
        qrtest::ScriptedAnswerer answers;
        loginClerkOn(opener, QString(15, '1'));
        const QStringList granted = usableIn(window);
        QVERIFY2(!granted.isEmpty(), qPrintable(window));
        // Adding needs no row: the state of an empty table allows it.
        QVERIFY2(std::any_of(granted.cbegin(), granted.cend(), [](const QString& g) { return g.contains("增加"); }),
                 qPrintable(granted.join(", ")));
        db::execute("update Operator set " + PowerColumns().join("='0',") + "='0' where Emp_Code = 'clerk'");
        const QStringList none = usableIn(window);
        QVERIFY2(none.isEmpty(), qPrintable(none.join(", ")));
    }
};

QR_TEST_MAIN(TestButtonRights)
#include "tst_buttonrights.moc"

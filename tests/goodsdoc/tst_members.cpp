#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "platform/db/RowList.h"
#include "families/goodsdoc/GoodsDocForm.h"
#include "pos/CheckoutBill.h"
#include "pos/RetailBill.h"
#include "purchasing/PurchaseDoc.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/Transfer.h"
#include "sales/SaleDocument.h"
#include <QClipboard>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QDialog>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// Every member of the goods-document family built so far through one life cycle on the engine:
// save → audit → un-audit → audit → delete refused → un-audit → delete, with what the audit
// moves (stock, card, ledgers), the log rows and the states after each step.
namespace {

namespace ck = pos::checkout;
using goodsdoc::Result;

// Warehouses 01 and 02; goods G1 (个; 箱 of 24) with 100 in 01 at 7.3333; site S01 of
// warehouse 01 offering item A; card V1 with 200.00 and 50 points.
void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName) values('01','总仓'),('02','分仓')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, qd_no) values('S01','一店','1','01')");
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品','')");
    db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values('G1','可乐','个','A')");
    db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, mark, flag) values"
                "('G1','个',1,8,12.5,'0','0'),('G1','箱',24,150,240,'1','0')");
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',100,7.3333,733.33)");
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, Unit, dj, flag) values"
                "('S01','A','洗车','次',33,0)");
    db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, cd_no, cd_name, Cardvalue, SJjf, counterno) "
                "values('V1','L1','1','2','101','张三',200,50,'S01')");
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "管理员"});
}

// Lines a longer document adds after its first: goods N01, N02 … as G1 is (see moreGoods).
int g_moreLines = 0;
template <class Line>
QList<Line> withMore(const Line& first)
{
    QList<Line> out{first};
    for (int i = 1; i <= g_moreLines; ++i) {
        Line l = first;
        l.matno = QStringLiteral("N%1").arg(i, 2, 10, QChar('0'));
        out << l;
    }
    return out;
}

// Goods N01 … N{count} of category A, each with 个 and 箱 of 24 and 100 in warehouse 01.
void moreGoods(int count)
{
    db::Transaction t;
    for (int i = 1; i <= count; ++i) {
        const QString m = QStringLiteral("N%1").arg(i, 2, 10, QChar('0'));
        db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values(:m, :m2, '个', 'A')", {{"m", m}, {"m2", m}});
        db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, mark, flag) values"
                    "(:m, '个', 1, 8, 12.5, '0', '0'), (:m2, '箱', 24, 150, 240, '1', '0')",
                    {{"m", m}, {"m2", m}});
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01', :m, 100, 7.3333, 733.33)",
                    {{"m", m}});
    }
    t.commit();
}

// A member as the table drives it: a new saved document's number, and its actions.
struct Member {
    QString headTable;
    std::function<QString()> saveNew;
    std::function<Result(const QString&)> audit, unAudit, remove;
    // Saves the stored document again as it stands (members whose lines record what their audit
    // moved).
    std::function<Result(const QString&)> saveAgain = {};
    bool movesStock = true;         // a stocktake's audit only marks it
    bool unAuditLogged = true;      // the goods documents' un-audit writes no "反审核" row
    QString form;                   // a header that keeps its maker: the form its log rows name
};

Member transfer()
{
    return Member{
        .headTable = "Mat_YKmt",
        .saveNew = [] {
            warehouse::Transfer t{.orderdate = QDate(2026, 1, 15), .storeRno = "02", .storeRname = "分仓",
                                  .storeno = "01", .storename = "总仓", .man = "Admin", .manName = "管理员"};
            auto l = warehouse::transferLine("G1", "01");
            l->setNum(Fixed::fromString("1.5"));
            t.lines = withMore(*l);
            return warehouse::saveTransfer(t).ok() ? t.lsh : QString();
        },
        .audit = [](const QString& lsh) { return warehouse::auditTransfer(lsh); },
        .unAudit = [](const QString& lsh) { return warehouse::unAuditTransfer(lsh); },
        .remove = [](const QString& lsh) { return warehouse::deleteTransfer(lsh); },
        .saveAgain = [](const QString& lsh) {
            std::optional<warehouse::Transfer> t = warehouse::loadTransfer(lsh);
            return t ? warehouse::saveTransfer(*t) : goodsdoc::refused(QStringLiteral("gone"));
        },
        .unAuditLogged = false,
        .form = warehouse::kTransferCaption,
    };
}

Member retailBill()
{
    const QString form = QStringLiteral("Pos零售");
    // The bill as the desk holds it; saved again, its line as stored.
    const auto bill = [](const QString& lsh) {
        pos::Bill b{.lsh = lsh, .orderdate = QDate(2026, 1, 15), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                    .custName = "一店", .man = "Admin", .manName = "管理员"};
        b.lines = {pos::BillLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "箱", .hsl = Fixed(24),
                                 .price = Fixed::fromString("9.99"), .num = Fixed(1), .cbprice = Fixed(7)}};
        if (!lsh.isEmpty()) b.lines[0].ord = db::scalar("select ord from mat_xchudt where lsh = :l", {{"l", lsh}}).toLongLong();
        b.cardId = "V1";
        b.cdNo = "101";
        b.cdName = "张三";
        b.tenders = pos::Tenders{.storedValue = Fixed::fromString("9.99")};
        return b;
    };
    return Member{
        .headTable = "mat_xchumt",
        .saveNew = [form, bill] {
            pos::Bill b = bill({});
            return pos::saveBill(b, form).ok() ? b.lsh : QString();
        },
        .audit = [](const QString& lsh) { return pos::auditBill(lsh); },
        .unAudit = [form](const QString& lsh) { return pos::unAuditBill(lsh, form); },
        .remove = [form](const QString& lsh) { return pos::deleteBill(lsh, form); },
        .saveAgain = [form, bill](const QString& lsh) {
            pos::Bill b = bill(lsh);
            return pos::saveBill(b, form);
        },
    };
}

Member checkoutBill()
{
    return Member{
        .headTable = "Vip_JZMt",
        .saveNew = [] {
            ck::Bill b{.orderdate = QDate(2026, 1, 15), .counterNo = "S01", .counterName = "一店", .man = "Admin",
                       .manName = "管理员"};
            b.lines = {ck::Line{.xmNo = "A", .xmName = "洗车", .unit = "次", .dj = Fixed(33), .num = Fixed(2)}};
            b.cardId = "V1";
            b.cdNo = "101";
            b.cdName = "张三";
            b.kyje = Fixed(200);
            b.kyjf = Fixed(50);
            b.tenders = pos::Tenders{.storedValue = Fixed(66)};
            return ck::saveBill(b).ok() ? b.lsh : QString();
        },
        .audit = [](const QString& lsh) { return ck::auditBill(lsh); },
        .unAudit = [](const QString& lsh) { return ck::unAuditBill(lsh); },
        .remove = [](const QString& lsh) { return ck::deleteBill(lsh); },
    };
}

// A purchasing document from supplier P1 for warehouse 01: 1.5 箱 of G1 (36 个) at 9.99, 14.99.
Member purchase(purchasing::Kind k)
{
    return Member{
        .headTable = purchasing::kindInfo(k).headTable,
        .saveNew = [k] {
            purchasing::PurchaseDoc d{.orderdate = QDate(2026, 1, 15), .dueDate = QDate(2026, 1, 22), .supNo = "P1",
                                      .supName = "甲商行", .storeno = "01", .storename = "总仓", .deptNo = "D1",
                                      .deptName = "采购部", .sqNo = "E1", .sqName = "李四", .man = "Admin",
                                      .manName = "管理员"};
            d.lines = withMore(goodsdoc::GoodsLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "箱",
                                                   .hsl = Fixed(24), .price = Fixed::fromString("9.99"),
                                                   .num = Fixed::fromString("1.5")});
            return purchasing::saveDoc(k, d).ok() ? d.lsh : QString();
        },
        .audit = [k](const QString& lsh) { return purchasing::auditDoc(k, lsh); },
        .unAudit = [k](const QString& lsh) { return purchasing::unAuditDoc(k, lsh); },
        .remove = [k](const QString& lsh) { return purchasing::deleteDoc(k, lsh); },
        .unAuditLogged = false,
        .form = purchasing::kindInfo(k).caption,
    };
}

// A one-warehouse document of 1.5 G1 (a loss where quantities are signed) in warehouse 01.
Member storeDoc(warehouse::StoreDocKind kind)
{
    using warehouse::StoreDocKind;
    return Member{
        .headTable = warehouse::storeDocInfo(kind).headTable,
        .saveNew = [kind] {
            // Once for however many documents the row saves.
            if (!db::exists("select 1 from baseDept where Dept_no = 'D1'")) {
                db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','仓储部')");
                db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no) values('E1','张三','D1')");
            }
            warehouse::StoreDoc d{.orderdate = QDate(2026, 1, 15), .storeno = "01", .storename = "总仓",
                                  .deptNo = "D1", .deptName = "仓储部", .llNo = "E1", .llName = "张三",
                                  .man = "Admin", .manName = "管理员"};
            auto l = warehouse::storeDocLine("G1", "01");
            l->setNum(Fixed::fromString(kind == StoreDocKind::ProfitLoss ? "-1.5" : "1.5"));
            d.lines = withMore(*l);
            return warehouse::saveStoreDoc(kind, d).ok() ? d.lsh : QString();
        },
        .audit = [kind](const QString& lsh) { return warehouse::auditStoreDoc(kind, lsh); },
        .unAudit = [kind](const QString& lsh) { return warehouse::unAuditStoreDoc(kind, lsh); },
        .remove = [kind](const QString& lsh) { return warehouse::deleteStoreDoc(kind, lsh); },
        .movesStock = kind != StoreDocKind::Stocktake,
        .unAuditLogged = false,
        .form = warehouse::storeDocInfo(kind).caption,
    };
}

// The sales desk's two documents: 1.5 of G1 at 9.99 out of 01 to a member, or back in.
Member saleDocument(sales::SaleKind kind)
{
    return Member{
        .headTable = sales::saleHeadTable(kind),
        .saveNew = [kind] {
            sales::SaleDoc d{.orderdate = QDate(2026, 1, 15), .storeNo = "01", .storeName = "总仓", .custNo = "M1",
                             .custName = "王五", .man = "Admin", .manName = "管理员", .fkMoney = Fixed(5)};
            d.lines = withMore(goodsdoc::GoodsLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个",
                                                   .hsl = Fixed(1), .price = Fixed::fromString("9.99"),
                                                   .num = Fixed::fromString("1.5"),
                                                   .cbprice = Fixed::fromString("7.3333")});
            return sales::saveSale(kind, d).ok() ? d.lsh : QString();
        },
        .audit = [kind](const QString& lsh) { return sales::auditSale(kind, lsh); },
        .unAudit = [kind](const QString& lsh) { return sales::unAuditSale(kind, lsh); },
        .remove = [kind](const QString& lsh) { return sales::deleteSale(kind, lsh); },
        .saveAgain = [kind](const QString& lsh) {
            std::optional<sales::SaleDoc> d = sales::loadSale(kind, lsh);
            return d ? sales::saveSale(kind, *d) : goodsdoc::refused(QStringLiteral("gone"));
        },
        .form = sales::saleCaption(kind),
    };
}

// What an audit may move.
QStringList moved()
{
    return qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc where num <> 0 order by storeno, matno")
        + qrtest::rowsText("select card_id, Cardvalue, SJjf from Vip_Cardinfo order by card_id")
        + qrtest::rowsText("select count(*) from cust_imoney") + qrtest::rowsText("select count(*) from cust_imoney_Gz");
}

enum class Op { Audit, UnAudit, Remove };

// One operation run by two desk processes at the same moment, each on its own connection as two
// computers would: what each answered ('o' done, 'r' refused, 'e' an error) and the refusal.
struct Raced {
    QString answers;
    QStringList messages;
};

Raced raceTwoDesks(const Member& m, Op op, const QString& lsh)
{
    const db::ConnSettings conn = db::settings();
    db::close();
    int go[2], back[2];
    Raced out;
    if (::pipe(go) != 0 || ::pipe(back) != 0) return out;
    pid_t desks[2];
    for (pid_t& desk : desks) {
        desk = ::fork();
        if (desk == 0) {
            ::close(go[1]);
            ::close(back[0]);
            QString err;
            const bool opened = db::open(conn, &err);
            if (::write(back[1], "+", 1) != 1) _exit(4);
            char c = 0;
            if (::read(go[0], &c, 1) != 1) _exit(5);
            QByteArray answer = "e";
            if (opened) {
                try {
                    const Result r = op == Op::Audit ? m.audit(lsh) : op == Op::UnAudit ? m.unAudit(lsh) : m.remove(lsh);
                    answer = r.ok() ? "o" : "r" + r.message.toUtf8();
                } catch (const std::exception& e) {
                    answer = "e" + QByteArray(e.what());
                }
            }
            answer.truncate(200);
            answer = answer.leftJustified(200, '\0');
            _exit(::write(back[1], answer.constData(), 200) == 200 ? 0 : 6);
        }
    }
    ::close(go[0]);
    ::close(back[1]);
    // Both connected, then both go at once.
    for (int i = 0; i < 2; ++i) {
        char c = 0;
        if (::read(back[0], &c, 1) != 1) break;
    }
    if (::write(go[1], "gg", 2) != 2) qWarning("the desks were not started");
    ::close(go[1]);
    for (int i = 0; i < 2; ++i) {
        char buf[200];
        size_t got = 0;
        while (got < sizeof buf) {
            const ssize_t n = ::read(back[0], buf + got, sizeof buf - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got != sizeof buf) break;
        const QByteArray a(buf, int(qstrnlen(buf, sizeof buf)));
        out.answers += QChar(a.isEmpty() ? '?' : a.at(0));
        out.messages << QString::fromUtf8(a.mid(1));
    }
    ::close(back[0]);
    for (pid_t desk : desks) ::waitpid(desk, nullptr, 0);
    QString err;
    if (!db::open(conn, &err)) qWarning("reopening: %s", qPrintable(err));
    std::sort(out.answers.begin(), out.answers.end());
    return out;
}

// A member's window as the menu opens it, shown, a new document begun.
std::unique_ptr<GoodsDocForm> openWindow(const QString& className)
{
    std::unique_ptr<QWidget> w(core::createWindow(className));
    auto* form = qobject_cast<GoodsDocForm*>(w.get());
    if (!form) return {};
    w.release();
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->resize(1300, 700);
    form->show();
    qrtest::settle();
    return std::unique_ptr<GoodsDocForm>(form);
}

// The stand-in choosers of a header field: each records what was asked and picks "X9".
struct StandInChoosers {
    QStringList asked;
    StandInChoosers()
    {
        auto answer = [this](const QString& what) {
            asked << what;
            return std::optional<core::Picked>(core::Picked{.code = "X9"});
        };
        core::providePicker<core::StorePick>([answer](const core::StorePick& r, QWidget*) {
            return answer(r.activeOnly ? "store in use" : "store");
        });
        core::providePicker<core::SupplierPick>([answer](const core::SupplierPick&, QWidget*) { return answer("supplier"); });
        core::providePicker<core::MemberPick>([answer](const core::MemberPick&, QWidget*) { return answer("member"); });
        core::providePicker<core::PartyPick>([answer](const core::PartyPick&, QWidget*) { return answer("party"); });
        core::providePicker<core::EmployeePick>([answer](const core::EmployeePick& r, QWidget*) {
            return answer(r.key == core::EmployeePick::Key::EmployeeCode ? "employee" : "operator");
        });
    }
    ~StandInChoosers()
    {
        core::providePicker<core::StorePick>({});
        core::providePicker<core::SupplierPick>({});
        core::providePicker<core::MemberPick>({});
        core::providePicker<core::PartyPick>({});
        core::providePicker<core::EmployeePick>({});
    }
};

// G1 at 9.99 (cost and sale) with barcode 6901, G2 雪碧 with barcode 6902, both stocked in 01;
// remark 01 "轻拿轻放".
void seedScanning()
{
    db::execute("update BaseMats_Unit set cgprice = 9.99, xsprice = 9.99, barcode = '6901' where matno = 'G1' and unit = '个'");
    db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values('G2','雪碧','个','A')");
    db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, barcode, mark, flag) values"
                "('G2','个',1,3.5,3.5,'6902','0','0')");
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G2',10,3.5,35)");
    db::execute("insert into baseremark(codeno, codename) values('01','轻拿轻放')");
    db::execute("insert into baseSupplier(SupplierNo, SupplierName, Lb, static) values('P1','甲商行','','0')");
}

// A member's window, active, with warehouse 01 (and 02 as the transfer's other one) typed in.
std::unique_ptr<GoodsDocForm> openWithStore(const QString& className)
{
    auto w = openWindow(className);
    if (!w) return w;
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) return {};
    if (QLineEdit* store = w->codeEdit("storeno"); store && store->text().isEmpty()) qrtest::retype(store, "01");
    if (QLineEdit* in = w->codeEdit("storeRno")) qrtest::retype(in, "02");
    return w;
}

// A receipt (supplier P1) with one line typed, G1 × 2 at 9.99, nothing said.
std::unique_ptr<GoodsDocForm> receiptOfTwo(const qrtest::ScriptedAnswerer& a)
{
    auto w = openWithStore("TfrmMat_RK");
    if (!w) return w;
    if (QLineEdit* supplier = w->codeEdit("sup_no")) qrtest::retype(supplier, "P1");
    qrtest::typeDocCell(w->AdvstGrid1, 0, "Matno", "G1");
    qrtest::typeDocCell(w->AdvstGrid1, 0, "num", "2");
    if (!a.shown.isEmpty()) return {};
    return w;
}

QStringList lineTexts(const GoodsDocForm& w)
{
    QStringList out;
    for (const goodsdoc::GoodsLine& l : w.document().lines)
        if (l.hasCode()) out << l.matno + " " + l.num.format("0.##") + " " + l.almoney().toString(2);
    return out;
}

// Answers as the scripted answerer does, with a window of its own up meanwhile as a message box
// has: the document window gives up the keyboard while the message is shown.
struct BoxAnswerer : qrtest::ScriptedAnswerer {
    ui::Answer message(const ui::Shown& s) override
    {
        QDialog box(QApplication::activeWindow());
        QTimer::singleShot(0, &box, &QDialog::accept);
        box.exec();
        return ScriptedAnswerer::message(s);
    }
};

} // namespace

Q_DECLARE_METATYPE(Member)
Q_DECLARE_METATYPE(Op)

class TestMembers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void lifeCycle_data()
    {
        QTest::addColumn<Member>("member");
        QTest::newRow("transfer") << transfer();
        QTest::newRow("retail bill") << retailBill();
        QTest::newRow("checkout bill") << checkoutBill();
        QTest::newRow("goods receipt") << purchase(purchasing::Kind::Receipt);
        QTest::newRow("purchase return") << purchase(purchasing::Kind::Return);
        QTest::newRow("profit and loss") << storeDoc(warehouse::StoreDocKind::ProfitLoss);
        QTest::newRow("stocktake") << storeDoc(warehouse::StoreDocKind::Stocktake);
        QTest::newRow("requisition") << storeDoc(warehouse::StoreDocKind::Requisition);
        QTest::newRow("material return") << storeDoc(warehouse::StoreDocKind::MaterialReturn);
        QTest::newRow("delivery note") << saleDocument(sales::SaleKind::DeliveryNote);
        QTest::newRow("member return") << saleDocument(sales::SaleKind::MemberReturn);
    }
    void lifeCycle()
    {
        QFETCH(Member, member);
        const QStringList before = moved();
        const QString lsh = member.saveNew();
        QVERIFY(!lsh.isEmpty());
        auto flag = [&] {
            return db::text(db::scalar("select flag from " + member.headTable + " where lsh = :l", {{"l", lsh}}));
        };
        auto logs = [&](const QString& oper) {
            return db::scalar("select count(*) from T_Operlog where lsh = :l and Oper = :o", {{"l", lsh}, {"o", oper}})
                .toInt();
        };
        QCOMPARE(flag(), QString("0"));
        QCOMPARE(moved(), before);

        QVERIFY(member.audit(lsh).ok());
        QCOMPARE(flag(), QString("1"));
        const QStringList audited = moved();
        QCOMPARE(audited != before, member.movesStock);
        QVERIFY(!member.audit(lsh).ok());
        QCOMPARE(moved(), audited);

        Result r = member.unAudit(lsh);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(flag(), QString("0"));
        QCOMPARE(moved(), before);
        QCOMPARE(logs("反审核"), member.unAuditLogged ? 1 : 0);
        QVERIFY(!member.unAudit(lsh).ok());
        QCOMPARE(moved(), before);

        QVERIFY(member.audit(lsh).ok());
        QCOMPARE(moved(), audited);
        QCOMPARE(member.remove(lsh).message, QString("该单据已经审核,不能删除"));
        QCOMPARE(flag(), QString("1"));
        QCOMPARE(logs("删除"), 0);

        QVERIFY(member.unAudit(lsh).ok());
        QCOMPARE(logs("反审核"), member.unAuditLogged ? 2 : 0);
        r = member.remove(lsh);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(logs("删除"), 1);
        if (!member.form.isEmpty()) {
            // The row names the form, the maker, the day the document was made and its own day.
            const QList<QSqlRecord> r = db::records(
                "select Formname, man, man_na, mandt, orderdate from T_Operlog where lsh = :l and Oper = '删除'",
                {{"l", lsh}});
            QCOMPARE(db::text(r[0].value(0)), member.form);
            QCOMPARE(db::text(r[0].value(1)) + " " + db::text(r[0].value(2)), QString("Admin 管理员"));
            QCOMPARE(db::toDate(r[0].value(3)), db::serverNow().date());
            QCOMPARE(db::toDate(r[0].value(4)), QDate(2026, 1, 15));
        }
        QCOMPARE(db::scalar("select count(*) from " + member.headTable + " where lsh = :l", {{"l", lsh}}).toInt(), 0);
        QCOMPARE(moved(), before);
    }

    // A save looks its goods up once for the document however many lines it has, for a clerk
    // limited to categories too: forty lines cost thirty statements more than ten, their writes.
    void saveLooksUpTheGoodsOnce_data()
    {
        QTest::addColumn<Member>("member");
        QTest::addColumn<bool>("limited");
        const QList<std::pair<const char*, Member>> members{
            {"transfer", transfer()},
            {"goods receipt", purchase(purchasing::Kind::Receipt)},
            {"purchase return", purchase(purchasing::Kind::Return)},
            {"purchase request", purchase(purchasing::Kind::Request)},
            {"purchase order", purchase(purchasing::Kind::Order)},
            {"profit and loss", storeDoc(warehouse::StoreDocKind::ProfitLoss)},
            {"stocktake", storeDoc(warehouse::StoreDocKind::Stocktake)},
            {"requisition", storeDoc(warehouse::StoreDocKind::Requisition)},
            {"material return", storeDoc(warehouse::StoreDocKind::MaterialReturn)},
            {"delivery note", saleDocument(sales::SaleKind::DeliveryNote)},
            {"member return", saleDocument(sales::SaleKind::MemberReturn)}};
        for (const auto& [name, m] : members)
            for (const bool limited : {false, true})
                QTest::newRow(qPrintable(QString(name) + (limited ? ", clerk of category A" : ""))) << m << limited;
    }
    void saveLooksUpTheGoodsOnce()
    {
        QFETCH(Member, member);
        QFETCH(bool, limited);
        moreGoods(39);
        if (limited) {
            db::execute("insert into Oper_matlb(Emp_Code, Syscode, lbno) values('C01', '1', 'A')");
            qrtest::loginAs("C01", QStringLiteral("小李"));
        }
        auto back = qScopeGuard([] {
            g_moreLines = 0;
            core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "管理员"});
        });
        const auto statements = [&](int lines) -> qint64 {
            g_moreLines = lines - 1;
            const qint64 before = db::statementsRun();
            const QString lsh = member.saveNew();
            const qint64 sent = db::statementsRun() - before;
            if (lsh.isEmpty()) return -1;
            return db::scalar("select count(*) from " + member.headTable + " where lsh = :l", {{"l", lsh}}).toInt() == 1
                       ? sent
                       : -1;
        };
        // The first save of a kind prepares its statements; what is compared comes after it.
        QVERIFY(statements(1) >= 0);
        const qint64 ten = statements(10), forty = statements(40);
        QVERIFY2(ten >= 0 && forty >= 0, "a save was refused");
        QCOMPARE(forty - ten, qint64(30));
    }

    // What an audit recorded on the lines (the cost each took or brought back) goes with a save of
    // the document after its un-audit, whichever member it is: audited again, it records anew.
    void aSaveForgetsWhatTheAuditRecorded_data()
    {
        QTest::addColumn<Member>("member");
        QTest::addColumn<QString>("lines");
        QTest::newRow("transfer") << transfer() << "Mat_YKdt";
        QTest::newRow("retail bill") << retailBill() << "mat_xchudt";
        QTest::newRow("delivery note") << saleDocument(sales::SaleKind::DeliveryNote) << "mat_xchudt";
        QTest::newRow("member return") << saleDocument(sales::SaleKind::MemberReturn) << "Mat_Xthdt";
    }
    void aSaveForgetsWhatTheAuditRecorded()
    {
        QFETCH(Member, member);
        QFETCH(QString, lines);
        const QString lsh = member.saveNew();
        QVERIFY(!lsh.isEmpty());
        const auto recorded = [&] {
            return db::scalar("select count(cbmoney) from " + lines + " where lsh = :l", {{"l", lsh}}).toInt();
        };
        QVERIFY(member.audit(lsh).ok());
        const QStringList audited = moved();
        QCOMPARE(recorded(), 1);
        QVERIFY(member.unAudit(lsh).ok());
        const Result r = member.saveAgain(lsh);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(recorded(), 0);
        QVERIFY(member.audit(lsh).ok());
        QCOMPARE(recorded(), 1);
        QCOMPARE(moved(), audited);
    }

    // After every step, refused or done, the program sees at once what another program on the
    // same database commits: no step leaves a statement open that would hold an old snapshot.
    void stepsLeaveNoSnapshotOpen_data() { lifeCycle_data(); }
    void stepsLeaveNoSnapshotOpen()
    {
        QFETCH(Member, member);
        const QString lsh = member.saveNew();
        QVERIFY(!lsh.isEmpty());
        QVERIFY(qrtest::othersCommitIsSeen());
        QVERIFY(member.audit(lsh).ok());
        QVERIFY(qrtest::othersCommitIsSeen());
        QVERIFY(!member.audit(lsh).ok());
        QVERIFY(qrtest::othersCommitIsSeen());
        QVERIFY(!member.remove(lsh).ok());
        QVERIFY(qrtest::othersCommitIsSeen());
        QVERIFY(member.unAudit(lsh).ok());
        QVERIFY(qrtest::othersCommitIsSeen());
        QVERIFY(!member.unAudit(lsh).ok());
        QVERIFY(qrtest::othersCommitIsSeen());
        QVERIFY(member.remove(lsh).ok());
        QVERIFY(qrtest::othersCommitIsSeen());
    }

    // The purchasing members through the same cycle, with what each step leaves in stock and in
    // the supplier ledger: an audited receipt or return has exactly one payables row (mark '1'
    // with the total, mark '2' with the total negated), an unaudited one none; a request and an
    // order move nothing at all.
    void purchasingCycle_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stockAudited");      // G1 in 01 while audited
        QTest::addColumn<QString>("payable");           // mark and salemoney while audited
        QTest::newRow("receipt") << int(purchasing::Kind::Receipt) << "136.00" << "1.00|14.99";
        QTest::newRow("return") << int(purchasing::Kind::Return) << "64.00" << "2.00|-14.99";
        QTest::newRow("request") << int(purchasing::Kind::Request) << "100.00" << "";
        QTest::newRow("order") << int(purchasing::Kind::Order) << "100.00" << "";
    }
    void purchasingCycle()
    {
        QFETCH(int, kind);
        QFETCH(QString, stockAudited);
        QFETCH(QString, payable);
        const Member member = purchase(purchasing::Kind(kind));
        auto stock = [] { return qrtest::rowsText("select num from mat_kc where storeno = '01' and matno = 'G1'"); };
        auto payables = [] { return qrtest::rowsText("select mark, salemoney, lsh, Ys_lsh, flag, stype from sup_imoney"); };
        auto flag = [&](const QString& lsh) {
            return db::text(db::scalar("select flag from " + member.headTable + " where lsh = :l", {{"l", lsh}}));
        };
        const QStringList before = stock();
        const QString lsh = member.saveNew();
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(db::text(db::scalar("select hjje from " + member.headTable + " where lsh = :l", {{"l", lsh}})),
                 QString("14.99"));
        const QStringList none;
        const QStringList one = payable.isEmpty() ? none : QStringList{payable + "|" + lsh + "|" + lsh + "|1.00|0.00"};
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(payables(), none);
            Result r = member.audit(lsh);
            QVERIFY2(r.ok(), qPrintable(r.message));
            QCOMPARE(flag(lsh), QString("1"));
            QCOMPARE(stock(), QStringList{stockAudited});
            QCOMPARE(payables(), one);
            QVERIFY(!member.audit(lsh).ok());
            QCOMPARE(payables(), one);
            if (round == 1) QCOMPARE(member.remove(lsh).message, QString("该单据已经审核,不能删除"));
            r = member.unAudit(lsh);
            QVERIFY2(r.ok(), qPrintable(r.message));
            QCOMPARE(flag(lsh), QString("0"));
            QCOMPARE(stock(), before);
        }
        QCOMPARE(payables(), none);
        QVERIFY(member.remove(lsh).ok());
        QCOMPARE(stock(), before);
    }

    // Two desks audit, un-audit or delete the same document at once: one does it, the other is
    // refused with its message, and what the document moves is moved once.
    void racedOperations_data()
    {
        lifeCycle_data();
    }
    void racedOperations()
    {
        if (!qrtest::onPostgres()) QSKIP("two desks at once: PostgreSQL round");
        QFETCH(Member, member);
        auto flag = [&](const QString& lsh) {
            return db::text(db::scalar("select flag from " + member.headTable + " where lsh = :l", {{"l", lsh}}));
        };
        auto logs = [&](const QString& lsh, const QString& oper) {
            return db::scalar("select count(*) from T_Operlog where lsh = :l and Oper = :o", {{"l", lsh}, {"o", oper}})
                .toInt();
        };
        const QStringList before = moved();
        const QString lsh = member.saveNew();
        QVERIFY(!lsh.isEmpty());

        Raced r = raceTwoDesks(member, Op::Audit, lsh);
        QVERIFY2(r.answers == "or", qPrintable(r.answers + ": " + r.messages.join(" / ")));
        QCOMPARE(flag(lsh), QString("1"));
        const QStringList audited = moved();
        // One un-audit takes back everything the raced audit moved.
        QVERIFY(member.unAudit(lsh).ok());
        QCOMPARE(moved(), before);
        QVERIFY(member.audit(lsh).ok());
        QCOMPARE(moved(), audited);

        r = raceTwoDesks(member, Op::UnAudit, lsh);
        QVERIFY2(r.answers == "or", qPrintable(r.answers + ": " + r.messages.join(" / ")));
        QCOMPARE(flag(lsh), QString("0"));
        QCOMPARE(moved(), before);
        QCOMPARE(logs(lsh, "反审核"), member.unAuditLogged ? 2 : 0);

        r = raceTwoDesks(member, Op::Remove, lsh);
        QVERIFY2(r.answers == "or", qPrintable(r.answers + ": " + r.messages.join(" / ")));
        QCOMPARE(db::scalar("select count(*) from " + member.headTable + " where lsh = :l", {{"l", lsh}}).toInt(), 0);
        QCOMPARE(logs(lsh, "删除"), 1);
        QCOMPARE(moved(), before);
    }
    // A double-click on a header code field opens the chooser of that field, and a field without
    // one (a department that follows its employee) opens nothing and stays as it is.
    void codeFieldChoosers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("chooser");       // empty: none
        auto row = [](const char* w, const char* column, const char* chooser) {
            QTest::newRow(qPrintable(QString(w) + " " + column)) << w << column << chooser;
        };
        for (const char* w : {"TfrmMat_RK", "TfrmMat_TH", "TfrmMat_Cg"}) {
            row(w, "sup_no", "supplier");
            row(w, "storeno", "store in use");
        }
        row("TfrmMat_SQ", "sqno", "employee");
        row("TfrmMat_SQ", "Dept_no", "");
        row("TfrmMat_YK", "storeno", "store in use");
        row("TfrmMat_YK", "storeRno", "store in use");
        for (const char* w : {"TfrmMat_SY", "TfrmMat_PD"}) row(w, "storeno", "store in use");
        for (const char* w : {"TfrmMat_LL", "TfrmMat_TL"}) {
            row(w, "storeno", "store in use");
            row(w, "LLno", "employee");
            row(w, "Dept_no", "");
        }
        for (const char* w : {"TfrmMat_Xchu", "TfrmMat_Xth"}) {
            row(w, "storeno", "store in use");
            row(w, "custno", "member");
            row(w, "flno", "employee");
            row(w, "LLno", "employee");
        }
    }
    void codeFieldChoosers()
    {
        QFETCH(QString, window);
        QFETCH(QString, column);
        QFETCH(QString, chooser);
        qrtest::ScriptedAnswerer a;
        StandInChoosers pickers;
        const auto w = openWindow(window);
        QVERIFY(w);
        QVERIFY(w->editing());
        QLineEdit* code = w->codeEdit(column);
        QVERIFY(code);
        const QString before = code->text();
        QTest::mouseDClick(code, Qt::LeftButton);
        qrtest::settle();
        if (chooser.isEmpty()) {
            QVERIFY2(pickers.asked.isEmpty(), qPrintable(pickers.asked.join(",")));
            QCOMPARE(code->text(), before);
            QVERIFY(code->isReadOnly());
        } else {
            QCOMPARE(pickers.asked, QStringList{chooser});
            QCOMPARE(code->text(), QStringLiteral("X9"));
        }
    }

    // Every typed code of every member's header keeps fifteen characters: a 40-character paste
    // is refused aloud and leaves the code as it was; a code that fits is taken.
    void codeFieldPasteBeyondTheLength_data() { codeFieldChoosers_data(); }
    void codeFieldPasteBeyondTheLength()
    {
        QFETCH(QString, window);
        QFETCH(QString, column);
        qrtest::ScriptedAnswerer a;
        const auto w = openWindow(window);
        QVERIFY(w);
        QLineEdit* code = w->codeEdit(column);
        QVERIFY(code);
        if (code->isReadOnly()) return;
        code->setFocus();
        code->selectAll();
        const QString before = code->text();
        QApplication::clipboard()->setText(QString(40, u'1'));
        QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(code->text(), before);
        QCOMPARE(a.texts(), QStringList{"粘贴的内容超过了该项的长度(15个字符),请重新输入！"});
        code->selectAll();
        QApplication::clipboard()->setText(QString(15, u'2'));
        QTest::keyClick(code, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(code->text(), QString(15, u'2'));
        QCOMPARE(a.shown.size(), 1);
    }

    // The status bar of each member: the purchasing documents after a blank panel, the keys'
    // legend only where the member's keys do what it says.
    void statusPanels_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("panels");
        const QString del = QStringLiteral("非浏览状态下  delete删除当前行");
        const QString f2 = QStringLiteral("注：F2切换回车方向,当前方向为：向右");
        QTest::newRow("receipt") << "TfrmMat_RK" << QStringList{"", del, f2, " F1 修改数量   F5 库存测试"};
        QTest::newRow("return") << "TfrmMat_TH" << QStringList{"", del, f2, " F1 修改数量   F5  库存测试"};
        QTest::newRow("request") << "TfrmMat_SQ" << QStringList{"", del, f2};
        QTest::newRow("order") << "TfrmMat_Cg" << QStringList{"", del, f2};
        QTest::newRow("sales note") << "TfrmMat_Xchu" << QStringList{del, f2};
        QTest::newRow("member return") << "TfrmMat_Xth" << QStringList{del, f2};
    }
    void statusPanels()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, panels);
        qrtest::ScriptedAnswerer a;
        const auto w = openWindow(window);
        QVERIFY(w);
        QStringList shown;
        for (const QLabel* l : w->StatusBar1->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) shown << l->text();
        QCOMPARE(shown, panels);
    }

    // A second scan typed at full speed while the first one's count is still open is no count:
    // refused aloud, the first line keeps its 1, the keys are back in the barcode field, and the
    // same scan then makes its own line. 保存 stores what the screen shows.
    void scanIntoTheOpenCountIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* window : {"TfrmMat_Xchu", "TfrmMat_Xth", "TfrmMat_RK"}) QTest::newRow(window) << window;
    }
    void scanIntoTheOpenCountIsRefused()
    {
        QFETCH(QString, window);
        seedScanning();
        db::execute("update BaseMats_Unit set barcode = '6901234567892' where barcode = '6901'");
        db::execute("update BaseMats_Unit set barcode = '6901234567908' where barcode = '6902'");
        qrtest::ScriptedAnswerer a;
        const auto w = openWithStore(window);
        QVERIFY(w);
        if (QLineEdit* supplier = w->codeEdit("sup_no")) qrtest::retype(supplier, "P1");
        QTest::mouseClick(w->ckb_txm, Qt::LeftButton, {}, QPoint(8, w->ckb_txm->height() / 2));
        QVERIFY(!w->ckb_txm->isChecked());
        w->EdtBarcode->setFocus();
        qrtest::typeAhead(w.get(), "6901234567892\r");
        qrtest::settle();
        QVERIFY(qrtest::gridEditor(w->AdvstGrid1));
        qrtest::typeAhead(w.get(), "6901234567908\r");
        qrtest::settle();
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].contains(QStringLiteral("条形码")) && a.texts()[0].contains("6901234567908"),
                 qPrintable(a.texts()[0]));
        QCOMPARE(lineTexts(*w), QStringList{"G1 1 9.99"});
        QCOMPARE(QApplication::focusWidget(), w->EdtBarcode);
        QVERIFY(!qrtest::gridEditor(w->AdvstGrid1));
        a.clear();
        qrtest::typeAhead(w.get(), "6901234567908\r");
        qrtest::settle();
        if (QLineEdit* open = qrtest::gridEditor(w->AdvstGrid1)) QTest::keyClick(open, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(lineTexts(*w), (QStringList{"G1 1 9.99", "G2 1 3.50"}));
        if (window != QLatin1String("TfrmMat_RK")) return;
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        qrtest::settle();
        QCOMPARE(qrtest::rowsText("select matno, num from Mat_RKdt order by matno"), (QStringList{"G1|1.00", "G2|1.00"}));
    }

    // A scan into a count, price or amount cell the clerk stands on (the transfer's 单价, the
    // stocktake's count, a receipt's 金额) leaves the cell as it was, said aloud; a figure that
    // large typed with its point is taken as any number.
    void scanIntoANumberCellIsRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::newRow("transfer 单价") << "TfrmMat_YK" << "price";
        QTest::newRow("stocktake count") << "TfrmMat_PD" << "num";
        QTest::newRow("receipt count") << "TfrmMat_RK" << "num";
        QTest::newRow("receipt 金额") << "TfrmMat_RK" << "almoney";
        QTest::newRow("sales note 单价") << "TfrmMat_Xchu" << "price";
    }
    void scanIntoANumberCellIsRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, field);
        seedScanning();
        qrtest::ScriptedAnswerer a;
        const auto w = openWithStore(window);
        QVERIFY(w);
        if (QLineEdit* supplier = w->codeEdit("sup_no")) qrtest::retype(supplier, "P1");
        LineGrid* g = w->AdvstGrid1;
        qrtest::typeDocCell(g, 0, "Matno", "G1");
        qrtest::typeDocCell(g, 0, "num", "2");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        const QString shown = g->text(0, field);
        const QStringList before = lineTexts(*w);
        if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
        g->setFocus();
        g->setCurrent(0, field);
        qrtest::typeAhead(w.get(), "6901234567908\r");
        qrtest::settle();
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].contains(QStringLiteral("条形码")), qPrintable(a.texts()[0]));
        QCOMPARE(g->text(0, field), shown);
        QCOMPARE(lineTexts(*w), before);
        QVERIFY(!qrtest::gridEditor(g));
        if (w->EdtBarcode->isVisible()) QCOMPARE(QApplication::focusWidget(), w->EdtBarcode);
        if (window == QLatin1String("TfrmMat_Xchu")) return;
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(Fixed::fromVariant(db::scalar("select " + field + " from " + w->desc().lineTable)),
                 Fixed::fromString(shown));
    }

    // A scan into a receipt's count ended by any road (Tab, a click on the remark, 保存, F2,
    // Enter after a sign, a point or leading zeros): refused aloud once, the count as before;
    // 保存 then stores the count the screen showed.
    void scanIntoACountEndedAnyWay_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("ending");
        const QString scan = QStringLiteral("6901234567908");
        QTest::newRow("Tab") << scan << "tab";
        QTest::newRow("a click on 备注") << scan << "click";
        QTest::newRow("保存") << scan << "save";
        QTest::newRow("minus") << "-" + scan << "enter";
        QTest::newRow("2.5 first") << "2.5" + scan << "enter";
        QTest::newRow("18 digits") << "000000001234567890" << "enter";
        QTest::newRow("EAN-8, Tab") << "69012345" << "tab";
    }
    void scanIntoACountEndedAnyWay()
    {
        QFETCH(QString, keys);
        QFETCH(QString, ending);
        seedScanning();
        qrtest::ScriptedAnswerer a;
        const auto w = receiptOfTwo(a);
        QVERIFY(w);
        LineGrid* g = w->AdvstGrid1;
        g->setFocus();
        g->setCurrent(0, "num");
        g->edit(g->currentIndex());
        QLineEdit* editor = qrtest::gridEditor(g);
        QVERIFY(editor);
        editor->selectAll();
        qrtest::typeKeys(editor, keys);
        if (ending == QLatin1String("tab")) QTest::keyClick(editor, Qt::Key_Tab);
        else if (ending == QLatin1String("enter")) QTest::keyClick(editor, Qt::Key_Return);
        else if (ending == QLatin1String("save")) qrtest::clickTool(w.get(), "SpeedButtonSave");
        else QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, g->columnOf("remark"))).center());
        qrtest::settle();
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].contains(QStringLiteral("条形码")), qPrintable(a.texts()[0]));
        QCOMPARE(lineTexts(*w), QStringList{"G1 2 19.98"});
        QCOMPARE(db::scalar("select count(*) from Mat_RKmt").toInt(), 0);
        if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(qrtest::rowsText("select matno, num from Mat_RKdt"), QStringList{"G1|2.00"});
    }

    // 总折扣 or a line's count typed and left open while another window has the keyboard, then
    // 保存 clicked in the receipt: the entry is taken or refused exactly as when the window is
    // active; a refusal saves nothing.
    void entryOpenWhileTheWindowIsNotActive_data()
    {
        QTest::addColumn<QString>("field");     // "discount" or a line's "num"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");      // the refusal's start; empty: saved
        QTest::addColumn<QString>("stored");    // zdiscount|num of the saved receipt
        QTest::newRow("discount out of range") << "discount" << "150" << QStringLiteral("折扣必须是0到100之间的数！") << "";
        QTest::newRow("discount lone point") << "discount" << "." << "\".\" 不是有效的数字" << "";
        QTest::newRow("discount scan") << "discount" << "6901234567892" << "\"6901234567892\" 不是有效的数字" << "";
        QTest::newRow("discount full width") << "discount" << QStringLiteral("９０") << "" << "90.00|2.00";
        QTest::newRow("count scan") << "num" << "6901234567892" << "\"6901234567892\" 不是有效的数字" << "";
        QTest::newRow("count lone point") << "num" << "." << "\".\" 不是有效的数字" << "";
        QTest::newRow("count") << "num" << "1.5" << "" << "100.00|1.50";
    }
    void entryOpenWhileTheWindowIsNotActive()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        seedScanning();
        core::session().UserMode.CgDiscount = true;   // 总折扣 shown
        auto undo = qScopeGuard([] { core::session().UserMode.CgDiscount = false; });
        qrtest::ScriptedAnswerer a;
        const auto w = receiptOfTwo(a);
        QVERIFY(w);
        LineGrid* g = w->AdvstGrid1;
        QVERIFY(w->Edt_zdiscount->isVisible());
        QWidget* box = nullptr;
        if (field == QLatin1String("num")) {
            box = qrtest::typeOpen(g, 0, "num", typed);
        } else {
            w->Edt_zdiscount->setFocus();
            w->Edt_zdiscount->selectAll();
            qrtest::typeKeys(w->Edt_zdiscount, typed);
            box = w->Edt_zdiscount;
        }
        QVERIFY(box);
        const auto other = qrtest::anotherWindowActive();
        QVERIFY(other);
        QCOMPARE(w->focusWidget(), box);
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        qrtest::settle();
        if (said.isEmpty()) {
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
            QCOMPARE(qrtest::rowsText("select m.zdiscount, d.num from Mat_RKmt m join Mat_RKdt d on d.lsh = m.lsh"),
                     QStringList{stored});
            return;
        }
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].startsWith(said), qPrintable(a.texts()[0]));
        QCOMPARE(db::scalar("select count(*) from Mat_RKmt").toInt(), 0);
        QVERIFY(w->editing());
        QCOMPARE(lineTexts(*w), QStringList{"G1 2 19.98"});
    }

    // With 单条码 unticked a scan opens its line's count. Ending the count with Enter, as
    // proposed or typed, hands the keys back to the barcode field: the next scan, typed at once,
    // makes the next line and nothing reaches 金额. Tab keeps its grid meaning: on to 金额, where
    // nothing is written until the clerk types there.
    void scanThenEndTheCount_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("ending");     // "enter", a count typed and Enter, or "tab"
        QTest::addColumn<QStringList>("lines");
        const QStringList one{"G1 1 9.99", "G2 1 3.50"}, two{"G1 2 19.98", "G2 1 3.50"};
        for (const char* window : {"TfrmMat_Xchu", "TfrmMat_Xth", "TfrmMat_RK"}) {
            QTest::addRow("%s, Enter as proposed", window) << window << "enter" << one;
            QTest::addRow("%s, a count and Enter", window) << window << "2" << two;
            QTest::addRow("%s, Tab", window) << window << "tab" << one;
        }
    }
    void scanThenEndTheCount()
    {
        QFETCH(QString, window);
        QFETCH(QString, ending);
        QFETCH(QStringList, lines);
        seedScanning();
        qrtest::ScriptedAnswerer a;
        const auto w = openWithStore(window);
        QVERIFY(w);
        QTest::mouseClick(w->ckb_txm, Qt::LeftButton, {}, QPoint(8, w->ckb_txm->height() / 2));
        QVERIFY(!w->ckb_txm->isChecked());
        qrtest::typeKeysInto(w->EdtBarcode, "6901");
        QTest::keyClick(w->EdtBarcode, Qt::Key_Return);
        qrtest::settle();
        QLineEdit* count = qrtest::gridEditor(w->AdvstGrid1);
        QVERIFY(count);
        QCOMPARE(w->AdvstGrid1->currentField(), QStringLiteral("num"));
        if (ending == QLatin1String("tab")) {
            QTest::keyClick(count, Qt::Key_Tab);
        } else {
            if (ending != QLatin1String("enter")) {
                count->selectAll();
                qrtest::typeKeys(count, ending);
            }
            QTest::keyClick(count, Qt::Key_Return);
        }
        qrtest::settle();
        if (ending == QLatin1String("tab")) {
            QCOMPARE(w->AdvstGrid1->currentField(), QStringLiteral("almoney"));
            QVERIFY(w->AdvstGrid1->isAncestorOf(QApplication::focusWidget()));
            QTest::mouseClick(w->EdtBarcode, Qt::LeftButton);
        } else {
            QCOMPARE(QApplication::focusWidget(), w->EdtBarcode);
            QVERIFY(!qrtest::gridEditor(w->AdvstGrid1));
        }
        // The scanner types as fast as it can, into whatever holds the keys.
        qrtest::typeAhead(w.get(), "6902\r");
        qrtest::settle();
        QCOMPARE(lineTexts(*w), lines);
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
    }

    // A code typed into a code cell is looked up, also when the cell showed that code already:
    // the member return's G1, typed before its warehouse, is priced once typed again after it.
    void retypedCodeIsLookedUp()
    {
        seedScanning();
        qrtest::ScriptedAnswerer a;
        const auto w = openWindow("TfrmMat_Xth");
        QVERIFY(w);
        QVERIFY(w->codeEdit("storeno")->text().isEmpty());
        qrtest::typeDocCell(w->AdvstGrid1, 0, "Matno", "G1");
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{"仓库不存在,则无法精确的找出所需商品,请输入仓库！"});
        QCOMPARE(w->document().lines.value(0).matno, QStringLiteral("G1"));
        QVERIFY(!w->document().lines.value(0).hasGoods());
        qrtest::retype(w->codeEdit("storeno"), "01");
        a.clear();
        qrtest::typeDocCell(w->AdvstGrid1, 0, "Matno", "G1");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(w->document().lines.value(0).matname, QStringLiteral("可乐"));
        QCOMPARE(w->document().lines.value(0).price, Fixed::fromString("9.99"));
    }

    // A remark code typed into 备注 and ended with Enter becomes its text in every goods
    // document; one that names no remark, or ended with Tab, stays as typed.
    void remarkCodeBecomesItsText_data() { duplicatePick_data(); }
    void remarkCodeBecomesItsText()
    {
        QFETCH(QString, window);
        seedScanning();
        qrtest::ScriptedAnswerer a;
        core::providePicker<core::GoodsMultiPick>([](const core::GoodsMultiPick&, QWidget*) {
            return std::optional<core::Picked>(core::Picked{.code = "G1", .codes = {"G1"}});
        });
        auto unpick = qScopeGuard([] { core::providePicker<core::GoodsMultiPick>({}); });
        const auto w = openWithStore(window);
        QVERIFY(w);
        LineGrid* g = w->AdvstGrid1;
        g->setFocus();
        g->setCurrent(0, "Matno");
        QTest::keyClick(g, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(w->document().lines.value(0).matno, QStringLiteral("G1"));
        auto typeRemark = [&](const QString& text, Qt::Key end) {
            if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
            g->setFocus();
            g->setCurrent(0, "remark");
            g->edit(g->currentIndex());
            QLineEdit* e = qrtest::gridEditor(g);
            QVERIFY(e);
            e->selectAll();
            qrtest::typeKeys(e, text);
            QTest::keyClick(e, end);
            qrtest::settle();
        };
        typeRemark("01", Qt::Key_Return);
        QCOMPARE(w->document().lines.value(0).remark, QStringLiteral("轻拿轻放"));
        QCOMPARE(g->text(0, "remark"), QStringLiteral("轻拿轻放"));
        typeRemark("02", Qt::Key_Return);
        QCOMPARE(w->document().lines.value(0).remark, QStringLiteral("02"));
        typeRemark("01", Qt::Key_Tab);
        QCOMPARE(w->document().lines.value(0).remark, QStringLiteral("01"));
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
    }

    // A gift code that names no gift is refused aloud; once the message is gone and the window
    // has the keyboard again, the code cell takes the next key typed.
    void refusedCodeKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("gift receipt") << "TfrmLP_RK";
        QTest::newRow("gift profit and loss") << "TfrmLP_SY";
        QTest::newRow("points redemption") << "TfrmVIP_JFHGmt";
    }
    void refusedCodeKeepsTheKeyboard()
    {
        QFETCH(QString, window);
        BoxAnswerer a;
        const auto w = openWindow(window);
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        LineGrid* g = w->AdvstGrid1;
        g->setFocus();
        g->setCurrent(0, "Matno");
        g->edit(g->currentIndex());
        QLineEdit* e = qrtest::gridEditor(g);
        QVERIFY(e);
        qrtest::typeKeys(e, "ZZ9");
        QTest::keyClick(e, Qt::Key_Return);
        qrtest::settle();
        QVERIFY2(a.lastText().endsWith(QStringLiteral("该编码不存在,请输入正确的数据")), qPrintable(a.lastText()));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        qrtest::settle();
        QCOMPARE(g->currentLine(), 0);
        QCOMPARE(g->currentField(), QStringLiteral("Matno"));
        qrtest::typeAhead(w.get(), "G");
        e = qrtest::gridEditor(g);
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("G"));
        QCOMPARE(g->currentField(), QStringLiteral("Matno"));
    }

    // With SdfsFlag "0" a goods item picked again is refused in the member's own words; the
    // request and the order take it on a second line and keep 汇总 and 明细.
    // 保存 or 取消 clicked while a code is still open in a line: the code's entry ends first and
    // its chooser is answered before the action asks or saves anything, never with a message
    // up at the same time; a code left without goods (the chooser closed) stops the action with
    // a word.
    void actionWaitsForTheOpenCode_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("picked");
        for (const char* w : {"TfrmMat_RK", "TfrmMat_TH", "TfrmMat_SQ", "TfrmMat_Cg", "TfrmMat_YK", "TfrmMat_SY",
                              "TfrmMat_PD", "TfrmMat_LL", "TfrmMat_TL", "TfrmMat_Xchu", "TfrmMat_Xth"}) {
            QTest::newRow(qPrintable(QString(w) + " 取消, picked")) << w << "SpeedButtonCancel" << true;
            QTest::newRow(qPrintable(QString(w) + " 取消, closed")) << w << "SpeedButtonCancel" << false;
            QTest::newRow(qPrintable(QString(w) + " 保存, closed")) << w << "SpeedButtonSave" << false;
        }
    }
    void actionWaitsForTheOpenCode()
    {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(bool, picked);
        // A message box that is a window of its own, as the real one is; what was asked, in order.
        struct Answers : BoxAnswerer {
            QStringList seen;
            bool up = false;
            ui::Answer message(const ui::Shown& m) override
            {
                seen << m.text;
                const QScopedValueRollback busy(up, true);
                return BoxAnswerer::message(m);
            }
        } a;
        core::providePicker<core::GoodsMultiPick>([&a, picked](const core::GoodsMultiPick&, QWidget*) {
            a.seen << (a.up ? "chooser over a message" : "chooser");
            return picked ? std::optional<core::Picked>(core::Picked{.code = "G1", .codes = {"G1"}}) : std::nullopt;
        });
        auto unpick = qScopeGuard([] { core::providePicker<core::GoodsMultiPick>({}); });
        const auto w = openWithStore(window);
        QVERIFY(w);
        a.seen.clear();
        QVERIFY(qrtest::typeOpen(w->AdvstGrid1, 0, "Matno", "6"));
        auto* b = w->findChild<QToolButton*>(button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        qrtest::settle();
        QTest::qWait(20);
        qrtest::settle();
        QVERIFY2(!a.seen.isEmpty() && a.seen.first() == "chooser", qPrintable(a.seen.join('|')));
        if (button == "SpeedButtonCancel" && picked) {
            QCOMPARE(a.seen, (QStringList{"chooser", QStringLiteral("您还未保存，确定放弃吗？")}));
            QVERIFY(!w->editing());
            return;
        }
        // The action stops, and says why.
        QCOMPARE(a.seen, (QStringList{"chooser", QStringLiteral("\"6\" 商品编码不存在,请重新输入！")}));
        QVERIFY(w->editing());
        QVERIFY(w->document().head.lsh.isEmpty());
    }

    void duplicatePick_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("word");      // empty: the second line is taken
        QTest::newRow("receipt") << "TfrmMat_RK" << "商品编码-采购单位";
        QTest::newRow("return") << "TfrmMat_TH" << "材料编码";
        QTest::newRow("request") << "TfrmMat_SQ" << "";
        QTest::newRow("order") << "TfrmMat_Cg" << "";
        QTest::newRow("transfer") << "TfrmMat_YK" << "材料编码";
        QTest::newRow("profit and loss") << "TfrmMat_SY" << "商品编码";
        QTest::newRow("stocktake") << "TfrmMat_PD" << "商品编码";
        QTest::newRow("requisition") << "TfrmMat_LL" << "商品编码";
        QTest::newRow("material return") << "TfrmMat_TL" << "材料编码";
        QTest::newRow("sales note") << "TfrmMat_Xchu" << "材料编码";
        QTest::newRow("member return") << "TfrmMat_Xth" << "商品编码";
    }
    void duplicatePick()
    {
        QFETCH(QString, window);
        QFETCH(QString, word);
        const auto keep = qScopeGuard([was = core::session().Switches.SdfsFlag] { core::session().Switches.SdfsFlag = was; });
        core::session().Switches.SdfsFlag = "0";
        qrtest::ScriptedAnswerer a;
        core::providePicker<core::GoodsMultiPick>([](const core::GoodsMultiPick&, QWidget*) {
            return std::optional<core::Picked>(core::Picked{.code = "G1", .codes = {"G1"}});
        });
        const auto w = openWindow(window);
        QVERIFY(w);
        if (QLineEdit* store = w->codeEdit("storeno"); store && store->text().isEmpty()) qrtest::retype(store, "01");
        if (QLineEdit* in = w->codeEdit("storeRno")) qrtest::retype(in, "02");
        auto pickOn = [&](int line) {
            w->AdvstGrid1->setFocus();
            w->AdvstGrid1->setCurrent(line, "Matno");
            QTest::keyClick(w->AdvstGrid1, Qt::Key_Return);
            qrtest::settle();
        };
        pickOn(0);
        QCOMPARE(w->document().lines.value(0).matno, QStringLiteral("G1"));
        a.clear();
        pickOn(1);
        core::providePicker<core::GoodsMultiPick>({});
        if (word.isEmpty()) {
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
            QCOMPARE(w->document().lines.value(1).matno, QStringLiteral("G1"));
            QVERIFY(w->SpeedButtonSum->isVisibleTo(w.get()));
            QVERIFY(w->SpeedButtonDetail->isVisibleTo(w.get()));
        } else {
            QCOMPARE(a.texts(), QStringList{"\"" + word + "\"G1与第1行重复"});
            QVERIFY(!w->SpeedButtonSum->isVisibleTo(w.get()));
        }
    }
};

QR_TEST_MAIN(TestMembers)
#include "tst_members.moc"

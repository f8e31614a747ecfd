#include "tests/common/GoodsDocShop.h"
#include "tests/common/Shop.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/MouseRoads.h"
#include "tests/common/TypedAtPace.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include "families/goodsdoc/GoodsDocForm.h"
#include "platform/ui/ReadOnlyBox.h"
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QSqlRecord>
#include <QWindow>
#include <utility>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// Keys land in the box the clerk clicked, or are refused aloud; Enter after goods found leads to
// the count; a click after a refusal acts, and an action that waited for a chooser goes on.
namespace {

QLineEdit* box(QWidget* w, const QString& name) { return w->findChild<QLineEdit*>(name); }

// A box clicked, typed and left with Tab, as a clerk fills it.
void fill(QWidget* w, const QString& name, const QString& text)
{
    QLineEdit* e = box(w, name);
    QVERIFY2(e, qPrintable(name));
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    qrtest::typeKeys(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
    qrtest::settle();
}

void click(QWidget* w, const QString& name)
{
    auto* b = w->findChild<QAbstractButton*>(name);
    QVERIFY2(b && b->isEnabled(), qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
    qrtest::settle();
}

LineGrid* gridOf(QWidget* w) { return w->findChild<LineGrid*>("AdvstGrid1"); }

// A click on a cell of the grid, where a person clicks it.
void clickCell(LineGrid* g, int line, const QString& field)
{
    const QModelIndex at = g->model()->index(line, g->columnOf(field));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(at).center());
    qrtest::settle();
}

QString dateText(const QVariant& v) { return db::text(v).left(10); }

// The goods documents' shop, G1 bought at 9.99 and of a category the goods chooser lists.
void seedGoodsDocs()
{
    qrtest::goodsDocShop(Fixed::fromString("9.99"));
    db::execute("insert into baseMats_lb(codeno, codename, Parentid) values('01', '饮料', '')");
}

void seedParties()
{
    db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P01','供货一厂')");
    db::execute("insert into baseJies(CodeNo, CodeName, Bank, BankCard) values('J1','转账','工商银行','6222 0001')");
    db::execute("insert into basefy(FyNo, FyName) values('F1','运费')");
}

// A goods document of the family: its header codes, then the grid.
struct GoodsDoc {
    const char* name;
    const char* cls;
    QList<std::pair<QString, QString>> codes;   // code box, code
    QString lines;                              // the line table
};

const QList<GoodsDoc>& goodsDocs()
{
    static const QList<GoodsDoc> docs{
        {"商品入库单", "TfrmMat_RK", {{"Edt_Supno", "P1"}, {"Edt_storeno", "01"}}, "Mat_RKdt"},
        {"商品退货单", "TfrmMat_TH", {{"Edt_Supno", "P1"}, {"Edt_storeno", "01"}}, "Mat_THdt"},
        {"采购订单", "TfrmMat_Cg", {{"Edt_Supno", "P1"}, {"Edt_storeno", "01"}}, "Mat_CGdt"},
        {"采购申请单", "TfrmMat_SQ", {{"Edt_SqNo", "E1"}}, "Mat_Sqdt"},
        {"商品调拨单", "TfrmMat_YK", {{"Edt_storeno", "01"}, {"Edt_storeRno", "02"}}, "Mat_YKdt"},
        {"商品损益单", "TfrmMat_SY", {{"Edt_storeno", "01"}}, "Mat_SYdt"},
        {"商品领料单", "TfrmMat_LL", {{"Edt_storeno", "01"}, {"Edt_LLNo", "E1"}}, "Mat_LLdt"},
        {"商品退料单", "TfrmMat_TL", {{"Edt_storeno", "01"}, {"Edt_LLNo", "E1"}}, "Mat_TLdt"},
        {"会员退货单", "TfrmMat_Xth", {{"Edt_storeno", "01"}, {"Edt_Custno", "M1"}}, "Mat_Xthdt"},
        {"商品盘点单", "TfrmMat_PD", {{"Edt_storeno", "01"}}, "Mat_PDdt"},
        {"销售出库单", "TfrmMat_Xchu", {{"Edt_storeno", "01"}, {"Edt_Custno", "M1"}}, "mat_xchudt"},
    };
    return docs;
}

// A box that takes no keys, met in its window: how the window gets there (the focus left in the
// box that had the keys), the box clicked, the words its keys get, and how the window then saves
// what the clerk meant.
struct NoKeys {
    const char* name;
    void (*seed)();
    const char* cls;
    std::function<void(QWidget*)> before;
    QString had;        // the box that holds the keys before the click
    QString clicked;
    QString words;
    std::function<void(QWidget*)> after;
    QString stored;     // what the save stored, read back (empty: a window that saves nothing)
    std::function<QString(const QString& hadText)> expected;
};

// The date box of a goods document holds the keys, as the window opens; the rest is filled after.
NoKeys fromTheDate(const char* name, const char* cls, const QString& clicked, const QString& words,
                   const QList<std::pair<QString, QString>>& codes, const QString& stored, const QString& dept = {})
{
    return {name, seedGoodsDocs, cls, [](QWidget* w) {
                auto* date = w->findChild<QDateTimeEdit*>("DTPOrderDate");
                if (!date->hasFocus()) date->setFocus(Qt::MouseFocusReason);
            },
            "DTPOrderDate", clicked, words,
            [codes](QWidget* w) {
                for (const auto& [code, text] : codes) fill(w, code, text);
                qrtest::typeDocCell(gridOf(w), 0, "Matno", "G1");
                qrtest::typeDocCell(gridOf(w), 0, "num", "1.5");
                click(w, "SpeedButtonSave");
            },
            stored, [dept](const QString& date) { return dept.isEmpty() ? date : date + "|" + dept; }};
}

const QList<NoKeys>& noKeysBoxes()
{
    static const QList<NoKeys> rows{
        fromTheDate("商品领料单 部门", "TfrmMat_LL", "Edt_Deptno", QStringLiteral("部门随领料人带出,不能输入！"),
                    {{"Edt_storeno", "01"}, {"Edt_LLNo", "E1"}}, "select orderdate, Dept_no from Mat_LLmt", "D1"),
        fromTheDate("商品退料单 部门", "TfrmMat_TL", "Edt_Deptno", QStringLiteral("部门随退料人带出,不能输入！"),
                    {{"Edt_storeno", "01"}, {"Edt_LLNo", "E1"}}, "select orderdate, Dept_no from Mat_TLmt", "D1"),
        fromTheDate("采购申请单 部门", "TfrmMat_SQ", "Edt_Deptno", QStringLiteral("部门随申请人带出,不能输入！"),
                    {{"Edt_SqNo", "E1"}}, "select orderdate, Dept_no from Mat_Sqmt", "D1"),
        fromTheDate("商品入库单 供应商名称", "TfrmMat_RK", "Edt_Supname", ui::noKeysHere(),
                    {{"Edt_Supno", "P1"}, {"Edt_storeno", "01"}}, "select orderdate from Mat_RKmt"),
        // The area code typed, then its name clicked.
        {"客户维护 区域名称",
         [] {
             db::execute("insert into basequyu(CodeNo, CodeName, ParentID) values('01', '城区', ''), ('0101', '东城', '01')");
             db::execute("insert into basecounterlb(lb, lbname, ParentID) values('L1', '家庭', '')");
             db::execute("insert into baseCounterLevel(lev, levName) values('V1', '金卡')");
         },
         "TfrmBaseCustomer",
         [](QWidget* w) {
             click(w, "SpeedButtonAdd");
             fill(w, "DBEdt_name", QStringLiteral("张三"));
             fill(w, "DBEdt_Lb", "L1");
             QLineEdit* area = box(w, "DBEdt_quyu");
             QTest::mouseClick(area, Qt::LeftButton);
             qrtest::typeKeys(area, "01");
         },
         "DBEdt_quyu", "Edt_qyname", QStringLiteral("名称随编号带出,不能输入！"),
         [](QWidget* w) {
             auto* level = w->findChild<QComboBox*>("DBLKCB_Dlev");
             QVERIFY(level);
             QTest::mouseClick(level, Qt::LeftButton);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             for (int i = 0; i < 5 && level->currentData().toString() != QLatin1String("V1"); ++i) QTest::keyClick(level, Qt::Key_Down);
             click(w, "SpeedButtonSave");
         },
         QStringLiteral("select 'q' || Quyu from BaseCounter where CounterName = '张三'"),
         [](const QString& area) { return "q" + area; }},
        // The goods name typed, then the category's name clicked.
        {"商品维护 类别名称",
         [] {
             db::execute("insert into baseMats_lb(codeno, codename, Parentid) values('01', '食品', '')");
             core::session().AutoCode = true;
         },
         "TfrmBaseMats",
         [](QWidget* w) {
             qrtest::clickNode(w->findChild<QTreeWidget*>("TreeView1"), "01");
             click(w, "SpeedButtonAdd");
             QLineEdit* name = box(w, "Edt_Matname");
             QTest::mouseClick(name, Qt::LeftButton);
             qrtest::typeKeys(name, QStringLiteral("苹果汁"));
         },
         "Edt_Matname", "Edt_lbna", QStringLiteral("类别名称随类别编号带出,不能输入！"),
         [](QWidget* w) {
             fill(w, "Edt_unit", QStringLiteral("瓶"));
             fill(w, "Edt_cgprice", "2.5");
             fill(w, "Edt_xsprice", "3.8");
             click(w, "SpeedButtonSave");
         },
         QStringLiteral("select Matname from baseMats"), [](const QString& name) { return name; }},
        // A parent category comes from the chooser: the new category's name typed, then the
        // parent clicked.
        {"商品类别维护 所属上级",
         [] { db::execute("insert into baseMats_lb(codeno, codename, Parentid, Remark) values('A', '食品', '', '')"); },
         "TfrmBaseMats_lb",
         [](QWidget* w) {
             qrtest::clickNode(w->findChild<QTreeWidget*>("TreeView1"), "A");
             click(w, "SpeedButtonAdd");
             QLineEdit* name = box(w, "DBEdit4");
             QTest::mouseClick(name, Qt::LeftButton);
             qrtest::typeKeys(name, QStringLiteral("饮料"));
         },
         "DBEdit4", "DBEdit1", QStringLiteral("所属上级只能双击选择,不能输入！"),
         [](QWidget* w) { click(w, "SpeedButtonSave"); },
         QStringLiteral("select codename, Parentid from baseMats_lb where codeno <> 'A'"),
         [](const QString& name) { return name + "|A"; }},
        // The report's category comes from the chooser: the goods code typed, then the category
        // clicked. Nothing is saved.
        {"商品月报表 商品类别", [] {}, "TfrmMat_MonthReport",
         [](QWidget* w) {
             QLineEdit* goods = box(w, "Edt_MatNo");
             QTest::mouseClick(goods, Qt::LeftButton);
             qrtest::typeKeys(goods, "G1");
         },
         "Edt_MatNo", "Edt_lb", QStringLiteral("商品类别只能双击选择,不能输入！"), [](QWidget*) {}, QString(), {}},
        // A member card has no opening money: the box is read-only while it is chosen.
        {"VIP制卡 初始金额",
         [] {
             qrtest::Shop()
                 .site({.code = "S01", .name = "一店"})
                 .cardCategory({.lb = "G1", .name = "金卡", .discount = Fixed(95), .beginJf = Fixed(), .months = 12});
         },
         "TfrmVip_zhika",
         [](QWidget* w) {
             click(w, "SpeedButtonAdd");
             click(w, "CheckBoxSingle");
             fill(w, "Edt_cardid", "C9");
             QLineEdit* category = box(w, "Edt_lb");
             QTest::mouseClick(category, Qt::LeftButton);
             qrtest::typeKeys(category, "G1");
         },
         "Edt_lb", "Edt_initje", QStringLiteral("会员卡没有初始金额,不能输入！"),
         [](QWidget* w) { click(w, "SpeedButtonSave"); },
         QStringLiteral("select lb, coalesce(initje, 0) from Vip_Cardinfo where card_id = 'C9'"),
         [](const QString& lb) { return lb + "|0.00"; }},
    };
    return rows;
}

// The text a box that held the keys shows: a date box its date, an edit box its text.
QString textOf(QWidget* w, const QString& name)
{
    if (auto* d = w->findChild<QDateTimeEdit*>(name)) return d->date().toString("yyyy-MM-dd");
    QLineEdit* e = box(w, name);
    return e ? e->text() : QString();
}

// A message box shown as the program shows it, modal, while the clerk's mouse button comes up
// over the window it blocks (that release is dropped); then closed with Enter.
class ModalAnswerer : public qrtest::ScriptedAnswerer {
public:
    std::function<void()> whileOpen;
    ui::Answer message(const ui::Shown& s) override
    {
        const ui::Answer a = ScriptedAnswerer::message(s);
        QMessageBox box(QMessageBox::Warning, s.caption, s.text, QMessageBox::Ok);
        QTimer::singleShot(20, &box, [this, &box] {
            if (whileOpen) std::exchange(whileOpen, nullptr)();
            QTest::keyClick(&box, Qt::Key_Return);
        });
        box.exec();
        return a;
    }
};

// Where the mouse points at a widget, in its window.
QPoint inWindow(QWidget* w) { return w->mapTo(w->window(), w->rect().center()); }

// The goods chooser as a clerk answers it: the first goods it lists picked, or closed.
std::function<int(QDialog*)> goodsChooser(bool pick)
{
    return [pick](QDialog* d) {
        d->show();
        qrtest::settle();
        if (!pick) return int(QDialog::Rejected);
        // The goods the customer bought before are listed first: the clerk unticks that.
        if (auto* bought = d->findChild<QCheckBox*>("ckb1"); bought && bought->isVisible() && bought->isChecked())
            QTest::mouseClick(bought, Qt::LeftButton);
        auto* list = d->findChild<ResultGrid*>();
        if (!list || list->rowCount() == 0) return int(QDialog::Rejected);
        const QModelIndex first = list->model()->index(0, 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
        QTest::keyClick(list, Qt::Key_Return);
        qrtest::settle();
        return d->result();
    };
}

// The gift documents' shop: gift G1 保温杯 at 9.99, site S1.
void seedGifts()
{
    db::execute("insert into LP_lb(LB,Lbname,Remark,Parentid) values('01','杯伞','','')");
    db::execute("insert into lp_info(lp_no,lp_name,lb,dj,JF,TFnum,synum,Remark,Static,flag) values"
                "('G1','保温杯','01',9.99,10.5,0,0,'','0','0')");
    db::execute("insert into BaseCounter(CounterNo,CounterName,Stype,Static) values('S1','一店','1','0')");
    // V1, an issued VIP card of S1 with points for a few gifts.
    qrtest::Shop()
        .cardCategory({.lb = "L1", .name = "金卡"})
        .card({.cardId = "V1", .cdNo = "101", .cdName = QStringLiteral("张三"), .points = Fixed(500), .site = "S1"});
}

// A member of the goods-document family as a count is typed into it: what a save stores for a
// line whose count nobody typed (empty: the save refuses it).
struct CountDoc {
    GoodsDoc doc;
    QString untyped;
};

const QList<CountDoc>& countDocs()
{
    static const QList<CountDoc> docs = [] {
        QList<CountDoc> out;
        // A count nobody typed is refused, a stocktake's too, where 0 is a count once typed.
        for (const GoodsDoc& d : goodsDocs()) out << CountDoc{d, QString()};
        // A gift found counts one until a count is typed.
        const QList<GoodsDoc> gifts{{"礼品入库单", "TfrmLP_RK", {}, "LP_RKDT"},
                                    {"礼品退货单", "TfrmLP_TH", {}, "LP_THdT"},
                                    {"礼品损益单", "TfrmLP_SY", {}, "LP_SYdT"},
                                    {"礼品发放单", "TfrmLP_FF", {{"EdtDept_no", "S1"}}, "LP_FFDT"},
                                    {"礼品回收单", "TfrmLP_HS", {{"EdtDept_no", "S1"}}, "LP_HSDT"},
                                    {"门店礼品损益单", "TfrmLP_ZGSY", {{"EdtDept_no", "S1"}}, "Lp_zgsydt"},
                                    {"积分换购单", "TfrmVIP_JFHGmt", {{"EdtCard_id", "V1"}}, "Vip_JFHGDT"}};
        for (const GoodsDoc& d : gifts) out << CountDoc{d, QStringLiteral("1")};
        return out;
    }();
    return docs;
}

// A member's window over the goods and gift shops, its header filled and the first code cell
// clicked; null when the window did not open.
std::unique_ptr<QWidget> openAtFirstCode(const GoodsDoc& doc)
{
    seedGoodsDocs();
    seedGifts();
    auto w = qrtest::openWindow(doc.cls);
    if (!w) return w;
    for (const auto& [code, text] : doc.codes) fill(w.get(), code, text);
    clickCell(gridOf(w.get()), 0, "Matno");
    return w;
}

// The goods chooser as the clerk meets it: modal, in its own event loop, closed one way (Esc; a
// Return in its search box, then Esc; its close box; a pick of the first goods listed). listed:
// how many goods it listed when it came up, or as the pick was made; stuck: the way left it open.
struct ChooserRun {
    QString way;
    int listed = -1;
    bool stuck = false;
};

// The search box of the goods chooser or of the gift chooser.
QLineEdit* searchBox(QDialog* d)
{
    if (auto* goods = d->findChild<QLineEdit*>("Edt_Matno")) return goods;
    return d->findChild<QLineEdit*>("Edt_Stypeno");
}

std::function<int(QDialog*)> modalChooser(ChooserRun& run)
{
    return [&run](QDialog* d) {
        QTimer::singleShot(0, d, [&run, d] {
            qrtest::settle();
            auto* list = d->findChild<ResultGrid*>();
            run.listed = list ? list->rowCount() : -1;
            const auto escape = [d] {
                QWidget* f = QApplication::focusWidget();
                QTest::keyClick(f && f->window() == d ? f : d, Qt::Key_Escape);
            };
            if (run.way == QLatin1String("close box")) {
                d->close();
            } else if (run.way == QLatin1String("Return, Esc")) {
                auto* search = searchBox(d);
                QTest::mouseClick(search, Qt::LeftButton);
                QTest::keyClick(search, Qt::Key_Return);
                qrtest::settle();
                if (d->isVisible()) escape();
            } else if (run.way == QLatin1String("pick") && list) {
                // The goods the customer bought before are listed first: the clerk unticks that.
                if (auto* bought = d->findChild<QCheckBox*>("ckb1"); bought && bought->isVisible() && bought->isChecked()) {
                    QTest::mouseClick(bought, Qt::LeftButton);
                    qrtest::settle();
                }
                // A chooser that opens empty lists on a part of the code typed.
                if (list->rowCount() == 0) {
                    QLineEdit* search = searchBox(d);
                    QTest::mouseClick(search, Qt::LeftButton);
                    qrtest::typeKeys(search, "G");
                    qrtest::settle();
                }
                run.listed = list->rowCount();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                escape();
            }
        });
        // A way that leaves the chooser open is a fault of its own, never a test that waits.
        QTimer::singleShot(5000, d, [&run, d] {
            run.stuck = true;
            d->reject();
        });
        return d->exec();
    };
}

} // namespace

Q_DECLARE_METATYPE(NoKeys)
Q_DECLARE_METATYPE(GoodsDoc)
Q_DECLARE_METATYPE(CountDoc)

class TestKeysAndClicks : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
        qrtest::loginAs("Admin");
        core::applyStartupSettings();
    }

    // A click on a box that takes no keys makes it the one that has them: it looks read-only, the
    // keys typed there are refused in the window's words, the box that had the keys keeps what it
    // held, and the save stores what the clerk meant.
    void clickedBoxTakesNoKeys_data()
    {
        QTest::addColumn<NoKeys>("row");
        for (const NoKeys& r : noKeysBoxes()) QTest::newRow(r.name) << r;
    }
    void clickedBoxTakesNoKeys()
    {
        QFETCH(NoKeys, row);
        row.seed();
        qrtest::ScriptedAnswerer a;
        auto w = qrtest::openWindow(row.cls);
        QVERIFY(w);
        row.before(w.get());
        qrtest::settle();
        const QString had = textOf(w.get(), row.had);
        QLineEdit* clicked = box(w.get(), row.clicked);
        QVERIFY(clicked);
        QVERIFY2(ui::looksReadOnly(clicked), "looks as if it took keys");
        a.clear();
        QTest::mouseClick(clicked, Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(QApplication::focusWidget(), clicked);
        const QString before = clicked->text();
        qrtest::typeAhead(w.get(), "20261120");
        QVERIFY2(!a.shown.isEmpty(), "the keys went without a word");
        for (const QString& said : a.texts()) QCOMPARE(said, row.words);
        QCOMPARE(clicked->text(), before);
        QCOMPARE(textOf(w.get(), row.had), had);
        a.clear();
        row.after(w.get());
        if (row.stored.isEmpty()) return;
        QStringList stored = qrtest::rowsText(row.stored);
        for (QString& s : stored) s = s.section(u'|', 0, 0).left(10) + (s.contains(u'|') ? "|" + s.section(u'|', 1) : "");
        QCOMPARE(stored, QStringList{row.expected(had)});
    }

    // A refusal at a box that takes no keys stays to be read: the key it refuses counts as typed,
    // so a scan's other digits and its Enter, or a second key at a hand's pace, are named in it
    // and never close it. The box keeps what it held. The mouse's paste and a drop there are
    // refused aloud as well.
    void refusalAtABoxStaysToBeRead_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("gap");
        const QList<std::tuple<const char*, const char*, const char*>> boxes{
            {"商品入库单 流水号", "TfrmMat_RK", "Edt_lsh"},
            {"商品领料单 流水号", "TfrmMat_LL", "Edt_lsh"},
            {"供应商付款单 流水号", "TfrmSup_inmoney", "Edt_lsh"},
            {"VIP充值 结算方式名称", "TfrmVip_CZ", "Edt_payna"}};
        for (const auto& [row, cls, name] : boxes) {
            QTest::newRow(qPrintable(QString::fromUtf8(row) + ", a scan and its Enter")) << cls << name << "69012345\r" << 5;
            QTest::newRow(qPrintable(QString::fromUtf8(row) + ", two keys at a hand's pace")) << cls << name << "45" << 60;
        }
    }
    void refusalAtABoxStaysToBeRead()
    {
        QFETCH(QString, cls);
        QFETCH(QString, name);
        QFETCH(QString, keys);
        QFETCH(int, gap);
        seedGoodsDocs();
        seedParties();
        qrtest::ScriptedAnswerer a;
        auto w = qrtest::openWindow(qPrintable(cls));
        QVERIFY(w);
        QLineEdit* b = box(w.get(), name);
        QVERIFY(b && b->isVisible() && b->isReadOnly());
        QTest::mouseClick(b, Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(QApplication::focusWidget(), b);
        const QString before = b->text();
        // The words the box says for one key.
        QTest::keyClick(b, Qt::Key_4);
        QCOMPARE(a.shown.size(), 1);
        const QString words = a.lastText();
        a.clear();
        ui::setAnswerer(nullptr);
        const qrtest::Seen seen = qrtest::typeAtPace(b, qrtest::pacedKeys(keys), gap);
        ui::setAnswerer(&a);
        QVERIFY2(seen.up, "a key typed after the refusal closed it unread");
        QCOMPARE(seen.text, words);
        QCOMPARE(seen.named, qrtest::namedAfter(keys));
        QCOMPARE(b->text(), before);
        QCOMPARE(a.texts(), QStringList{});
        // The mouse's roads are keys too.
        if (qrtest::hasSelection()) {
            qrtest::middlePaste(b, "6901");
            qrtest::settle();
            QCOMPARE(a.texts(), QStringList{words});
            a.clear();
        }
        QCOMPARE(qrtest::dropText(b, "6901"), Qt::IgnoreAction);
        qrtest::settle();
        QCOMPARE(a.texts(), QStringList{words});
        QCOMPARE(b->text(), before);
    }

    // Goods found by their code: Enter leads to the count, and a count typed at once is the
    // line's, stored as typed; the amount follows from the price.
    void countTypedAfterTheCode_data()
    {
        QTest::addColumn<GoodsDoc>("doc");
        for (const GoodsDoc& d : goodsDocs()) QTest::newRow(d.name) << d;
    }
    void countTypedAfterTheCode()
    {
        QFETCH(GoodsDoc, doc);
        seedGoodsDocs();
        qrtest::ScriptedAnswerer a;
        auto w = qrtest::openWindow(doc.cls);
        QVERIFY(w);
        for (const auto& [code, text] : doc.codes) fill(w.get(), code, text);
        LineGrid* g = gridOf(w.get());
        clickCell(g, 0, "Matno");
        qrtest::typeAhead(w.get(), "G1\r4.5\r");
        qrtest::settle();
        QCOMPARE(g->text(0, "num"), QStringLiteral("4.5"));
        a.clear();
        click(w.get(), "SpeedButtonSave");
        QVERIFY2(w->findChild<QToolButton*>("SpeedButtonAdd")->isEnabled(), qPrintable(a.texts().join('\n')));
        const QList<QSqlRecord> rows = db::records("select num, price, almoney from " + doc.lines);
        QCOMPARE(rows.size(), 1);
        const QSqlRecord r = rows.first();
        QCOMPARE(Fixed::fromVariant(r.value("num")), Fixed::fromString("4.5"));
        // The transfer's amount is the stock's cost, not its price.
        if (doc.lines != QLatin1String("Mat_YKdt"))
            QCOMPARE(Fixed::fromVariant(r.value("almoney")),
                     (Fixed::fromVariant(r.value("price")) * Fixed::fromString("4.5")).rounded(2));
    }

    // A line's count is what was typed: code, then Enter or Tab (both lead to the count), then
    // 保存 at once, or a count typed ahead and Enter. No line is stored with a count nobody typed:
    // a count of 0 is refused with its line number, where 0 moves nothing.
    void aCountIsWhatWasTyped_data()
    {
        QTest::addColumn<CountDoc>("row");
        QTest::addColumn<QString>("ender");
        QTest::addColumn<bool>("countTyped");
        for (const CountDoc& d : countDocs())
            for (const QString& ender : {QStringLiteral("\r"), QStringLiteral("\t")})
                for (const bool typed : {false, true})
                    QTest::newRow(qPrintable(QString::fromUtf8(d.doc.name) + (ender == "\r" ? " Enter" : " Tab")
                                             + (typed ? " 4 typed ahead" : " 保存 at once")))
                        << d << ender << typed;
    }
    void aCountIsWhatWasTyped()
    {
        QFETCH(CountDoc, row);
        QFETCH(QString, ender);
        QFETCH(bool, countTyped);
        qrtest::ScriptedAnswerer a;
        auto w = openAtFirstCode(row.doc);
        QVERIFY(w);
        LineGrid* g = gridOf(w.get());
        qrtest::typeAhead(w.get(), "G1" + ender + (countTyped ? "4\r" : ""));
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
        click(w.get(), "SpeedButtonSave");
        QList<Fixed> stored;
        for (const QSqlRecord& r : db::records("select num from " + row.doc.lines)) stored << Fixed::fromVariant(r.value(0));
        if (countTyped || !row.untyped.isEmpty()) {
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
            QCOMPARE(stored, QList<Fixed>{Fixed::fromString(countTyped ? QStringLiteral("4") : row.untyped)});
            return;
        }
        QCOMPARE(a.texts(), QStringList{QStringLiteral("第1行数量为0,不能保存!")});
        QVERIFY(stored.isEmpty());
        QCOMPARE(g->currentLine(), 0);
        QCOMPARE(g->currentField(), QStringLiteral("num"));
        // The count typed now is the line's, and the save takes it.
        a.clear();
        qrtest::typeAhead(w.get(), "3\r");
        click(w.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(db::scalar("select count(*) from " + row.doc.lines + " where num = 3").toInt(), 1);
    }

    // A count of 0 typed is refused at the save in the one wording of the family, the gift
    // documents and the points redemption as the goods documents; nothing is stored.
    void aCountOfNoneIsRefusedAlike_data()
    {
        QTest::addColumn<CountDoc>("row");
        for (const CountDoc& d : countDocs())
            if (QLatin1String(d.doc.cls) == QLatin1String("TfrmMat_RK") || QLatin1String(d.doc.cls) == QLatin1String("TfrmLP_RK")
                || QLatin1String(d.doc.cls) == QLatin1String("TfrmVIP_JFHGmt"))
                QTest::newRow(d.doc.name) << d;
    }
    void aCountOfNoneIsRefusedAlike()
    {
        QFETCH(CountDoc, row);
        qrtest::ScriptedAnswerer a;
        auto w = openAtFirstCode(row.doc);
        QVERIFY(w);
        LineGrid* g = gridOf(w.get());
        qrtest::typeAhead(w.get(), "G1\r0\r");
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
        click(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("第1行数量为0,不能保存!")});
        QCOMPARE(db::scalar("select count(*) from " + row.doc.lines).toInt(), 0);
        QCOMPARE(g->currentLine(), 0);
        QCOMPARE(g->currentField(), QStringLiteral("num"));
    }

    // A stocktake's 0 is a count once typed: code, Enter or Tab, 0 typed, 保存 stores it, and so
    // does a save after 修改, where the lines read back were counted; a line whose count was never
    // typed beside it is refused with its line number, the cursor on its count.
    void stocktakeTypedZeroIsACount_data()
    {
        QTest::addColumn<QString>("ender");
        QTest::newRow("Enter") << "\r";
        QTest::newRow("Tab") << "\t";
    }
    void stocktakeTypedZeroIsACount()
    {
        QFETCH(QString, ender);
        qrtest::ScriptedAnswerer a;
        GoodsDoc stocktake;
        for (const GoodsDoc& d : goodsDocs())
            if (d.lines == QLatin1String("Mat_PDdt")) stocktake = d;
        auto w = openAtFirstCode(stocktake);
        QVERIFY(w);
        qrtest::Shop()
            .goods({.matno = "G2", .name = "雪碧", .unit = "瓶",
                    .units = {{.unit = "瓶", .barcode = "6902", .cgprice = Fixed::fromString("2.2"), .xsprice = Fixed(4)}}})
            .stock({.store = "01", .matno = "G2", .num = Fixed(9), .price = Fixed::fromString("2.2"), .amount = Fixed::fromString("19.8")});
        LineGrid* g = gridOf(w.get());
        qrtest::typeAhead(w.get(), "G1" + ender + "0\r");
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
        click(w.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(qrtest::rowsText("select matno from Mat_PDdt where num = 0"), QStringList{"G1"});
        click(w.get(), "SpeedButtonEdit");
        // A second goods, its count not typed: refused, and the first line is not.
        clickCell(g, 1, "Matno");
        qrtest::typeAhead(w.get(), "G2" + ender);
        qrtest::settle();
        a.clear();
        click(w.get(), "SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("第2行数量为0,不能保存!")});
        QCOMPARE(g->currentLine(), 1);
        QCOMPARE(g->currentField(), QStringLiteral("num"));
        a.clear();
        qrtest::typeAhead(w.get(), "0\r");
        click(w.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(qrtest::rowsText("select matno from Mat_PDdt where num = 0 order by matno"), (QStringList{"G1", "G2"}));
    }

    // A count typed at once after a click on the count cell (sooner than a double-click could
    // follow, the cell current already) is the line's, in every goods document: the cell's editor
    // opens on the first key, and the save stores the count.
    void countTypedAtOnceAfterAClick_data()
    {
        QTest::addColumn<GoodsDoc>("doc");
        for (const GoodsDoc& d : goodsDocs()) QTest::newRow(d.name) << d;
    }
    void countTypedAtOnceAfterAClick()
    {
        QFETCH(GoodsDoc, doc);
        qrtest::ScriptedAnswerer a;
        auto w = openAtFirstCode(doc);
        QVERIFY(w);
        LineGrid* g = gridOf(w.get());
        qrtest::typeDocCell(g, 0, "Matno", "G1");
        // The count cell current, its editor closed, as a clerk finds it after leaving it.
        g->setCurrent(0, "num");
        QVERIFY(!qrtest::gridEditor(g));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->currentIndex()).center());
        qrtest::typeAhead(w.get(), "2.5\r");
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(g->number(0, "num"), Fixed::fromString("2.5"));
        click(w.get(), "SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('\n')));
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from " + doc.lines)), Fixed::fromString("2.5"));
    }

    // A character typed at a cell that takes none (the name the goods filled) is refused aloud,
    // and the line keeps what it held.
    void keysOnACellThatTakesNoneAreRefused()
    {
        seedGoodsDocs();
        qrtest::ScriptedAnswerer a;
        auto w = qrtest::openWindow("TfrmMat_RK");
        for (const auto& [code, text] : goodsDocs().first().codes) fill(w.get(), code, text);
        LineGrid* g = gridOf(w.get());
        qrtest::typeDocCell(g, 0, "Matno", "G1");
        clickCell(g, 0, "Matname");
        const QString count = g->text(0, "num");
        a.clear();
        qrtest::typeAhead(w.get(), "4");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("品名不能输入！")});
        QCOMPARE(g->text(0, "Matname"), QStringLiteral("可乐"));
        QCOMPARE(g->text(0, "num"), count);
    }

    // A scan left in a money box, the focus to its menu and back, 保存 refused with the message box
    // open while the mouse button comes up; 0.3 s later one click on 取消 cancels.
    void clickAfterRefusalActs_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("money");
        QTest::newRow("销售出库单 到款额") << "TfrmMat_Xchu" << "Edt_FkMoney";
        QTest::newRow("供应商付款单 付款金额") << "TfrmSup_inmoney" << "Edt_Inmoney";
    }
    void clickAfterRefusalActs()
    {
        QFETCH(QString, cls);
        QFETCH(QString, money);
        seedGoodsDocs();
        seedParties();
        ModalAnswerer a;
        auto w = qrtest::openWindow(qPrintable(cls));
        QVERIFY(w);
        // Ten times over: the click was lost now and then, not every time.
        for (int trial = 0; trial < 10; ++trial) {
            if (trial > 0) click(w.get(), "SpeedButtonAdd");
            QLineEdit* m = box(w.get(), money);
            QVERIFY(m && !m->isReadOnly());
            QTest::mouseClick(m, Qt::LeftButton);
            m->selectAll();
            qrtest::typeKeys(m, "6901234567");
            qrtest::contextMenuAndBack(m);
            QWidget* save = w->findChild<QToolButton*>("SpeedButtonSave");
            QWidget* cancel = w->findChild<QToolButton*>("SpeedButtonCancel");
            QVERIFY(save && cancel && cancel->isEnabled());
            QWindow* win = w->windowHandle();
            a.clear();
            a.whileOpen = [win, save] { QTest::mouseRelease(win, Qt::LeftButton, {}, inWindow(save)); };
            QTest::mousePress(win, Qt::LeftButton, {}, inWindow(save));
            qrtest::settle();
            QCOMPARE(a.shown.size(), 1);
            QVERIFY2(a.lastText().contains(QStringLiteral("像是扫描的条形码")), qPrintable(a.lastText()));
            QVERIFY(!w->findChild<QToolButton*>("SpeedButtonAdd")->isEnabled());
            QTest::qWait(300);
            a.clear();
            QTest::mouseClick(win, Qt::LeftButton, {}, inWindow(cancel));
            qrtest::settle();
            QVERIFY2(w->findChild<QToolButton*>("SpeedButtonAdd")->isEnabled(), qPrintable("取消 did nothing, trial " + QString::number(trial)));
            // Once: its one question, answered, and nothing else.
            QCOMPARE(a.texts(), QStringList{QStringLiteral("您还未保存，确定放弃吗？")});
        }
    }

    // A partial code left open in the line, then 取消, 保存 or the close box: the chooser offers
    // the goods, and after the pick the action goes on; closed, the action stops with a word.
    void actionAfterTheChooser_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("pick");
        for (const char* act : {"取消", "保存", "关闭"}) {
            QTest::newRow(qPrintable(QString::fromUtf8(act) + " picked")) << QString::fromUtf8(act) << true;
            QTest::newRow(qPrintable(QString::fromUtf8(act) + " closed")) << QString::fromUtf8(act) << false;
        }
    }
    void actionAfterTheChooser()
    {
        QFETCH(QString, action);
        QFETCH(bool, pick);
        seedGoodsDocs();
        qrtest::ScriptedAnswerer a;
        auto w = qrtest::openWindow("TfrmMat_Xchu");
        QVERIFY(w);
        for (const auto& [code, text] : goodsDocs().last().codes) fill(w.get(), code, text);
        LineGrid* g = gridOf(w.get());
        QVERIFY(qrtest::typeOpen(g, 0, "Matno", "G"));
        a.dialogs << goodsChooser(pick);
        a.clear();
        if (action == QStringLiteral("关闭")) w->close();
        else click(w.get(), action == QStringLiteral("取消") ? "SpeedButtonCancel" : "SpeedButtonSave");
        qrtest::settle();
        QCOMPARE(a.dialogTitles.size(), 1);
        const bool browse = w->findChild<QToolButton*>("SpeedButtonAdd")->isEnabled();
        const int saved = db::scalar("select count(*) from mat_xchumt").toInt();
        if (!pick) {
            QVERIFY2(!browse && saved == 0 && w->isVisible(), "went on without the goods");
            QCOMPARE(a.texts(), QStringList{QStringLiteral("\"G\" 商品编码不存在,请重新输入！")});
            return;
        }
        // The action goes on after the pick, once: 取消 and the close box ask their own question
        // (answered yes), 保存 checks the goods picked, whose count nobody has typed yet.
        if (action == QStringLiteral("取消")) {
            QCOMPARE(a.texts(), QStringList{QStringLiteral("您还未保存，确定放弃吗？")});
            QVERIFY2(browse && saved == 0, "取消 was not carried out");
        } else if (action == QStringLiteral("保存")) {
            QCOMPARE(a.texts(), QStringList{QStringLiteral("第1行数量为0,不能保存!")});
            QCOMPARE(g->text(0, "Matno"), QStringLiteral("G1"));
            QCOMPARE(saved, 0);
        } else {
            QCOMPARE(a.texts(), QStringList{QStringLiteral("您还没保存，不能退出！")});
            QVERIFY2(!w->isVisible(), "the close box did nothing");
        }
    }

    // The goods chooser of every goods document, opened by Enter on an empty code cell as the
    // clerk opens it, with "000" typed into its search box, that text erased, then category A
    // clicked. Goods 0002 was never received: code + Enter finds it in the documents that take any
    // goods of the operator's categories, and their chooser lists it; the documents whose code
    // look-up takes only what the warehouse (01) stocks list only that.
    void goodsChooserLists_data()
    {
        QTest::addColumn<GoodsDoc>("doc");
        QTest::addColumn<bool>("stockedOnly");
        const QStringList stocked{"TfrmMat_TH", "TfrmMat_YK", "TfrmMat_SY", "TfrmMat_PD", "TfrmMat_LL", "TfrmMat_TL", "TfrmMat_Xth"};
        for (const GoodsDoc& d : goodsDocs()) QTest::newRow(d.name) << d << stocked.contains(QLatin1String(d.cls));
    }
    void goodsChooserLists()
    {
        QFETCH(GoodsDoc, doc);
        QFETCH(bool, stockedOnly);
        seedGoodsDocs();
        // A1 below A; 0001 (A) and 0003 (B) stocked in 01, 0002 (A1) nowhere.
        db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品',''),('A1','饮料','A'),('B','日用','')");
        db::execute("insert into BaseMats(Matno, MatName, unit, xiaolb) values('0001','面包','个','A'),"
                    "('0002','果汁','瓶','A1'),('0003','纸巾','包','B')");
        db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, mark, flag) values"
                    "('0001','个',1,2,3,'0','0'),('0002','瓶',1,4,5,'0','0'),('0003','包',1,1,2,'0','0')");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','0001',5,2,10),('01','0003',5,1,5)");
        qrtest::ScriptedAnswerer a;
        auto w = qrtest::openWindow(doc.cls);
        QVERIFY(w);
        for (const auto& [code, text] : doc.codes) fill(w.get(), code, text);
        LineGrid* g = gridOf(w.get());
        int line = 0;
        if (!stockedOnly) {
            // Code + Enter finds the goods never received.
            qrtest::typeDocCell(g, 0, "Matno", "0002");
            QCOMPARE(g->text(0, "Matname"), QStringLiteral("果汁"));
            line = 1;
        }
        QStringList typed, erased, category;
        a.clear();
        a.dialogs << [&](QDialog* d) {
            d->show();
            qrtest::settle();
            // The goods the member bought before are listed first: the clerk unticks that.
            if (auto* bought = d->findChild<QCheckBox*>("ckb1"); bought && bought->isVisible() && bought->isChecked())
                QTest::mouseClick(bought, Qt::LeftButton);
            auto* list = d->findChild<ResultGrid*>();
            auto* search = d->findChild<QLineEdit*>("Edt_Matno");
            if (!list || !search) return int(QDialog::Rejected);
            QTest::mouseClick(search, Qt::LeftButton);
            qrtest::typeKeys(search, "000");
            qrtest::settle();
            typed = qrtest::columnTexts(list, "Matno");
            for (int i = 0; i < 3; ++i) QTest::keyClick(search, Qt::Key_Backspace);
            qrtest::settle();
            erased = qrtest::columnTexts(list, "Matno");
            qrtest::clickNode(d->findChild<QTreeWidget*>("TreeView1"), "A");
            qrtest::settle();
            category = qrtest::columnTexts(list, "Matno");
            return int(QDialog::Rejected);
        };
        g->setFocus();
        g->setCurrent(line, "Matno");
        QTest::keyClick(g, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(a.dialogTitles, QStringList{QStringLiteral("商品多选查询")});
        if (stockedOnly) {
            QCOMPARE(typed, (QStringList{"0001", "0003"}));
            QCOMPARE(erased, (QStringList{"0001", "0003", "G1"}));
            QCOMPARE(category, QStringList{"0001"});
        } else {
            QCOMPARE(typed, (QStringList{"0001", "0002", "0003"}));
            QCOMPARE(erased, (QStringList{"0001", "0002", "0003", "G1"}));
            QCOMPARE(category, (QStringList{"0001", "0002"}));
        }
    }

    // The gift chooser of every gift document and of the points redemption, opened by Enter on an
    // empty code cell, with "G" typed into its search box. The gift documents take any gift record
    // by its code, the fixed asset G3 and G2, held at no site, as well, and their chooser lists them
    // all; the redemption takes no fixed asset and its chooser lists the gifts the card's site holds.
    void giftChooserLists_data()
    {
        QTest::addColumn<GoodsDoc>("doc");
        QTest::addColumn<QStringList>("listed");
        for (const CountDoc& d : countDocs()) {
            if (QString(d.doc.lines).startsWith(QLatin1String("Mat_"), Qt::CaseInsensitive)) continue;
            const bool redemption = QLatin1String(d.doc.cls) == QLatin1String("TfrmVIP_JFHGmt");
            QTest::newRow(d.doc.name) << d.doc << (redemption ? QStringList{"G1"} : QStringList{"G1", "G2", "G3"});
        }
    }
    void giftChooserLists()
    {
        QFETCH(GoodsDoc, doc);
        QFETCH(QStringList, listed);
        seedGifts();
        db::execute("insert into lp_info(lp_no,lp_name,lb,dj,JF,TFnum,synum,Remark,Static,flag) values"
                    "('G2','雨伞','01',5,4,0,0,'','0','0'),('G3','展架','01',120,10,0,0,'','0','1')");
        db::execute("insert into LP_counter(flag, Counterno, lp_no, dj, jf, num) values('1','S1','G1',9.99,10.5,5),"
                    "('1','S1','G3',120,10,1)");
        const bool assetsTaken = listed.contains("G3");
        qrtest::ScriptedAnswerer a;
        auto w = qrtest::openWindow(doc.cls);
        QVERIFY(w);
        for (const auto& [code, text] : doc.codes) fill(w.get(), code, text);
        LineGrid* g = gridOf(w.get());
        // The fixed asset by its code: taken where the chooser lists it, refused aloud elsewhere.
        a.clear();
        qrtest::typeDocCell(g, 0, "Matno", "G3");
        QCOMPARE(g->text(0, "Matname"), assetsTaken ? QStringLiteral("展架") : QString());
        QCOMPARE(a.texts().isEmpty(), assetsTaken);
        const int line = assetsTaken ? 1 : 0;
        QStringList typed;
        a.clear();
        a.dialogs << [&](QDialog* d) {
            d->show();
            qrtest::settle();
            auto* list = d->findChild<ResultGrid*>();
            QLineEdit* search = searchBox(d);
            if (!list || !search) return int(QDialog::Rejected);
            QTest::mouseClick(search, Qt::LeftButton);
            qrtest::typeKeys(search, "G");
            qrtest::settle();
            typed = qrtest::columnTexts(list, "lp_no");
            return int(QDialog::Rejected);
        };
        g->setFocus();
        g->setCurrent(line, "Matno");
        QTest::keyClick(g, Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(a.dialogTitles, QStringList{QStringLiteral("礼品多选查询")});
        QCOMPARE(typed, listed);
    }

    // A line G1 × 3 whose code is typed over with a part of it and left open, then 保存, 取消 or
    // the close box: the goods chooser comes up, modal, and is closed each way a clerk closes it.
    // A pick lets the action go on with the goods; any other way stops it with the words of why.
    // The mouse button comes up where the clerk lets it go (over the chooser when the press
    // brought it up), and 保存 is never left pressed. One member of each chooser setup: any goods
    // of the categories, the warehouse's stock, a customer's document; a gift document, whose
    // chooser comes up on Enter at an empty code (a partial gift code is refused aloud).
    void everyWayTheChooserCloses_data()
    {
        QTest::addColumn<GoodsDoc>("doc");
        QTest::addColumn<QString>("header");
        for (const char* cls : {"TfrmMat_RK", "TfrmMat_YK", "TfrmMat_Xchu"})
            for (const GoodsDoc& d : goodsDocs())
                if (QLatin1String(d.cls) == QLatin1String(cls))
                    QTest::newRow(d.name) << d << QString(d.lines).chopped(2) + "mt";
        QTest::newRow("礼品入库单") << GoodsDoc{"礼品入库单", "TfrmLP_RK", {}, "LP_RKDT"} << QStringLiteral("LP_RKMT");
    }
    void everyWayTheChooserCloses()
    {
        QFETCH(GoodsDoc, doc);
        QFETCH(QString, header);
        seedGoodsDocs();
        seedGifts();
        const bool gift = header.startsWith(QLatin1String("LP_"));
        const QString stored = "select b." + QString(gift ? "lp_no" : "Matno") + ", b.num from " + header + " a join "
                               + doc.lines + " b on b.lsh = a.lsh";
        const QStringList actions = gift ? QStringList{"Enter"} : QStringList{"保存", "取消", "关闭"};
        for (const QString& action : actions)
            for (const char* way : {"Esc", "Return, Esc", "close box", "pick"}) {
                const QString at = action + " / " + way;
                qrtest::ScriptedAnswerer a;
                ChooserRun run{.way = way};
                auto w = qrtest::openWindow(doc.cls);
                QVERIFY(w);
                for (const auto& [code, text] : doc.codes) fill(w.get(), code, text);
                LineGrid* g = gridOf(w.get());
                if (!gift) {
                    qrtest::typeDocCell(g, 0, "Matno", "G1");
                    qrtest::typeDocCell(g, 0, "num", "3");
                    QVERIFY2(qrtest::typeOpen(g, 0, "Matno", "G"), qPrintable(at));
                }
                a.clear();
                a.dialogs << modalChooser(run);
                auto* save = w->findChild<QToolButton*>("SpeedButtonSave");
                if (action == QStringLiteral("Enter")) {
                    g->setFocus();
                    g->setCurrent(0, "Matno");
                    QTest::keyClick(g, Qt::Key_Return);
                } else if (action == QStringLiteral("关闭")) {
                    w->close();
                } else {
                    QWindow* win = w->windowHandle();
                    QWidget* b = action == QStringLiteral("保存") ? save : w->findChild<QToolButton*>("SpeedButtonCancel");
                    QTest::mousePress(win, Qt::LeftButton, {}, inWindow(b));
                    if (a.dialogTitles.isEmpty()) QTest::mouseRelease(win, Qt::LeftButton, {}, inWindow(b));
                }
                qrtest::settle();
                QVERIFY2(!run.stuck, qPrintable(at + ": the chooser stayed open"));
                QCOMPARE(a.dialogTitles, QStringList{gift ? QStringLiteral("礼品多选查询") : QStringLiteral("商品多选查询")});
                QVERIFY2(!save->isDown(), qPrintable(at + ": 保存 left pressed"));
                const bool browse = w->findChild<QToolButton*>("SpeedButtonAdd")->isEnabled();
                const QStringList saved = qrtest::rowsText(stored);
                const bool picked = QLatin1String(way) == QLatin1String("pick");
                if (gift) {
                    // Enter asks for no action: the pick fills the line, any other way leaves it empty.
                    QCOMPARE(a.texts(), QStringList());
                    QCOMPARE(g->text(0, "Matno"), picked ? QStringLiteral("G1") : QString());
                    QVERIFY2(!browse && w->isVisible(), qPrintable(at));
                } else if (!picked) {
                    QCOMPARE(a.texts(), QStringList{QStringLiteral("\"G\" 商品编码不存在,请重新输入！")});
                    QVERIFY2(!browse && saved.isEmpty() && w->isVisible(), qPrintable(at + ": went on without the goods"));
                } else if (action == QStringLiteral("保存")) {
                    QVERIFY2(run.listed > 0, qPrintable(at + ": the chooser listed no goods"));
                    QCOMPARE(a.texts(), QStringList());
                    QCOMPARE(saved, QStringList{"G1|3.00"});
                    QVERIFY(browse);
                } else if (action == QStringLiteral("取消")) {
                    QCOMPARE(a.texts(), QStringList{QStringLiteral("您还未保存，确定放弃吗？")});
                    QVERIFY2(browse && saved.isEmpty(), qPrintable(at + ": 取消 was not carried out"));
                } else {
                    QCOMPARE(a.texts(), QStringList{QStringLiteral("您还没保存，不能退出！")});
                    QVERIFY2(!w->isVisible(), qPrintable(at + ": the close box did nothing"));
                }
                // The next way starts from an empty document: one shop serves the member.
                w.reset();
                db::execute("delete from " + doc.lines);
                db::execute("delete from " + header);
            }
    }
};

QR_TEST_MAIN(TestKeysAndClicks)
#include "tst_keysandclicks.moc"

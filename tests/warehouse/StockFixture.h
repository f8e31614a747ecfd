#pragma once
#include "../common/TestHarness.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "platform/db/Fixed.h"
#include <QDate>
#include <QEvent>
#include <QObject>
#include <QList>
#include <QString>

// Documents of every stock-moving kind written as rows, for the stock reports' tests.
namespace stockfx {

enum class Doc { Receipt, PurchaseReturn, Transfer, Requisition, MaterialReturn, ProfitLoss, Stocktake, SalesNote,
                 MemberReturn, RetailBill };

struct Line {
    QString matno;
    const char* hsnum;
    const char* almoney = "0";
    const char* cbprice = nullptr;      // sales lines: cost of a base unit
    const char* price = "0";
};

inline QString headTable(Doc d)
{
    switch (d) {
    case Doc::Receipt: return "Mat_RKmt";
    case Doc::PurchaseReturn: return "Mat_THmt";
    case Doc::Transfer: return "Mat_YKmt";
    case Doc::Requisition: return "Mat_LLmt";
    case Doc::MaterialReturn: return "Mat_TLmt";
    case Doc::ProfitLoss: return "Mat_SYmt";
    case Doc::Stocktake: return "Mat_PDmt";
    case Doc::SalesNote:
    case Doc::RetailBill: return "mat_xchumt";
    case Doc::MemberReturn: return "Mat_Xthmt";
    }
    return {};
}
inline QString lineTable(Doc d) { return headTable(d).chopped(2) + "dt"; }

// Warehouses 01 总仓, 02 分仓; goods G1 可乐 (category A 饮料, 500ml), G2 雪碧 (A), G3 毛巾
// (category B 日用, year 2026 season 春). The operator is Admin.
inline void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName) values('01','总仓'),('02','分仓')");
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','饮料',''),('B','日用','')");
    db::execute("insert into BaseMats(Matno, MatName, gg, unit, xiaolb, yy, season) values"
                "('G1','可乐','500ml','个','A','2025','冬'),('G2','雪碧','330ml','个','A','2025','冬'),"
                "('G3','毛巾','大','条','B','2026','春')");
    db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, mark, flag, barcode) values"
                "('G1','个',1,2.5,9.99,'0','0','6901'),('G1','箱',24,60,200,'1','0','6902'),"
                "('G2','个',1,2,4,'0','0','6903'),('G3','条',1,7,15,'0','0','6904')");
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "仓管员"});
}

// A document of that kind as its rows; flag "1" audited. A transfer goes from store to storeR.
inline void doc(Doc kind, const QString& lsh, const QDate& day, const QString& store, const QList<Line>& lines,
                const QString& flag = "1", const QString& storeR = {})
{
    const QString mark = kind == Doc::RetailBill ? "3" : "0";
    db::execute("insert into " + headTable(kind) + "(lsh, orderdate, storeno, storename, flag, mark) "
                "values(:l, :d, :s, (select StoreName from basestore where StoreNo = :s2), :f, :m)",
                {{"l", lsh}, {"d", db::dateText(day)}, {"s", store}, {"s2", store}, {"f", flag}, {"m", mark}});
    if (kind == Doc::Transfer)
        db::execute("update Mat_YKmt set storeRno = :r, storeRname = (select StoreName from basestore where StoreNo = :r2) "
                    "where lsh = :l",
                    {{"r", storeR}, {"r2", storeR}, {"l", lsh}});
    const bool sales = kind == Doc::SalesNote || kind == Doc::RetailBill || kind == Doc::MemberReturn;
    for (const Line& l : lines) {
        db::Params p{{"l", lsh}, {"m", l.matno}, {"h", Fixed::fromString(l.hsnum).toVariant()},
                     {"a", Fixed::fromString(l.almoney).toVariant()}, {"p", Fixed::fromString(l.price).toVariant()}};
        QString cols = "lsh, Matno, Matname, num, hsnum, almoney, zkMoney, price";
        QString vals = ":l, :m, (select MatName from BaseMats where Matno = :m2), :h, :h2, :a, :a2, :p";
        p.insert("m2", l.matno);
        p.insert("h2", p.value("h"));
        p.insert("a2", p.value("a"));
        if (sales) {
            cols += ", cbprice";
            vals += ", :c";
            p.insert("c", Fixed::fromString(l.cbprice ? l.cbprice : "0").toVariant());
        }
        db::execute("insert into " + lineTable(kind) + "(" + cols + ") values(" + vals + ")", p);
    }
}

// A carry-over of the warehouse for begin .. end with its closing lines (matno, num, amount and
// the row's price, when given).
struct Closing {
    QString matno;
    const char* num;
    const char* amount;
    const char* price = nullptr;
};
inline void carriedOver(const QString& lsh, const QString& store, const QDate& begin, const QDate& end,
                        const QList<Closing>& lines)
{
    db::execute("insert into Mat_jzmt(lsh, StoreNo, BeginDate, EndDate, YF, Man, Man_Na) "
                "values(:l, :s, :b, :e, '', 'Admin', '仓管员')",
                {{"l", lsh}, {"s", store}, {"b", db::dateText(begin)}, {"e", db::dateText(end)}});
    for (const Closing& c : lines)
        db::execute("insert into Mat_JZDT(lsh, MatNo, num, almoney, price) values(:l, :m, :n, :a, :p)",
                    {{"l", lsh}, {"m", c.matno}, {"n", Fixed::fromString(c.num).toVariant()},
                     {"a", Fixed::fromString(c.amount).toVariant()},
                     {"p", c.price ? Fixed::fromString(c.price).toVariant() : QVariant()}});
}

// January carried over: 01 holds G1 10 (25.00) and G2 4 (8.00), 02 holds G1 20 (50.00). In
// February, audited, in 01: every kind once for G1 (1.5 pieces, sales at cost 2.5 against
// prices of 9.99), G3 received, G2 lost and taken to 0; an unaudited sale and a March receipt.
inline void february()
{
    carriedOver("J1", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "10", "25"}, {"G2", "4", "8"}});
    carriedOver("J2", "02", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"G1", "20", "50"}});
    doc(Doc::Receipt, "RK1", QDate(2026, 2, 3), "01", {{"G1", "5", "12.5"}, {"G3", "1.5", "10.5"}});
    doc(Doc::PurchaseReturn, "TH1", QDate(2026, 2, 4), "01", {{"G1", "1", "2.5"}});
    doc(Doc::Transfer, "YK1", QDate(2026, 2, 5), "01", {{"G1", "2", "5"}}, "1", "02");
    doc(Doc::Transfer, "YK2", QDate(2026, 2, 6), "02", {{"G1", "3", "7.5"}}, "1", "01");
    doc(Doc::Requisition, "LL1", QDate(2026, 2, 7), "01", {{"G1", "3", "7.5"}});
    doc(Doc::MaterialReturn, "TL1", QDate(2026, 2, 8), "01", {{"G1", "1", "2.5"}});
    doc(Doc::SalesNote, "XS1", QDate(2026, 2, 9), "01", {{"G1", "2", "19.98", "2.5", "9.99"}});
    doc(Doc::RetailBill, "XS2", QDate(2026, 2, 10), "01", {{"G1", "1.5", "14.99", "2.5", "9.99"}});
    doc(Doc::MemberReturn, "XT1", QDate(2026, 2, 11), "01", {{"G1", "1", "9.99", "2.5", "9.99"}});
    doc(Doc::ProfitLoss, "SY1", QDate(2026, 2, 12), "01", {{"G1", "0.5", "1.25"}, {"G2", "-1", "-2"}});
    doc(Doc::SalesNote, "XS3", QDate(2026, 2, 13), "01", {{"G1", "4", "39.96", "2.5", "9.99"}}, "0");
    doc(Doc::Requisition, "LL2", QDate(2026, 2, 14), "01", {{"G2", "3", "6"}});
    doc(Doc::Stocktake, "PD1", QDate(2026, 2, 15), "01", {{"G1", "50", "0"}});
    doc(Doc::Receipt, "RK2", QDate(2026, 3, 2), "01", {{"G1", "100", "250"}});
}

inline Fixed number(const QVariant& v) { return Fixed::fromVariant(v); }

// Counts the times a widget is shown: a busy panel up while a run works.
struct ShowCounter : QObject {
    int n = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        n += e->type() == QEvent::Show;
        return false;
    }
};

// Every button right of the menu entry's window for the operator, who becomes the session's. He
// holds every top goods category on file: without one he would find no goods at all.
inline void clerkWithRights(const QString& emp, const QString& caption, const QString& group = QStringLiteral("商品管理"))
{
    db::execute("insert into Oper_matlb(Emp_Code, Syscode, lbno) select :emp, '1', CodeNo from baseMats_lb "
                "where coalesce(ParentID, '') = ''",
                {{"emp", emp}});
    db::Params p{{"sn", MenuEntrySn(caption, group)}, {"emp", emp}};
    QStringList marks;
    for (int i = 0; i < PowerColumns().size(); ++i) {
        marks << ":r" + QString::number(i);
        p.insert("r" + QString::number(i), QStringLiteral("1"));
    }
    db::execute("insert into Operator(syscode,Emp_Code,SN," + PowerColumns().join(',') + ") values('1',:emp,:sn,"
                    + marks.join(',') + ")",
                p);
    core::setOperator(TCurrUser{.Emp_Code = emp, .Emp_Name = emp});
}

}

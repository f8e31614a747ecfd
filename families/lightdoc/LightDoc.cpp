/*
 * Turns the description of a simple document, a head with optional fee lines, into the columns and
 * callbacks of the generic goodsdoc engine. typeOf does that translation once, when a Family is
 * built, and Family then passes saving, loading, auditing and removing on to the engine. Head
 * columns are written by parameter name but read back by position, so the column list and its
 * reader must keep one order. moneyReceipt is a ready description for receipts, filled in from the
 * few points in which they differ.
 */
#include "families/lightdoc/LightDoc.h"
#include "core/OperLog.h"
#include "core/PayMethods.h"
#include "core/Session.h"
#include "core/powerCK.h"

namespace lightdoc {

using goodsdoc::Column;
using goodsdoc::Result;

// Only lines that count are added, by the same test that isLine gives the engine, so the total
// agrees with the lines it accepts.
Fixed feeTotal(const QList<FeeLine>& lines)
{
    Fixed sum;
    for (const FeeLine& l : lines)
        if (l.counts()) sum = sum + l.je;
    return sum;
}

// Blank text is a valid zero, while text that does not parse gives nullopt. A caller has to tell
// the two apart: an empty box means 0, not a mistake.
std::optional<Fixed> amountOf(const QString& text)
{
    if (text.trimmed().isEmpty()) return Fixed();
    bool ok = false;
    const Fixed f = Fixed::fromString(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return f;
}

namespace {

// The columns every light document has, read back in this order before the member's own.
const QStringList kCommon = {"ord", "lsh", "flag", "man", "man_na", "mandate", "checkman", "checkman_na", "checkdate",
                             "isprint"};

// Each name column follows directly behind its code column. readHead steps through the values in
// the same order, so a change here needs the same change there.
QStringList memberColumns(const Desc& d)
{
    QStringList c;
    for (const Field& f : d.fields) {
        c << f.column;
        if (!f.nameColumn.isEmpty()) c << f.nameColumn;
    }
    return c;
}

// Prepares a value for binding. Money is expected to be held as a Fixed already, an invalid date
// becomes NULL, and Index shares the last return with Text, so it is stored as trimmed text.
QVariant bound(Kind k, const QVariant& v)
{
    switch (k) {
    case Kind::Money: return QVariant::fromValue(v.value<Fixed>());
    case Kind::Date: return v.toDate().isValid() ? QVariant(db::dateText(v.toDate())) : QVariant();
    case Kind::Number: return v.toInt();
    case Kind::Index:
    case Kind::Text: break;
    }
    return v.toString().trimmed();
}

// The way back from bound: the document gets a Fixed, a QDate, an int or a text, the types that
// binding and printing look for.
QVariant readBack(Kind k, const QVariant& v)
{
    switch (k) {
    case Kind::Money: return QVariant::fromValue(Fixed::fromVariant(v));
    case Kind::Date: return db::toDate(v);
    case Kind::Number: return v.toInt();
    case Kind::Index:
    case Kind::Text: break;
    }
    return db::text(v);
}

// Maker and making date come from the stored document, while the shown date is the caller's
// choice. The maker's name stays empty unless the descriptor asks for it.
db::Stmt logOf(const Desc& d, const QString& oper, const QString& lsh, const LightDoc& stored, const QDate& shown)
{
    return operlog::document(oper, d.caption, lsh, stored.man, db::dateText(stored.mandate.date()),
                             db::dateText(shown), d.logMakerName ? stored.manName : QString());
}

// The callbacks capture the descriptor by value, so the engine keeps working on its own copy and
// does not depend on the lifetime of the one passed in.
goodsdoc::DocType<LightDoc> typeOf(const Desc& d)
{
    QList<Column> head;
    for (const Field& f : d.fields) {
        // Parameter names are the column names in lower case; headParams has to insert its values
        // under exactly these keys.
        head << Column{.name = f.column, .param = f.column.toLower()};
        if (!f.nameColumn.isEmpty()) head << Column{.name = f.nameColumn, .param = f.nameColumn.toLower()};
    }
    // The fee total exists only for documents with a fee table. The same condition guards it here,
    // in the read list, in headParams and in readHead; if one of them differed, binding or reading
    // would go out of step.
    if (!d.feeTable.isEmpty()) head << Column{.name = "fymoney", .param = "fymoney"};
    // Maker, making time and the starting flag belong to the creation of the document, hence
    // insert-only. Time and flag are SQL expressions, so the document in memory does not know them
    // until afterInsert reads them back.
    head << Column{.name = "man", .param = "man", .insertOnly = true}
         << Column{.name = "man_na", .param = "man_na", .insertOnly = true}
         << Column{.name = "mandate", .sql = "getdate()", .insertOnly = true}
         << Column{.name = "flag", .sql = "'0'", .insertOnly = true}
         << Column{.name = "isprint", .sql = "0", .insertOnly = true};
    if (!d.mark.isEmpty()) head << Column{.name = "mark", .sql = "'" + d.mark + "'", .insertOnly = true};
    head << d.fixedOnInsert;

    QList<Column> lines =
        goodsdoc::columns({{"FyNo", "fyno"}, {"Fyname", "fyname"}, {"je", "je"}, {"Remark", "remark"}});
    // The line takes its party from the head row through a subselect on the number, so that row
    // must exist by the time a line is inserted. lineParams binds feelsh under the same condition.
    if (!d.feeParty.isEmpty())
        lines << Column{.name = d.feeParty,
                        .sql = "(SELECT " + d.feeParty + " FROM " + d.table + " WHERE lsh = :feelsh"
                               + (d.mark.isEmpty() ? QString() : " AND mark = '" + d.mark + "'") + ")"};

    // Reading order: the ten common columns at 0 to 9, the member's own from 10, and the fee total
    // last.
    QStringList read = kCommon;
    read << memberColumns(d);
    if (!d.feeTable.isEmpty()) read << "fymoney";

    return goodsdoc::DocType<LightDoc>{
        .caption = d.caption,
        .headTable = d.table,
        .lineTable = d.feeTable,
        .mark = d.mark,
        .numberKey = d.numberKey,
        .head = head,
        .lines = lines,
        .headRead = read,
        .lock = d.lock,
        .auditRedates = false,
        .unAuditLogged = false,
        .check = [d](const LightDoc& doc) -> std::optional<goodsdoc::Problem> {
            // Required fields are tested first, so the descriptor's own check runs only on a
            // document that has them filled, and only one problem is reported at a time.
            if (auto p = goodsdoc::firstMissing(d.required, doc)) return p;
            if (d.check) return d.check(doc);
            return std::nullopt;
        },
        .headParams = [d](const LightDoc& doc) {
            // The fields' values pass through bound according to their kind, while a name column
            // is taken as text.
            db::Params p;
            for (const Field& f : d.fields) {
                p.insert(f.column.toLower(), bound(f.kind, doc.values.value(f.column)));
                if (!f.nameColumn.isEmpty()) p.insert(f.nameColumn.toLower(), doc.text(f.nameColumn));
            }
            // Added up from the lines again, so a stale "fymoney" among the document's values
            // cannot reach the table.
            if (!d.feeTable.isEmpty()) p.insert("fymoney", QVariant::fromValue(feeTotal(doc.lines)));
            p.insert("lsh", doc.lsh.trimmed());
            p.insert("man", doc.man.trimmed());
            p.insert("man_na", doc.manName.trimmed());
            return p;
        },
        .lineParams = [d](const QString& lsh, const FeeLine& l) {
            db::Params p{{"lsh", lsh},
                         {"fyno", l.fyno.trimmed()},
                         {"fyname", l.fyname.trimmed()},
                         {"je", QVariant::fromValue(l.je)},
                         {"remark", l.remark.trimmed()}};
            // Carries the same number as lsh, for the subselect that fetches the party.
            if (!d.feeParty.isEmpty()) p.insert("feelsh", lsh);
            return p;
        },
        .isLine = [](const FeeLine& l) { return l.counts(); },
        .readHead = [d](const db::Rows& q) {
            LightDoc doc;
            // These indexes follow kCommon; a column inserted there moves all those behind it.
            doc.ord = q.value(0).toLongLong();
            doc.lsh = db::text(q.value(1));
            doc.flag = db::text(q.value(2));
            doc.man = db::text(q.value(3));
            doc.manName = db::text(q.value(4));
            doc.mandate = db::toDateTime(q.value(5));
            doc.checkman = db::text(q.value(6));
            doc.checkmanName = db::text(q.value(7));
            doc.checkdate = db::toDateTime(q.value(8));
            doc.isprint = q.value(9).toInt();
            // Continues behind the common columns. In a receipt with a party name column, the
            // party is at 10, its name at 11 and orderdate at 12.
            int i = int(kCommon.size());
            for (const Field& f : d.fields) {
                // i advances once for the code and once more if there is a name column, just as
                // memberColumns listed them. After the loop it points at the fee total, if there
                // is one.
                doc.set(f.column, readBack(f.kind, q.value(i++)));
                if (!f.nameColumn.isEmpty()) doc.set(f.nameColumn, db::text(q.value(i++)));
            }
            if (!d.feeTable.isEmpty()) doc.set("fymoney", QVariant::fromValue(Fixed::fromVariant(q.value(i))));
            return doc;
        },
        .logRow = [d](const QString& oper, const QString&, const QString& lsh, const LightDoc& h) {
            return logOf(d, oper, lsh, h, h.date(d.dateColumn));
        },
        .editLog = [d](const LightDoc& saved, const QString&, const std::function<LightDoc()>& stored) {
            // An edit is logged with the maker and making date of the stored document, but with
            // the business date just saved, because the edit may have changed it.
            return logOf(d, "修改", saved.lsh, stored(), saved.date(d.dateColumn));
        },
        .afterInsert = [](LightDoc& saved, const std::function<LightDoc()>& stored) {
            // Number in the table, making time and flag are set on the database's side, so they
            // are fetched from the stored row to bring the document in memory level with it.
            const LightDoc s = stored();
            saved.ord = s.ord;
            saved.mandate = s.mandate;
            saved.flag = s.flag;
        },
        .post = d.post ? std::function<QString(const goodsdoc::Desk&, const QString&, const LightDoc&,
                                               const goodsdoc::Auditor&)>(
                             [d](const goodsdoc::Desk& k, const QString&, const LightDoc& h,
                                 const goodsdoc::Auditor&) { return d.post(k, h); })
                       : nullptr,
        .unpost = d.unpost ? std::function<QString(const goodsdoc::Desk&, const QString&, const LightDoc&)>(
                                 [d](const goodsdoc::Desk& k, const QString&, const LightDoc& h) {
                                     // The descriptor's function needs just the desk and the head,
                                     // so the separate number is dropped. Where the descriptor has
                                     // none, the engine gets nullptr and not a wrapper around an
                                     // empty function.
                                     return d.unpost(k, h);
                                 })
                           : nullptr,
        .lineOf = [](const QSqlRecord& r) {
            // Lines are read by column name, so unlike the head they do not depend on the order of
            // the columns.
            return FeeLine{.ord = r.value("ord").toLongLong(),
                           .fyno = db::text(r.value("FyNo")),
                           .fyname = db::text(r.value("Fyname")),
                           .je = Fixed::fromVariant(r.value("je")),
                           .remark = db::text(r.value("Remark"))};
        },
    };
}

} // namespace

// typeOf reads m_desc because d has been moved from by then. For this m_desc must be declared
// before m_engine, since members are built in the order of their declaration.
Family::Family(Desc d) : m_desc(std::move(d)), m_engine(std::make_unique<goodsdoc::Engine<LightDoc>>(typeOf(m_desc)))
{}

Result Family::save(LightDoc& doc) const
{
    // complete runs first, so what it fills in is part of what gets checked and stored. Both this
    // and the fee total change the caller's document even if the save is then refused.
    if (m_desc.complete) m_desc.complete(doc);
    if (!m_desc.feeTable.isEmpty()) doc.set("fymoney", QVariant::fromValue(feeTotal(doc.lines)));
    const Result r = m_engine->save(doc, m_desc.caption);
    // Looked up only when the save succeeded and the document still has no ord, so one that
    // already has it costs no further query.
    if (r.ok() && !doc.ord) doc.ord = goodsdoc::headOrd(m_desc.table, doc.lsh);
    return r;
}

Result Family::audit(const QString& lsh) const { return m_engine->audit(lsh, goodsdoc::sessionAuditor()); }
// Works on the caller's connection and auditor; the overload without them takes the auditor from
// the session.
Result Family::audit(QSqlDatabase c, const QString& lsh, const goodsdoc::Auditor& a) const
{
    return m_engine->audit(c, lsh, a);
}
Result Family::unAudit(const QString& lsh) const { return m_engine->unAudit(lsh, m_desc.caption); }
Result Family::unAudit(QSqlDatabase c, const QString& lsh) const { return m_engine->unAudit(c, lsh, m_desc.caption); }
Result Family::remove(const QString& lsh) const { return m_engine->remove(lsh, m_desc.caption); }
std::optional<LightDoc> Family::load(const QString& lsh) const { return m_engine->load(lsh); }

// An empty result means the edit is allowed. The tests run from the document to the person: it
// must exist, must not be audited, and then its maker may edit it, or someone else who holds the
// right.
QString Family::editRefusal(const QString& lsh, const QString& empCode) const
{
    const goodsdoc::State st = m_engine->state(goodsdoc::Desk(), lsh.trimmed());
    if (!st.found) return QStringLiteral("该单据不存在,不能修改");
    if (st.flag.trimmed() == QLatin1String("1")) return QStringLiteral("该单据已经审核,不能修改");
    // Read only after the state shows that the document exists and is open, as the maker matters
    // only then.
    const LightDoc h = m_engine->readHead(goodsdoc::Desk(), lsh.trimmed());
    // Codes are compared without regard to case or surrounding blanks, so " a01" and "A01" are the
    // same person.
    if (empCode.trimmed().compare(h.man.trimmed(), Qt::CaseInsensitive) == 0) return {};
    if (CheckPower(empCode, m_desc.formName, QStringLiteral("GaiDanNo"))) return {};
    return QStringLiteral("您非制单人，无法修改!！");
}

QString Family::neighbour(goodsdoc::Step step, qint64 ord) const
{
    // With a mark, stepping stays among the rows of that mark in the table; without one, the whole
    // table is walked.
    const SqlFragment kind = m_desc.mark.isEmpty() ? SqlFragment() : SqlFragment("mark = :nb_mark", {{"nb_mark", m_desc.mark}});
    return goodsdoc::neighbour(m_desc.table, step, ord, kind);
}

goodsdoc::PrintSheet Family::printSheet(const LightDoc& doc) const
{
    goodsdoc::PrintSheet sheet;
    sheet.title = doc.audited() ? m_desc.printTitle : m_desc.draftTitle;
    // Each cell is taken as a copy, so filling in its text leaves the descriptor's layout ready
    // for the next document.
    for (goodsdoc::PrintCell c : m_desc.print.cells) {
        if (!c.column.isEmpty()) {
            if (c.column == QLatin1String("lsh")) c.text = doc.lsh;
            else if (c.column == QLatin1String("manName")) c.text = doc.manName;
            else {
                // The stored type decides the form: amounts are written with two decimals, dates
                // as date text, the rest as trimmed text. The exact type test keeps a value that
                // could merely be converted to Fixed from being printed as an amount.
                const QVariant v = doc.values.value(c.column);
                c.text = v.canConvert<Fixed>() && v.userType() == qMetaTypeId<Fixed>() ? v.value<Fixed>().toString(2)
                         : v.userType() == QMetaType::QDate                           ? db::dateText(v.toDate())
                                                                                      : v.toString().trimmed();
            }
            // The cell now holds its final text, so the reference to the column is removed.
            c.column.clear();
        }
        sheet.cells << c;
    }
    return sheet;
}

QString payName(const QString& code) { return core::payMethodName(code); }

// A code that is not found gives two empty texts, not an error.
std::pair<QString, QString> payBank(const QString& code)
{
    const std::optional<core::PayMethod> m = core::payMethod(code);
    return m ? std::pair{m->bank, m->bankCard} : std::pair<QString, QString>{};
}

QString feeName(const QString& code)
{
    // A blank code is answered without asking the database.
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar("SELECT FyName FROM basefy WHERE FyNo = :c", {{"c", code.trimmed()}}));
}

Desc moneyReceipt(const MoneyReceipt& r)
{
    using goodsdoc::PrintCell;
    // The column name is captured by value, because the returned test is kept in the descriptor
    // and called long after this function has ended.
    auto filled = [](const QString& column) {
        return [column](const LightDoc& d) { return !d.text(column).isEmpty(); };
    };
    // Party and payment method count as filled by their name columns, so a code without a name is
    // refused like a blank one. On the sheet, cells with a text are labels in columns 1, 5 and 9,
    // and cells with a column are values in 3, 7 and 11; printSheet fills the latter from the
    // document. A renamed field must therefore be changed in the fields, the required list and the
    // print cells alike.
    return Desc{
        .caption = r.caption,
        .className = r.className,
        .formName = r.formName,
        .table = r.table,
        .feeTable = r.feeTable,
        .mark = "0",
        .numberKey = r.numberKey,
        .feeParty = r.feeParty,
        .fields = {Field{.column = r.partyColumn, .label = r.partyLabel, .objectName = "Edtcust_no",
                         .nameColumn = r.partyNameColumn, .nameObjectName = "Edtcust_name", .nameOf = r.partyName,
                         .pick = r.partyPick},
                   Field{.column = "orderdate", .kind = Kind::Date, .label = "到款日期：", .objectName = "DTPOrderDate"},
                   Field{.column = "inmoney", .kind = Kind::Money, .label = r.amountLabel, .objectName = "Edt_Inmoney"},
                   Field{.column = "yhmoney", .kind = Kind::Money, .label = "优惠金额：", .objectName = "Edt_yhMoney"},
                   Field{.column = "pay_no", .label = "结算方式：", .objectName = "DBlcPayno", .nameColumn = "pay_name",
                         .nameObjectName = "Edtpay_name", .nameOf = payName, .rows = core::payMethodRows},
                   Field{.column = "bank", .label = "开户银行：", .objectName = "EdtBank", .typed = false,
                         .filledByCode = true},
                   Field{.column = "bankcard", .label = "卡账号：", .objectName = "EdtBankCard", .typed = false,
                         .filledByCode = true},
                   Field{.column = "billno", .label = "票据号：", .objectName = "Edt_BillNO"},
                   Field{.column = "stype", .kind = Kind::Index, .label = "类 型：", .objectName = "cmbb_stype",
                         .items = r.types},
                   Field{.column = "remarks", .label = " 摘 要 ：", .objectName = "MeoRemark"}},
        .fixedOnInsert = {goodsdoc::Column{.name = "salemoney", .sql = "0", .insertOnly = true},
                          goodsdoc::Column{.name = "qk", .sql = "0", .insertOnly = true}},
        .required = {{.field = r.partyColumn, .message = r.partyMissing, .filled = filled(r.partyNameColumn)},
                     {.field = "orderdate",
                      .message = r.dateMissing,
                      .filled = [](const LightDoc& d) { return d.date("orderdate").isValid(); }},
                     {.field = "pay_no", .message = "结算方式不能为空!", .filled = filled("pay_name")}},
        .bankOf = payBank,
        .queryWindow = r.queryWindow,
        .print = {.workbook = "Quon_print.xlsx",
                  .sheet = "客户到款",
                  .cells = {PrintCell{.row = 3, .col = 1, .text = "单 据 号："},
                            PrintCell{.row = 3, .col = 3, .column = "lsh"},
                            PrintCell{.row = 3, .col = 5, .text = r.printAmount},
                            PrintCell{.row = 3, .col = 7, .column = "inmoney"},
                            PrintCell{.row = 3, .col = 9, .text = r.printDate},
                            PrintCell{.row = 3, .col = 11, .column = "orderdate"},
                            PrintCell{.row = 4, .col = 1, .text = r.printParty},
                            PrintCell{.row = 4, .col = 3, .column = r.partyNameColumn},
                            PrintCell{.row = 4, .col = 5, .text = "优惠金额："},
                            PrintCell{.row = 4, .col = 7, .column = "yhmoney"},
                            PrintCell{.row = 4, .col = 9, .text = "制 单 人："},
                            PrintCell{.row = 4, .col = 11, .column = "manName"},
                            PrintCell{.row = 5, .col = 1, .text = " 银  行："},
                            PrintCell{.row = 5, .col = 3, .column = "bank"},
                            PrintCell{.row = 5, .col = 5, .text = "结算方式："},
                            PrintCell{.row = 5, .col = 7, .column = "pay_name"},
                            PrintCell{.row = 5, .col = 9, .text = "银行卡号："},
                            PrintCell{.row = 5, .col = 11, .column = "bankcard"}},
                  .titleRow = 2,
                  .headRow = 7},
        .printTitle = r.printTitle,
        .draftTitle = r.draftTitle,
    };
}

}

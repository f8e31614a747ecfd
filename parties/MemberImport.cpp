/*
 * Carries members from a spreadsheet into BaseCounter in three steps: rowsFromSheet makes grid
 * rows, check marks their cells, and importRows writes the rows whose code cell is unmarked. The
 * marks are tied to the rows by index, so the rows must not be reordered, removed or edited
 * between the check and the import. Comparisons of codes and names fold both sides to lower case.
 * Importing builds a list of statements first and runs them together at the end.
 */
#include "parties/MemberImport.h"
#include "core/quObj.h"
#include "parties/Party.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "platform/office/XlsxReader.h"
#include <QSet>

namespace memberimport {

const QList<sheetimport::Column>& columns()
{
    // The order must follow the Column enum, because rowsFromSheet uses the enum value as the
    // index into this list. A sheetColumn of -1 marks a column that is not read from the sheet.
    static const QList<sheetimport::Column> kColumns{
        {.field = "ord", .title = "", .width = 0, .sheetColumn = -1, .editable = false},
        {.field = "sort", .title = "序号", .width = 40, .sheetColumn = -1, .editable = false},
        {.field = "", .title = "选择", .width = 0, .sheetColumn = -1, .editable = false},
        {.field = "counterno", .title = "编码", .width = 72, .sheetColumn = 0, .editable = true},
        {.field = "Lb", .title = "类型编码", .width = 72, .sheetColumn = 1, .editable = true},
        {.field = "Lb_na", .title = "会员类型", .width = 72, .sheetColumn = 2, .editable = false},
        {.field = "countername", .title = "名称", .width = 92, .sheetColumn = 3, .editable = false},
        {.field = "code", .title = "助记码", .width = 92, .sheetColumn = -1, .editable = false},
        {.field = "Tel", .title = "联系方式", .width = 92, .sheetColumn = 4, .editable = false},
        {.field = "address", .title = "配送地址", .width = 112, .sheetColumn = 5, .editable = false},
        {.field = "psDate", .title = "配送日期", .width = 80, .sheetColumn = 6, .editable = false},
        {.field = "setMealhjsl", .title = "规格(斤)", .width = 80, .sheetColumn = 7, .editable = false},
        {.field = "BDate", .title = "起始日期", .width = 80, .sheetColumn = 8, .editable = true},
        {.field = "EDate", .title = "结束日期", .width = 80, .sheetColumn = 9, .editable = true},
        {.field = "remark", .title = "备注", .width = 115, .sheetColumn = 10, .editable = true},
        {.field = "quyu", .title = "区域编码", .width = 72, .sheetColumn = 11, .editable = true},
        {.field = "quyu_na", .title = "区域名称", .width = 72, .sheetColumn = 12, .editable = true},
        {.field = "setMealNo", .title = "套餐编码", .width = 72, .sheetColumn = 13, .editable = true},
        {.field = "setMealName", .title = "套餐名称", .width = 72, .sheetColumn = 14, .editable = true},
        {.field = "D_level", .title = "等级编码", .width = 72, .sheetColumn = 15, .editable = true},
        {.field = "D_level_Na", .title = "等级名称", .width = 72, .sheetColumn = 16, .editable = true},
        {.field = "quota", .title = "限额", .width = 64, .sheetColumn = 17, .editable = true},
    };
    return kColumns;
}

QString badCellsText()
{
    return QStringLiteral(" 编码、名称、起始、截止日期、限额为空或不对！！ 类型编码、区域编码、套餐编码、等级编码 不存在！！！ 变蓝色 无法导入！ ");
}
QString nothingToCheckText() { return QStringLiteral("没有 \"可检测\" 数据! "); }
QString nameRepeatedText() { return QStringLiteral("名称重复！无法导入！"); }
QString nothingToInsertText() { return QStringLiteral("没有可插入数据！"); }
QString doneText() { return QStringLiteral("导入成功"); }

QDate cellDate(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // A time after the day is allowed and dropped.
    t = t.section(' ', 0, 0).section('T', 0, 0);
    // "2024/3/1 08:30" has lost its time by now and becomes "2024-3-1". The pattern yyyy-M-d takes
    // months and days with or without a leading zero.
    t.replace('/', '-').replace('.', '-');
    return QDate::fromString(t, "yyyy-M-d");
}

QList<Row> rowsFromSheet(const office::XlsxSheet& sheet)
{
    // Spreadsheet days count from 1899-12-30.
    const QDate dayZero(1899, 12, 30);
    QList<Row> rows;
    // The loop has no upper bound of its own and relies on the first row with an empty column A or
    // B to stop. Index 0 is the title row.
    for (int r = 1;; ++r) {
        if (sheet.text(r, 0).trimmed().isEmpty() || sheet.text(r, 1).trimmed().isEmpty()) break;
        Row row(ColumnCount);
        row[Sort] = QString::number(rows.size() + 1);
        for (int c = 0; c < ColumnCount; ++c) {
            const int from = columns()[c].sheetColumn;
            if (from < 0) continue;
            if ((c == BDate || c == EDate) && sheet.isNumber(r, from))
                row[c] = dayZero.addDays(qint64(sheet.value(r, from).toDouble())).toString("yyyy-MM-dd");
            else
                row[c] = sheet.text(r, from).trimmed();
        }
        // This comes after the end-of-data test, so a row with type "0" is kept and does not cut
        // the sheet short. Its emptied type is then looked up by check like any other code.
        if (row[Lb] == QLatin1String("0")) row[Lb].clear();
        // The name cell must be filled before this, which is why it follows the column loop.
        row[Code] = QuonObj().GetPyCode(row[CounterName]);
        rows << row;
    }
    return rows;
}

Mark Check::mark(int row, int column) const
{
    // A position outside the marks counts as Normal. A Check made from fewer rows would therefore
    // make the extra rows importable, so the check and the rows given to importRows must belong
    // together.
    if (row < 0 || row >= marks.size() || column < 0 || column >= marks[row].size()) return Mark::Normal;
    return marks[row][column];
}

int Check::importableCount() const
{
    int n = 0;
    for (int r = 0; r < marks.size(); ++r) n += importable(r);
    return n;
}

sheetimport::Marks marksOf(const Check& check)
{
    return {.cells = check.marks, .blocks = check.error, .message = check.message, .importable = check.importableCount()};
}

namespace {

// A row shorter than the grid reads as having empty cells.
QString cell(const Row& row, int c) { return c < row.size() ? row[c].trimmed() : QString(); }

// The codes of a code table, folded to lower case.
QSet<QString> codesOf(const QString& sql)
{
    // Since the set holds lower-case codes, a lookup must fold its value in the same way or it
    // will miss.
    QSet<QString> out;
    for (const QSqlRecord& r : db::records(sql)) out.insert(db::text(r.value(0)).toLower());
    return out;
}

// Which of the values are stored in BaseCounter's column (compared without case).
QSet<QString> stored(const QString& column, const QStringList& values)
{
    // The values must not be empty, or the statement would contain "in ()"; check returns before
    // calling this with an empty list. The column name goes into the SQL as text, so it has to be
    // a fixed name from the code. Two values give the placeholders :v0,:v1.
    QSet<QString> out;
    db::Params p;
    QStringList marks;
    for (int i = 0; i < values.size(); ++i) {
        p.insert("v" + QString::number(i), values[i]);
        marks << ":v" + QString::number(i);
    }
    for (const QSqlRecord& r :
         db::records("select " + column + " from BaseCounter where " + column + " in (" + marks.join(',') + ")", p))
        out.insert(db::text(r.value(0)).toLower());
    return out;
}

// The weekday names as the party windows store them: 星期日 (day 1) to 星期六 (day 7).
const QString kDayNames[7] = {"日", "一", "二", "三", "四", "五", "六"};

}

Check check(const QList<Row>& rows)
{
    Check out;
    // The marks start as a full grid of Normal, so m[c] can be set for each column without a size
    // test.
    out.marks = QList<QList<Mark>>(rows.size(), QList<Mark>(ColumnCount, Mark::Normal));
    const QSet<QString> areas = codesOf("select codeno from BaseQuyu");
    const QSet<QString> types = codesOf("select Lb from BaseCounterLb");
    const QSet<QString> levels = codesOf("select lev from BaseCounterLevel");
    const QSet<QString> setMeals = codesOf("select distinct Mbno from BaseSetMealMb");

    // Distinct values in the sheet's spelling, kept for the database lookup, while the sets beside
    // them hold the folded forms used to spot repeats.
    QStringList codes, names;
    QSet<QString> codesMet, namesMet;
    QString reserved;
    for (int r = 0; r < rows.size(); ++r) {
        QList<Mark>& m = out.marks[r];
        const QString code = cell(rows[r], CounterNo), name = cell(rows[r], CounterName);
        // Marks a cell and blocks the import. The repeats below set the mark directly, leaving
        // error unset at this stage.
        auto blue = [&](int c) {
            m[c] = Mark::Blue;
            out.error = true;
        };
        // Repeats colour the cell but do not block: the repeated code's row is left out.
        if (!name.isEmpty() && namesMet.contains(name.toLower())) m[CounterName] = Mark::Blue;
        // A row repeating both code and name of an earlier one ends with a blue code and a normal
        // name: it is skipped without blocking. A repeated name under a new code keeps its blue
        // mark, and the last loop of this function blocks the import for it.
        if (!code.isEmpty() && codesMet.contains(code.toLower())) {
            m[CounterNo] = Mark::Blue;
            m[CounterName] = Mark::Normal;
        }
        if (code.isEmpty()) blue(CounterNo);
        // The member window refuses the reserved code; so does the import.
        if (auto r = party::checkNewCode(code)) {
            blue(CounterNo);
            reserved = r->message;
        }
        if (name.isEmpty()) blue(CounterName);
        for (int c : {BDate, EDate})
            if (!cellDate(cell(rows[r], c)).isValid()) blue(c);
        // The codes are required: an empty cell is looked up as an empty text and turns blue
        // unless the table holds such a code.
        const std::pair<int, const QSet<QString>*> known[] = {{Lb, &types}, {Quyu, &areas}, {SetMealNo, &setMeals},
                                                              {DLevel, &levels}};
        for (const auto& [c, set] : known)
            if (!set->contains(cell(rows[r], c).toLower())) blue(c);
        bool number = false;
        // The value is dropped here, as just the success flag matters; importRows parses the same
        // text again.
        Fixed::fromString(cell(rows[r], Quota), &number);
        if (!number) blue(Quota);

        // Recorded after the repeat tests above, otherwise each row would be found to repeat
        // itself.
        if (!code.isEmpty() && !codesMet.contains(code.toLower())) {
            codesMet.insert(code.toLower());
            codes << code;
        }
        if (!name.isEmpty() && !namesMet.contains(name.toLower())) {
            namesMet.insert(name.toLower());
            names << name;
        }
    }
    if (out.error) {
        // The message about a reserved code takes precedence over the general one, and with
        // several such rows the last is shown.
        out.message = reserved.isEmpty() ? badCellsText() : reserved;
        return out;
    }
    // A row without a code or name has already set error, so empty lists here mean that there were
    // no rows.
    if (codes.isEmpty() || names.isEmpty()) {
        out.message = nothingToCheckText();
        return out;
    }
    const QSet<QString> storedNames = stored("countername", names);
    const QSet<QString> storedCodes = stored("counterno", codes);
    for (int r = 0; r < rows.size(); ++r) {
        QList<Mark>& m = out.marks[r];
        if (m[CounterName] == Mark::Normal && storedNames.contains(cell(rows[r], CounterName).toLower()))
            m[CounterName] = Mark::Red;
        // A stored code means the member is already there, so the row is skipped and its name is
        // cleared of marks. Without that, a sheet holding some members imported earlier would be
        // blocked by their own names.
        if (m[CounterNo] == Mark::Normal && storedCodes.contains(cell(rows[r], CounterNo).toLower())) {
            m[CounterNo] = Mark::Red;
            m[CounterName] = Mark::Normal;
        }
    }
    // Names still marked belong to rows with a new code whose name repeats in the sheet or is
    // stored already. One of them blocks the whole import, including the rows that are in order.
    for (const QList<Mark>& m : out.marks)
        if (m[CounterName] != Mark::Normal) {
            out.error = true;
            out.message = nameRepeatedText();
            return out;
        }
    // Here the message is set without error: each row was left out for its code, which is no fault
    // in the data.
    if (out.importableCount() == 0) out.message = nothingToInsertText();
    return out;
}

// Rows are chosen by their code mark alone and check.error is not consulted, so the caller must
// not come here with a blocked check.
int importRows(const QList<Row>& rows, const Check& check)
{
    QList<db::Stmt> statements;
    int count = 0;
    for (int r = 0; r < rows.size(); ++r) {
        if (!check.importable(r)) continue;
        const Row& row = rows[r];
        const QString code = cell(row, CounterNo);
        // The delivery days as the party windows store them, and their flags from the same text.
        QString days = cell(row, PsDate);
        // "周一" becomes "星期一", while a text already written with "星期" stays as it is. The flags
        // below search for that long form.
        days.replace(QStringLiteral("周"), QStringLiteral("星期"));
        auto orNull = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
        // The member row comes first, with both set-meal totals at 0 until the lines exist.
        statements << db::Stmt{
            .sql = "insert into BaseCounter (CounterNo, CounterName, code, Quyu, Lb, D_Level, BDate, Edate, Address, "
                   "Tel, quota, gdno, gdname, shno, shname, payment, delivery, psDate, setMealno, setMealName, "
                   "setMealHjsl, setMealHjje, Cardid, Remark, Static, Stype, flag, mark, discount, Dingjin, Manager, "
                   "Area, crdate, Cldate, qd_no, ht_no) "
                   "values (:no, :name, :code, :quyu, :lb, :lev, :bdate, :edate, :address, :tel, :quota, '', '', '', "
                   "'', '', '', :days, :mb, :mbname, 0, 0, '', :remark, '0', '4', '0', 0, 1, 0, '', NULL, getdate(), "
                   "NULL, '', '')",
            .params = {{"no", code}, {"name", cell(row, CounterName)}, {"code", cell(row, Code)},
                       {"quyu", cell(row, Quyu)}, {"lb", cell(row, Lb)}, {"lev", cell(row, DLevel)},
                       {"bdate", orNull(cellDate(cell(row, BDate)))}, {"edate", orNull(cellDate(cell(row, EDate)))},
                       {"address", cell(row, Address)}, {"tel", cell(row, Tel)},
                       {"quota", QVariant::fromValue(Fixed::fromString(cell(row, Quota)))}, {"days", days},
                       {"mb", cell(row, SetMealNo)}, {"mbname", cell(row, SetMealName)},
                       {"remark", cell(row, Remark)}}};
        // The template lines are copied, so the member has lines of its own under its code. A
        // template without lines adds none.
        statements << db::Stmt{
            .sql = "insert into basecounter_SetMeal (counterno, matno, matname, gg, colorid, zunit, unit, hsl, price, "
                   "discount, num, hsnum, zkmoney, almoney, cbprice, remark, flag) "
                   "select :no, matno, matname, gg, colorid, zunit, unit, hsl, price, discount, num, hsnum, zkmoney, "
                   "almoney, cbprice, remark, " + db::dialect::castInt("flag") + " from BaseSetMealMb where mbno = :mb "
                   "order by ord",
            .params = {{"no", code}, {"mb", cell(row, SetMealNo)}}};
        // The totals are summed from the lines just inserted, so this must follow them. The weight
        // read from the sheet is not stored, and COALESCE keeps the totals at 0 when there are no
        // lines.
        statements << db::Stmt{
            .sql = "update BaseCounter set "
                   "setMealHjsl = (select COALESCE(sum(hsnum), 0) from basecounter_SetMeal where counterno = :no), "
                   "setMealHjje = (select COALESCE(sum(almoney), 0) from basecounter_SetMeal where counterno = :no) "
                   "where counterno = :no",
            .params = {{"no", code}}};
        // Seven rows are written whatever the text says, with psIs telling the chosen days apart.
        // "周一,周三" gives psIs 1 for days 2 and 4, as day 1 is Sunday, and 0 for the other five.
        // Each day needs its own full name in the text to be found.
        for (int d = 1; d <= 7; ++d)
            statements << db::Stmt{
                .sql = "insert into basecounter_psDate (counterno, psDay, psIs, Remark) values (:no, :day, :on, '')",
                .params = {{"no", code}, {"day", d},
                           {"on", days.contains(QStringLiteral("星期") + kDayNames[d - 1]) ? 1 : 0}}};
        ++count;
    }
    // With no importable row nothing is run and the result is 0.
    if (!statements.isEmpty()) db::runInTransaction(statements);
    return count;
}

}

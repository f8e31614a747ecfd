#include "hr/EmployeeReports.h"
#include "hr/EmployeeQuery.h"
#include "hr/XlsxPicture.h"
#include "core/SqlFragment.h"
#include "platform/db/NoLink.h"
#include "platform/db/Paths.h"
#include "platform/office/XlsxTemplate.h"
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QUuid>
#include <xlsxwriter.h>

namespace hr::reports {

QString templatePath(const QString& fileName) { return paths::inProgram(fileName); }

namespace {

bool fail(QString* error, const QString& why)
{
    if (error) *error = why;
    return false;
}

QString cellText(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString("yyyy-MM-dd");
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString("yyyy-MM-dd");
    return db::text(v);
}

// A template's one sheet with n lines from its prototype row on: the prototype copied below
// itself as often as needed.
bool openLines(office::XlsxTemplate& t, const QString& file, const QString& sheet, int protoRow, int lines, QString* error)
{
    if (!t.open(templatePath(file), sheet)) return fail(error, t.error());
    if (lines > 1) t.copyRows(protoRow, protoRow, protoRow + 1, lines - 1);
    return true;
}

bool saveTo(office::XlsxTemplate& t, const QString& path, QString* error)
{
    return t.save(path) || fail(error, t.error());
}

}

QString certificateExpiry(const QString& code, const QString& certName)
{
    db::Rows q = db::exec("select Edate from baseEmployee_zj e where e.code = :c and e.zjname = :n order by ord",
                           {{"c", code.trimmed()}, {"n", certName.trimmed()}});
    if (!q.next()) return {};
    const QDate d = db::toDate(q.value(0));
    return d.isValid() ? d.toString("yyyy-MM-dd") : QString();
}

bool writeCertificateReport(const QString& path, const QString& certTitle, const QString& certName,
                            const GridSnapshot& result, QString* error)
{
    const QStringList fields{"gh", "Emp_name", "Dept_Name", "zwna", "rzDate"};
    QList<int> at;
    int codeAt = -1;
    for (const QString& f : fields) {
        int c = -1;
        for (int i = 0; i < result.columns.size(); ++i)
            if (result.columns[i].field.compare(f, Qt::CaseInsensitive) == 0) c = i;
        at << c;
    }
    for (int i = 0; i < result.columns.size(); ++i)
        if (result.columns[i].field.compare("Emp_code", Qt::CaseInsensitive) == 0) codeAt = i;
    office::XlsxTemplate t;
    if (!openLines(t, "员工证件.xlsx", "证件", 4, int(result.rows.size()) + 1, error)) return false;
    t.setText(2, 1, certTitle);
    int row = 4, n = 0;
    for (const QVariantList& r : result.rows) {
        t.setText(row, 1, QString::number(++n));
        for (int i = 0; i < at.size(); ++i) t.setText(row, i + 2, at[i] >= 0 ? cellText(r.value(at[i])) : QString());
        // No certificate named by the last search: the column stays empty and nothing is read.
        if (!certTitle.isEmpty() && codeAt >= 0) t.setText(row, 7, certificateExpiry(db::text(r.value(codeAt)), certName));
        ++row;
    }
    t.setText(row, 1, QString::number(n + 1));
    for (int i = 0; i < at.size(); ++i) t.setText(row, i + 2, at[i] >= 0 ? cellText(result.footer.value(at[i])) : QString());
    return saveTo(t, path, error);
}

QList<QStringList> rosterRows(const QStringList& codes)
{
    QList<QStringList> out;
    if (codes.isEmpty()) return out;
    const SqlFragment in = SqlFragment::inList("b.Emp_code", codes);
    db::Params p = in.params;
    QString ticks;
    for (int i = 0; i < kRosterCertificates.size(); ++i) {
        const QString key = "cert" + QString::number(i);
        p.insert(key, kRosterCertificates[i]);
        ticks += ", case when exists(select 1 from baseEmployee_zj f join v_zj g on f.zj = g.code where f.code = b.Emp_code "
                 "and g.codename = :" + key + ") then '√' else '' end";
    }
    // Every listed employee is on the roster, with or without a uniform size.
    db::Rows q = db::exec("select b.gh, b.Emp_name, b.sex, b.Cardid, b.birthday, '', b.haddress, b.htel, b.address, b.tel, "
                           "c.codename, b.rzDate" + ticks + ", b.htbdate, b.htedate from BaseEmployee b "
                           "left join v_zf c on b.zf = c.code where " + in.sql + " order by b.gh, b.Emp_code",
                           p);
    int n = 0;
    while (q.next()) {
        QStringList line{QString::number(++n)};
        for (int i = 0; i < 18; ++i) {
            const QVariant v = q.value(i);
            const bool date = i == 4 || i == 11 || i == 16 || i == 17;
            line << (date && db::toDate(v).isValid() ? db::toDate(v).toString("yyyy-MM-dd") : db::text(v));
        }
        out << line;
    }
    return out;
}

bool writeRoster(const QString& path, const QList<QStringList>& rows, QString* error)
{
    office::XlsxTemplate t;
    if (!openLines(t, "员工花名册.xlsx", "人事资料库", 4, int(rows.size()) + 1, error)) return false;
    int row = 4;
    for (const QStringList& line : rows) {
        for (int c = 0; c < line.size() && c < 19; ++c) t.setText(row, c + 1, line[c]);
        ++row;
    }
    t.setText(row, 1, QString::number(rows.size() + 1));
    t.setText(row, 2, "合计:" + QString::number(rows.size()));
    return saveTo(t, path, error);
}

namespace {
bool detailWorkbookInto(const QString& path, const QString& secondLine, const QList<Sheet>& sheets, QString* error)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb) return fail(error, QStringLiteral("无法创建xls文件,请确认已经安装EXCEL."));
    lxw_format* title = workbook_add_format(wb);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_bold(title);
    lxw_format* left = workbook_add_format(wb);
    format_set_align(left, LXW_ALIGN_LEFT);
    lxw_format* cell = workbook_add_format(wb);
    format_set_border(cell, LXW_BORDER_THIN);
    format_set_font_size(cell, 10);
    format_set_num_format(cell, "@");
    lxw_format* head = workbook_add_format(wb);
    format_set_border(head, LXW_BORDER_THIN);
    format_set_font_size(head, 10);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_align(head, LXW_ALIGN_VERTICAL_CENTER);
    for (const Sheet& s : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, s.name.toUtf8().constData());
        QList<int> shown;
        for (int i = 0; i < s.grid.columns.size(); ++i)
            if (s.grid.columns[i].visible) shown << i;
        const int last = int(shown.size());
        worksheet_merge_range(ws, 0, 0, 0, lxw_col_t(qMax(1, last)), s.name.toUtf8().constData(), title);
        worksheet_merge_range(ws, 1, 0, 1, lxw_col_t(qMax(1, last)), secondLine.toUtf8().constData(), left);
        worksheet_merge_range(ws, 2, 0, 3, 0, "序号", head);
        // Two-level titles: neighbours of one group share a merged upper cell.
        for (int k = 0; k < shown.size(); ++k) {
            const QStringList parts = s.grid.columns[shown[k]].title.split('|');
            const lxw_col_t c = lxw_col_t(k + 1);
            if (parts.size() < 2) {
                worksheet_merge_range(ws, 2, c, 3, c, parts.value(0).toUtf8().constData(), head);
                continue;
            }
            int end = k;
            while (end + 1 < shown.size() && s.grid.columns[shown[end + 1]].title.split('|').value(0) == parts[0]) ++end;
            const bool startsGroup = k == 0 || s.grid.columns[shown[k - 1]].title.split('|').value(0) != parts[0];
            if (startsGroup) {
                if (end > k) worksheet_merge_range(ws, 2, c, 2, lxw_col_t(end + 1), parts[0].toUtf8().constData(), head);
                else worksheet_write_string(ws, 2, c, parts[0].toUtf8().constData(), head);
            }
            worksheet_write_string(ws, 3, c, parts[1].toUtf8().constData(), head);
        }
        auto line = [&](int row, const QString& serial, const QVariantList& values) {
            worksheet_write_string(ws, lxw_row_t(row), 0, serial.toUtf8().constData(), cell);
            for (int k = 0; k < shown.size(); ++k) {
                QString v = cellText(values.value(shown[k]));
                if (v == "0") v.clear();
                worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(k + 1), v.toUtf8().constData(), cell);
            }
        };
        int row = 4;
        for (const QVariantList& r : s.grid.rows) {
            line(row, QString::number(row - 3), r);
            ++row;
        }
        if (s.footer) line(row, QString::number(row - 3), s.grid.footer);
        worksheet_set_column(ws, 0, lxw_col_t(last), 12, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR) return fail(error, QStringLiteral("导出excel失败，有错误."));
    return true;
}
}

bool writeDetailWorkbook(const QString& path, const QString& secondLine, const QList<Sheet>& sheets, QString* error)
{
    return nolink::writeThrough(path, [&](const QString& file) { return detailWorkbookInto(file, secondLine, sheets, error); },
                                error);
}

namespace {

// Writes the records of one history block from its first row down, inserting rows where there
// are more than it reserves; returns where the next block counts from.
int block(office::XlsxTemplate& t, int first, int reserved, const QList<QStringList>& records,
          const QList<int>& columns)
{
    if (records.size() > reserved) t.copyRows(first, first, first + 1, int(records.size()) - reserved);
    int row = first;
    for (int i = 0; i < records.size(); ++i, ++row) {
        const QStringList& r = records[i];
        t.setText(row, columns[0], QString::number(i + 1) + "." + r.value(0));
        for (int c = 1; c < columns.size() && c < r.size(); ++c) t.setText(row, columns[c], r[c]);
    }
    return first + qMax(int(records.size()), reserved);
}

QList<QStringList> history(int page, const QString& code, const QStringList& fields)
{
    QList<QStringList> out;
    if (code.trimmed().isEmpty()) return out;
    const db::Stmt s = query::historyStatement(page, code);
    for (const QSqlRecord& r : db::records(s.sql, s.params)) {
        QStringList line;
        for (const QString& f : fields) line << cellText(r.value(f));
        out << line;
    }
    return out;
}

}

bool writeResume(const QString& path, const Resume& r, QString* error)
{
    office::XlsxTemplate t;
    if (!t.open(templatePath("员工简历.xlsx"), "员工简历")) return fail(error, t.error());
    auto set = [&](const char* cell, const QString& v) {
        int row = 0, col = 0;
        const QString ref = QString::fromLatin1(cell);
        int i = 0;
        while (i < ref.size() && ref[i].isLetter()) col = col * 26 + (ref[i++].toLatin1() - 'A' + 1);
        row = ref.mid(i).toInt();
        t.setText(row, col, v);
    };
    set("B3", r.name);
    set("G3", r.sex);
    if (!r.birthday.isEmpty()) set("L3", r.birthday);
    set("B4", "");
    set("G4", "");
    set("L4", r.cardid);
    set("C5", r.haddress);
    set("N5", r.htel);
    set("C6", r.address);
    set("N6", r.tel);
    set("C7", r.height);
    set("G7", r.weight);
    set("K7", "");
    set("O7", "");
    set("C8", "");
    set("G8", r.uniform);
    set("O8", "");
    // Record blocks: the first rows of each list that the page has room for.
    auto records = [&](const QList<QStringList>& rows, int first, int limit, const QList<int>& cols) {
        for (int i = 0; i < rows.size() && i < limit; ++i)
            for (int c = 0; c < cols.size(); ++c) t.setText(first + i, cols[c], rows[i].value(c));
    };
    records(r.education, 10, 2, {2, 7, 10});
    records(r.work, 13, 5, {2, 6, 9, 12, 14, 15});
    records(r.family, 21, 3, {1, 3, 5, 7, 15});
    QString papers = "已交验资料：";
    for (const QString& c : r.certificates) papers += "  " + c;
    set("A24", papers);
    set("C27", r.dept);
    set("H27", r.workType);
    set("L27", "");
    set("P27", "");
    set("C28", r.hired);
    set("K28", "");
    set("P28", r.operatorName);

    // The second page: salary adjustments, rewards, violations and transfers, one below the other.
    const int p2 = kResumePage2;
    int next = block(t, p2 + 2, 5,
                     history(5, r.code, {"orderdate", "zwna", "adj_basewage", "adj_jbf", "adj_zw", "adj_gw", "adj_item1",
                                         "adj_item2", "almoney", "remark"}),
                     {2, 3, 4, 5, 6, 7, 8, 9, 11, 12});
    next = block(t, next + 1, 4, history(2, r.code, {"orderdate", "violation", "almoney"}), {2, 3, 10});
    next = block(t, next, 4, history(1, r.code, {"orderdate", "violation", "almoney"}), {2, 3, 10});
    QList<QStringList> moves;
    for (const QStringList& m : history(6, r.code, {"orderdate", "address", "newaddress", "remark"}))
        moves << QStringList{m.value(0), "从" + m.value(1) + "调入" + m.value(2), m.value(3)};
    block(t, next + 1, 4, moves, {2, 3, 10});
    // The photo goes in before the workbook takes its name.
    return nolink::writeThrough(path, [&](const QString& file) {
        if (!t.save(file)) return fail(error, t.error());
        return r.photo.isEmpty() || insertPicture(file, 2, 16, r.photo, 96, 86, error);
    }, error);
}

QStringList exportTables()
{
    return {"BaseEmployee", "BaseEmployee_zj", "BaseEmployee_edu", "BaseEmployee_work", "BaseEmployee_home",
            "BaseEmployee_Lz", "EmpTraindt", "EmpTrainMt", "Violatedt", "ViolateMt", "LzHtdt", "LzHtMt",
            "ReturnYjdt", "ReturnYjMt", "Removedt", "RemoveMt", "AdjustWagedt", "AdjustWageMt"};
}

namespace {

// The rows of an exported table for the employee: its own rows, or of a document kind the
// audited lines naming the employee and their headers (a header once per document).
db::Stmt exportRows(const QString& table, const QString& code)
{
    const db::Params p{{"c", code}};
    const QString t = table.toLower();
    if (t == "baseemployee" || t == "baseemployee_lz") return {"select * from " + table + " where Emp_code = :c", p};
    if (t.startsWith("baseemployee_")) return {"select * from " + table + " where code = :c", p};
    static const QList<QPair<QString, QString>> docs{{"EmpTrainMt", "EmpTraindt"}, {"ViolateMt", "Violatedt"},
                                                     {"LzHtMt", "LzHtdt"},         {"ReturnYjMt", "ReturnYjdt"},
                                                     {"RemoveMt", "Removedt"},     {"AdjustWageMt", "AdjustWagedt"}};
    for (const auto& [head, lines] : docs) {
        if (t == lines.toLower())
            return {"select b.* from " + head + " a join " + lines + " b on a.lsh = b.lsh where a.flag = '1' and b.emp_code = :c "
                    "order by b.ord", p};
        if (t == head.toLower())
            return {"select a.* from " + head + " a where a.flag = '1' and exists(select 1 from " + lines
                        + " b where b.lsh = a.lsh and b.emp_code = :c) order by a.ord",
                    p};
    }
    return {};
}

QString sqliteType(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return "INTEGER";
    case QMetaType::Double: return "REAL";
    case QMetaType::QByteArray: return "BLOB";
    default: return "TEXT";
    }
}

}

namespace {
bool exportEmployeeInto(const QString& path, const QString& code, QString* error)
{
    const QString name = "hr_export_" + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        QSqlDatabase out = QSqlDatabase::addDatabase("QSQLITE", name);
        out.setDatabaseName(path);
        if (!out.open()) {
            ok = fail(error, QStringLiteral("建立导出文件失败！"));
        } else {
            out.transaction();
            for (const QString& table : exportTables()) {
                const db::Stmt s = exportRows(table, code.trimmed());
                const QSqlRecord shape = db::connection().record(table.toLower());
                const QList<QSqlRecord> rows = db::records(s.sql, s.params);
                QStringList cols, marks;
                for (int i = 0; i < shape.count(); ++i) {
                    cols << "\"" + shape.fieldName(i) + "\" " + sqliteType(shape.field(i));
                    marks << "?";
                }
                QSqlQuery q(out);
                ok = q.exec("drop table if exists \"" + table + "\"") && q.exec("create table \"" + table + "\" (" + cols.join(", ") + ")");
                for (int r = 0; ok && r < rows.size(); ++r) {
                    ok = q.prepare("insert into \"" + table + "\" values(" + marks.join(',') + ")");
                    for (int i = 0; ok && i < shape.count(); ++i) {
                        QVariant v = rows[r].value(shape.fieldName(i));
                        if (v.metaType().id() == QMetaType::QDate) v = v.toDate().toString("yyyy-MM-dd");
                        else if (v.metaType().id() == QMetaType::QDateTime) v = v.toDateTime().toString("yyyy-MM-dd hh:mm:ss");
                        q.addBindValue(v);
                    }
                    ok = ok && q.exec();
                }
                if (!ok) {
                    fail(error, QStringLiteral("导出数据时出错！") + "\n" + q.lastError().text());
                    break;
                }
            }
            if (ok) ok = out.commit() || fail(error, QStringLiteral("导出数据时出错！"));
            else out.rollback();
            out.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
}

// An existing export keeps the tables this one does not write, as when it was written in place.
bool exportEmployee(const QString& path, const QString& code, QString* error)
{
    return nolink::writeThrough(path, [&](const QString& file) { return exportEmployeeInto(file, code, error); }, error,
                                0600, true);
}

}

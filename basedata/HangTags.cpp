/*
 * Prints hang tags by handing files to an external label program and keeps the last tag of each
 * goods code. print filters the lines, checks them, writes dp.db and dp.csv, runs the program to
 * get a PDF, prints or opens that PDF, and writes the history last. Each step returns its own
 * Outcome on failure, so later steps run only on the results of earlier ones. The rest serves the
 * window around it: looking up a goods item, opening a template for design and keeping the list of
 * templates.
 */
#include "basedata/HangTags.h"
#include "basedata/Goods.h"
#include "core/Session.h"
#include "platform/db/Fixed.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"

namespace basedata::hangtags {

namespace {

QString numberText(Fixed f) { return f.format("0.####"); }

// The label program and the printer get this long; a job of many tags takes a few seconds.
constexpr int LabelTimeoutMs = 120000;
constexpr int PrintTimeoutMs = 60000;
// More tags than a shop hangs in a day are a typing slip, not a job.
constexpr qint64 MaxTags = 10000;

// Integer division cuts the fraction and abs drops the sign: 2.7 gives 2 tags and -3 gives 3.
qint64 tagCount(const TagLine& l) { return l.num.abs().raw() / Fixed::Scale; }

// Names the files but writes none, so print must have written dp.csv before it runs the job. For
// Design the output name is that of a print, because outputFile singles out Preview alone.
devices::LabelJob job(devices::LabelMode mode, const QString& templateFile)
{
    return {.commandLine = core::session().SysSet.DpPath,
            .mode = mode,
            .templateFile = templateFile.trimmed(),
            .dataFile = mergeFile(),
            .outputFile = outputFile(mode)};
}

const QString kProgramFailed = QStringLiteral("标签打印程序无法生成吊牌,请检查系统设置中的标签程序和标签模板!(%1)");

}

// The inner join finds nothing for goods without a category row, and a null price reads as 0.
std::optional<Goods> goods(const QString& matno)
{
    const std::optional<QSqlRecord> r = basedata::goods::scopedRow(
        "select a.Matno,a.MatName,a.gg,a.colorid,a.unit,a.yy,a.season,coalesce(a.price,0) price from baseMats a, basemats_lb b "
        "where a.Matno = :matno and a.xiaolb = b.codeno",
        "b.codeno", matno);
    if (!r) return std::nullopt;
    return Goods{.matno = db::text(r->value("Matno")),
                 .matname = db::text(r->value("MatName")),
                 .gg = db::text(r->value("gg")),
                 .colorid = db::text(r->value("colorid")),
                 .unit = db::text(r->value("unit")),
                 .yy = db::text(r->value("yy")),
                 .season = db::text(r->value("season")),
                 .price = Fixed::fromVariant(r->value("price"))};
}

// Negative quantities stay in, as only zero is dropped; tagCount later takes their absolute value.
QList<TagLine> printable(const QList<TagLine>& lines)
{
    QList<TagLine> out;
    for (const TagLine& l : lines)
        if (!l.matno.trimmed().isEmpty() && !l.num.isZero()) out << l;
    return out;
}

QString dataFile() { return paths::inProgram("dp.db"); }

devices::LabelData labelData(const QList<TagLine>& printable)
{
    // The values of each row below must keep the order of these column names, as they are matched
    // by position.
    devices::LabelData d{.table = "DP_data",
                         .columns = {"matno", "matname", "gg", "Colorid", "unit", "YY", "season", "Price", "num"}};
    for (const TagLine& l : printable)
        d.rows << QStringList{l.matno.trimmed(),   l.matname.trimmed(), l.gg.trimmed(),
                              l.colorid.trimmed(), l.unit.trimmed(),    l.yy.trimmed(),
                              l.season.trimmed(),  numberText(l.price), numberText(l.num)};
    return d;
}

QString mergeFile() { return paths::inProgram("dp.csv"); }

devices::LabelData mergeData(const QList<TagLine>& printable)
{
    // labelData makes one row per line, so lines.rows[i] belongs to printable[i]. A line with
    // quantity 3 gives three equal rows, each still showing 3 in num.
    const devices::LabelData lines = labelData(printable);
    devices::LabelData d{.table = lines.table, .columns = lines.columns};
    for (int i = 0; i < printable.size(); ++i)
        for (qint64 n = tagCount(printable[i]); n > 0; --n) d.rows << lines.rows[i];
    return d;
}

QString outputFile(devices::LabelMode mode)
{
    return paths::inProgram(mode == devices::LabelMode::Preview ? "dp_preview.pdf" : "dp_print.pdf");
}

// Delete and insert alternate line by line, so when a code stands on two lines the later line's
// delete removes the earlier line's row and one row remains. The statements must stay in this
// order and run in one transaction.
QList<db::Stmt> historyStatements(const QList<TagLine>& printable)
{
    QList<db::Stmt> out;
    for (const TagLine& l : printable) {
        const db::Params p{{"matno", l.matno.trimmed()},   {"matname", l.matname.trimmed()},
                           {"gg", l.gg.trimmed()},         {"colorid", l.colorid.trimmed()},
                           {"unit", l.unit.trimmed()},     {"yy", l.yy.trimmed()},
                           {"season", l.season.trimmed()}, {"price", QVariant::fromValue(l.price)},
                           {"num", QVariant::fromValue(l.num)}};
        out << db::Stmt{"delete from DP_data_bak where matno = :matno", {{"matno", l.matno.trimmed()}}};
        out << db::Stmt{"insert into DP_data_bak(matno,matname,gg,Colorid,unit,YY,season,Price,num) "
                        "values(:matno,:matname,:gg,:colorid,:unit,:yy,:season,:price,:num)",
                        p};
    }
    return out;
}

Outcome print(const QList<TagLine>& lines, const QString& templateFile, devices::LabelMode mode)
{
    if (templateFile.trimmed().isEmpty()) return {.kind = Outcome::NoTemplate, .message = "请先选择吊牌标签！"};
    const QList<TagLine> tags = printable(lines);
    // An empty name marks a code for which no goods were found. The outcome carries l.line, the
    // grid line, because positions in tags shift once printable has dropped lines.
    for (const TagLine& l : tags)
        if (l.matname.trimmed().isEmpty())
            return {.kind = Outcome::MissingName, .line = l.line, .message = "该编码不存在,请重新输入"};
    // The total is checked before any file is written, since dp.csv gets a row for each tag.
    // Exactly 10000 tags still pass.
    qint64 total = 0;
    for (const TagLine& l : tags) total += tagCount(l);
    if (total > MaxTags)
        return {.kind = Outcome::FileFailed, .message = QStringLiteral("吊牌张数过多(%1 张),一次最多打印 %2 张,请分批打印!").arg(total).arg(MaxTags)};
    try {
        // Written even when no line prints, so that the files do not keep the rows of the job
        // before; the return for empty tags therefore has to come after this block.
        devices::writeLabelData(dataFile(), labelData(tags));
        devices::writeMergeFile(mergeFile(), mergeData(tags));
    } catch (const devices::DeviceError& e) {
        return {.kind = Outcome::FileFailed, .message = "吊牌数据文件写入失败!(" + e.message() + ")"};
    }
    if (tags.isEmpty()) return {.kind = Outcome::Emptied};
    const devices::LabelJob labels = job(mode, templateFile);
    QString why;
    if (!devices::runLabelProgram(labels, LabelTimeoutMs, &why))
        return {.kind = Outcome::NotStarted, .message = kProgramFailed.arg(why)};
    if (mode == devices::LabelMode::Preview) {
        if (!office::openDocument(labels.outputFile))
            return {.kind = Outcome::NotPrinted,
                    .message = QStringLiteral("吊牌已生成在 %1,但没有可以显示它的程序!").arg(labels.outputFile)};
    } else {
        // The print command is read from the settings file at each print, unlike the label
        // program's path, which comes from the session.
        const QString command = devices::readLabelSettings(paths::inBin(core::session().UserPath.SysDataIni)).printCommand;
        if (!devices::printFile(command, labels.outputFile, PrintTimeoutMs, &why))
            return {.kind = Outcome::NotPrinted,
                    .message = QStringLiteral("吊牌打印失败,请检查打印机和系统设置中的打印命令 DpPrint!(%1)").arg(why)};
    }
    // By now the tags are printed or shown, and a preview that opened is recorded as well. A
    // failure here has its own kind so that the operator is not told the printing failed.
    try {
        db::runInTransaction(historyStatements(tags));
    } catch (const db::DbError& e) {
        return {.kind = Outcome::HistoryFailed, .message = " 数据存贮错误!(" + e.message() + ")"};
    }
    return {.kind = Outcome::Printed};
}

std::optional<QString> design(const QString& templateFile)
{
    // A blank template starts nothing and gives no message either, so an empty result does not
    // prove that the program is running.
    if (templateFile.trimmed().isEmpty()) return std::nullopt;
    QString why;
    if (devices::startLabelProgram(job(devices::LabelMode::Design, templateFile), &why)) return std::nullopt;
    return "标签打印程序无法启动,请检查系统设置中的标签程序!(" + why + ")";
}

db::Stmt labelsStatement() { return {"select Bq_name,Bq_wjmc,ord from DP_Bq order by ord", {}}; }

std::optional<core::Refusal> checkLabel(const QString& name, const QString& file)
{
    if (name.trimmed().isEmpty()) return core::Refusal{.message = "标签名为空，不能存盘！", .field = LabelName};
    if (file.trimmed().isEmpty()) return core::Refusal{.message = "模板名为空，不能存盘！", .field = LabelFile};
    return std::nullopt;
}

void saveLabel(const QString& ord, const QString& name, const QString& file)
{
    db::Params p{{"name", name.trimmed()}, {"file", file.trimmed()}};
    // A blank key means a new label; the insert leaves ord out, and the key is bound only for the
    // update.
    if (ord.trimmed().isEmpty()) {
        db::runInTransaction({{"insert into DP_Bq(Bq_name,Bq_wjmc) values(:name,:file)", p}});
        return;
    }
    p.insert("ord", ord.trimmed().toInt());
    db::runInTransaction({db::affectingRow({"update DP_Bq set Bq_name=:name, Bq_wjmc=:file where ord=:ord", p})});
}

void deleteLabel(const QString& ord)
{
    db::runInTransaction({db::affectingRow({"delete from DP_Bq where ord=:ord", {{"ord", ord.trimmed().toInt()}}})});
}

}

#include "db/schema/Schema.h"

namespace schema {
namespace {

// The party columns after the surrogate key, in the order the party windows write them; the
// change log repeats them without the table's rules, so that a delete's row stays empty.
struct Column {
    const char* name;
    const char* type;
    const char* rule = "";  // BaseCounter only
};
const Column kPartyColumns[] = {
    {"CounterNo", "{TEXT}", "NOT NULL"}, {"CounterName", "{TEXT}"}, {"code", "{TEXT}"}, {"Quyu", "{TEXT}"},
    {"Lb", "{TEXT}"}, {"D_Level", "{TEXT}"}, {"BDate", "{DATE}"}, {"Edate", "{DATE}"}, {"Address", "{TEXT}"},
    {"Tel", "{TEXT}"}, {"quota", "{NUM}", "DEFAULT 0"}, {"gdno", "{TEXT}"}, {"gdname", "{TEXT}"},
    {"shno", "{TEXT}"}, {"shname", "{TEXT}"}, {"payment", "{TEXT}"}, {"delivery", "{TEXT}"},
    {"psDate", "{TEXT}"}, {"setMealno", "{TEXT}"}, {"setMealName", "{TEXT}"},
    {"setMealHjsl", "{NUM}", "DEFAULT 0"}, {"setMealHjje", "{NUM}", "DEFAULT 0"}, {"Cardid", "{TEXT}"},
    {"Remark", "{TEXT}"}, {"Static", "{TEXT}", "NOT NULL DEFAULT '0'"}, {"Stype", "{TEXT}", "NOT NULL"},
    {"flag", "{TEXT}", "NOT NULL DEFAULT '0'"}, {"mark", "{INT}", "NOT NULL DEFAULT 0"},
    {"discount", "{NUM}", "DEFAULT 1"}, {"Dingjin", "{NUM}", "DEFAULT 0"}, {"Manager", "{TEXT}"},
    {"Area", "{NUM}"}, {"crdate", "{DATETIME}", "DEFAULT {NOW}"}, {"Cldate", "{DATE}"}, {"qd_no", "{TEXT}"},
    {"ht_no", "{TEXT}"}, {"Fkno", "{TEXT}"}, {"FkName", "{TEXT}"},
};

}

QString partyColumns(bool withRules)
{
    QStringList out;
    for (const Column& c : kPartyColumns) {
        QString col = QString::fromLatin1(c.name) + " " + QString::fromLatin1(c.type);
        if (withRules && *c.rule) col += " " + QString::fromLatin1(c.rule);
        out << col;
    }
    return out.join(", ");
}

namespace {

// Every party (sites "1" to "3", members "4", settlement customers "5") in one table, its code
// unique over all kinds; the lists and choosers select by Stype. The code, the kind and the
// flags are what every reader relies on, so only they are required.
Part partiesSchema()
{
    Part p;
    p.tables << Table{"BaseCounter", "ord {ID}, " + partyColumns(true),
                      {"CREATE UNIQUE INDEX ux_basecounter_no ON BaseCounter(CounterNo)",
                       "CREATE INDEX ix_basecounter_stype ON BaseCounter(Stype)",
                       "CREATE INDEX ix_basecounter_quyu ON BaseCounter(Quyu)"},
                      {}};

    // The rows around a party, tied to it by its code.
    p.tables << Table{"basecounter_SetMeal",
                      "ord {ID}, counterno {TEXT} NOT NULL, flag {INT} NOT NULL DEFAULT 0, matno {TEXT}, "
                      "matname {TEXT}, gg {TEXT}, colorid {TEXT} DEFAULT '', zunit {TEXT}, unit {TEXT}, "
                      "hsl {NUM} DEFAULT 1, price {NUM} DEFAULT 0, discount {NUM} DEFAULT 100, num {NUM} DEFAULT 0, "
                      "hsnum {NUM} DEFAULT 0, zkmoney {NUM} DEFAULT 0, almoney {NUM} DEFAULT 0, "
                      "cbprice {NUM} DEFAULT 0, remark {TEXT}",
                      {"CREATE INDEX ix_basecounter_setmeal_no ON basecounter_SetMeal(counterno)"}, {}};
    p.tables << Table{"basecounter_psDate",
                      "ord {ID}, counterno {TEXT} NOT NULL, psDay {INT} NOT NULL, psIs {INT} NOT NULL DEFAULT 0, "
                      "Remark {TEXT}",
                      {"CREATE UNIQUE INDEX ux_basecounter_psdate ON basecounter_psDate(counterno, psDay)"}, {}};
    p.tables << Table{"basecounter_lxfs",
                      "ord {ID}, counterno {TEXT} NOT NULL, LxMan {TEXT}, Post {TEXT}, LxTel {TEXT}, LxEmail {TEXT}, "
                      "Remark {TEXT}",
                      {"CREATE INDEX ix_basecounter_lxfs_no ON basecounter_lxfs(counterno)"}, {}};
    p.tables << Table{"basecounter_psDateSQ",
                      "ord {ID}, Lsh {TEXT}, orderDate {DATETIME}, counterno {TEXT} NOT NULL, countername {TEXT}, "
                      "BeginDT {DATE}, EndDT {DATE}, SqDay {INT} DEFAULT 0, Remarks {TEXT}, man_na {TEXT}, "
                      "manDate {DATETIME}, checkman_na {TEXT}, checkDate {DATETIME}, Flag {INT} NOT NULL DEFAULT 0, "
                      "man {TEXT} DEFAULT '', checkman {TEXT} DEFAULT '', mark {INT} NOT NULL DEFAULT 0, "
                      "tflag {INT} NOT NULL DEFAULT 0, tmark {INT} NOT NULL DEFAULT 0, isprint {INT} DEFAULT 0, "
                      "ZDiscount {NUM} DEFAULT 0, AttemptKey {TEXT}",
                      {"CREATE INDEX ix_basecounter_psdatesq_no ON basecounter_psDateSQ(counterno)",
                       "CREATE UNIQUE INDEX ux_basecounter_psdatesq_attempt ON basecounter_psDateSQ(AttemptKey)",
                       "CREATE UNIQUE INDEX ux_basecounter_psdatesq ON basecounter_psDateSQ(Lsh)"}, {}};
    p.tables << Table{"basecounter_xm",
                      "ord {ID}, counterno {TEXT} NOT NULL, XM_no {TEXT} NOT NULL, XM_name {TEXT}, GG {TEXT}, "
                      "Unit {TEXT}, price {NUM} DEFAULT 0, istj {INT} NOT NULL DEFAULT 0, zk {NUM} DEFAULT 100, "
                      "dj {NUM} DEFAULT 0, flag {INT} NOT NULL DEFAULT 0, sort {INT} DEFAULT 0, Remark {TEXT}, "
                      "JF {NUM} DEFAULT 0",
                      {"CREATE UNIQUE INDEX ux_basecounter_xm ON basecounter_xm(counterno, XM_no)"}, {}};
    p.tables << Table{"basecounter_ht", "ord {ID}, counterno {TEXT} NOT NULL",
                      {"CREATE INDEX ix_basecounter_ht_no ON basecounter_ht(counterno)"}, {}};

    // A copy of the party row at every save, and a row with only the operator, the operation
    // and the code at every delete: nothing in it is required.
    p.tables << Table{"baseCounterLog",
                      "ord {ID}, " + partyColumns(false)
                          + ", Emp_code {TEXT}, Emp_name {TEXT}, Oper {TEXT}, Formname {TEXT}, dt {DATETIME} DEFAULT {NOW}",
                      {"CREATE INDEX ix_basecounterlog_no ON baseCounterLog(CounterNo)"}, {}};

    p.views << View{"v_baseCounter",
                    "SELECT a.*, CASE WHEN a.Static = '1' THEN '√' ELSE '' END AS Static_na FROM BaseCounter a"};
    return p;
}
}
QR_SCHEMA_PART(230, partiesSchema);
}

#include "db/schema/DeskAccess.h"
#include "platform/db/Db.h"
#include <QHash>
#include <QMap>

namespace schema {

// Every table and function of the schema. A table or function added later goes in here with
// what the desks may do with it; one left out is the owner's alone (and the catalog test says so).
const QList<DeskAccess>& deskAccess()
{
    static const QList<DeskAccess> list{
    {"adjustwagedt", Desk::Rows},
    {"adjustwagemt", Desk::Rows},
    {"base_sdset", Desk::Rows},
    {"basecode", Desk::Rows},
    {"basecounter", Desk::Rows},
    {"basecounter_gz", Desk::Rows},
    {"basecounter_gzlog", Desk::Rows},
    {"basecounter_ht", Desk::Rows},
    {"basecounter_jzday", Desk::Rows},
    {"basecounter_lxfs", Desk::Rows},
    {"basecounter_psdate", Desk::Rows},
    {"basecounter_psdatesq", Desk::Rows},
    {"basecounter_setmeal", Desk::Rows},
    {"basecounter_xm", Desk::Rows},
    {"basecounter_zzd", Desk::Rows},
    {"basecounterlb", Desk::Rows},
    {"basecounterlevel", Desk::Rows},
    {"basecounterlog", Desk::Rows},
    {"basedelivery", Desk::Rows},
    {"basedept", Desk::Rows},
    {"baseemployee", Desk::Rows},
    {"baseemployee_edu", Desk::Rows},
    {"baseemployee_home", Desk::Rows},
    {"baseemployee_lz", Desk::Rows},
    {"baseemployee_photo", Desk::Rows},
    {"baseemployee_work", Desk::Rows},
    {"baseemployee_zj", Desk::Rows},
    {"basefy", Desk::Rows},
    {"basejies", Desk::Rows},
    {"basemats", Desk::Rows},
    {"basemats_cust", Desk::Rows},
    {"basemats_lb", Desk::Rows},
    {"basemats_unit", Desk::Rows},
    {"basepayment", Desk::Rows},
    {"basequyu", Desk::Rows},
    {"baseremark", Desk::Rows},
    {"basesetmealmb", Desk::Rows},
    {"basesghmt", Desk::Rows},
    {"basesizes", Desk::Rows},
    {"basestore", Desk::Rows},
    {"basestorelb", Desk::Rows},
    {"basesupplier", Desk::Rows},
    {"basesupplierlb", Desk::Rows},
    {"basesupplierlevel", Desk::Rows},
    {"baseunit", Desk::Rows},
    {"baseunitmb", Desk::Rows},
    {"cust_fydt", Desk::Rows},
    {"cust_fydt_gz", Desk::Rows},
    {"cust_imoney", Desk::Rows},
    {"cust_imoney_gz", Desk::Rows},
    {"dict_employee", Desk::Read, {"emp_pwd"}},   // the operators: no hash; a renamed employee follows by qr_emp_rename
    {"dp_bq", Desk::Rows},
    {"dp_data_bak", Desk::Rows},
    {"emptraindt", Desk::Rows},
    {"emptrainmt", Desk::Rows},
    {"goods_lqdt", Desk::Rows},
    {"goods_lqmt", Desk::Rows},
    {"lp_counter", Desk::Rows},
    {"lp_ffdt", Desk::Rows},
    {"lp_ffmt", Desk::Rows},
    {"lp_hsdt", Desk::Rows},
    {"lp_hsmt", Desk::Rows},
    {"lp_info", Desk::Rows},
    {"lp_lb", Desk::Rows},
    {"lp_rkdt", Desk::Rows},
    {"lp_rkmt", Desk::Rows},
    {"lp_sydt", Desk::Rows},
    {"lp_symt", Desk::Rows},
    {"lp_thdt", Desk::Rows},
    {"lp_thmt", Desk::Rows},
    {"lp_zgsydt", Desk::Rows},
    {"lp_zgsymt", Desk::Rows},
    {"lzhtdt", Desk::Rows},
    {"lzhtmt", Desk::Rows},
    {"mat_cgdt", Desk::Rows},
    {"mat_cgmt", Desk::Rows},
    {"mat_jzdt", Desk::Read},         // carry-overs: made and undone on the owner's computer
    {"mat_jzmt", Desk::Read},
    {"mat_kc", Desk::Rows},
    {"mat_kctzdt", Desk::Rows},
    {"mat_kctzmt", Desk::Rows},
    {"mat_kcreposted", Desk::Read},
    {"mat_lldt", Desk::Rows},
    {"mat_llmt", Desk::Rows},
    {"mat_pddt", Desk::Rows},
    {"mat_pdmt", Desk::Rows},
    {"mat_rkdt", Desk::Rows},
    {"mat_rkmt", Desk::Rows},
    {"mat_sqdt", Desk::Rows},
    {"mat_sqmt", Desk::Rows},
    {"mat_sydt", Desk::Rows},
    {"mat_symt", Desk::Rows},
    {"mat_thdt", Desk::Rows},
    {"mat_thmt", Desk::Rows},
    {"mat_tldt", Desk::Rows},
    {"mat_tlmt", Desk::Rows},
    {"mat_xchudt", Desk::Rows},
    {"mat_xchumt", Desk::Rows},
    {"mat_xthdt", Desk::Rows},
    {"mat_xthmt", Desk::Rows},
    {"mat_ykdt", Desk::Rows},
    {"mat_ykmt", Desk::Rows},
    {"modules", Desk::Read},           // the menu
    {"oper_brand", Desk::Read},        // rights and data scope
    {"oper_counter", Desk::Read},
    {"oper_fhlx", Desk::Read},
    {"oper_lshdt", Desk::Read},
    {"oper_matlb", Desk::Read},
    {"operator", Desk::Read},
    {"pos_nobill", Desk::Rows},       // money taken for a bill the server never stored
    {"qr_schema", Desk::Read},         // the version
    {"removedt", Desk::Rows},
    {"removemt", Desk::Rows},
    {"returnyjdt", Desk::Rows},
    {"returnyjmt", Desk::Rows},
    {"sup_fydt", Desk::Rows},
    {"sup_imoney", Desk::Rows},
    {"sys_codeno", Desk::Read},       // counters: drawn by qr_code_draw, qr_key_draw, qr_serial_draw
    {"sys_keyid", Desk::Read},
    {"sys_serialno", Desk::Read},
    {"t_operlog", Desk::Append},       // the operation log: new rows only
    {"tryclockdt", Desk::Rows},
    {"tryclockmt", Desk::Rows},
    {"violatedt", Desk::Rows},
    {"violatemt", Desk::Rows},
    // The PIN's hash is the server's alone; money, points and the replaced card move only with
    // their ledger row, through the qr_card_* functions.
    {"vip_cardinfo", Desk::Rows, {"card_pwd"}, {}, {},
     {"cardvalue", "sjjf", "totaljf", "returnjf", "initjf", "lscard_id"}},
    {"vip_cardledger", Desk::Read},
    {"vip_cardinfolog", Desk::Rows},
    {"vip_cz", Desk::Rows},
    {"vip_jfhgdt", Desk::Rows},
    {"vip_jfhgmt", Desk::Rows},
    {"vip_jzdt", Desk::Rows},
    {"vip_jzmt", Desk::Rows},
    {"vip_lb", Desk::Rows},
    {"vip_set", Desk::Rows},
    {"xm_info", Desk::Rows},
    {"xm_lb", Desk::Rows},

        {"getdate", Desk::Call},
        // Passwords proven at the server: a one-time challenge and its answer, for operators and
        // cards; the counts and the challenges are the owner's alone.
        {"qr_pwd_challenge", Desk::Call},
        {"qr_pwd_answer", Desk::Call},
        {"qr_pwd_check", Desk::Call},
        {"qr_pwd_change", Desk::Call},
        {"qr_card_challenge", Desk::Call},
        {"qr_card_answer", Desk::Call},
        {"qr_card_check", Desk::Call},
        {"qr_card_has_pwd", Desk::Call},
        {"qr_card_pwd_move", Desk::Owner},   // a replacement moves the PIN through qr_card_replace
        {"qr_pwd_set_key", Desk::Call},
        {"qr_hmac", Desk::Owner},
        {"qr_xor", Desk::Owner},
        {"qr_b64", Desk::Owner},
        {"qr_pwd_hash", Desk::Owner},
        {"qr_pwd_session", Desk::Owner},
        {"qr_pwd_stored", Desk::Owner},
        {"qr_pwd_wait", Desk::Owner},
        {"qr_pwd_ask", Desk::Owner},
        {"qr_pwd_reply", Desk::Owner},
        {"qr_pwd_told", Desk::Owner},
        {"qr_pwd_settle", Desk::Owner},
        {"qr_pwd_settle_row", Desk::Owner},
        {"qr_pwd_try", Desk::Owner},
        {"qr_pwd_count", Desk::Owner},
        {"qr_pwd_asker", Desk::Owner},
        {"qr_pwd_setkey", Desk::Owner},
        {"qr_pwd_login", Desk::Owner},        // the operator a session proved, for what it does in his name
        {"qr_pwd_operator", Desk::Owner},
        {"qr_pwd_try_id_seq", Desk::Owner},   // sequences: no numbers for a desk
        {"t_operlog_ord_seq", Desk::Owner},   // the log's numbers, drawn by its column's own default
        {"qr_operlog_stamp", Desk::Owner},    // triggers: the log row's time and role, the closed months
        {"qr_period_closed", Desk::Owner},
        {"qr_period_lock_head", Desk::Owner},
        {"qr_period_lock_line", Desk::Owner},
        {"qr_codeno_width", Desk::Owner},     // triggers: counters within their digits, goods and
        {"qr_goods_kept", Desk::Owner},       // warehouses a closed month names
        {"qr_store_kept", Desk::Owner},
        {"qr_emp_rename", Desk::Call},        // an employee's new name into his account, no other right on the row
        {"qr_month_closed", Desk::Call},      // the audits' month lock, waiting for a carry-over being written
        {"qr_code_draw", Desk::Call},         // numbers drawn, never written by a desk
        {"qr_key_draw", Desk::Call},
        {"qr_serial_draw", Desk::Call},
        {"qr_card_move", Desk::Call},         // a card's money, PIN and replacement, each with its ledger row
        {"qr_card_pwd_set", Desk::Call},
        {"qr_card_issue", Desk::Call},
        {"qr_card_replace", Desk::Call},
        {"qr_card_right", Desk::Owner},
        {"qr_card_clerk", Desk::Owner},       // the operators each role proved
        {"qr_card_clerk_seen", Desk::Owner},
        {"qr_adjustment_kept", Desk::Owner},  // trigger: a stock value adjustment stays where it was filed
        {"qr_xact_lock", Desk::Call},         // advisory locks, a bounded number per session
        {"qr_try_xact_lock", Desk::Call},
        {"qr_lock_room", Desk::Owner},
    };
    return list;
}

QStringList tableRights(Desk access)
{
    switch (access) {
    case Desk::Rows: return {"SELECT", "INSERT", "UPDATE", "DELETE"};
    case Desk::Read: return {"SELECT"};
    case Desk::Append: return {"SELECT", "INSERT"};
    case Desk::Call:
    case Desk::Owner: break;
    }
    return {};
}

namespace {

QString quoted(const QString& name) { return '"' + QString(name).replace('"', "\"\"") + '"'; }

const QString kSchema = QStringLiteral("public");

// The schema's own functions (not an extension's), each with its argument types.
QList<std::pair<QString, QString>> functions()
{
    QList<std::pair<QString, QString>> out;
    for (const QSqlRecord& r : db::records(
             "select p.proname, p.oid::regprocedure::text from pg_proc p "
             "where p.pronamespace = cast(:s as regnamespace) and not exists (select 1 from pg_depend d "
             "where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e') order by 1, 2",
             {{"s", kSchema}}))
        out.append({db::text(r.value(0)), db::text(r.value(1))});
    return out;
}

// The schema's relations of the kinds given (pg_class.relkind), by name.
QStringList relations(const QString& kinds)
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select c.relname from pg_class c where c.relnamespace = cast(:s as regnamespace) "
                                           "and strpos(:k, c.relkind::text) > 0 order by 1",
                                           {{"s", kSchema}, {"k", kinds}}))
        out << db::text(r.value(0));
    return out;
}

QStringList columnsOf(const QString& table)
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select column_name from information_schema.columns "
                                           "where table_schema = :s and table_name = :t order by ordinal_position",
                                           {{"s", kSchema}, {"t", table}}))
        out << db::text(r.value(0));
    return out;
}

QString quotedList(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names) q << quoted(n);
    return q.join(", ");
}

} // namespace

QStringList deskGrants(const QString& role)
{
    const QString r = quoted(role);
    const QString on = " IN SCHEMA " + kSchema;
    QStringList out{"GRANT CONNECT, TEMPORARY ON DATABASE " + quoted(db::text(db::scalar("select current_database()")))
                        + " TO " + r,
                    "GRANT USAGE ON SCHEMA " + kSchema + " TO " + r,
                    // A function a desk made there could be taken for the one a statement means
                    // (a closer match of its arguments): no one but the owner makes objects there.
                    // A database made before PostgreSQL 15, or by hand, gave everyone that right.
                    "REVOKE CREATE ON SCHEMA " + kSchema + " FROM PUBLIC",
                    "REVOKE CREATE ON SCHEMA " + kSchema + " FROM " + r,
                    // Rights of new objects come from the list, after the upgrade that makes them.
                    "ALTER DEFAULT PRIVILEGES" + on + " REVOKE ALL ON TABLES FROM " + r,
                    "ALTER DEFAULT PRIVILEGES" + on + " REVOKE ALL ON SEQUENCES FROM " + r,
                    "ALTER DEFAULT PRIVILEGES" + on + " REVOKE ALL ON FUNCTIONS FROM " + r,
                    "REVOKE ALL ON ALL TABLES" + on + " FROM " + r,
                    "REVOKE ALL ON ALL SEQUENCES" + on + " FROM " + r};
    const QList<std::pair<QString, QString>> fns = functions();
    for (const auto& f : fns) out << "REVOKE ALL ON FUNCTION " + f.second + " FROM " + r;

    QHash<QString, DeskAccess> listed;
    for (const DeskAccess& a : deskAccess()) listed.insert(a.name, a);
    QMap<Desk, QStringList> whole;   // tables granted whole, by class
    for (const QString& t : relations("rp")) {
        const auto it = listed.constFind(t);
        if (it == listed.constEnd()) continue;
        const DeskAccess& a = *it;
        if (!a.updated.isEmpty()) out << "GRANT UPDATE (" + quotedList(a.updated) + ") ON " + quoted(t) + " TO " + r;
        if (a.hidden.isEmpty() && a.unread.isEmpty() && a.unwritten.isEmpty()) {
            whole[a.access] << t;
            continue;
        }
        // Column by column: the hidden ones get nothing, the unread ones are written only, the
        // unwritten ones read only.
        QStringList shown = columnsOf(t);
        for (const QString& h : a.hidden) shown.removeAll(h);
        QStringList read = shown, written = shown;
        for (const QString& u : a.unread) read.removeAll(u);
        for (const QString& u : a.unwritten) written.removeAll(u);
        for (const QString& right : tableRights(a.access))
            out << (right == "DELETE" ? "GRANT DELETE ON " + quoted(t)
                                      : "GRANT " + right + " (" + quotedList(right == "SELECT" ? read : written) + ") ON " + quoted(t))
                    + " TO " + r;
    }
    for (const Desk d : {Desk::Rows, Desk::Read, Desk::Append})
        if (!whole[d].isEmpty()) out << "GRANT " + tableRights(d).join(", ") + " ON " + quotedList(whole[d]) + " TO " + r;
    if (const QStringList views = relations("vm"); !views.isEmpty())
        out << "GRANT SELECT ON " + quotedList(views) + " TO " + r;
    out << "GRANT USAGE ON ALL SEQUENCES" + on + " TO " + r;
    for (const QString& q : relations("S")) {
        const auto it = listed.constFind(q);
        if (it != listed.constEnd() && it->access == Desk::Owner) out << "REVOKE ALL ON SEQUENCE " + quoted(q) + " FROM " + r;
    }
    for (const auto& f : fns) {
        const auto it = listed.constFind(f.first);
        if (it != listed.constEnd() && it->access == Desk::Call) out << "GRANT EXECUTE ON FUNCTION " + f.second + " TO " + r;
    }
    return out;
}

QStringList deskRoles()
{
    QStringList out;
    for (const QSqlRecord& r : db::records(
             "select distinct g.rolname from pg_database d cross join lateral aclexplode(d.datacl) a "
             "join pg_roles g on g.oid = a.grantee "
             "where d.datname = current_database() and a.privilege_type = 'CONNECT' and a.grantee <> d.datdba "
             "and g.rolname <> current_user and not g.rolsuper "
             "and not exists (select 1 from pg_class c where c.relowner = g.oid and c.relnamespace = cast(:s as regnamespace)) "
             "order by 1",
             {{"s", kSchema}}))
        out << db::text(r.value(0));
    return out;
}

QString withholdCatalog()
{
    // Granted to everyone by the server, and revocable only by a superuser (per database): the
    // owner keeps the locks for his own sessions and the schema's functions.
    return "DO $d$ DECLARE f regprocedure; o name; BEGIN"
           " IF NOT (SELECT r.rolsuper FROM pg_roles r WHERE r.rolname = current_user) THEN RETURN; END IF;"
           " SELECT pg_get_userbyid(c.relowner) INTO o FROM pg_class c WHERE c.oid = to_regclass('" + kSchema + ".qr_schema');"
           " FOR f IN SELECT p.oid::regprocedure FROM pg_proc p WHERE p.pronamespace = 'pg_catalog'::regnamespace"
           "  AND (p.proname ~ '^pg_(try_)?advisory_(xact_)?lock(_shared)?$'"
           "   OR p.proname IN ('lo_creat', 'lo_create', 'lo_from_bytea', 'lo_import')) LOOP"
           "  EXECUTE format('REVOKE EXECUTE ON FUNCTION %s FROM PUBLIC', f);"
           "  IF o IS NOT NULL AND CAST(f AS text) LIKE 'pg_%' THEN EXECUTE format('GRANT EXECUTE ON FUNCTION %s TO %I', f, o); END IF;"
           " END LOOP; END $d$";
}

void grantDesks()
{
    if (db::engine() != db::Engine::PostgreSQL) return;
    db::execute(withholdCatalog());
    for (const QString& role : deskRoles())
        for (const QString& grant : deskGrants(role)) db::execute(grant);
}

} // namespace schema

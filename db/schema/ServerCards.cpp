#include "db/schema/Schema.h"

namespace schema {

// A card's stored value, points, PIN and replacement change only through these functions: the
// desks hold no right to write those columns. Each function checks the right of the operator
// whose login the server last proved for the calling login role (the owner's role is the
// owner's: it writes the tables anyway), or the card's own PIN proven in this session, and writes
// the card's ledger row (Vip_CardLedger) in the same statement as the change.

namespace {
const QString kCardDefiner = " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS ";

// The windows whose grant allows each kind of change.
QString windowsOf(const QString& kind)
{
    if (kind == QLatin1String("sale"))
        return "'TfrmMat_XchuPos','TfrmVip_jzPos','TfrmMat_xchuPosQry','TfrmVip_JzQry'";
    if (kind == QLatin1String("recharge")) return "'TfrmVip_CZ'";
    if (kind == QLatin1String("redeem")) return "'TfrmVIP_JFHGmt'";
    if (kind == QLatin1String("issue")) return "'TfrmVip_FK'";
    if (kind == QLatin1String("replace")) return "'TfrmVip_BK'";
    return "'TfrmVip_Cardinfo','TfrmVip_FK'";   // pwd
}
}

QStringList cardFunctions()
{
    return {"qr_card_move(citext, numeric, numeric, numeric, numeric, numeric, integer, text, text)",
            "qr_card_pwd_set(citext, text)", "qr_card_issue(citext, text)", "qr_card_replace(citext, citext)"};
}

QStringList cardStatements()
{
    QStringList out;
    // The operators each login role proved at the server, and when: those working at that desk.
    out << "CREATE TABLE IF NOT EXISTS qr_card_clerk (asker name NOT NULL, emp_code citext NOT NULL,"
           " proven timestamptz NOT NULL, PRIMARY KEY (asker, emp_code))"
        << "REVOKE ALL ON qr_card_clerk FROM PUBLIC"
        << "CREATE OR REPLACE FUNCTION qr_card_clerk_seen() RETURNS trigger" + kCardDefiner +
               "$f$ BEGIN INSERT INTO qr_card_clerk AS c (asker, emp_code, proven) VALUES (NEW.asker, NEW.who, clock_timestamp())"
               " ON CONFLICT (asker, emp_code) DO UPDATE SET proven = EXCLUDED.proven;"
               " RETURN NULL; END $f$"
        << "CREATE OR REPLACE TRIGGER tr_qr_pwd_try_clerk AFTER UPDATE OF proven ON qr_pwd_try FOR EACH ROW"
           " WHEN (NEW.proven AND NOT OLD.proven AND NEW.kind = 'E') EXECUTE FUNCTION qr_card_clerk_seen()";
    QString cases;
    for (const char* k : {"sale", "recharge", "redeem", "issue", "replace", "pwd"})
        cases += QStringLiteral(" WHEN '%1' THEN ARRAY[%2]").arg(QLatin1String(k), windowsOf(QLatin1String(k)));
    // Who may make this change at the calling role: the operator proven there within a working
    // day (the latest first) who holds the right, or the refusal in words.
    out << "CREATE OR REPLACE FUNCTION qr_card_right(kind text, card citext) RETURNS text" + kCardDefiner +
               "$f$ DECLARE who citext; frms text[]; BEGIN"
               " IF session_user = (SELECT pg_get_userbyid(c.relowner) FROM pg_class c WHERE c.oid = 'public.vip_cardinfo'::regclass)"
               "  OR (SELECT r.rolsuper FROM pg_roles r WHERE r.rolname = session_user) THEN"
               "  RETURN coalesce((SELECT CAST(c.emp_code AS text) FROM qr_card_clerk c WHERE c.asker = session_user"
               "   ORDER BY c.proven DESC LIMIT 1), ''); END IF;"
               " frms := CASE kind" + cases + " END;"
               " IF frms IS NULL THEN RAISE EXCEPTION '会员卡操作 % 不存在', kind USING ERRCODE = 'P0001'; END IF;"
               " SELECT c.emp_code INTO who FROM qr_card_clerk c WHERE c.asker = session_user"
               "  AND c.proven > clock_timestamp() - interval '16 hours' AND (lower(CAST(c.emp_code AS text)) = 'admin'"
               "  OR EXISTS (SELECT 1 FROM Operator o JOIN Modules m ON m.SN = o.SN WHERE o.Emp_Code = c.emp_code"
               "  AND o.syscode = '1' AND CAST(m.Frm_ID AS text) = ANY(frms))) ORDER BY c.proven DESC LIMIT 1;"
               " IF who IS NOT NULL THEN RETURN CAST(who AS text); END IF;"
               " SELECT c.emp_code INTO who FROM qr_card_clerk c WHERE c.asker = session_user"
               "  AND c.proven > clock_timestamp() - interval '16 hours' ORDER BY c.proven DESC LIMIT 1;"
               " IF kind = 'pwd' AND EXISTS (SELECT 1 FROM qr_pwd_try t WHERE t.pid = pg_backend_pid() AND t.asker = session_user"
               "  AND t.kind = 'C' AND t.who = card AND t.proven AND t.made > clock_timestamp() - interval '2 minutes') THEN"
               "  RETURN coalesce(CAST(who AS text), ''); END IF;"
               " IF who IS NULL THEN RAISE EXCEPTION '本机还没有操作员在服务器上登录,不能改动会员卡的余额、积分或密码: "
               "请重新登录后再做一次！' USING ERRCODE = 'P0001'; END IF;"
               " RAISE EXCEPTION '操作员 % 没有这项会员卡操作的权限,没有保存任何内容！', who USING ERRCODE = 'P0001'; END $f$";
    // Stored value and points: a sale or return (and its un-audit), a recharge, a redemption.
    // guard 0: the card as it is (taking back); 1: issued, nothing below zero; 2: the same, of a
    // member kind. Taking a bill back gives the card no more than the bill took from it.
    out << "CREATE OR REPLACE FUNCTION qr_card_move(card citext, dv numeric, dp numeric, de numeric, dr numeric,"
           " spent numeric, guard integer, kind text, doc text) RETURNS boolean" + kCardDefiner +
               "$f$ DECLARE who text; BEGIN"
               " IF kind NOT IN ('sale', 'recharge', 'redeem') THEN RAISE EXCEPTION '会员卡操作 % 不存在', kind USING ERRCODE = 'P0001'; END IF;"
               " who := qr_card_right(kind, card);"
               " IF kind = 'sale' AND guard = 0 AND dv > 0 AND NOT (session_user = (SELECT pg_get_userbyid(c.relowner)"
               "  FROM pg_class c WHERE c.oid = 'public.vip_cardinfo'::regclass) OR (SELECT r.rolsuper FROM pg_roles r WHERE r.rolname = session_user))"
               "  AND (SELECT coalesce(sum(l.value), 0) FROM Vip_CardLedger l WHERE l.card_id = card AND l.lsh = coalesce(doc, '')"
               "   AND l.kind = 'sale') + dv > 0.00005 THEN"
               "  RAISE EXCEPTION '单据 % 退回会员卡 % 的金额多于它从卡上扣的,没有保存任何内容！', doc, card USING ERRCODE = 'P0001'; END IF;"
               " UPDATE Vip_Cardinfo SET Cardvalue = Cardvalue + dv, SJjf = SJjf + dp, TotalJF = TotalJF + de, ReturnJF = ReturnJF + dr"
               "  WHERE card_id = card AND (guard = 0 OR (static = '2' AND Cardvalue + dv >= -0.00005 AND SJjf >= spent - 0.00005"
               "  AND SJjf + dp >= -0.00005 AND (guard = 1 OR stype IN ('1', '2', '3'))));"
               " IF NOT FOUND THEN RETURN false; END IF;"
               " INSERT INTO Vip_CardLedger(card_id, kind, lsh, value, points, earned, returned, man, dbuser, made)"
               "  VALUES (card, kind, coalesce(doc, ''), dv, dp, de, dr, who, CAST(session_user AS text), getdate());"
               " RETURN true; END $f$";
    // A PIN set anew (v: the string masked for this session; the table's trigger stores it).
    out << "CREATE OR REPLACE FUNCTION qr_card_pwd_set(card citext, v text) RETURNS boolean" + kCardDefiner +
               "$f$ DECLARE who text; BEGIN who := qr_card_right('pwd', card);"
               " UPDATE Vip_Cardinfo SET Card_pwd = v WHERE card_id = card;"
               " IF NOT FOUND THEN RETURN false; END IF;"
               " INSERT INTO Vip_CardLedger(card_id, kind, man, dbuser, made) VALUES (card, 'pwd', who, CAST(session_user AS text), getdate());"
               " RETURN true; END $f$";
    // The issue of a made or placed card: its first balance is its face value, its PIN the one
    // given (NULL: none). Called before the holder's data are written with status "2".
    out << "CREATE OR REPLACE FUNCTION qr_card_issue(card citext, v text) RETURNS boolean" + kCardDefiner +
               "$f$ DECLARE who text; got numeric; BEGIN who := qr_card_right('issue', card);"
               " UPDATE Vip_Cardinfo SET Cardvalue = CASE WHEN mandate IS NULL THEN coalesce(initje, 0) ELSE Cardvalue END,"
               "  Card_pwd = v WHERE card_id = card AND static IN ('0', '1') RETURNING Cardvalue INTO got;"
               " IF NOT FOUND THEN RETURN false; END IF;"
               " INSERT INTO Vip_CardLedger(card_id, kind, value, man, dbuser, made) VALUES (card, 'issue', got, who, CAST(session_user AS text), getdate());"
               " RETURN true; END $f$";
    // A lost card's money, points and PIN go to the made or placed card that replaces it, which
    // names it; the lost card keeps nothing. Called before the holder's data and statuses move.
    out << "CREATE OR REPLACE FUNCTION qr_card_replace(old_card citext, new_card citext) RETURNS boolean" + kCardDefiner +
               "$f$ DECLARE who text; o record; BEGIN who := qr_card_right('replace', new_card);"
               " IF old_card = new_card THEN RETURN false; END IF;"
               " PERFORM 1 FROM Vip_Cardinfo c WHERE c.card_id IN (old_card, new_card) ORDER BY c.card_id FOR NO KEY UPDATE;"
               " SELECT c.Cardvalue, c.SJjf, c.TotalJF, c.ReturnJF, c.InitJF, c.Card_pwd INTO o FROM Vip_Cardinfo c"
               "  WHERE c.card_id = old_card AND c.static = '3';"
               " IF NOT FOUND THEN RETURN false; END IF;"
               " UPDATE Vip_Cardinfo SET Cardvalue = o.Cardvalue, SJjf = o.SJjf, TotalJF = o.TotalJF, ReturnJF = o.ReturnJF,"
               "  InitJF = o.InitJF, Card_pwd = o.Card_pwd, lsCard_id = old_card WHERE card_id = new_card AND static IN ('0', '1');"
               " IF NOT FOUND THEN RETURN false; END IF;"
               " UPDATE Vip_Cardinfo SET Cardvalue = 0, SJjf = 0, TotalJF = 0, ReturnJF = 0, InitJF = 0, Card_pwd = NULL"
               "  WHERE card_id = old_card;"
               " INSERT INTO Vip_CardLedger(card_id, kind, lsh, value, points, earned, returned, man, dbuser, made) VALUES"
               "  (old_card, 'replace', new_card, -o.Cardvalue, -o.SJjf, -o.TotalJF, -o.ReturnJF, who, CAST(session_user AS text), getdate()),"
               "  (new_card, 'replace', old_card, o.Cardvalue, o.SJjf, o.TotalJF, o.ReturnJF, who, CAST(session_user AS text), getdate());"
               " RETURN true; END $f$";
    for (const QString& f : cardFunctions() + QStringList{"qr_card_right(text, citext)", "qr_card_clerk_seen()"})
        out << "REVOKE ALL ON FUNCTION " + f + " FROM PUBLIC";
    return out;
}

}

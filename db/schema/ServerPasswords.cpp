#include "db/schema/Schema.h"
#include "platform/db/Db.h"

namespace schema {

// How a password is proven at the server, for operators (kind 'E') and cards (kind 'C'). The
// stored Argon2id string ends in the key the password derives; it never leaves the server. A
// challenge hands out the salt and a random nonce bound to the asking session; the answer is
// HMAC-SHA256(key, nonce || 'proof'), good once. Every challenge is counted (and logged as a
// failure) before the answer is seen, and a right answer takes both back: a rollback can only
// keep a count. A nonce is spent by a session-level advisory lock, which no rollback undoes.

namespace {
const QString kHelper = " LANGUAGE plpgsql SET search_path = public, pg_temp AS ";
const QString kDefiner = " LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS ";
// The first key of the advisory lock that marks a session's nonces spent ("qrpw").
const QString kSpentLock = QStringLiteral("1903324279");
}

QStringList passwordTables() { return {"qr_pwd_nonce", "qr_pwd_misses"}; }
QString passwordSequence() { return QStringLiteral("qr_pwd_serial"); }

QStringList passwordFunctions()
{
    return {"qr_pwd_challenge(citext, text)", "qr_pwd_check(citext, text)", "qr_pwd_change(citext, text, text)",
            "qr_card_challenge(citext, text)", "qr_card_check(citext, text)", "qr_card_has_pwd(citext)",
            "qr_card_pwd_move(citext, citext)"};
}

QStringList passwordHelpers()
{
    return {"qr_hmac(bytea, bytea)", "qr_xor(bytea, bytea)", "qr_b64(text)", "qr_pwd_key(text)",
            "qr_pwd_wait(integer, timestamptz)", "qr_pwd_ask(char, citext, text)",
            "qr_pwd_prove(char, citext, text)", "qr_card_pwd_changed()"};
}

QStringList passwordStatements()
{
    QStringList out;
    out << "CREATE TABLE IF NOT EXISTS qr_pwd_misses (kind char(1) NOT NULL, who citext NOT NULL, "
           "tries integer NOT NULL DEFAULT 0, last_try timestamptz, PRIMARY KEY (kind, who))"
        << "CREATE TABLE IF NOT EXISTS qr_pwd_nonce (pid integer PRIMARY KEY, port integer, kind char(1) NOT NULL, "
           "who citext NOT NULL, secret bytea NOT NULL, serial integer NOT NULL, made timestamptz NOT NULL, "
           "made_by xid8 NOT NULL, logged integer)"
        << "CREATE SEQUENCE IF NOT EXISTS qr_pwd_serial AS integer NO CYCLE";
    // Core SQL only (sha256 since version 11): no extension the owner may lack.
    out << "CREATE OR REPLACE FUNCTION qr_hmac(k bytea, m bytea) RETURNS bytea" + kHelper +
               "$f$ DECLARE ki bytea; ko bytea; BEGIN"
               " IF length(k) > 64 THEN k := sha256(k); END IF;"
               " k := k || decode(repeat('00', 64 - length(k)), 'hex'); ki := k; ko := k;"
               " FOR i IN 0..63 LOOP ki := set_byte(ki, i, get_byte(k, i) # 54); ko := set_byte(ko, i, get_byte(k, i) # 92); END LOOP;"
               " RETURN sha256(ko || sha256(ki || m)); END $f$"
        << "CREATE OR REPLACE FUNCTION qr_xor(a bytea, b bytea) RETURNS bytea" + kHelper +
               "$f$ BEGIN IF length(a) <> length(b) THEN RETURN NULL; END IF;"
               " FOR i IN 0..length(a) - 1 LOOP a := set_byte(a, i, get_byte(a, i) # get_byte(b, i)); END LOOP;"
               " RETURN a; END $f$"
        << "CREATE OR REPLACE FUNCTION qr_b64(s text) RETURNS bytea" + kHelper +
               "$f$ BEGIN RETURN decode(s || repeat('=', (4 - length(s) % 4) % 4), 'base64'); END $f$"
        // The key at the end of a stored hash, as the desk derives it.
        << "CREATE OR REPLACE FUNCTION qr_pwd_key(h text) RETURNS bytea" + kHelper +
               "$f$ BEGIN IF h IS NULL OR h !~ '^\\$argon2id\\$[^$]+\\$[^$]+\\$[^$]+\\$[A-Za-z0-9+/]{43}$' THEN RETURN NULL; END IF;"
               " RETURN qr_b64(substring(h from '([^$]*)$')); END $f$"
        // Six tries are free (the program's own wait starts after four), then 5 s, 10 s … at
        // most 320 s after the last one.
        << "CREATE OR REPLACE FUNCTION qr_pwd_wait(tries integer, last_try timestamptz) RETURNS integer" + kHelper +
               "$f$ BEGIN IF tries < 6 OR last_try IS NULL THEN RETURN 0; END IF;"
               " RETURN greatest(0, ceil(extract(epoch FROM last_try - clock_timestamp())::float8 + 5 * 2 ^ least(tries - 6, 6)))::integer;"
               " END $f$";
    // A challenge: the salt and a nonce, or the wait (operators) or the lock (cards) that
    // refuses one. A refused try is logged too.
    out << "CREATE OR REPLACE FUNCTION qr_pwd_ask(k char, code citext, form text, OUT salt text, OUT nonce text, "
           "OUT misses integer, OUT wait integer) RETURNS record" + kHelper +
               "$f$ DECLARE h text; who_name text; m record; n bytea; logged integer; BEGIN"
               " DELETE FROM qr_pwd_nonce q WHERE q.made < clock_timestamp() - interval '2 minutes'"
               "  OR q.pid = pg_backend_pid() OR q.pid NOT IN (SELECT a.pid FROM pg_stat_activity a);"
               " IF k = 'E' THEN SELECT CAST(e.Emp_Pwd AS text), CAST(e.Emp_Name AS text) INTO h, who_name FROM dict_employee e WHERE e.Emp_Code = code;"
               " ELSE SELECT CAST(c.Card_pwd AS text), CAST(c.cd_name AS text) INTO h, who_name FROM vip_cardinfo c WHERE c.card_id = code; END IF;"
               " IF qr_pwd_key(h) IS NULL THEN misses := 0; wait := 0; RETURN; END IF;"
               " SELECT q.tries, q.last_try INTO m FROM qr_pwd_misses q WHERE q.kind = k AND q.who = code;"
               " misses := coalesce(m.tries, 0);"
               " wait := CASE WHEN k = 'E' THEN qr_pwd_wait(misses, m.last_try) WHEN misses >= 3 THEN -1 ELSE 0 END;"
               " IF wait <> 0 THEN"
               "  INSERT INTO t_operlog(Emp_code, Emp_name, Oper, Formname, dt, lsh)"
               "   VALUES (code, who_name, CASE WHEN k = 'E' THEN '密码输错太多,拒绝验证' ELSE '卡已锁定,拒绝验证' END, form, getdate(), code);"
               "  RETURN; END IF;"
               " salt := substring(h from '^(.*[$])');"
               " n := decode(replace(gen_random_uuid()::text || gen_random_uuid()::text, '-', ''), 'hex');"
               " INSERT INTO t_operlog(Emp_code, Emp_name, Oper, Formname, dt, lsh)"
               "  VALUES (code, who_name, CASE WHEN k = 'E' THEN '密码错误' ELSE '卡密码错误' END, form, getdate(), code)"
               "  RETURNING ord INTO logged;"
               " INSERT INTO qr_pwd_misses AS q (kind, who, tries, last_try) VALUES (k, code, 1, clock_timestamp())"
               "  ON CONFLICT (kind, who) DO UPDATE SET tries = q.tries + 1, last_try = clock_timestamp();"
               " INSERT INTO qr_pwd_nonce(pid, port, kind, who, secret, serial, made, made_by, logged)"
               "  VALUES (pg_backend_pid(), inet_client_port(), k, code, n, nextval('qr_pwd_serial'), clock_timestamp(),"
               "   pg_current_xact_id(), logged);"
               " nonce := encode(n, 'hex'); END $f$";
    // The answer to this session's challenge: the mask a change unwraps its new key with when
    // it is right, else NULL. The challenge must be committed (its count kept) and unspent.
    out << "CREATE OR REPLACE FUNCTION qr_pwd_prove(k char, code citext, proof text) RETURNS bytea" + kHelper +
               "$f$ DECLARE n record; h text; key bytea; l record; BEGIN"
               " SELECT * INTO n FROM qr_pwd_nonce q WHERE q.pid = pg_backend_pid()"
               "  AND q.port IS NOT DISTINCT FROM inet_client_port() AND q.kind = k AND q.who = code"
               "  AND q.made > clock_timestamp() - interval '2 minutes';"
               " IF NOT FOUND THEN RETURN NULL; END IF;"
               " DELETE FROM qr_pwd_nonce q WHERE q.pid = n.pid;"
               " IF pg_xact_status(n.made_by) IS DISTINCT FROM 'committed' THEN RETURN NULL; END IF;"
               " IF EXISTS (SELECT 1 FROM pg_locks p WHERE p.locktype = 'advisory' AND p.pid = pg_backend_pid()"
               "  AND p.classid = " + kSpentLock + " AND p.objsubid = 2 AND p.objid::bigint >= n.serial) THEN RETURN NULL; END IF;"
               " PERFORM pg_advisory_lock(" + kSpentLock + ", n.serial);"
               " FOR l IN SELECT p.objid FROM pg_locks p WHERE p.locktype = 'advisory' AND p.pid = pg_backend_pid()"
               "  AND p.classid = " + kSpentLock + " AND p.objsubid = 2 AND p.objid::bigint < n.serial LOOP"
               "  PERFORM pg_advisory_unlock(" + kSpentLock + ", l.objid::bigint::integer); END LOOP;"
               " IF k = 'E' THEN SELECT CAST(e.Emp_Pwd AS text) INTO h FROM dict_employee e WHERE e.Emp_Code = code;"
               " ELSE SELECT CAST(c.Card_pwd AS text) INTO h FROM vip_cardinfo c WHERE c.card_id = code; END IF;"
               " key := qr_pwd_key(h);"
               " IF key IS NULL OR proof IS NULL"
               "  OR encode(qr_hmac(key, n.secret || convert_to('proof', 'UTF8')), 'hex') <> lower(proof) THEN RETURN NULL; END IF;"
               " UPDATE qr_pwd_misses q SET tries = 0 WHERE q.kind = k AND q.who = code;"
               " DELETE FROM t_operlog t WHERE t.ord = n.logged;"
               " RETURN qr_hmac(key, n.secret || convert_to('mask', 'UTF8')); END $f$";
    // What the desks call. A change carries the new hash's salt and its key masked with the
    // old key: what it sends opens nothing.
    const QString ask = "$f$ SELECT * FROM qr_pwd_ask('%1', code, form) $f$";
    out << "CREATE OR REPLACE FUNCTION qr_pwd_challenge(code citext, form text, OUT salt text, OUT nonce text, "
           "OUT misses integer, OUT wait integer) RETURNS record LANGUAGE sql SECURITY DEFINER "
           "SET search_path = public, pg_temp AS " + ask.arg(QStringLiteral("E"))
        << "CREATE OR REPLACE FUNCTION qr_card_challenge(code citext, form text, OUT salt text, OUT nonce text, "
           "OUT misses integer, OUT wait integer) RETURNS record LANGUAGE sql SECURITY DEFINER "
           "SET search_path = public, pg_temp AS " + ask.arg(QStringLiteral("C"))
        << "CREATE OR REPLACE FUNCTION qr_pwd_check(code citext, h text) RETURNS boolean" + kDefiner +
               "$f$ BEGIN RETURN qr_pwd_prove('E', code, h) IS NOT NULL; END $f$"
        << "CREATE OR REPLACE FUNCTION qr_card_check(code citext, h text) RETURNS boolean" + kDefiner +
               "$f$ BEGIN RETURN qr_pwd_prove('C', code, h) IS NOT NULL; END $f$"
        << "CREATE OR REPLACE FUNCTION qr_pwd_change(code citext, old_h text, new_h text) RETURNS boolean" + kDefiner +
               "$f$ DECLARE head text; mask bytea; fresh bytea; BEGIN"
               " head := substring(new_h from '^(\\$argon2id\\$v=19\\$m=[0-9]+,t=[0-9]+,p=1\\$[A-Za-z0-9+/]{22}\\$)[A-Za-z0-9+/]{43}$');"
               " IF head IS NULL THEN RETURN false; END IF;"
               " mask := qr_pwd_prove('E', code, old_h);"
               " IF mask IS NULL THEN RETURN false; END IF;"
               " fresh := qr_xor(qr_b64(substring(new_h from length(head) + 1)), mask);"
               " UPDATE dict_employee SET Emp_Pwd = head || rtrim(encode(fresh, 'base64'), '=') WHERE Emp_Code = code;"
               " RETURN FOUND; END $f$";
    // Whether a card has a password, and its hash moved to the card that replaces it.
    out << "CREATE OR REPLACE FUNCTION qr_card_has_pwd(code citext) RETURNS boolean" + kDefiner +
               "$f$ BEGIN RETURN EXISTS (SELECT 1 FROM vip_cardinfo c WHERE c.card_id = code"
               " AND coalesce(CAST(c.Card_pwd AS text), '') <> ''); END $f$"
        << "CREATE OR REPLACE FUNCTION qr_card_pwd_move(old_card citext, new_card citext) RETURNS boolean" + kDefiner +
               "$f$ BEGIN UPDATE vip_cardinfo n SET Card_pwd = (SELECT o.Card_pwd FROM vip_cardinfo o WHERE o.card_id = old_card)"
               " WHERE n.card_id = new_card AND n.lsCard_id = old_card; RETURN FOUND; END $f$";
    // A card's password set anew (the member data, an issue, a replacement) unlocks the card.
    out << "CREATE OR REPLACE FUNCTION qr_card_pwd_changed() RETURNS trigger" + kDefiner +
               "$f$ BEGIN DELETE FROM qr_pwd_misses q WHERE q.kind = 'C' AND q.who = NEW.card_id; RETURN NEW; END $f$"
        << "DROP TRIGGER IF EXISTS tr_card_pwd_set ON vip_cardinfo"
        << "CREATE TRIGGER tr_card_pwd_set AFTER UPDATE OF Card_pwd ON vip_cardinfo FOR EACH ROW "
           "WHEN (OLD.Card_pwd IS DISTINCT FROM NEW.Card_pwd) EXECUTE FUNCTION qr_card_pwd_changed()";
    // The old form took the stored hash itself as proof.
    out << "DROP FUNCTION IF EXISTS qr_pwd_salt(citext)";
    // Nobody but the owner reads the counts and nonces; the desks get the functions
    // from their own grants.
    out << "REVOKE ALL ON " + passwordTables().join(", ") + " FROM PUBLIC"
        << "REVOKE ALL ON SEQUENCE " + passwordSequence() + " FROM PUBLIC";
    for (const QString& f : passwordFunctions() + passwordHelpers()) out << "REVOKE ALL ON FUNCTION " + f + " FROM PUBLIC";
    // Rights the desks' default privileges gave the tables when an upgrade made them.
    out << "DO $d$ DECLARE r record; BEGIN FOR r IN SELECT DISTINCT a.grantee FROM pg_class c, aclexplode(c.relacl) a"
           " WHERE c.relname = ANY('{" + (passwordTables() << passwordSequence()).join(',') + "}')"
           " AND c.relnamespace = 'public'::regnamespace AND a.grantee <> c.relowner AND a.grantee <> 0 LOOP"
           " EXECUTE format('REVOKE ALL ON " + passwordTables().join(", ") + " FROM %I', pg_get_userbyid(r.grantee));"
           " EXECUTE format('REVOKE ALL ON SEQUENCE " + passwordSequence() + " FROM %I', pg_get_userbyid(r.grantee));"
           " END LOOP; END $d$";
    return out;
}

}

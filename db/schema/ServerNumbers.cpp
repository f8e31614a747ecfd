#include "db/schema/Schema.h"

namespace schema {

// The counters a desk draws from and never writes: document numbers, integer keys and serials.
// Each function locks its counter row, checks its day and range, and passes over at once every
// number a table already holds, so that numbers planted ahead stop no one.

namespace {
const QString kNumberDefiner = " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS ";
}

QStringList numberFunctions()
{
    return {"qr_code_draw(citext, integer, text)", "qr_key_draw(text, text)", "qr_serial_draw(citext, citext, integer)"};
}

QStringList numberStatements()
{
    QStringList out;
    // A document number: key(2) + yyMMdd + 5 digits, n of them from first_no on the day code_day.
    // The counter's row is the key's; a key with lower-case letters carries its exact spelling
    // in hex (the column compares without case), going on from the row it shared before. head,
    // the table the numbers go into: what it holds of the day is passed over in one read.
    out << "CREATE OR REPLACE FUNCTION qr_code_draw(k citext, n integer, head text, OUT code_day text, OUT first_no bigint)"
           " RETURNS record" + kNumberDefiner +
               "$f$ DECLARE r citext; cur text; num bigint; today text := to_char(clock_timestamp(), 'YYYYMMDD');"
               " h regclass; pre text; used bigint; bad boolean := false; rolled integer := 0; BEGIN"
               " k := btrim(CAST(k AS text));"
               " IF k IS NULL OR k = '' THEN RAISE EXCEPTION '单据类别为空' USING ERRCODE = 'P0001'; END IF;"
               " IF n IS NULL OR n < 1 OR n > 1000 THEN"
               "  RAISE EXCEPTION '一次取的单据编号个数 % 不对(1至1000)', n USING ERRCODE = 'P0001'; END IF;"
               " IF head IS NOT NULL AND head <> '' THEN"
               "  h := to_regclass('public.' || quote_ident(lower(head)));"
               "  IF h IS NULL OR NOT EXISTS (SELECT 1 FROM pg_attribute a"
               "   WHERE a.attrelid = h AND a.attname = 'lsh' AND NOT a.attisdropped) OR NOT has_column_privilege(session_user, h, 'lsh', 'SELECT') THEN"
               "   RAISE EXCEPTION '单据表 % 不存在', head USING ERRCODE = 'P0001'; END IF; END IF;"
               " r := CASE WHEN CAST(k AS text) = upper(CAST(k AS text)) THEN k"
               "  ELSE CAST(CAST(k AS text) || ':' || encode(convert_to(CAST(k AS text), 'UTF8'), 'hex') AS citext) END;"
               " IF CAST(r AS text) <> CAST(k AS text) THEN"
               "  INSERT INTO Sys_CodeNo(instr, curday, curno) SELECT r, s.curday, s.curno FROM Sys_CodeNo s WHERE s.instr = k"
               "  ON CONFLICT (instr) DO NOTHING; END IF;"
               " INSERT INTO Sys_CodeNo(instr, curday, curno) VALUES (r, '', 0) ON CONFLICT (instr) DO NOTHING;"
               " SELECT btrim(CAST(s.curday AS text)), s.curno INTO cur, num FROM Sys_CodeNo s WHERE s.instr = r FOR NO KEY UPDATE;"
               // Its day is a real day with a next one in eight digits (a day ahead of the clock,
               // which was set back, goes on): any other stops the kind until someone looks.
               " IF cur <> '' THEN"
               "  IF cur !~ '^[0-9]{8}$' OR cur >= '99990101' THEN bad := true;"
               "  ELSE BEGIN bad := to_char(to_date(cur, 'YYYYMMDD'), 'YYYYMMDD') <> cur;"
               "  EXCEPTION WHEN OTHERS THEN bad := true; END; END IF;"
               "  IF bad THEN RAISE EXCEPTION '单据编号计数器 % 的日期 \"%\" 不对(服务器今天是 %),这类单据都不能编号: "
               "请系统管理员在服务器所有者的电脑上核对这个计数器！', k, cur, today USING ERRCODE = 'P0001'; END IF; END IF;"
               " IF num < 0 OR num > 99999 THEN"
               "  RAISE EXCEPTION '单据编号计数器 % 的当前号 % 超出了五位编号的范围(0至99999),没有保存！', k, num USING ERRCODE = 'P0001';"
               " END IF;"
               " IF cur = '' OR today > cur THEN code_day := today; num := 0; ELSE code_day := cur; END IF;"
               " LOOP"
               "  IF h IS NOT NULL THEN"
               "   pre := left(CAST(k AS text), 2) || substr(code_day, 3);"
               "   EXECUTE format('SELECT CAST(right(CAST(lsh AS text), 5) AS bigint) FROM %s"
               " WHERE lsh >= CAST($1 AS citext) AND lsh <= CAST($2 AS citext) AND length(CAST(lsh AS text)) = 13"
               " AND right(CAST(lsh AS text), 5) ~ ''^[0-9]{5}$'' ORDER BY lsh DESC LIMIT 1', h) INTO used USING pre || '00000', pre || '99999';"
               "   IF used > num THEN num := used; END IF; END IF;"
               "  EXIT WHEN num <= 99999 - n;"
               "  rolled := rolled + 1;"
               "  IF rolled > 31 THEN RAISE EXCEPTION '单据编号 % 以后31天的号码都已经被 % 中的单据占用,不能再编号！', pre, head"
               "   USING ERRCODE = 'P0001'; END IF;"
               "  code_day := to_char(to_date(code_day, 'YYYYMMDD') + 1, 'YYYYMMDD'); num := 0;"
               " END LOOP;"
               " UPDATE Sys_CodeNo SET curday = code_day, curno = num + n WHERE instr = r;"
               " first_no := num + 1; END $f$";
    // A new integer key of a column: the first one above the counter that the column does not
    // hold (keys typed by hand are passed over in one read); -1 for a column the desk cannot read.
    out << "CREATE OR REPLACE FUNCTION qr_key_draw(t text, f text) RETURNS integer" + kNumberDefiner +
               "$f$ DECLARE rel regclass; col name; k bigint; v bigint; BEGIN"
               " t := lower(btrim(t)); f := lower(btrim(f));"
               " rel := to_regclass('public.' || quote_ident(t));"
               " IF rel IS NULL OR NOT has_any_column_privilege(session_user, rel, 'SELECT') THEN RETURN -1; END IF;"
               " SELECT a.attname INTO col FROM pg_attribute a WHERE a.attrelid = rel AND a.attname = f AND a.attnum > 0"
               "  AND NOT a.attisdropped;"
               " IF col IS NULL OR NOT has_column_privilege(session_user, rel, col, 'SELECT') THEN RETURN -1; END IF;"
               " INSERT INTO Sys_KeyId(tablename, fieldname, keyid) VALUES (t, f, 0) ON CONFLICT (tablename, fieldname) DO NOTHING;"
               " SELECT s.keyid INTO k FROM Sys_KeyId s WHERE s.tablename = t AND s.fieldname = f FOR NO KEY UPDATE;"
               " IF k < 0 OR k >= 2147483647 THEN"
               "  RAISE EXCEPTION '自动编号 %.% 的计数器 % 超出了范围(0至2147483646),不能再发新编号: "
               "请系统管理员在服务器所有者的电脑上核对这个计数器！', t, f, k USING ERRCODE = 'P0001'; END IF;"
               " FOR v IN EXECUTE format('SELECT DISTINCT q.n FROM (SELECT CASE WHEN CAST(x.%1$I AS text) ~ ''^[1-9][0-9]{0,17}$''"
               " THEN CAST(CAST(x.%1$I AS text) AS bigint) END AS n FROM %2$s x) q WHERE q.n > $1 ORDER BY 1',"
               " col, rel) USING k LOOP"
               "  EXIT WHEN v > k + 1; k := v; END LOOP;"
               " k := k + 1;"
               " IF k >= 2147483647 THEN"
               "  RAISE EXCEPTION '自动编号 %.% 已经用到 2147483647,不能再发新编号: 请系统管理员在服务器所有者的电脑上核对！', t, f"
               "  USING ERRCODE = 'P0001'; END IF;"
               " UPDATE Sys_KeyId SET keyid = k WHERE tablename = t AND fieldname = f;"
               " RETURN k; END $f$";
    // A serial of num digits for prefix and shop: -1 for invalid arguments, NULL when the serials
    // of that length are used up (nothing drawn).
    out << "CREATE OR REPLACE FUNCTION qr_serial_draw(p citext, s citext, num integer) RETURNS bigint" + kNumberDefiner +
               "$f$ DECLARE c bigint; BEGIN"
               " p := btrim(CAST(p AS text)); s := btrim(CAST(coalesce(s, '') AS text));"
               " IF p IS NULL OR p = '' OR num IS NULL OR num < 1 OR length(p) + length(s) + num > 15 THEN RETURN -1; END IF;"
               " INSERT INTO Sys_SerialNo(instr, shopid, curno) VALUES (p, s, 0) ON CONFLICT (instr, shopid) DO NOTHING;"
               " SELECT q.curno INTO c FROM Sys_SerialNo q WHERE q.instr = p AND q.shopid = s FOR NO KEY UPDATE;"
               " IF c < 0 THEN RAISE EXCEPTION '流水号计数器 % % 的当前号 % 不对', p, s, c USING ERRCODE = 'P0001'; END IF;"
               " IF length(CAST(c + 1 AS text)) > num THEN RETURN NULL; END IF;"
               " UPDATE Sys_SerialNo SET curno = c + 1 WHERE instr = p AND shopid = s;"
               " RETURN c + 1; END $f$";
    for (const QString& f : numberFunctions()) out << "REVOKE ALL ON FUNCTION " + f + " FROM PUBLIC";
    return out;
}

}

#include "db/schema/Schema.h"

namespace schema {

// A stock value adjustment is the postings' record of what a document left on a row: a desk
// may add one and delete one with its document, and detach one from a document deleted
// (renamed "TZ-<ord>", filed under nothing); it may not file one under another document, nor
// change what one holds; the program's postings at a desk do no more. The owner's role may.
QStringList adjustmentStatements()
{
    const QString definer = " LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS ";
    return {
        "CREATE OR REPLACE FUNCTION qr_adjustment_kept() RETURNS trigger" + definer +
            "$f$ DECLARE o jsonb := to_jsonb(OLD); n jsonb := to_jsonb(NEW); moved boolean; BEGIN"
            // The owner's role writes the tables anyway (and mends them by hand).
            " IF session_user = (SELECT pg_get_userbyid(c.relowner) FROM pg_class c WHERE c.oid = TG_RELID)"
            "  OR (SELECT r.rolsuper FROM pg_roles r WHERE r.rolname = session_user) THEN RETURN NEW; END IF;"
            " IF TG_TABLE_NAME = 'mat_kctzmt' THEN"
            // Filed under the same document, or under none any more.
            "  moved := (n->>'srclsh' IS DISTINCT FROM o->>'srclsh' OR n->>'srctable' IS DISTINCT FROM o->>'srctable')"
            "   AND NOT (coalesce(n->>'srclsh', '') = '' AND coalesce(n->>'srctable', '') = '');"
            "  IF moved OR n->>'sllx' IS DISTINCT FROM o->>'sllx'"
            "   OR (n->>'lsh' IS DISTINCT FROM o->>'lsh' AND n->>'lsh' IS DISTINCT FROM 'TZ-' || (o->>'ord'))"
            "   OR (o->>'storeno', o->>'orderdate', o->>'flag') IS DISTINCT FROM (n->>'storeno', n->>'orderdate', n->>'flag')"
            "   OR (coalesce(n->>'unlsh', '') <> '' AND n->>'unlsh' IS DISTINCT FROM o->>'unlsh') THEN"
            "   RAISE EXCEPTION '库存调整记录 % 是系统过账时记下的,不能改动或改挂到别的单据上！', OLD.lsh USING ERRCODE = 'P0001';"
            "  END IF;"
            " ELSIF (o - 'lsh') IS DISTINCT FROM (n - 'lsh') OR (NEW.lsh IS DISTINCT FROM OLD.lsh AND CAST(NEW.lsh AS text) !~ '^TZ-[0-9]+$') THEN"
            "  RAISE EXCEPTION '库存调整记录 % 是系统过账时记下的,不能改动或改挂到别的单据上！', OLD.lsh USING ERRCODE = 'P0001';"
            " END IF; RETURN NEW; END $f$",
        "CREATE OR REPLACE TRIGGER tr_mat_kctzmt_kept BEFORE UPDATE ON Mat_KCTZmt FOR EACH ROW EXECUTE FUNCTION qr_adjustment_kept()",
        "CREATE OR REPLACE TRIGGER tr_mat_kctzdt_kept BEFORE UPDATE ON Mat_KCTZdt FOR EACH ROW EXECUTE FUNCTION qr_adjustment_kept()",
        "REVOKE ALL ON FUNCTION qr_adjustment_kept() FROM PUBLIC"};
}

}

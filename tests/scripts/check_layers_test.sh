#!/usr/bin/env bash
# The floor check refuses a planted upward include and another subsystem's header, and passes
# a tree whose includes point down.
set -u
script="$1"
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
mkdir -p "$t/platform/db" "$t/core" "$t/families/frame" "$t/basedata" "$t/parties" "$t/shell"
echo '#include <QString>' > "$t/platform/db/Db.h"
echo '#include "platform/db/Db.h"' > "$t/core/Session.h"
echo '#include "core/Session.h"' > "$t/families/frame/Form.h"
echo '#include "families/frame/Form.h"' > "$t/basedata/UfrmA.h"
echo '#include "basedata/UfrmA.h"' > "$t/shell/Main.cpp"
fail=0
"$script" "$t" >/dev/null || { echo "FAIL: a clean tree is refused"; fail=1; }
echo '#include "shell/Main.h"' >> "$t/core/Session.h"
out=$("$script" "$t") && { echo "FAIL: an include up a floor passes"; fail=1; }
grep -q "core/Session.h:2" <<<"$out" || { echo "FAIL: the offending line is not named: $out"; fail=1; }
sed -i '$d' "$t/core/Session.h"
echo '#include "parties/UfrmB.h"' >> "$t/basedata/UfrmA.h"
"$script" "$t" >/dev/null && { echo "FAIL: another subsystem's header passes"; fail=1; }
sed -i '$d' "$t/basedata/UfrmA.h"
echo '  #  include "app/x.h"' >> "$t/platform/db/Db.h"
"$script" "$t" >/dev/null && { echo "FAIL: an indented include up a floor passes"; fail=1; }
sed -i '$d' "$t/platform/db/Db.h"
# A window class named by a literal in a family is refused, wherever it stands on the line.
for planted in 'auto* w = core::createWindow("TfrmBstoreQ", this);' \
               'const QString c = QStringLiteral("TFrmBweekQ");'; do
  echo "$planted" >> "$t/families/frame/Form.cpp"
  out=$("$script" "$t") && { echo "FAIL: a class name in a family passes: $planted"; fail=1; }
  grep -q "families/frame/Form.cpp:1" <<<"$out" || { echo "FAIL: the class name's line is not named: $out"; fail=1; }
  rm "$t/families/frame/Form.cpp"
done
# The same literal in a subsystem, and a family's text that only starts alike, pass.
echo 'const char* c = "TfrmBstoreQ";' >> "$t/basedata/UfrmA.h"
echo 'const char* t = "Tfr"; // TfrmX in a comment' > "$t/families/frame/Form.cpp"
"$script" "$t" >/dev/null || { echo "FAIL: a class name outside the families is refused"; fail=1; }
[ "$fail" -eq 0 ] && echo "check-layers test: 8 passed, 0 failed"
exit "$fail"

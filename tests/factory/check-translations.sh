#!/usr/bin/env bash
# Fails when a text of the windows has no Japanese: runs the catalogue's own
# refresh (lupdate over the sources, then fill_ja.py) on a copy of the
# shipped catalogue and lists every message still unfinished, and fails too
# when the shipped catalogue is not what that refresh makes of it (someone
# added a translation to the .ts by hand, or forgot to run update.sh).
#   check-translations.sh SOURCE_ROOT
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
shipped="$root/factory/translations/lumetra_ja.ts"
cp "$shipped" "$work/lumetra_ja.ts"
(cd "$root" && /usr/lib/qt5/bin/lupdate -silent -locations none app library ui ipc imageio base/qt -ts "$work/lumetra_ja.ts" 2>/dev/null)
python3 "$root/factory/translations/fill_ja.py" "$work/lumetra_ja.ts"
python3 - "$work/lumetra_ja.ts" <<'PY'
import re
import sys
import xml.etree.ElementTree as ET
missing = []
unclosed = []
ascii_question = []
messages = 0
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    for message in context.iter("message"):
        translation = message.find("translation")
        if translation.get("type") in ("vanished", "obsolete"):
            continue
        messages += 1
        if translation.get("type") == "unfinished" or not (translation.text or "").strip():
            missing.append("%s: %r" % (context.find("name").text, message.find("source").text))
        # A question followed by a sentence (the warning after "replace?")
        # closes that sentence with its full stop.
        text = (translation.text or "").rstrip()
        if re.search(r"？[^」]+$", text) and not re.search(r"[。？！]）?$", text):
            unclosed.append("%s: %r" % (context.find("name").text, text))
        # A Japanese question asks with the full-width mark, also where it
        # ends the text or a bracket follows.
        if re.search(r"[\u3040-\u30ff\u4e00-\u9fff]\?", text):
            ascii_question.append("%s: %r" % (context.find("name").text, text))
if ascii_question:
    print("%d Japanese texts ask with an ASCII '?' (use ？ in fill_ja.py):" % len(ascii_question))
    print("\n".join(sorted(set(ascii_question))))
    sys.exit(1)
if unclosed:
    print("%d Japanese texts end a sentence after a question without its 。 (mend them in fill_ja.py):" % len(unclosed))
    print("\n".join(sorted(set(unclosed))))
    sys.exit(1)
if missing:
    print("%d of %d texts have no Japanese (add them to factory/translations/fill_ja.py and run update.sh):" % (len(missing), messages))
    print("\n".join(missing))
    sys.exit(1)
if messages == 0:
    sys.exit("lupdate found no texts")
PY
if ! cmp -s "$shipped" "$work/lumetra_ja.ts"; then
  echo "factory/translations/lumetra_ja.ts is not up to date: run factory/translations/update.sh"
  diff "$shipped" "$work/lumetra_ja.ts" | head -20
  exit 1
fi
echo "every text has its Japanese"

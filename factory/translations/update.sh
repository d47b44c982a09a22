#!/usr/bin/env bash
# Refreshes the Japanese catalogue from the sources (lupdate keeps the
# translations it has, marks vanished texts obsolete and adds new ones
# unfinished), then fills in the translations that fill_ja.py knows.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$here/../.."
cd "$root"
lupdate -silent -locations none app library ui ipc imageio base/qt -ts "$here/lumetra_ja.ts"
python3 "$here/fill_ja.py" "$here/lumetra_ja.ts"

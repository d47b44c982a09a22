#!/usr/bin/env bash
# Refreshes the setup's Japanese catalogue from the string table (lupdate
# keeps what it has and adds new numbers), then fills in the translations
# that fill_ja.py knows.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lupdate -silent -no-obsolete -locations none "$here/../engine/SetupStrings.cpp" -ts "$here/setup_ja.ts"
python3 "$here/fill_ja.py" "$here/setup_ja.ts"

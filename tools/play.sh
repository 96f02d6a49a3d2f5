#!/usr/bin/env bash
# Writes the demo data set into <build dir>/run and runs the launcher there.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <build dir>" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "$1" && pwd)
run_dir="$build_dir/run"

# The profile is the user's to edit: an existing one is kept (delete it to get the
# default back); everything else is written afresh.
profile="$run_dir/PolTest.ini"
saved=
if [ -f "$profile" ]; then
  saved=$(mktemp)
  cp "$profile" "$saved"
fi
"$build_dir/bin/mkdemo" --source "$source_dir" "$run_dir"
if [ -n "$saved" ]; then
  mv "$saved" "$profile"
  echo "play.sh: keeping $profile (delete it to get the default profile back)"
fi

cd "$run_dir"
# No argument: the launcher reads .\PolTest.ini from here.
exec "$build_dir/bin/tolvar"

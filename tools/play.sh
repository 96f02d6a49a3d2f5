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

"$build_dir/bin/mkdemo" --source "$source_dir" "$run_dir"

cd "$run_dir"
# No argument: the launcher reads .\PolTest.ini from here.
exec "$build_dir/bin/tolvar"

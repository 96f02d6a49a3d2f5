#!/usr/bin/env bash
# Runs the launcher from <build dir>/run with a fresh copy of the profile and the text table.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <build dir>" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=$(cd "$1" && pwd)
run_dir="$build_dir/run"

mkdir -p "$run_dir"
cp "$source_dir/data/PolTest.ini" "$run_dir/PolTest.ini"
rm -rf "$run_dir/texts"
cp -r "$source_dir/data/texts" "$run_dir/texts"

cd "$run_dir"
# No argument: the launcher reads .\PolTest.ini from here.
exec "$build_dir/bin/tolvar"

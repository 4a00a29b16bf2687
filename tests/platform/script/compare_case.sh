#!/usr/bin/env bash
# Runs one Pascal case through the Free Pascal compiler (Delphi mode) and through
# our engine, in the C locale and UTC, and compares what both print.
# usage: compare_case.sh RUNNER CASE.pas WORKDIR
set -u
runner=$1; src=$2; work=$3
name=$(basename "$src" .pas)
export LC_ALL=C TZ=UTC
rm -rf "$work"; mkdir -p "$work"
cp "$src" "$work/$name.pas"
cd "$work"
if ! fpc -Mdelphi -v0 "$name.pas" > fpc.log 2>&1; then
  echo "fpc could not compile $name.pas:"; cat fpc.log; exit 1
fi
./"$name" > expected.txt 2>&1
"$runner" "$name.pas" > actual.txt 2>&1
rc=$?
if ! diff -u expected.txt actual.txt; then
  echo "output of $name differs from fpc's (engine exit code $rc)"; exit 1
fi
[ $rc -eq 0 ] || { echo "engine exit code $rc"; exit 1; }
echo "$name: $(wc -l < expected.txt) lines match"

#!/usr/bin/env bash
# Installs every Debian package Velmora needs to build, run and test.
# Quick and silent when everything is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  # Qt 6 and its SQL drivers
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev libgl-dev
  libqt6opengl6-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-ibase libqt6sql6-odbc
  # editor, barcodes, spreadsheets
  libqscintilla2-qt6-dev libzint-dev libxlsxwriter-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev lua5.4
  postgresql xvfb xauth poppler-utils fonts-dejavu-core
  # a real X display for the GUI tests: window manager, root-window query, input
  openbox x11-utils xdotool
  # Qt's own dialogs in Portuguese
  qt6-translations-l10n
  # database servers and engines the data tests start themselves; FreeTDS for ODBC
  mariadb-server firebird3.0-server-core firebird3.0-utils tdsodbc
  # reference tools for component streams
  fp-compiler fp-units-fcl
  unzip  # the report tests read the parts of .xlsx files
  # headless Writer: the report tests read exported RTF and HTML back as text
  libreoffice-core-nogui libreoffice-writer-nogui
  xdg-utils  # xdg-email hands mail to the desktop's mail client
  sqlite3  # the build makes the demo database with its shell; the CSV benchmark's baseline
  libsqlite3-dev  # SQLite's header, for copies straight into a table on the handle of Qt's driver
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/bin/sh
# Installs the Debian packages of the given lists that are missing:
#   sh scripts/install-deps.sh [LIST...]
# with debian-packages.txt (what building and running the program needs)
# when no list is given; `make test` gives it and debian-packages-tests.txt.
# A list has a package a line; '#' starts a comment. As root it runs
# apt-get itself, otherwise through sudo; when neither can be done it
# prints the command to run and stops.
set -e
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- debian-packages.txt
wanted=""
for list in "$@"; do
  if [ ! -f "$list" ]; then
    echo "install-deps: no package list '$list'" >&2
    exit 2
  fi
  wanted="$wanted $(sed 's/#.*//' "$list" | tr -s ' \t\n' ' ')"
done
missing=""
for package in $wanted; do
  case " $missing " in *" $package "*) continue ;; esac
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing Debian packages:$missing"
if [ "$(id -u)" = 0 ]; then
  run=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run="sudo"
else
  echo "Please run:  sudo apt-get update && sudo apt-get install -y$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$run apt-get update -qq
$run apt-get install -y -qq --no-install-recommends $missing

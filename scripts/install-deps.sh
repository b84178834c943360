#!/bin/sh
# Installs the Debian packages listed in debian-packages.txt that are missing.
# As root it runs apt-get itself, otherwise through sudo; when neither can be
# done it prints the command to run and stops.
set -e
cd "$(dirname "$0")/.."
wanted=$(grep -v '^#' debian-packages.txt | tr -s ' \n' ' ')
missing=""
for package in $wanted; do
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

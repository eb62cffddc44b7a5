#!/usr/bin/env bash
# scripts/build on build folders configured for another place: one from a
# copy of the tree that lives elsewhere (its profile run's folder and its
# profile inside too), and one copied from another folder of this tree.
# Each is configured for this tree; a folder configured here keeps what it
# holds.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Configures only, without tests and benchmarks: a few seconds.
configure() {
  BUILD_DIR=$1 KVT_PGO=0 BUILD_CONFIGURE_ONLY=1 "$top/scripts/build" \
    -DKVT_TESTS=OFF -DKVT_BENCH=OFF 2>"$work/stderr" || {
    cat "$work/stderr" >&2
    fail "scripts/build could not configure $1"
  }
}

# A cache as cmake leaves it for the source tree $2 in the folder $3, and
# an object built there.
plant_cache() {
  mkdir -p "$1/CMakeFiles"
  touch "$1/CMakeFiles/old.o"
  printf 'CMAKE_CACHEFILE_DIR:INTERNAL=%s\nCMAKE_HOME_DIRECTORY:INTERNAL=%s\n' "$3" "$2" \
    >"$1/CMakeCache.txt"
}

home_of() {
  sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"
}

moved=$work/moved
plant_cache "$moved" /elsewhere/kvt /elsewhere/kvt/build
plant_cache "$moved/pgo-generate" /elsewhere/kvt /elsewhere/kvt/build/pgo-generate
mkdir -p "$moved/pgo-profile"
touch "$moved/pgo-profile/run"
copied=$work/copied
plant_cache "$copied" "$top" "$top/build"

for folder in "$moved" "$copied"; do
  configure "$folder"
  [ "$(home_of "$folder")" = "$top" ] || fail "$folder is configured for $(home_of "$folder")"
  [ ! -e "$folder/CMakeFiles/old.o" ] || fail "$folder kept the other tree's objects"
done
[ ! -e "$moved/pgo-generate/CMakeCache.txt" ] || fail "the profile run's folder kept its cache"
[ ! -e "$moved/pgo-profile" ] || fail "the other tree's profile was kept"

touch "$moved/CMakeFiles/kept.o"
mkdir -p "$moved/pgo-profile"
touch "$moved/pgo-profile/run"
configure "$moved"
[ -e "$moved/CMakeFiles/kept.o" ] || fail "a folder configured for this tree lost its objects"
[ -e "$moved/pgo-profile/run" ] || fail "a folder configured for this tree lost its profile"
echo "ok"

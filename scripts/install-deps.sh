#!/usr/bin/env bash
# Installs the Debian packages that TARNO needs: `run` those for building and
# running it (what `make run` needs), `check` those and the ones its tests, the
# fuzzers and the benchmark use as well (what `make check` needs). Without
# root it prints the one command to run instead; `--list` prints the packages
# of the set, one a line, and installs nothing.
# usage: scripts/install-deps.sh [run|check] [--list]
set -euo pipefail

run_packages=(
  g++ make cmake ninja-build pkg-config
  libncurses-dev
)
check_packages=(
  "${run_packages[@]}"
  googletest libgtest-dev
  tmux
  sdcc sdcc-ucsim
  dis51
  clang libclang-rt-14-dev
  gdb
  python3 python3-jsonschema
  groff-base lintian dpkg-dev
  as31
)

usage() {
  echo "usage: $0 [run|check] [--list]" >&2
  exit 2
}

set_name=check
list=false
for argument in "$@"; do
  case $argument in
    run | check) set_name=$argument ;;
    --list) list=true ;;
    *) usage ;;
  esac
done
if [[ $set_name == run ]]; then
  packages=("${run_packages[@]}")
  purpose="to build and run"
else
  packages=("${check_packages[@]}")
  purpose="to build, run and test"
fi

if $list; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    exec sudo -n "$0" "$@"
  fi
  echo "TARNO needs these Debian packages $purpose it. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# make install into a scratch DESTDIR with a PREFIX of its own: the program,
# the manual page and the documentation with the examples land where
# GNUInstallDirs puts them, the installed program runs, and make uninstall
# takes every file away again. SDCC's outputs left in examples/ by a user who
# built an example there are neither installed nor seen by git.
# usage: install_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
scratch=$(mktemp -d)
manifest=$build_dir/install_manifest.txt
source "$(dirname "$0")/stray_examples.sh"
# The build folder's manifest is the user's own install's: kept and put back.
[[ -f $manifest ]] && cp -p "$manifest" "$scratch/manifest.kept"
cleanup() {
    if [[ -f $scratch/manifest.kept ]]; then cp -p "$scratch/manifest.kept" "$manifest"; else rm -f "$manifest"; fi
    remove_stray_outputs
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

shipped=$(shipped_examples "$source_dir")
make_stray_outputs "$source_dir" || fail "cannot write SDCC's outputs into $source_dir/examples"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    for stray in "${stray_made[@]}"; do
        git -C "$source_dir" check-ignore -q "$stray" || fail "git does not ignore ${stray#"$source_dir"/}"
    done
fi

root=$scratch/root
prefix=/opt/tarno-test
make -s -C "$source_dir" install BUILD="$build_dir" JOBS=2 PREFIX="$prefix" DESTDIR="$root" >"$scratch/log" 2>&1 ||
    fail "make install: $(cat "$scratch/log")"
installed=$root$prefix

[[ -x $installed/bin/tarno ]] || fail "no program at $prefix/bin/tarno"
zcat "$installed/share/man/man1/tarno.1.gz" 2>/dev/null | grep -q '^\.TH TARNO 1' ||
    fail "no gzipped manual page at $prefix/share/man/man1/tarno.1.gz"
for file in README.md CHANGELOG.md copyright report.schema.json; do
    [[ -f $installed/share/doc/tarno/$file ]] || fail "no $file in $prefix/share/doc/tarno"
done
examples=$installed/share/doc/tarno/examples
installed_examples=$(cd "$examples" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[[ $installed_examples == "$shipped" ]] ||
    fail "the installed examples are not the shipped ones:$(diff <(echo "$shipped") <(echo "$installed_examples") |
        sed -n 's/^</ missing:/p; s/^>/ not ours:/p' | tr '\n' ' ')"
while read -r name; do
    cmp -s "$source_dir/examples/$name" "$examples/$name" || fail "example $name not installed as it is"
done <<<"$shipped"
# Nothing outside the prefix.
outside=$(find "$root" -mindepth 1 -path "$installed" -prune -o -type f -print)
[[ -z $outside ]] || fail "installed outside the prefix: $outside"

version=$("$installed/bin/tarno" --version) || fail "the installed tarno --version failed"
[[ $version == "$("$build_dir/tarno" --version)" ]] || fail "installed: $version, built: $("$build_dir/tarno" --version)"
out=$("$installed/bin/tarno" --batch "$installed/share/doc/tarno/examples/hello.hex" 2>"$scratch/err" </dev/null)
[[ $out == "Hello from the 8051"* ]] || fail "the installed program's batch run of hello.hex printed: $out $(cat "$scratch/err")"

make -s -C "$source_dir" uninstall BUILD="$build_dir" DESTDIR="$root" >"$scratch/log" 2>&1 ||
    fail "make uninstall: $(cat "$scratch/log")"
left=$(find "$root" -type f)
[[ -z $left ]] || fail "make uninstall left: $left"
[[ ! -d $installed/share/doc/tarno ]] || fail "make uninstall left the folder $prefix/share/doc/tarno"
echo "make install and make uninstall under $prefix in a DESTDIR"

#!/usr/bin/env bash
# make deb builds tarno_VERSION_ARCH.deb with the project's version, section
# electronics, the ncursesw runtime among its dependencies and none of the
# test tools; unpacked into a scratch root, its own tarno gives its version
# and runs a program in batch mode. Lintian, where installed, finds no error
# (its warnings are not this test's business). SDCC's outputs left in
# examples/ by a user who built an example there are not packaged.
# usage: deb_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build_dir=$2
scratch=$(mktemp -d)
source "$(dirname "$0")/stray_examples.sh"
trap 'remove_stray_outputs; rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in dpkg-deb dpkg-shlibdeps cpack; do
    command -v "$tool" >/dev/null || { echo "$tool not found (Debian package dpkg-dev, cmake): skipped"; exit 77; }
done

version=$(sed -n 's/^project(tarno VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[[ -n $version ]] || fail "no version in the project() line of CMakeLists.txt"
arch=$(dpkg --print-architecture)
deb=$build_dir/package/tarno_${version}_${arch}.deb
rm -f "$deb"
shipped=$(shipped_examples "$source_dir")
make_stray_outputs "$source_dir" || fail "cannot write SDCC's outputs into $source_dir/examples"
make -s -C "$source_dir" deb BUILD="$build_dir" JOBS=2 >"$scratch/log" 2>&1 || fail "make deb: $(cat "$scratch/log")"
[[ -f $deb ]] || fail "make deb made no $deb: $(ls "$build_dir/package" 2>&1)"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tarno ]] || fail "package name $(field Package)"
[[ $(field Version) == "$version" ]] || fail "package version $(field Version), the project's $version"
[[ $(field Section) == electronics ]] || fail "section $(field Section)"
depends=$(field Depends)
[[ $depends == *libncursesw6* ]] || fail "no ncursesw runtime in Depends: $depends"
for tool in gtest googletest tmux sdcc ucsim dis51 clang python3 groff lintian; do
    [[ $depends != *$tool* ]] || fail "a test tool ($tool) in Depends: $depends"
done

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/tarno ./usr/share/man/man1/tarno.1.gz ./usr/share/doc/tarno/copyright \
    ./usr/share/doc/tarno/changelog.gz ./usr/share/doc/tarno/examples/hello.hex; do
    grep -q " $path\$" <<<"$contents" || fail "$path not in the package: $contents"
done
packaged_examples=$(sed -n 's|.* \./usr/share/doc/tarno/examples/\(.*[^/]\)$|\1|p' <<<"$contents" | LC_ALL=C sort)
[[ $packaged_examples == "$shipped" ]] ||
    fail "the packaged examples are not the shipped ones:$(diff <(echo "$shipped") <(echo "$packaged_examples") |
        sed -n 's/^</ missing:/p; s/^>/ not ours:/p' | tr '\n' ' ')"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/tarno/copyright" || fail "the copyright file is not in the machine-readable format"
packaged=$("$root/usr/bin/tarno" --version) || fail "the packaged tarno --version failed"
[[ $packaged == "tarno $version" ]] || fail "the packaged tarno says $packaged, the package $version"
zcat "$root/usr/share/man/man1/tarno.1.gz" | grep -q "^\.TH TARNO 1 \"[^\"]*\" \"tarno $version\"" ||
    fail "the packaged manual page is not of version $version"
out=$("$root/usr/bin/tarno" --batch "$root/usr/share/doc/tarno/examples/hello.hex" --timeout 10 2>"$scratch/err" </dev/null)
status=$?
[[ $status == 0 && $out == "Hello from the 8051"* ]] ||
    fail "the packaged batch run gave status $status and: $out $(cat "$scratch/err")"
grep -q '(self-loop)' "$scratch/err" || fail "the packaged batch run's report: $(cat "$scratch/err")"

if command -v lintian >/dev/null; then
    # Its caches go into the scratch folder, which goes with the test.
    mkdir -p "$scratch/tmp"
    TMPDIR=$scratch/tmp lintian --no-tag-display-limit "$deb" >"$scratch/lintian" 2>&1
    if grep -q '^E: ' "$scratch/lintian"; then fail "lintian finds errors: $(grep '^E: ' "$scratch/lintian")"; fi
    grep '^[WI]: ' "$scratch/lintian" || true
else
    echo "lintian not installed: the package was not checked by it"
fi
echo "$(basename "$deb") unpacked and run"

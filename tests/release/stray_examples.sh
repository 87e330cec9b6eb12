# What a user leaves in examples/ by following the README, for the install
# and package tests, which must ship the examples and nothing else: the C demo
# built where it stands (sdcc -mmcs51 --debug -o demo.ihx demo.c) and an
# assembly example through sdas8051 and sdld. Sourced; the caller's trap calls
# remove_stray_outputs.

stray_outputs=(
    c_demo/demo.{ihx,adb,asm,cdb,lk,lst,map,mem,omf,rel,rst,sym}
    count.{ihx,lst,rel,sym}
)
stray_made=()

# Makes each stray output that is not there yet; a user's own build output of
# the same name is left as it is, and left in place afterwards.
make_stray_outputs() {
    local examples=$1/examples name
    for name in "${stray_outputs[@]}"; do
        [[ -e $examples/$name ]] && continue
        echo "; made by ${BASH_SOURCE[0]##*/} and removed again" >"$examples/$name" || return 1
        stray_made+=("$examples/$name")
    done
}

remove_stray_outputs() {
    ((${#stray_made[@]} == 0)) || rm -f "${stray_made[@]}"
    stray_made=()
}

# The examples that are shipped, as paths under examples/, sorted: the files
# git keeps there, or in a copy without git every file there.
shipped_examples() {
    local source_dir=$1
    if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$source_dir" ls-files -- examples | sed 's|^examples/||' | LC_ALL=C sort
    else
        (cd "$source_dir/examples" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    fi
}

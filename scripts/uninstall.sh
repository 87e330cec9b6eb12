#!/usr/bin/env bash
# Removes the files that `make install` put in place, as the install manifest
# lists them (under DESTDIR when one is set, as for the install), and the
# folders of TARNO's own documentation once they are empty. Folders that other
# programs share (bin, man1) stay.
# usage: [DESTDIR=...] scripts/uninstall.sh build/install_manifest.txt
set -euo pipefail
manifest=${1:?usage: $0 INSTALL_MANIFEST}
if [[ ! -f $manifest ]]; then
    echo "$0: no install manifest at $manifest: nothing was installed from this build folder" >&2
    exit 1
fi
destdir=${DESTDIR:-}
folders=()
while IFS= read -r file || [[ -n $file ]]; do
    [[ -n $file ]] || continue
    target=$destdir$file
    if [[ -e $target || -L $target ]]; then
        rm -f -- "$target"
        echo "Removed $target"
    fi
    folder=$(dirname -- "$target")
    while [[ $folder == */doc/tarno || $folder == */doc/tarno/* ]]; do
        folders+=("$folder")
        folder=$(dirname -- "$folder")
    done
done <"$manifest"
# The deepest first, so that a folder is empty when its turn comes.
if ((${#folders[@]})); then
    printf '%s\n' "${folders[@]}" | sort -ru | while IFS= read -r folder; do
        rmdir -- "$folder" 2>/dev/null || true
    done
fi

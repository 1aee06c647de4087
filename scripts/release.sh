#!/usr/bin/env bash
# Builds a release from a clean copy of the tree and writes, under OUT (default dist/):
#   oravix-<version>-win64.zip   oravix.exe, 说明.txt, LICENSE.txt
#   oravix-<version>-setup.exe   the per-user installer (NSIS)
#   SHA256SUMS                   the sums of those two
#   winget/manifests/o/Oravix/Oravix/<version>/*.yaml   winget's manifests of the installer
#   oravix.json                  Scoop's manifest of the zip
# The manifests' download addresses start with ORAVIX_DOWNLOAD_URL, by default the placeholder
# https://example.invalid/oravix/<version>, for the maintainer to replace.
# Two runs on the same commit give the same bytes, wherever they run: every date is
# SOURCE_DATE_EPOCH (the commit's time unless set), the build's own folders are mapped
# away, the PE header has no time stamp and the zip is sorted with fixed dates.
# A copy of the tree without .git (a downloaded archive) gives its files but the ignored
# ones (.gitignore's patterns) and, unless SOURCE_DATE_EPOCH is set, the newest file's time.
#   bash scripts/release.sh [OUT]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$repo/dist}")

bash "$repo/scripts/setup.sh"  # mingw-w64, nsis

cd "$repo"
export TZ=UTC LC_ALL=C.UTF-8

# The files of the release, NUL-separated: those git knows or would take, or, without git,
# every file of the tree but what .gitignore leaves out (build outputs, artifacts).
tree_files() {
    if [ -n "$commit" ]; then
        git ls-files -z --cached --others --exclude-standard |
            while IFS= read -r -d '' f; do [ -f "$f" ] && printf '%s\0' "$f"; done
    else
        python3 - <<'PY'
import fnmatch, os, sys
rules = []  # (negated, pattern, anchored, directories only)
if os.path.exists(".gitignore"):
    for line in open(".gitignore", encoding="utf-8").read().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        neg = line.startswith("!")
        line = line[1:] if neg else line
        dir_only = line.endswith("/")
        line = line.strip("/") if dir_only else line
        anchored = line.startswith("/") or "/" in line
        rules.append((neg, line.lstrip("/"), anchored, dir_only))
def ignored(path, is_dir):
    out = False
    for neg, pat, anchored, dir_only in rules:
        if dir_only and not is_dir:
            continue
        if fnmatch.fnmatchcase(path if anchored else path.rsplit("/", 1)[-1], pat):
            out = not neg
    return out
for top, dirs, files in os.walk("."):
    rel = top[2:]
    dirs[:] = sorted(d for d in dirs if d != ".git" and not ignored(f"{rel}/{d}".lstrip("/"), True))
    for f in sorted(files):
        path = f"{rel}/{f}".lstrip("/")
        if os.path.isfile(path) and path != ".git" and not ignored(path, False):
            sys.stdout.buffer.write(path.encode() + b"\0")
PY
    fi
}

commit=
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ "$(git rev-parse --show-toplevel)" = "$(pwd -P)" ]; then
    commit=$(git rev-parse --short HEAD)
    export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}"
    if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
        echo "release: the tree has changes not in $commit; this is a release of the working tree"
    fi
else
    newest=$(tree_files | xargs -0 stat -c %Y | sort -n | tail -n 1)
    export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$newest}"
    echo "release: no git here; the tree's files as they are, dated $SOURCE_DATE_EPOCH unless SOURCE_DATE_EPOCH was set"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/oravix-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
src=$work/src build=$work/build stage=$work/stage
mkdir -p "$src" "$stage"

# The files git knows or would take (or the tree's, without git), nothing built or ignored.
tree_files | tar --null -T - -cf - | tar -xf - -C "$src"

cmake -S "$src" -B "$build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DORAVIX_TARGET=windows \
    -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$src=. -ffile-prefix-map=$build=build" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,--no-insert-timestamp" >/dev/null
cmake --build "$build" --target oravix -j 2
version=$(cat "$build/version.txt")

# Windows' editors read UTF-8 with a byte-order mark and CRLF line ends.
cp "$build/oravix.exe" "$stage/oravix.exe"
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$src/packaging/guide.zh.txt"; } >"$stage/说明.txt"
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' "$src/LICENSE"; } >"$stage/LICENSE.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$stage"/*
# The installer's licence page wraps paragraphs itself.
{ printf '\xef\xbb\xbf'; awk 'NF { printf "%s%s", (p ? " " : ""), $0; p = 1; next } { if (p) printf "\r\n"; printf "\r\n"; p = 0 } END { if (p) printf "\r\n" }' "$src/LICENSE"; } >"$work/licence-page.txt"

zip=oravix-$version-win64.zip
setup=oravix-$version-setup.exe
mkdir -p "$work/dist"
python3 - "$work/dist/$zip" "$stage" <<'EOF'
import os, struct, sys, time, zipfile, zlib
from pathlib import Path
out, stage = sys.argv[1], Path(sys.argv[2])
stamp = time.gmtime(max(int(os.environ["SOURCE_DATE_EPOCH"]), 315532800))[:6]  # zip dates start in 1980
with zipfile.ZipFile(out, "w") as z:
    for f in sorted(stage.iterdir(), key=lambda p: p.name.encode()):
        info = zipfile.ZipInfo(f.name, stamp)
        info.create_system = 0   # MS-DOS attributes: a plain archived file
        info.external_attr = 0x20
        name = f.name.encode()
        if not name.isascii():
            # zipfile sets the UTF-8 flag, but Info-ZIP's unzip reads a DOS archive's names as
            # code page 437 unless they also come in its Unicode path field.
            field = struct.pack("<BI", 1, zlib.crc32(name)) + name
            info.extra = struct.pack("<HH", 0x7075, len(field)) + field
        z.writestr(info, f.read_bytes(), zipfile.ZIP_DEFLATED, 9)
EOF
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DICON="$src/assets/program.ico" \
    -DLICENCE_PAGE="$work/licence-page.txt" -DOUTFILE="$work/dist/$setup" "$src/packaging/oravix.nsi"
(cd "$work/dist" && sha256sum "$zip" "$setup" >SHA256SUMS)
# SHA256SUMS leaves the manifests out: it is what a user checks the two downloads against.
python3 "$src/packaging/manifests.py" "$work/dist" "$version" "${ORAVIX_DOWNLOAD_URL:-https://example.invalid/oravix/$version}"

mkdir -p "$out"
rm -rf "$out/$zip" "$out/$setup" "$out/SHA256SUMS" "$out/oravix.json" "$out/winget"
cp -r "$work/dist/$zip" "$work/dist/$setup" "$work/dist/SHA256SUMS" "$work/dist/oravix.json" "$work/dist/winget" "$out/"
echo "release $version (${commit:-no git}, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH) in $out:"
(cd "$out" && cat SHA256SUMS)

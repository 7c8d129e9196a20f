#!/usr/bin/env bash
# Makes the source release from the repository's tracked files only: scripts/dist.sh DIR [REF]
# writes DIR/kestrix-VERSION.tar.xz, one folder kestrix-VERSION inside, the version taken from
# project() in CMakeLists.txt. REF (a release's tag, say) defaults to the working tree: its
# tracked files as they are, uncommitted changes included, and nothing untracked or ignored
# (build folders, a config.dat). Files are dated from the commit, so a tag gives the same bytes
# every time. Prints the tarball's path.
set -euo pipefail
cd "$(dirname "$0")/.."

[ $# -ge 1 ] && [ $# -le 2 ] || {
    echo "usage: scripts/dist.sh DIR [REF]" >&2
    exit 2
}
folder=$1
ref=${2:-}
git rev-parse --git-dir >/dev/null 2>&1 || {
    echo "dist: not in a git repository: a release is made from one" >&2
    exit 2
}
if [ -z "$ref" ]; then
    # A commit of the working tree's tracked files that touches neither the tree nor the stash.
    ref=$(git stash create)
    if [ -n "$ref" ]; then
        echo "dist: the tarball holds uncommitted changes" >&2
    else
        ref=HEAD
    fi
fi
git rev-parse --verify --quiet "$ref^{commit}" >/dev/null || {
    echo "dist: no such commit: $ref" >&2
    exit 2
}

version=$(git show "$ref:CMakeLists.txt" |
    sed -n -E 's/^project\(Kestrix VERSION ([0-9]+(\.[0-9]+)*)[ )].*/\1/p')
[ -n "$version" ] || {
    echo "dist: no version in project() of CMakeLists.txt at $ref" >&2
    exit 2
}
name=kestrix-$version
mkdir -p "$folder"
tarball=$(cd "$folder" && pwd)/$name.tar.xz
git archive --format=tar --prefix="$name/" "$ref" | xz -9 -T1 >"$tarball.part"
mv "$tarball.part" "$tarball"
echo "$tarball"

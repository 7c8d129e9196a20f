#!/usr/bin/env bash
# Makes a synthetic breach corpus in the form of the downloaded single file, for tests and
# measurements: N random SHA-1 values in ascending order ("HASH:COUNT", CR LF), counts spread
# like a Zipf law, plus the SHA-1 of these test passwords with these counts:
#   "P@ssw0rd2024!" 52256, "correct horse battery staple" 384, "password" 9659365,
#   "Summer2023!" 1203, "Liverpool#1" 455, "iloveyou" 1645337
# (the counts are made up). The same N and SEED make the same file.
#   scripts/make-breach-corpus.sh N [OUT] [SEED]    (OUT: breach-corpus-N.txt)
# 100 million lines are about 4.6 GB and take a few minutes; the values are drawn already in
# order, so nothing is sorted on disk.
set -euo pipefail
cd "$(dirname "$0")/.."

lines=${1:?usage: scripts/make-breach-corpus.sh N [OUT] [SEED]}
out=${2:-breach-corpus-$lines.txt}
seed=${3:-2026}

maker=$(mktemp -d)
trap 'rm -rf "$maker"' EXIT
c++ -std=c++20 -O2 -o "$maker/make-breach-corpus" scripts/make-breach-corpus.cpp

known=()
while IFS=: read -r count password; do
    hash=$(printf '%s' "$password" | sha1sum | cut -c1-40)
    known+=("${hash^^}:$count")
done <<'KNOWN'
52256:P@ssw0rd2024!
384:correct horse battery staple
9659365:password
1203:Summer2023!
455:Liverpool#1
1645337:iloveyou
KNOWN

# Written beside the target and renamed, so that an interrupted run leaves no corpus cut short.
"$maker/make-breach-corpus" "$lines" "$seed" "${known[@]}" > "$out.part"
mv "$out.part" "$out"

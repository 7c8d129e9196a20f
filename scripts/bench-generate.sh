#!/usr/bin/env bash
# Times whole processes that make 1000 passwords of 16 characters: kestrix-cli generate (which
# also rates every password) against pwgen and apg, which rate nothing. Prints the median of
# several runs for each and kestrix-cli's ratio to each peer.
#   scripts/bench-generate.sh [BUILD FOLDER] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build}
runs=${2:-21}

peers=(pwgen apg)
missing=()
for package in "${peers[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -ne 0 ]; then
    sudo=
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

scripts/build.sh "$folder" >/dev/null
cli="$folder/cli/kestrix-cli"

# Median wall time of a command in milliseconds, its output thrown away.
median_ms() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

kestrix=$(median_ms "$cli" generate --length 16 --number 1000)
pwgen=$(median_ms pwgen -s -y 16 1000)
apg=$(median_ms apg -a 1 -m 16 -x 16 -n 1000 -M SNCL)

echo "median of $runs runs, 1000 passwords of 16 characters"
printf '%-40s %8s ms\n' "kestrix-cli generate (rated)" "$kestrix" "pwgen -s -y" "$pwgen" \
    "apg -a 1 -M SNCL" "$apg"
awk -v k="$kestrix" -v p="$pwgen" -v a="$apg" \
    'BEGIN {printf "kestrix-cli / pwgen: %.2f   kestrix-cli / apg: %.2f\n", k / p, k / a}'

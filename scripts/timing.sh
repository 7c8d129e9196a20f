# Sourced by the benchmark scripts.
# medians_ms RUNS INPUT COMMAND [ARG...]: runs the command RUNS times with standard input from
# INPUT, its output thrown away, and prints "WALL CPU": the median wall time and the median
# processor time (user and system) in milliseconds. On a busy machine the wall time also holds
# the time spent waiting for a processor.
medians_ms() {
    local runs=$1 input=$2
    shift 2
    local walls=() cpus=()
    local TIMEFORMAT='%3R %3U %3S'
    for _ in $(seq "$runs"); do
        local wall user system
        read -r wall user system < <({ time "$@" <"$input" >/dev/null 2>&1; } 2>&1)
        walls+=("$wall")
        cpus+=("$(awk -v u="$user" -v s="$system" 'BEGIN {print u + s}')")
    done
    local median='{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)] * 1000}'
    echo "$(printf '%s\n' "${walls[@]}" | sort -g | awk "$median")" \
        "$(printf '%s\n' "${cpus[@]}" | sort -g | awk "$median")"
}

# check_input COUNT: COUNT fixed passwords, one a line: half random over the printable
# characters, half words of the list joined by digits and symbols, from a fixed seed.
check_input() {
    awk -v seed=2026 -v count="$1" 'BEGIN {
        srand(seed)
        while ((getline word < "resources/dic.txt") > 0) words[n++] = word
        symbols = "!@#$%&*-_.+=?"
        for (i = 0; i < count; i++) {
            line = ""
            if (i % 2) {
                for (j = 0; j < 16; j++) line = line sprintf("%c", 33 + int(rand() * 94))
            } else {
                first = words[int(rand() * n)]
                second = words[int(rand() * n)]
                line = first int(rand() * 100) substr(symbols, 1 + int(rand() * 13), 1) \
                    toupper(substr(second, 1, 1)) substr(second, 2)
            }
            print line
        }
    }'
}

# long_line KIND: one line of 4 MiB (4,194,304 bytes, then a line feed) of one kind, from a
# fixed seed: random-alnum (random letters and digits), random-lower (random lower-case
# letters), one-letter (the letter a), alphabet-digits (the alphabet and the digits over and
# over), keyboard ("qwertyuiop" over and over) or words (words of the list back to back).
long_line() {
    awk -v seed=2026 -v kind="$1" -v size=4194304 'BEGIN {
        srand(seed)
        if (kind == "words") {
            while ((getline word < "resources/dic.txt") > 0) words[n++] = word
        } else if (kind == "random-alnum") {
            pool = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        } else if (kind == "random-lower") {
            pool = "abcdefghijklmnopqrstuvwxyz"
        } else if (kind == "one-letter") {
            piece = "a"
        } else if (kind == "alphabet-digits") {
            piece = "abcdefghijklmnopqrstuvwxyz0123456789"
        } else if (kind == "keyboard") {
            piece = "qwertyuiop"
        } else {
            print "long_line: unknown kind " kind > "/dev/stderr"
            exit 2
        }
        for (written = 0; written < size; written += length(part)) {
            if (n > 0) {
                part = words[int(rand() * n)]
            } else if (pool != "") {
                part = substr(pool, 1 + int(rand() * length(pool)), 1)
            } else {
                part = piece
            }
            if (written + length(part) > size) part = substr(part, 1, size - written)
            printf "%s", part
        }
        print ""
    }'
}

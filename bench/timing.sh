# Sourced by the benchmark scripts: median_ms COMMAND (the median of $runs runs after a
# warm-up) and peak_mb COMMAND (its peak resident memory), with $work a scratch folder.

median_ms() {
    local command=$1 i start
    bash -c "$command" >/dev/null 2>&1 || true  # warm-up
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        bash -c "$command" >/dev/null 2>&1 </dev/null || true
        awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { print (e - s) * 1000 }'
    done | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

peak_mb() {
    /usr/bin/time -f %M -o "$work/rss" bash -c "$1" >/dev/null 2>&1 </dev/null || true
    tail -n 1 "$work/rss" | awk '{ printf "%.1f", $1 / 1024 }'
}

#!/bin/sh
# project_memory.sh DIR BUILD [BUILD...]: the memory of opening a project of
# 10,000 and of 40,000 RDS sources (made by bench/engine/make_project.sh in
# DIR/10000 and DIR/40000, kept for the next run) with bench_project_load of
# each build folder given, one after another on the same files: give the
# build of an older commit beside the current one to compare them in one run.
# Opening a project writes it again, so each open gets a fresh copy.
set -e
dir=$1
shift
if [ -z "$dir" ] || [ $# -eq 0 ]; then
    echo "usage: project_memory.sh DIR BUILD [BUILD...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
for sources in 10000 40000; do
    [ -f "$dir/$sources/project.fm" ] ||
        "$here/../engine/make_project.sh" "$dir/$sources" 2 1 songs "$sources" > /dev/null
    for build in "$@"; do
        cp "$dir/$sources/project.fm" "$dir/open.fm"
        echo "$build:"
        QT_LOGGING_RULES='*.debug=false' "$build/bench/settings/bench_project_load" "$dir/open.fm"
    done
done
rm -f "$dir/open.fm"

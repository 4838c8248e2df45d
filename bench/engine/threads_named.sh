# Sourced by the scripts beside it. threads_named PID NAME: the ids of the
# threads of process PID whose name is NAME, separated by commas (as perf's
# -t takes them); empty when there is none.
threads_named()
{
    _found=""
    for _task in /proc/"$1"/task/*; do
        if [ "$(cat "$_task/comm" 2>/dev/null)" = "$2" ]; then
            _found="$_found${_found:+,}$(basename "$_task")"
        fi
    done
    echo "$_found"
}

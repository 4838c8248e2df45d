# Sourced by the scripts beside it. threads_named PID NAME: the ids of the
# threads of process PID whose name matches NAME, a shell pattern ("board *"
# for the four board threads), separated by commas (as perf's -t takes
# them); empty when there is none.
threads_named()
{
    _found=""
    for _task in /proc/"$1"/task/*; do
        # shellcheck disable=SC2254 # NAME is a pattern
        case "$(cat "$_task/comm" 2>/dev/null)" in
        $2) _found="$_found${_found:+,}$(basename "$_task")" ;;
        esac
    done
    echo "$_found"
}

#!/bin/bash
# One browser case's own test, as CTest runs it: asks the engine's long-lived process
# (case_service.mjs) to run the case and says what it said, with its status. A shell script,
# whose start costs next to nothing, where node's start took a fifth of a processor second a
# case. Where no process listens (the case run by hand), web_test.mjs runs it with a browser
# of its own. Usage: run_case.sh NODE ENGINE CASE
node=$1 engine=$2 name=$3
service=${EXEMPLO_WEB_CASE_SERVICE:+$EXEMPLO_WEB_CASE_SERVICE/web-$engine.service}
if [[ -n $service && -r $service ]] && read -r port token < "$service" &&
    { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null; then
    printf '%s run %s\n' "$token" "$name" >&3
    while IFS= read -r line <&3; do
        case $line in
            'out '*) printf '%s\n' "${line#out }" ;;
            'status '*) exit "${line#status }" ;;
            *) printf '%s\n' "${line#error }" >&2 ;;
        esac
    done
    echo "the process that runs the $engine cases ended during $name" >&2
    exit 1
fi
exec "$node" "$(dirname "$0")/web_test.mjs" "$engine" "$name"

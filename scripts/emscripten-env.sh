# shellcheck shell=bash
# Sourced by the web scripts: what Debian's emcc needs around it. Its Python finds the
# JavaScript parser (node-acorn) through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# Debian 12 ships Emscripten's libraries built, in a cache under /usr/share that emcc only
# reads. Where the system's cache cannot serve a build (another packaging, another version),
# emcc gets a cache of the user's own, filled on first use; nothing is written under /usr.
exemplo_probe=$(mktemp -d "${TMPDIR:-/tmp}/exemplo-emcc.XXXXXX")
printf '#include <cstdio>\n#include <vector>\nint main() { std::vector<int> v{1}; std::printf("%%d\\n", v[0]); }\n' \
    >"$exemplo_probe/probe.cpp"
if ! em++ -O2 "$exemplo_probe/probe.cpp" -o "$exemplo_probe/probe.js" -lglut -lGL -sMALLOC=emmalloc \
    >"$exemplo_probe/log" 2>&1; then
    export EM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/exemplo/emscripten"
    export EM_FROZEN_CACHE=
    echo "Emscripten: the system's library cache cannot serve this build; using $EM_CACHE"
fi
rm -rf "$exemplo_probe"
unset exemplo_probe

#!/usr/bin/env bash
# Builds Exemplo for the browser and serves the site on 127.0.0.1 at a free port (or at
# EXEMPLO_WEB_PORT), printing the address to open; Ctrl+C ends it. Nothing listens on any
# other address.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-web.sh
exec node scripts/serve-site.mjs build-web/site "${EXEMPLO_WEB_PORT:-0}"

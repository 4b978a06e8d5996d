# Writes the site's service worker at build time (cmake -P): what it keeps, each of the site's
# files with its SHA-256, and the build's name, the first 16 hex digits of the SHA-256 of that
# list (a change to any file is another build, and its cache another cache); then the worker's
# own code, service-worker.js.
#   -DSITE=DIR -DFILES=A,B,... -DTEMPLATE=service-worker.js -DOUTPUT=DIR/service-worker.js
string(REPLACE "," ";" files "${FILES}")
set(listed "")
foreach(file IN LISTS files)
    if(NOT EXISTS "${SITE}/${file}")
        message(FATAL_ERROR "The service worker would keep ${file}, which the site does not hold")
    endif()
    file(SHA256 "${SITE}/${file}" digest)
    string(APPEND listed "    '${file}': '${digest}',\n")
endforeach()
string(SHA256 build "${listed}")
string(SUBSTRING "${build}" 0 16 build)
file(READ "${TEMPLATE}" code)
file(WRITE "${OUTPUT}.new" "// Exemplo's service worker for build ${build}, written by the build from src/web/service-worker.js.
'use strict';
// What the build gives the worker: its name, and the site's files with their SHA-256.
const build = '${build}';
const siteFiles = {
${listed}};

${code}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")

#!/usr/bin/env bash
# Makes what a user downloads, into dist/: the Debian package (exemplo_VERSION_amd64.deb),
# the Windows archive (exemplo-VERSION-windows-x86_64.zip) and installer package
# (exemplo-VERSION-windows-x86_64.msi, made by wixl), the source archive and, where
# the web build exists, the web site's archive (exemplo-VERSION-web.zip). CPack makes them
# from the install rules; the version is the one CMakeLists.txt gives the project.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

dist=$PWD/dist
build=$PWD/build-package
windows_build=$PWD/build-windows
web_site=$PWD/build-web/site
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))

fail() {
    echo "package: $*" >&2
    exit 1
}

scripts/install-deps.sh run package

# Files in the packages are readable by all, whatever the caller's umask.
umask 022
# The same sources give the same packages: the changelog's date and the archives' times are
# the last commit's, unless the caller chose one.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
fi

rm -rf "$dist" "$build/cpack"
mkdir -p "$dist"

# The Debian package: built with Debian's own compiler and linker flags, with every
# hardening they offer, and only those, for /usr.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" \
    -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DEXEMPLO_BUILD_TESTS=OFF \
    -DEXEMPLO_WARNINGS_AS_ERRORS=ON
cmake --build "$build" -j"$jobs"
(cd "$build" && cpack -G DEB -B "$build/cpack")
(cd "$build" && cpack --config CPackSourceConfig.cmake -B "$build/cpack")
cp "$build"/cpack/exemplo_*.deb "$build"/cpack/exemplo-*-source.tar.gz "$dist/"

# The Windows archive, from the cross build.
bash scripts/build-windows.sh
rm -rf "$windows_build/cpack"
(cd "$windows_build" && cpack -G ZIP -B "$windows_build/cpack")
cp "$windows_build"/cpack/exemplo-*-windows-*.zip "$dist/"

# The Windows Installer package: the archive's files, unpacked, installed by Windows Installer
# (packaging/windows/exemplo.wxs).
zip=$(ls "$windows_build"/cpack/exemplo-*-windows-*.zip)
name=$(basename "$zip" .zip)
rm -rf "$windows_build/msi"
mkdir -p "$windows_build/msi"
(cd "$windows_build/msi" && cmake -E tar xf "$zip")
version=${name#exemplo-}
packaging/windows/make-msi.sh "$windows_build/msi/$name" "${version%-windows-*}" "$dist/$name.msi"

# The web site's archive, when the project has a web build (or one was left in build-web/),
# with the licence and notices beside the site.
if [ -f scripts/build-web.sh ]; then
    bash scripts/build-web.sh
fi
if [ -d "$web_site" ]; then
    version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
    [ -n "$version" ] || fail "no version in $build/CPackConfig.cmake"
    name=exemplo-$version-web
    rm -rf "$build/web"
    mkdir -p "$build/web"
    cp -R "$web_site" "$build/web/$name"
    # The site carries Exemplo's licence and the notices of Emscripten's runtime built into it.
    cp LICENSE "$build/web/$name/LICENSE.txt"
    cp packaging/web/THIRD-PARTY-NOTICES.txt "$build/web/$name/"
    # Every file of a site is data that a web server reads, whatever the build left it.
    find "$build/web/$name" -type d -exec chmod 0755 {} +
    find "$build/web/$name" -type f -exec chmod 0644 {} +
    (cd "$build/web" && cmake -E tar cf "$dist/$name.zip" --format=zip "$name")
fi

echo "Packages in dist/:"
ls -l "$dist"

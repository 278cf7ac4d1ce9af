#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Qt (Core, Gui, Widgets, Test) and GoogleTest for 64-bit Windows with Debian's mingw-w64,
# from Debian's own source packages, once, into a cache outside the checkout:
#   ~/.cache/velmora/qt-<version>-mingw64-<key>/{qt,gtest}
# <key> is a hash of the Debian versions of qt6-base and googletest, Qt's configure switches
# below, the toolchain file and the compiler's version: when one of them changes, Qt is built
# anew; otherwise the cached build is used. VELMORA_CACHE moves the cache, JOBS sets the
# parallel jobs. The only line on standard output is the cache folder; everything else goes to
# standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh
root=$PWD
exec 3>&1 1>&2  # the cache folder goes to 3, the original standard output

scripts/deps.sh g++-mingw-w64-x86-64-posix googletest dpkg-dev perl ninja-build qt6-base-dev \
  qt6-base-dev-tools >&2

# What the program uses: Core, Gui, Widgets and Test, the windows, offscreen and minimal
# platform plugins and the windowsvista style, as shared libraries. The bundled third-party
# libraries, since Debian has none of them for mingw-w64. The +dfsg tarball lacks wintab
# (tablet events); with only FEATURE_opengl off, the dynamic OpenGL stays on and its check
# fails (INPUT_opengl); without Direct2D the DirectWrite 3 font database does not link.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DQT_BUILD_MANUAL_TESTS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_tabletevent=OFF
  -DFEATURE_directwrite3=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_doubleconversion=OFF
)

# The same Qt release as the host's tools (moc, rcc, uic), which the cross build uses.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
upstream=${version%%+*}
upstream=${upstream%%-*}
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key=$( {
  echo "qt6-base $version googletest $gtest_version mingw-w64 g++ $compiler"
  printf '%s\n' "${qt_options[@]}"
  cat "$toolchain"
} | sha256sum | cut -c1-12)
cache=${VELMORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/velmora}
prefix=$cache/qt-$upstream-mingw64-$key
jobs=$(velmora_jobs)

if [[ -f $prefix/qt/.complete && -f $prefix/gtest/.complete ]]; then
  step "Qt $version and GoogleTest for mingw-w64 are cached in $prefix"
  echo "$prefix" >&3
  exit 0
fi

work=$cache/work-$key
rm -rf "$work"
mkdir -p "$work"
remove_work=true
at_exit '! $remove_work || rm -rf "$work"'

# ---------------------------------------------------------------------------------------------
# GoogleTest, from the source Debian installs with its googletest package.
if [[ ! -f $prefix/gtest/.complete ]]; then
  step "GoogleTest $gtest_version for mingw-w64"
  rm -rf "$prefix/gtest"
  cmake -S /usr/src/googletest -B "$work/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix/gtest" >"$work/googletest.log" 2>&1 &&
    cmake --build "$work/googletest" -j"$jobs" >>"$work/googletest.log" 2>&1 &&
    cmake --install "$work/googletest" >>"$work/googletest.log" 2>&1 ||
    { tail -n 40 "$work/googletest.log" >&2; fail "GoogleTest did not build"; }
  touch "$prefix/gtest/.complete"
fi

# ---------------------------------------------------------------------------------------------
# Qt's source: apt-get source through a sources list and state folder of its own, so that the
# machine's apt configuration stays as it is. The archive's keyring checks what is fetched.
if [[ ! -f $prefix/qt/.complete ]]; then
  step "Fetching the source of qt6-base $version with apt-get source"
  apt=$work/apt
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$work/src"
  keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  cat >"$apt/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
EOF
  aptopts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=-
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
    -o APT::Sandbox::User="$(id -un)" -o Debug::NoLocking=1)
  apt-get "${aptopts[@]}" -qq update >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get update (private sources list) failed"; }
  (cd "$work/src" && apt-get "${aptopts[@]}" -qq source "qt6-base=$version") \
    >>"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; fail "apt-get source qt6-base=$version failed"; }
  src=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)
  [[ -f $src/CMakeLists.txt ]] || fail "no unpacked qt6-base source in $work/src"

  step "Configuring Qt $upstream for x86_64-w64-mingw32 (source $(basename "$src"))"
  rm -rf "$prefix/qt"
  cmake -S "$src" -B "$work/qt" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DVELMORA_MINGW_STATIC_RUNTIME=OFF -DCMAKE_INSTALL_PREFIX="$prefix/qt" "${qt_options[@]}" \
    >"$work/qt-configure.log" 2>&1 ||
    { tail -n 60 "$work/qt-configure.log" >&2; fail "Qt configure failed"; }
  # shellcheck disable=SC2034 # read by the at_exit command
  remove_work=false  # a failed build keeps its logs
  step "Building Qt with $jobs jobs"
  cmake --build "$work/qt" -j"$jobs" >"$work/qt-build.log" 2>&1 ||
    { grep -A12 -m3 '^FAILED' "$work/qt-build.log" >&2
      fail "Qt build failed ($work/qt-build.log)"; }
  cmake --install "$work/qt" >"$work/qt-install.log" 2>&1 ||
    { tail -n 30 "$work/qt-install.log" >&2; fail "Qt install failed"; }

  # The licence texts and where the source comes from, shipped beside the DLLs.
  licenses=$prefix/qt/licenses
  install -Dm644 "$src/LICENSES/LGPL-3.0-only.txt" "$licenses/LGPL-3.0-only.txt"
  install -Dm644 "$src/LICENSES/GPL-3.0-only.txt" "$licenses/GPL-3.0-only.txt"
  install -Dm644 "$src/debian/copyright" "$licenses/copyright"
  cat >"$licenses/README.txt" <<EOF
The Qt libraries beside the programs (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and the plugins
in platforms\\ and styles\\) are Qt $upstream, used under the GNU Lesser General Public License
version 3 (LGPL-3.0-only.txt, which adds its permissions to the GNU General Public License
version 3, GPL-3.0-only.txt). You may replace them with your own build of Qt $upstream.
They were built, unchanged, from Debian's source package qt6-base $version, which also
holds the third-party libraries compiled into them; copyright lists each of them with its
licence. Compiler: mingw-w64 g++ $compiler (x86_64-w64-mingw32).
EOF

  for lib in Core Gui Widgets Test; do
    [[ -f $prefix/qt/bin/Qt6$lib.dll ]] || fail "Qt6$lib.dll is missing from the Qt build"
  done
  for plugin in platforms/qwindows platforms/qoffscreen platforms/qminimal \
    styles/qwindowsvistastyle; do
    [[ -f $prefix/qt/plugins/$plugin.dll ]] || fail "plugin $plugin.dll is missing"
  done
  touch "$prefix/qt/.complete"
  rm -rf "$work"
  step "Qt installed: $(du -sh "$prefix/qt" | cut -f1) in $prefix/qt"
fi
echo "$prefix" >&3

#!/usr/bin/env bash
# The web build's libraries, built once with emscripten from Debian's source packages and kept
# under OUT (default build/web-deps): SDL2, Bullet, SQLite and Dear ImGui's sources. Nothing
# comes from anywhere but the Debian archive the machine's apt already uses (its deb.debian.org
# entries, as deb-src), and apt's state for it stays under OUT. Quick when everything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-build/web-deps}")
SRC=$OUT/src
PREFIX=$OUT/prefix
mkdir -p "$SRC" "$PREFIX/lib" "$PREFIX/include"
export NODE_PATH=/usr/share/nodejs
EMULATOR=-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node

# --- the source packages
if [ ! -f "$SRC/.fetched" ]; then
  apt_dir=$OUT/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  list=$apt_dir/sources.list
  : > "$list"
  # deb-src for each Debian archive the machine uses: deb822 stanzas and one-line entries.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '/^URIs:/{u=$2} /^Suites:/{$1=""; s=$0} /^Signed-By:/{k=$2}
         /^$/{if(u~/debian\.org/) {n=split(s,a," "); for(i=1;i<=n;i++) print "deb-src [signed-by=" k "] " u " " a[i] " main"}; u=""}
         END{if(u~/debian\.org/) {n=split(s,a," "); for(i=1;i<=n;i++) print "deb-src [signed-by=" k "] " u " " a[i] " main"}}' "$f" >> "$list"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1=="deb" && $0~/debian\.org/ {$1="deb-src"; print}' "$f" >> "$list"
  done
  [ -s "$list" ] || { echo "web deps: no Debian archive in the apt sources" >&2; exit 1; }
  apt_opts=(-o Dir::Etc::sourcelist="$list" -o Dir::Etc::sourceparts=- \
            -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache::Archives="$apt_dir/archives" \
            -o APT::Get::List-Cleanup=0)
  apt-get "${apt_opts[@]}" -qq update
  (cd "$SRC" && apt-get "${apt_opts[@]}" -qq source --download-only bullet libsdl2 sqlite3 imgui 2> /dev/null)
  (cd "$SRC" && for d in *.dsc; do dpkg-source -q -x "$d" > /dev/null 2>&1; done)
  touch "$SRC/.fetched"
fi
dir() { find "$SRC" -maxdepth 1 -type d -name "$1-*" | sort | tail -1; }

# --- SDL2: the emscripten video, audio and touch drivers, no threads
if [ ! -f "$PREFIX/lib/libSDL2.a" ]; then
  emcmake cmake -S "$(dir libsdl2)" -B "$OUT/sdl2" -G Ninja $EMULATOR -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DSDL_THREADS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON > "$OUT/sdl2.log"
  cmake --build "$OUT/sdl2" >> "$OUT/sdl2.log"
  cmake --install "$OUT/sdl2" >> "$OUT/sdl2.log"
fi

# --- Bullet: the three libraries the physics uses, single precision
if [ ! -f "$PREFIX/lib/libBulletDynamics.a" ]; then
  emcmake cmake -S "$(dir bullet)" -B "$OUT/bullet" -G Ninja $EMULATOR -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF \
    -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GLUT=OFF \
    -DINSTALL_LIBS=ON > "$OUT/bullet.log"
  cmake --build "$OUT/bullet" --target BulletDynamics BulletCollision LinearMath >> "$OUT/bullet.log"
  for l in BulletDynamics BulletCollision LinearMath; do
    cp "$(find "$OUT/bullet" -name "lib$l.a" | head -1)" "$PREFIX/lib/"
  done
  rm -rf "$PREFIX/include/bullet"
  mkdir -p "$PREFIX/include/bullet"
  (cd "$(dir bullet)/src" && find . -name '*.h' -exec cp --parents {} "$PREFIX/include/bullet/" \;)
fi

# --- SQLite: the amalgamation made by the host's tools, compiled by emscripten
if [ ! -f "$PREFIX/lib/libsqlite3.a" ]; then
  rm -rf "$OUT/sqlite3" && mkdir -p "$OUT/sqlite3"
  (cd "$OUT/sqlite3" && "$(dir sqlite3)/configure" --disable-tcl > "$OUT/sqlite3.log" &&
    make sqlite3.c >> "$OUT/sqlite3.log")
  emcc -O2 -c "$OUT/sqlite3/sqlite3.c" -o "$OUT/sqlite3/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION
  emar rcs "$PREFIX/lib/libsqlite3.a" "$OUT/sqlite3/sqlite3.o"
  cp "$OUT/sqlite3/sqlite3.h" "$PREFIX/include/"
fi

# --- Dear ImGui: its core and the SDL2 / OpenGL 3 backends' sources (built by web/CMakeLists.txt)
if [ ! -d "$PREFIX/imgui" ]; then
  src=$(dir imgui)
  mkdir -p "$PREFIX/imgui/backends"
  cp "$src"/*.cpp "$src"/*.h "$PREFIX/imgui/"
  cp "$src"/backends/imgui_impl_sdl.* "$src"/backends/imgui_impl_opengl3* "$PREFIX/imgui/backends/"
  cp "$src"/misc/cpp/imgui_stdlib.* "$PREFIX/imgui/"
fi
echo "web deps: $PREFIX"

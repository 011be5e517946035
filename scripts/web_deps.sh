#!/usr/bin/env bash
# Builds SDL2, FreeType, SDL2_ttf and SDL2_image for WebAssembly from Debian's source
# packages into a prefix cached outside the checkout, keyed by the source versions, and
# prints that prefix on the last line. A second run with the same sources reuses it.
# Emscripten's own ports download from the internet, so they are not an option here.
set -euo pipefail
cd "$(dirname "$0")/.."

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/lumopath
jobs=${LP_JOBS:-4}
export NODE_PATH=/usr/share/nodejs # Emscripten's JS tools need Debian's node modules

# A private apt configuration holding a deb-src entry; the system's lists stay untouched.
apt_dir=$cache_root/apt
mkdir -p "$apt_dir/etc/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
cat >"$apt_dir/etc/sources.list" <<EOF
deb-src http://deb.debian.org/debian $suite main
deb-src http://deb.debian.org/debian $suite-updates main
deb-src http://deb.debian.org/debian-security $suite-security main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/etc/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/etc/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Dir::Cache::archives=$apt_dir/archives"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
if [[ ! -e $apt_dir/lists/updated ]] || [[ -n $(find "$apt_dir/lists/updated" -mtime +1) ]]; then
  apt-get "${apt_opts[@]}" update -qq
  touch "$apt_dir/lists/updated"
fi

packages=(libsdl2 freetype libsdl2-ttf libsdl2-image)
versions=()
for pkg in "${packages[@]}"; do
  v=$(apt-cache "${apt_opts[@]}" showsrc "$pkg" | awk '/^Version:/ {print $2}' | sort -V | tail -1)
  [[ -n $v ]] || { echo "no source package found for $pkg" >&2; exit 1; }
  versions+=("$pkg=$v")
done
# Bump when the way the libraries are built below changes: the cache key follows it.
recipe=1
emcc_version=$(emcc -dumpversion)
key=$(printf '%s\n' "${versions[@]}" "emcc=$emcc_version" "recipe=$recipe" | sha256sum | cut -c1-16)
prefix=$cache_root/wasm-deps-$key
if [[ -e $prefix/.complete ]]; then
  echo "$prefix"
  exit 0
fi

work=$cache_root/wasm-src-$key
rm -rf "$work" "$prefix"
mkdir -p "$work"
(
  cd "$work"
  for pv in "${versions[@]}"; do
    apt-get "${apt_opts[@]}" source -qq "$pv" >/dev/null
  done
)
src_of() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix"
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=BOTH)
build() {
  local name=$1 src=$2
  shift 2
  echo "building $name for wasm" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" "${common[@]}" "$@" >"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -30 "$work/$name.log" >&2; exit 1; }
}

# SDL2's configure checks take most of the time: FreeType, which needs nothing, builds beside them.
build freetype "$(src_of freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &
freetype_job=$!
build sdl2 "$(src_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
wait "$freetype_job" || exit 1
build sdl2_ttf "$(src_of libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build sdl2_image "$(src_of libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF

printf '%s\n' "${versions[@]}" >"$prefix/.complete"
rm -rf "$work"
echo "$prefix"

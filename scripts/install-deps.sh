#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Rampline need.
# Does nothing when every package is present; otherwise says what it installs.
set -euo pipefail

packages=(
  # toolchain and test tools
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # engine core and preference store
  nlohmann-json3-dev libsqlite3-dev libglm-dev
  # physics
  libbullet-dev
  # window, rendering, audio, text
  libsdl2-dev libepoxy-dev libegl-dev libgles-dev libgl-dev
  libfreetype-dev libharfbuzz-dev libstb-dev libtinygltf-dev
  libopenal-dev libsndfile1-dev
  # video adverts
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  fonts-dejavu-core fonts-ipafont-gothic
  # the bold Japanese face is cut from Noto Sans CJK (tools/fonts/make_cjk_bold.py)
  fonts-noto-cjk python3-fonttools
  # framework: text, bidirectional layout, network
  libicu-dev libfribidi-dev libcurl4-openssl-dev libssl-dev
  # SDK: the local configuration property list
  libplist-dev
  # tests and benchmarks only
  libcpp-httplib-dev libspdlog-dev xvfb xauth
  # the tools (generators, reports, picture tools) and the tests that run them
  python3
  # benchmarks only: the PNG decoder our texture path is measured against
  libpng-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

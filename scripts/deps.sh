# Sourced by scripts/test and scripts/run: installs the Debian packages that
# are missing, and only those.
NORREVIK_PACKAGES="cmake make g++ python3 nlohmann-json3-dev g++-mingw-w64-x86-64-posix wine wine64 fonts-wine xvfb xauth xdotool imagemagick googletest libgtest-dev clang clang-tidy libclang-rt-14-dev"

norrevik_install_deps() {
  local missing=()
  local p
  for p in $NORREVIK_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# A Wine prefix of our own inside the build tree.
norrevik_wine_env() {
  export WINEPREFIX="$1/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

#!/usr/bin/env bash
# Installs every Debian package that building and testing Lingoweave needs.
# Safe to run again: apt-get skips what is already installed.
set -euo pipefail

packages=(
  cmake g++ clang libclang-rt-14-dev ninja-build ccache pkg-config python3 lld
  libabsl-dev libprotobuf-dev protobuf-compiler
  libicu-dev icu-devtools libre2-dev
  libsentencepiece-dev sentencepiece
  libfst-dev libmarisa-dev libflatbuffers-dev flatbuffers-compiler
  libfarmhash-dev zlib1g-dev libminizip-dev libssl-dev libeigen3-dev
  libgemmlowp-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libtcmalloc-minimal4
  libgtest-dev libgmock-dev libbenchmark-dev
  unicode-data unicode-cldr-core iso-codes publicsuffix tzdata
  opencc libopencc1.1
  unzip zip xxd coreutils openssl
  dict-freedict-eng-deu dict-freedict-deu-eng trans-de-en fortunes fortunes-de
  python3-fake-factory
  python3-jieba mecab-ipadic libmecab-dev libthai-data libdatrie1-bin hunspell-ko
  python3-numpy libthai0
  libpsl-dev liburiparser-dev
  # msgfmt checks the catalogues lingoweave-localize writes; libgettextpo,
  # gettext's own library, gives msgfmt's verdict on a format string
  gettext libgettextpo-dev
)

# The German gettext catalogues of the desktop packages listed in
# tools/interface_catalogues.txt: each package is downloaded with
# apt-get download and unpacked with dpkg-deb -x (not installed, without its
# dependencies); only its German .mo files and its copyright file are kept,
# in ${catalogue_dir}/<package>/, with the version read in VERSION. A package
# already there at the candidate version is skipped.
catalogue_dir=${LW_CATALOGUE_DIR:-/var/lib/lingoweave/catalogues}
catalogue_list="$(cd "$(dirname "$0")/.." && pwd)/tools/interface_catalogues.txt"
deb_cache=/var/cache/lingoweave/debs

fetch_catalogues() {
  local package=$1 version=$2
  local target=$catalogue_dir/$package
  if [ -f "$target/VERSION" ] && [ "$(cat "$target/VERSION")" = "$version" ]; then
    return 0
  fi
  # Root downloads without the _apt sandbox: the cache is root's own.
  (cd "$deb_cache" &&
   apt-get download -q -o APT::Sandbox::User=root "$package=$version")
  local deb="" candidate
  for candidate in "$deb_cache/${package}_"*.deb; do
    if [ -f "$candidate" ] &&
       [ "$(dpkg-deb -f "$candidate" Package)" = "$package" ] &&
       [ "$(dpkg-deb -f "$candidate" Version)" = "$version" ]; then
      deb=$candidate
    fi
  done
  if [ -z "$deb" ]; then
    echo "install-deps: apt-get download left no $package $version" >&2
    return 1
  fi
  local work
  work=$(mktemp -d "$catalogue_dir/.unpack.XXXXXX")
  # A failed unpack leaves the package's directory as it was.
  trap 'rm -rf "$work"; trap - RETURN' RETURN
  dpkg-deb -x "$deb" "$work/root"
  mkdir "$work/kept"
  # The paths below the package root are kept, so that catalogues of one
  # domain from two places stay apart.
  (cd "$work/root" &&
   find . \( -path '*/locale/de/LC_MESSAGES/*.mo' \
          -o -path '*/program/resource/de/LC_MESSAGES/*.mo' \) -type f -print0 |
     xargs -0 -r cp --parents -t "$work/kept")
  local copyright=$work/root/usr/share/doc/$package/copyright
  if ! [ -f "$copyright" ]; then
    copyright=$(find "$work/root/usr/share/doc" -name copyright -type f 2>/dev/null |
                sort | head -n 1 || true)
  fi
  if [ -n "$copyright" ] && [ -f "$copyright" ]; then
    cp "$copyright" "$work/kept/copyright"
  else
    echo "install-deps: $package ships no copyright file" >&2
  fi
  if [ -z "$(find "$work/kept" -name '*.mo' -print -quit)" ]; then
    echo "install-deps: $package holds no German .mo catalogue" >&2
  fi
  printf '%s\n' "$version" >"$work/kept/VERSION"
  # The new directory is swapped in whole, so a reader never sees half of it.
  rm -rf "$target.old"
  if [ -e "$target" ]; then mv "$target" "$target.old"; fi
  mv "$work/kept" "$target"
  rm -rf "$target.old" "$work"
  echo "install-deps: catalogues of $package $version in $target"
}

fetch_all_catalogues() {
  mkdir -p "$catalogue_dir" "$deb_cache"
  local package names=()
  while read -r package; do
    if ! [[ $package =~ ^[a-z0-9][a-z0-9.+-]+$ ]]; then
      echo "install-deps: not a Debian package name: '$package'" >&2
      return 1
    fi
    names+=("$package")
  done < <(grep -v '^[[:space:]]*#' "$catalogue_list" | awk 'NF >= 1 { print $1 }')
  # One look-up of every candidate version: apt-cache reads all lists each
  # time it runs.
  local -A version_of=()
  local name version
  while read -r name version; do
    version_of[$name]=$version
  done < <(apt-cache show --no-all-versions "${names[@]}" 2>/dev/null |
           awk '/^Package: / { p = $2 } /^Version: / { print p, $2 }' || true)
  for package in "${names[@]}"; do
    if [ -z "${version_of[$package]:-}" ]; then
      echo "install-deps: no candidate version of $package" >&2
      return 1
    fi
    fetch_catalogues "$package" "${version_of[$package]}"
  done
}

if [ "${1:-}" = "--catalogues-only" ]; then
  fetch_all_catalogues
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
if [ "$(id -u)" -ne 0 ]; then
  sudo env LW_CATALOGUE_DIR="$catalogue_dir" bash "$0" --catalogues-only
else
  fetch_all_catalogues
fi

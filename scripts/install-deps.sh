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
  libgtest-dev libgmock-dev libbenchmark-dev
  unicode-data unicode-cldr-core iso-codes publicsuffix tzdata
  opencc libopencc1.1
  unzip zip xxd coreutils openssl
  dict-freedict-eng-deu dict-freedict-deu-eng trans-de-en fortunes fortunes-de
  python3-fake-factory
  python3-jieba mecab-ipadic libmecab-dev libthai-data libdatrie1-bin hunspell-ko
  python3-numpy libthai0
  libpsl-dev liburiparser-dev
  # msgfmt checks the catalogues lingoweave-localize writes
  gettext
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${packages[@]}"

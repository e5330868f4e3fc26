# Every third-party library comes from Debian's packages (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(absl REQUIRED CONFIG)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
# Debian's interpreter (python3 of scripts/install-deps.sh) before whatever
# comes first on PATH: a version manager's shim there costs about a second
# per start, and the build runs its generators a few hundred times.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(LW_BUILD_TESTS)
  find_package(GTest REQUIRED CONFIG)
endif()
if(LW_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED CONFIG)
endif()
find_package(Protobuf REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(SENTENCEPIECE REQUIRED IMPORTED_TARGET sentencepiece)
if(LW_BUILD_TESTS)
  # Trains the tests' small SentencePiece model at build time.
  find_program(SPM_TRAIN spm_train REQUIRED)
endif()
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
# libcrypto of OpenSSL 3 stands in for BoringSSL (digests, HMAC, keys).
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
# libfarmhash-dev ships no CMake or pkg-config file: only farmhash.h and
# libfarmhash.so. The sub-family functions used are declared in
# util/hash/farmhash_families.h.
find_library(FARMHASH_LIBRARY NAMES farmhash REQUIRED)
add_library(farmhash::farmhash UNKNOWN IMPORTED)
set_target_properties(farmhash::farmhash PROPERTIES
    IMPORTED_LOCATION "${FARMHASH_LIBRARY}")
# gettext's own library (libgettextpo-dev): msgfmt's checks of a message's
# format strings. No CMake or pkg-config file.
find_library(GETTEXTPO_LIBRARY NAMES gettextpo REQUIRED)
find_path(GETTEXTPO_INCLUDE_DIR NAMES gettext-po.h REQUIRED)
add_library(gettext::po UNKNOWN IMPORTED)
set_target_properties(gettext::po PROPERTIES
    IMPORTED_LOCATION "${GETTEXTPO_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${GETTEXTPO_INCLUDE_DIR}")
# flatc and the FlatBuffers headers.
find_package(FlatBuffers REQUIRED CONFIG)
# marisa-trie ships only a pkg-config file.
pkg_check_modules(MARISA REQUIRED IMPORTED_TARGET marisa)
# Header-only JSON (the model tool's descriptions, user defaults,
# configuration files).
find_package(nlohmann_json 3 REQUIRED CONFIG)
# libcurl (the HTTP fetcher) and cpp-httplib (loopback servers in tests).
find_package(CURL REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

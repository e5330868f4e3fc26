# Every third-party library comes from Debian's packages (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(absl REQUIRED CONFIG)
if(LW_BUILD_TESTS)
  find_package(GTest REQUIRED CONFIG)
endif()
if(LW_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED CONFIG)
endif()

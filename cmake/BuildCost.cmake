# Settings that keep the build cheap (docs/build-cost.md). Included by the
# top-level CMakeLists.txt after the project's options.

# Debug information of RelWithDebInfo builds. Line tables are enough for
# stack traces and debugger backtraces; full debug information makes test
# objects almost four times larger, their compiles a third slower and links
# slower still. Sanitizer builds keep full debug information for their
# reports.
if(LW_SANITIZE)
  set(lw_default_debug_info full)
else()
  set(lw_default_debug_info lines)
endif()
set(LW_DEBUG_INFO ${lw_default_debug_info} CACHE STRING
    "Debug information of RelWithDebInfo builds: lines (-g1), full (-g) or none (-g0)")
set_property(CACHE LW_DEBUG_INFO PROPERTY STRINGS lines full none)
if(LW_DEBUG_INFO STREQUAL "lines")
  set(lw_debug_flag -g1)
elseif(LW_DEBUG_INFO STREQUAL "full")
  set(lw_debug_flag -g)
elseif(LW_DEBUG_INFO STREQUAL "none")
  set(lw_debug_flag -g0)
else()
  message(FATAL_ERROR "LW_DEBUG_INFO is '${LW_DEBUG_INFO}': use lines, full or none")
endif()
foreach(lang C CXX)
  # A normal variable over the cached one, so that the option takes effect
  # in trees configured before it existed.
  string(REGEX REPLACE "(^| )-g[0-9a-z]*" "" flags
         "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  string(STRIP "${flags} ${lw_debug_flag}" flags)
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${flags}")
endforeach()

# The linker: lld when installed, else the compiler's default (the GNU
# linker). With line tables only, links are a small part of the build; lld
# was the fastest of the GNU linker, lld and mold on the largest binaries,
# and relinking the whole tree took lld a quarter to a third less time than
# mold (Debian 12's mold 1.10).
set(LW_LINKER "" CACHE STRING
    "Linker passed as -fuse-ld= (lld, mold, bfd, ...); empty: lld when installed")
set(lw_linker "${LW_LINKER}")
if(NOT lw_linker)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=lld" LW_LINKER_LLD_WORKS)
  if(LW_LINKER_LLD_WORKS)
    set(lw_linker lld)
  endif()
endif()
if(lw_linker)
  add_link_options("-fuse-ld=${lw_linker}")
  message(STATUS "Linker: ${lw_linker}")
else()
  message(STATUS "Linker: the compiler's default")
endif()

# ccache, when installed. Compiles that use a precompiled header are cached
# only with these sloppiness settings, which the launcher adds to the user's.
# Each compile's result (hit or miss) goes to ccache-stats.log in the build
# tree, where scripts/build_cost.py reads how much of the job time was cache
# hits; a compile with ccache disabled writes nothing there.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  execute_process(COMMAND ${CCACHE_PROGRAM} --get-config sloppiness
                  OUTPUT_VARIABLE lw_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  set(lw_launcher env "CCACHE_STATSLOG=${CMAKE_BINARY_DIR}/ccache-stats.log")
  if(NOT lw_sloppiness MATCHES "pch_defines" OR NOT lw_sloppiness MATCHES "time_macros")
    string(REGEX REPLACE "^,|,$" "" lw_sloppiness "${lw_sloppiness},pch_defines,time_macros")
    list(APPEND lw_launcher "CCACHE_SLOPPINESS=${lw_sloppiness}")
  endif()
  list(APPEND lw_launcher ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${lw_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${lw_launcher})
endif()

# One protobuf runtime per process.
#
# Every generated message links the full libprotobuf (which also carries the
# lite API); libprotobuf-lite is never linked. A process that loads both
# shared runtimes has two descriptor pools and two copies of the arena and
# extension registries, and messages made by one are not understood by the
# other.
#
#   lw_add_protobuf_runtime_check()
#     Called once at the end of the top-level CMakeLists.txt. Adds the ctest
#     test "protobuf_single_runtime", which lists the shared libraries of
#     every executable the build makes (with ldd) and fails when one loads
#     libprotobuf-lite, alone or (two runtimes) beside libprotobuf.
#
# Run as a script (cmake -DBINARY_LIST=file -P ProtobufRuntimeCheck.cmake),
# it is that test.

if(CMAKE_SCRIPT_MODE_FILE)
  # Running ldd on every executable costs a dynamic-loader run each (most of
  # this test's time). Instead: one readelf call lists every executable's
  # direct dependencies, one ldd call gives the closure of each distinct
  # library (a few dozen), and an executable loads the union of its direct
  # libraries' closures. Executables with a direct dependency the loader
  # cache does not know (a sanitizer runtime, a build-tree library) fall back
  # to ldd of their own.
  file(STRINGS "${BINARY_LIST}" binaries)
  list(LENGTH binaries count)
  if(count EQUAL 0)
    message(FATAL_ERROR "No executables listed in ${BINARY_LIST}")
  endif()
  set(failures "")
  set(present "")
  foreach(binary IN LISTS binaries)
    if(EXISTS "${binary}")
      list(APPEND present "${binary}")
    else()
      string(APPEND failures "  ${binary}: not built\n")
    endif()
  endforeach()

  execute_process(COMMAND readelf -d --wide ${present}
                  OUTPUT_VARIABLE dynamic ERROR_VARIABLE errors
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf failed: ${errors}")
  endif()
  execute_process(COMMAND ldconfig -p OUTPUT_VARIABLE cache)

  # needed_<index>: direct dependencies of the executable at that index.
  string(REPLACE ";" "\\;" dynamic "${dynamic}")
  string(REPLACE "\n" ";" dynamic_lines "${dynamic}")
  set(index -1)
  set(all_needed "")
  foreach(line IN LISTS dynamic_lines)
    if(line MATCHES "^File: (.*)$")
      list(FIND present "${CMAKE_MATCH_1}" index)
      set(needed_${index} "")
    elseif(line MATCHES "\\(NEEDED\\)[^[]*\\[([^]]+)\\]")
      list(APPEND needed_${index} "${CMAKE_MATCH_1}")
      list(APPEND all_needed "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES all_needed)

  # path_<name> from the loader cache (64-bit entries; the first one wins, as
  # for the loader).
  string(REPLACE ";" "\\;" cache "${cache}")
  string(REPLACE "\n" ";" cache_lines "${cache}")
  foreach(line IN LISTS cache_lines)
    if(line MATCHES "^\t([^ ]+) \\(([^)]*x86-64[^)]*)\\) => (.+)$")
      # ${} in an if() expands before the match: test it in its own if().
      if(NOT DEFINED path_${CMAKE_MATCH_1})
        set(path_${CMAKE_MATCH_1} "${CMAKE_MATCH_3}")
      endif()
    endif()
  endforeach()
  set(library_paths "")
  foreach(name IN LISTS all_needed)
    if(DEFINED path_${name})
      list(APPEND library_paths "${path_${name}}")
    endif()
  endforeach()

  # closure_<name>: what loading that library brings in, itself included.
  if(library_paths)
    execute_process(COMMAND ldd ${library_paths}
                    OUTPUT_VARIABLE closures ERROR_VARIABLE errors)
    string(REPLACE "\n" ";" closure_lines "${closures}")
    set(current "")
    foreach(line IN LISTS closure_lines)
      if(line MATCHES "^([^\t ].*):$")
        set(current "${CMAKE_MATCH_1}")
        set(closure_of_${current} "${current}")
      elseif(current AND line MATCHES "^\t(.*)$")
        string(APPEND closure_of_${current} " ${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()

  set(fallbacks 0)
  list(LENGTH present present_count)
  math(EXPR last "${present_count} - 1")
  foreach(index RANGE ${last})
    list(GET present ${index} binary)
    set(libraries "")
    set(resolved TRUE)
    foreach(name IN LISTS needed_${index})
      if(DEFINED path_${name} AND DEFINED closure_of_${path_${name}})
        string(APPEND libraries " ${closure_of_${path_${name}}}")
      else()
        set(resolved FALSE)
      endif()
    endforeach()
    if(NOT resolved)
      math(EXPR fallbacks "${fallbacks} + 1")
      execute_process(COMMAND ldd "${binary}"
                      OUTPUT_VARIABLE libraries ERROR_VARIABLE errors
                      RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        string(APPEND failures "  ${binary}: ldd failed: ${errors}\n")
        continue()
      endif()
    endif()
    if(libraries MATCHES "libprotobuf-lite\\.so")
      if(libraries MATCHES "libprotobuf\\.so")
        string(APPEND failures "  ${binary}: loads two runtimes, "
                               "libprotobuf and libprotobuf-lite\n")
      else()
        string(APPEND failures "  ${binary}: loads libprotobuf-lite\n")
      endif()
    endif()
  endforeach()
  if(failures)
    message(FATAL_ERROR
            "Link protobuf::libprotobuf, never protobuf::libprotobuf-lite:\n"
            "${failures}")
  endif()
  message(STATUS "${count} executables load the full protobuf runtime or none"
                 " (${fallbacks} listed with ldd of their own)")
  return()
endif()

function(_lw_collect_executables dir out)
  set(found "")
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
    if(type STREQUAL "EXECUTABLE" AND NOT excluded)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _lw_collect_executables("${subdir}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(lw_add_protobuf_runtime_check)
  if(NOT LW_BUILD_TESTS)
    return()
  endif()
  _lw_collect_executables("${PROJECT_SOURCE_DIR}" executables)
  set(content "")
  foreach(target IN LISTS executables)
    string(APPEND content "$<TARGET_FILE:${target}>\n")
  endforeach()
  set(list_file "${PROJECT_BINARY_DIR}/protobuf_runtime_check_binaries.txt")
  file(GENERATE OUTPUT "${list_file}" CONTENT "${content}")
  add_test(NAME protobuf_single_runtime
           COMMAND ${CMAKE_COMMAND} -DBINARY_LIST=${list_file}
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
endfunction()

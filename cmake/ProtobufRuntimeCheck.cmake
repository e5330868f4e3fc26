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
  file(STRINGS "${BINARY_LIST}" binaries)
  list(LENGTH binaries count)
  if(count EQUAL 0)
    message(FATAL_ERROR "No executables listed in ${BINARY_LIST}")
  endif()
  set(failures "")
  foreach(binary IN LISTS binaries)
    if(NOT EXISTS "${binary}")
      string(APPEND failures "  ${binary}: not built\n")
      continue()
    endif()
    execute_process(COMMAND ldd "${binary}"
                    OUTPUT_VARIABLE libraries ERROR_VARIABLE errors
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      string(APPEND failures "  ${binary}: ldd failed: ${errors}\n")
      continue()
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
  message(STATUS "${count} executables load the full protobuf runtime or none")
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

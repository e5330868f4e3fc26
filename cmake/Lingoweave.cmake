# Build conventions shared by every directory.
#
#   lw_library(NAME name SRCS ... [HDRS ...] [DEPS ...] [ALWAYSLINK])
#     One library per source directory. ALWAYSLINK keeps every object file of
#     the library in each binary that uses it, so that registrations made by
#     static initialisers are never dropped by the linker. With
#     LW_UNITY_LIBRARIES the sources compile in groups of
#     LW_UNITY_LIBRARY_BATCH_SIZE per translation unit.
#
#   lw_test(NAME name SRCS ... [DEPS ...])
#     One test binary per directory, linked with testing/test_main.cc (each
#     process its own temporary directory); ctest runs it whole as one entry. With LW_TEST_PCH every test binary
#     compiles with the one precompiled header of lw_test_pch (fuzz targets
#     with lw_fuzz_pch).

# Library sources spend most of their compile time on the same standard,
# Abseil and protobuf headers: compiled in groups per translation unit they
# cost about a third as much (docs/build-cost.md).
option(LW_UNITY_LIBRARIES
       "Compile the sources of each library in groups (unity build)" ON)
set(LW_UNITY_LIBRARY_BATCH_SIZE 16 CACHE STRING
    "Most library sources compiled in one translation unit by LW_UNITY_LIBRARIES")

set(LW_COMMON_OPTIONS
    -Wall -Wextra -Wno-unused-parameter -Wno-sign-compare
    -Wno-missing-field-initializers
    # Source paths in log lines and source locations are relative to the
    # project root, whatever directory the build runs in.
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=")
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Some classes keep a field of the format or interface they mirror that
  # no code reads yet.
  list(APPEND LW_COMMON_OPTIONS -Wno-unused-private-field)
endif()
# A compiler launcher may hand the compiler paths relative to the build
# directory (ccache with base_dir does): map that spelling of the source root
# as well.
file(RELATIVE_PATH LW_SOURCE_FROM_BUILD "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "/$" "" LW_SOURCE_FROM_BUILD "${LW_SOURCE_FROM_BUILD}")
if(LW_SOURCE_FROM_BUILD)
  list(APPEND LW_COMMON_OPTIONS "-ffile-prefix-map=${LW_SOURCE_FROM_BUILD}/=")
endif()

if(LW_DEBUG_CHECKS)
  list(APPEND LW_COMMON_OPTIONS -UNDEBUG)
endif()

if(LW_SANITIZE)
  list(APPEND LW_COMMON_OPTIONS "-fsanitize=${LW_SANITIZE}" -fno-omit-frame-pointer)
  add_link_options("-fsanitize=${LW_SANITIZE}")
endif()

if(LW_LIBFUZZER)
  # Coverage for libFuzzer's guidance in every library the targets use.
  list(APPEND LW_COMMON_OPTIONS -fsanitize=fuzzer-no-link)
endif()

function(lw_library)
  cmake_parse_arguments(LW "ALWAYSLINK" "NAME" "SRCS;HDRS;DEPS" ${ARGN})
  if(LW_SRCS)
    set(impl ${LW_NAME})
    if(LW_ALWAYSLINK)
      set(impl ${LW_NAME}_objects)
    endif()
    add_library(${impl} STATIC ${LW_SRCS} ${LW_HDRS})
    target_include_directories(${impl} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_compile_options(${impl} PRIVATE ${LW_COMMON_OPTIONS})
    target_link_libraries(${impl} PUBLIC ${LW_DEPS})
    if(LW_UNITY_LIBRARIES)
      # Each group shares one translation unit: a file-local name (anonymous
      # namespace, static, macro) must be unique among the library's
      # sources, or the source is kept out with SKIP_UNITY_BUILD_INCLUSION.
      set_target_properties(${impl} PROPERTIES
          UNITY_BUILD ON UNITY_BUILD_MODE BATCH
          UNITY_BUILD_BATCH_SIZE ${LW_UNITY_LIBRARY_BATCH_SIZE})
    endif()
    if(LW_ALWAYSLINK)
      add_library(${LW_NAME} INTERFACE)
      target_link_libraries(${LW_NAME} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${impl}>")
    endif()
  else()
    add_library(${LW_NAME} INTERFACE ${LW_HDRS})
    target_include_directories(${LW_NAME} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(${LW_NAME} INTERFACE ${LW_DEPS})
  endif()
endfunction()

# lw_link_sanitizer_helpers(target)
#   Links the layers that make Debian's Abseil (built without sanitizers)
#   visible to the sanitizer of this build: its synchronisation under the
#   thread sanitizer, its leak-check annotations under the address sanitizer;
#   and under the undefined-behaviour sanitizer the defaults that make a
#   report stop the program.
function(lw_link_sanitizer_helpers target)
  if(LW_SANITIZE MATCHES "thread")
    target_link_libraries(${target} PRIVATE platform_absl_tsan)
  endif()
  if(LW_SANITIZE MATCHES "address")
    target_link_libraries(${target} PRIVATE platform_absl_lsan)
  endif()
  if(LW_SANITIZE MATCHES "undefined")
    target_link_libraries(${target} PRIVATE platform_ubsan_options)
  endif()
endfunction()

# lw_link_fast_allocator(target)
#   Links a program with tcmalloc (Debian's libtcmalloc-minimal4) where it
#   is installed and no sanitizer brings its own allocator: a translated
#   line makes and frees thousands of small strings and vectors, and
#   tcmalloc serves them in about half of glibc's instructions.
function(lw_link_fast_allocator target)
  if(LW_SANITIZE)
    return()
  endif()
  find_library(LW_TCMALLOC_LIBRARY NAMES tcmalloc_minimal libtcmalloc_minimal.so.4)
  if(LW_TCMALLOC_LIBRARY)
    target_link_libraries(${target} PRIVATE ${LW_TCMALLOC_LIBRARY})
  endif()
endfunction()

function(lw_test)
  if(NOT LW_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(LW "" "NAME" "SRCS;DEPS" ${ARGN})
  add_executable(${LW_NAME} ${LW_SRCS})
  target_compile_options(${LW_NAME} PRIVATE ${LW_COMMON_OPTIONS})
  if(LW_TEST_OPTIMIZATION AND NOT LW_SANITIZE)
    # After the build type's flags, so that it takes their place.
    target_compile_options(${LW_NAME} PRIVATE
        "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:${LW_TEST_OPTIMIZATION}>")
  endif()
  target_link_libraries(${LW_NAME} PRIVATE ${LW_DEPS} GTest::gmock testing_main)
  if(TARGET lw_test_pch)
    target_precompile_headers(${LW_NAME} REUSE_FROM lw_test_pch)
    target_compile_options(${LW_NAME} PRIVATE ${LW_TEST_PCH_OPTIONS})
  endif()
  if(LW_UNITY_TESTS)
    # Each group shares one translation unit: a name in an anonymous
    # namespace must be unique among the sources of its test binary. Groups
    # of sixteen: at -Og reading the shared headers is the larger share.
    set_target_properties(${LW_NAME} PROPERTIES
        UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 16)
  endif()
  # No string merging in test links: a fifth less link time for binaries a
  # tenth larger (their line tables keep duplicate strings); never shipped.
  target_link_options(${LW_NAME} PRIVATE -Wl,-O0)
  lw_link_sanitizer_helpers(${LW_NAME})
  # One ctest entry per test binary, run whole: on two cores the suite ran in
  # a third of the time of one process per test case (each pays the dynamic
  # loader and the listing), and every binary must pass as one process in
  # any order anyway. GoogleTest's output names each failing test.
  add_test(NAME ${LW_NAME} COMMAND ${LW_NAME}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(${LW_NAME} PROPERTIES
      ENVIRONMENT "LW_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# lw_test_pch()
#   The precompiled header shared by every test binary: GoogleTest, gMock,
#   the status matchers and the standard and Abseil headers that most tests
#   include. It is built once, by a stand-alone executable compiled with the
#   test binaries' flags (GCC uses a precompiled header only under the same
#   flags and macros, -fPIE included); a test whose flags differ still
#   compiles, from the headers themselves (-Winvalid-pch says so). Clang
#   refuses such a header instead: a test binary with other compile options
#   sets DISABLE_PRECOMPILE_HEADERS. Building it once per test binary would
#   cost more than it saves.
#
#   Some dependencies' compile flags (RE2's, MiniZip's, ...) add -pthread,
#   which defines _REENTRANT: every test and the header itself compile with
#   it, so that one header serves them all. Other definitions that
#   dependencies add (CPPHTTPLIB_*, test data paths) are not used by these
#   headers and leave the header valid. A wider header (Abseil containers and
#   synchronisation, <thread>, protobuf's message headers, the logging layer)
#   measured dearer: most test units do not need all of it.
set(LW_TEST_PCH_OPTIONS -pthread)
function(lw_test_pch)
  if(NOT LW_BUILD_TESTS OR NOT LW_TEST_PCH)
    return()
  endif()
  set(optimization "")
  if(LW_TEST_OPTIMIZATION AND NOT LW_SANITIZE)
    set(optimization
        "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:${LW_TEST_OPTIMIZATION}>")
  endif()
  lw_shared_pch(NAME lw_test_pch OPTIONS ${optimization} DEPS GTest::gmock
    HEADERS
      <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string>
      <utility> <vector>
      <absl/status/status.h> <absl/status/statusor.h>
      <absl/strings/str_cat.h> <absl/strings/string_view.h>
      <gmock/gmock.h> <gtest/gtest.h>
      ${PROJECT_SOURCE_DIR}/util/task/status_matchers.h)
endfunction()

# lw_shared_pch(NAME target [OPTIONS ...] [DEPS ...] HEADERS ...)
#   A precompiled header of HEADERS, built by a stand-alone executable
#   compiled with the project's options, LW_TEST_PCH_OPTIONS and OPTIONS;
#   binaries compiled with the same flags reuse it
#   (target_precompile_headers(... REUSE_FROM target)).
function(lw_shared_pch)
  cmake_parse_arguments(LW "" "NAME" "OPTIONS;DEPS;HEADERS" ${ARGN})
  set(source ${PROJECT_BINARY_DIR}/${LW_NAME}.cc)
  file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
  add_executable(${LW_NAME} ${source})
  target_compile_options(${LW_NAME} PRIVATE ${LW_COMMON_OPTIONS}
                         ${LW_TEST_PCH_OPTIONS} ${LW_OPTIONS})
  target_link_libraries(${LW_NAME} PRIVATE ${LW_DEPS})
  target_precompile_headers(${LW_NAME} PRIVATE ${LW_HEADERS})
endfunction()

# lw_proto_cc(VAR a.proto ... [IMPORTS generated.proto ...])
#   Generates the C++ sources of .proto files of the current directory. Files
#   import each other by project-relative path ("i18n/languages/languages.proto")
#   and the generated headers are included the same way (".pb.h"). VAR receives
#   the generated sources, to be listed in the directory's lw_library SRCS.
#   A schema written at build time lies at its project-relative path in the
#   build tree (it may be listed too); IMPORTS names such schemas that the
#   listed files import, so that they are written first.
function(lw_proto_cc var)
  cmake_parse_arguments(LW "" "" "IMPORTS" ${ARGN})
  set(generated)
  foreach(proto ${LW_UNPARSED_ARGUMENTS})
    get_filename_component(abs ${proto} ABSOLUTE)
    string(FIND "${abs}" "${PROJECT_BINARY_DIR}/" in_build_tree)
    if(in_build_tree EQUAL 0)
      file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${abs})
    else()
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    endif()
    string(REGEX REPLACE "\\.proto$" "" stem ${rel})
    set(outs ${PROJECT_BINARY_DIR}/${stem}.pb.cc ${PROJECT_BINARY_DIR}/${stem}.pb.h)
    # The generated code depends on what the imported schemas declare (a
    # field's message type with required fields makes IsInitialized check
    # it), so protoc's list of imports drives regeneration.
    set(depfile ${PROJECT_BINARY_DIR}/${stem}.pb.d)
    # The build tree first: when it lies inside the source tree, its files
    # must keep their project-relative names.
    add_custom_command(
      OUTPUT ${outs}
      COMMAND protobuf::protoc --cpp_out=${PROJECT_BINARY_DIR}
              --dependency_out=${depfile}
              -I ${PROJECT_BINARY_DIR} -I ${PROJECT_SOURCE_DIR} ${abs}
      DEPENDS ${abs} ${LW_IMPORTS} protobuf::protoc
      DEPFILE ${depfile}
      COMMENT "Generating C++ from ${rel}"
      VERBATIM)
    # Full-runtime sources each define their file's descriptor tables under
    # the same file-local names, so they compile alone in unity builds. A
    # schema written at build time counts as full. The option is read here:
    # changing it configures again.
    set(lite OFF)
    if(EXISTS ${abs} AND in_build_tree EQUAL -1)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abs})
      file(STRINGS ${abs} lite_option
           REGEX "^option optimize_for = LITE_RUNTIME;")
      if(lite_option)
        set(lite ON)
      endif()
    endif()
    if(NOT lite)
      set_source_files_properties(${PROJECT_BINARY_DIR}/${stem}.pb.cc
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    list(APPEND generated ${outs})
  endforeach()
  set(${var} ${generated} PARENT_SCOPE)
endfunction()

# lw_flatbuffers_cc(VAR a.fbs ...)
#   Generates the C++ header of FlatBuffers schemas of the current directory
#   with Debian's flatc ("a.fbs" gives "a_generated.h", included by its
#   project-relative path). VAR receives the generated headers, to be listed
#   in the directory's lw_library SRCS so that they exist before compiling.
function(lw_flatbuffers_cc var)
  set(generated)
  foreach(schema ${ARGN})
    get_filename_component(abs ${schema} ABSOLUTE)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${abs})
    get_filename_component(rel_dir ${rel} DIRECTORY)
    get_filename_component(stem ${rel} NAME_WE)
    set(out ${PROJECT_BINARY_DIR}/${rel_dir}/${stem}_generated.h)
    add_custom_command(
      OUTPUT ${out}
      COMMAND flatbuffers::flatc --cpp -o ${PROJECT_BINARY_DIR}/${rel_dir} ${abs}
      DEPENDS ${abs} flatbuffers::flatc
      COMMENT "Generating C++ from ${rel}"
      VERBATIM)
    list(APPEND generated ${out})
  endforeach()
  set(${var} ${generated} PARENT_SCOPE)
endfunction()

# lw_embedded_table(NAME target TABLE table [NAMESPACE ns] [SIZE_TYPE type]
#                   ENTRIES name file [name file]...)
#   Declares the library `target` holding the embedded data table `table`
#   (file/util/filetoc.h), generated at build time by tools/embed_bytes.py
#   from the files (relative to the current source directory) under the
#   entry names. Its accessors table_create() and table_size() have C
#   linkage, or with NAMESPACE are C++ functions of that namespace whose
#   size has SIZE_TYPE (int by default).
function(lw_embedded_table)
  cmake_parse_arguments(LW "" "NAME;TABLE;NAMESPACE;SIZE_TYPE" "ENTRIES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${LW_TABLE}.cc)
  set(options)
  if(LW_NAMESPACE)
    list(APPEND options --namespace ${LW_NAMESPACE})
  endif()
  if(LW_SIZE_TYPE)
    list(APPEND options --size-type ${LW_SIZE_TYPE})
  endif()
  list(LENGTH LW_ENTRIES count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "lw_embedded_table(${LW_TABLE}): ENTRIES come in pairs")
  endif()
  set(pairs)
  set(files)
  set(is_file FALSE)
  foreach(item IN LISTS LW_ENTRIES)
    if(is_file)
      get_filename_component(item ${item} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND files ${item})
      set(is_file FALSE)
    else()
      set(is_file TRUE)
    endif()
    list(APPEND pairs ${item})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/embed_bytes.py
            --toc ${LW_TABLE} ${out} ${options} -- ${pairs}
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/embed_bytes.py
            ${PROJECT_SOURCE_DIR}/tools/md5_bytes.py ${files}
    COMMENT "Embedding the data table ${LW_TABLE}"
    VERBATIM)
  lw_library(NAME ${LW_NAME} SRCS ${out} DEPS file_util_filetoc)
endfunction()

# Shared build settings and helpers for every component.

add_library(kv_options INTERFACE)
# The sanitizer builds compile the libraries at -O1, the sanitizers' usual level, and the test
# code at -O0 (kv_test_code; see "Build speed" below).
if(KV_SANITIZE OR KV_TSAN)
  target_compile_options(kv_options INTERFACE
    $<$<AND:$<CONFIG:RelWithDebInfo>,$<NOT:$<BOOL:$<TARGET_PROPERTY:KV_TEST_CODE>>>>:-O1>)
endif()
target_compile_options(kv_options INTERFACE -Wall -Wextra)
if(KV_WERROR)
  target_compile_options(kv_options INTERFACE -Werror)
endif()
if(KV_SANITIZE)
  target_compile_options(kv_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    $<$<BOOL:$<TARGET_PROPERTY:KV_TEST_CODE>>:-fno-sanitize=vptr,null,alignment,pointer-overflow>
    $<$<BOOL:$<TARGET_PROPERTY:KV_TEST_CODE>>:--param=asan-instrumentation-with-call-threshold=0>)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()
# ThreadSanitizer cannot share a build with AddressSanitizer: the test command builds the
# threaded parts a second time, in a folder of their own, with this option.
option(KV_TSAN "Build with ThreadSanitizer (not together with KV_SANITIZE)" OFF)
if(KV_TSAN)
  if(KV_SANITIZE)
    message(FATAL_ERROR "KV_TSAN and KV_SANITIZE exclude each other")
  endif()
  target_compile_options(kv_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kv_options INTERFACE -fsanitize=thread)
endif()

# Build speed (a clean build has to fit a 2-core machine with an empty compiler cache):
# - Unity builds of the test binaries and of the libraries that opt in (kv_unity_sources): each
#   compiles its sources in batches of KV_UNITY_BATCH files, so the headers and the templates
#   they share (GoogleTest, Qt, the standard library) are parsed and generated once per batch
#   instead of once per file; with the sanitizers, a library's batch costs less than half of its
#   files compiled one by one. The sources of one such target therefore must not define the same
#   name at file scope (also not in an anonymous namespace or as static), and their headers need
#   #pragma once.
# - The sanitizer builds compile the libraries at -O1 and the test code at -O0: code generation
#   is most of a unit's cost, even with the standard library, Qt and GoogleTest precompiled.
#   -O1 takes about 40 % off -O2 in a test batch and about 20 % in a library; -O0 takes another
#   40 % off -O1 in a test batch. The suite's run time is spent waiting on the (fake) clock, not
#   computing, so the slower test code costs little. The libraries stay at -O1: GCC's warnings
#   that follow the data flow (an uninitialised or null value, an overrun) need the optimiser,
#   and the product code is built with them as errors here. The optimised build of the programs
#   (scripts/run.sh) is CMake's Release type, -O3.
# - No dynamic-type (vptr) checks in the test code of the sanitizer build: they instrument
#   every member access and call and make up half of a test unit's compile time. The libraries
#   keep them, so a wrong downcast or a call on a dead object inside the product is still
#   reported when a test drives it; AddressSanitizer covers freed memory everywhere. Likewise
#   no null, alignment and pointer-overflow checks in the test code: they too instrument every
#   member access and dereference, and took about a third of a test batch's compile time (a
#   JVP II XR batch: 121 s of CPU with them, 79 s without). The libraries keep them, a null
#   dereference in a test still stops it (AddressSanitizer reports the fault), and the test
#   code keeps the arithmetic checks (overflow, shifts, bounds, conversions, bool and enum
#   values).
# - The test code has AddressSanitizer's checks made as calls into its run-time library instead
#   of inline code (--param=asan-instrumentation-with-call-threshold=0): the same checks, less
#   code to generate. Measured one unit at a time without the cache (user + system CPU): a JVP2
#   test batch 104.9 s -> 94.4 s, an appkit one 61.8 s -> 57.0 s, a launcher one 26.8 s ->
#   28.6 s (the small batch within the noise). The test code does little of the test run's work,
#   so the slower checks cost the run little; the libraries keep the inline checks.
# - Line tables only in the sanitizer builds: enough for the sanitizers' stack traces and for
#   ctest failure output, and far cheaper to generate and link than full debug information
#   (about a quarter less compile time per file). -DKV_FULL_DEBUG_INFO=ON brings the full debug
#   information back (e.g. to step in gdb).
# - A fast linker (mold, else lld) instead of ld.bfd; scripts/setup.sh installs mold.
# - What is left is the code itself: a JVP2 test batch (30 files, measured alone without the
#   cache, on a busy machine) took 122 s of user and 39 s of system CPU; -ftime-report: 19 %
#   parsing, 17 % the templates instantiated at the unit's end, 64 % generating code. The
#   system time is the kernel handing the compiler the 4 GB it allocates. A standard header
#   with heavy templates costs every unit that includes it: std::regex in one ten-line function
#   of the JVP II XR library took 11.8 s of CPU, the same rule as a plain scan 2.2 s (nearly
#   all of that the precompiled headers' load, which a batch pays once).
option(KV_UNITY_BUILD "Compile each test binary's sources in batches (unity build)" ON)
# Large batches pay: test code at -O0 is nearly all front end (parsing, instantiating templates),
# and the files of one target share most of their headers and instantiations. At 32 to a batch
# the compiles of a clean build take about an eighth less than at 8. An edit recompiles its
# whole batch; -DKV_UNITY_BATCH=8 trades the clean build for that.
set(KV_UNITY_BATCH 32 CACHE STRING "Sources per unity batch")
option(KV_FULL_DEBUG_INFO "Full debug information in the sanitizer builds" OFF)
if((KV_SANITIZE OR KV_TSAN) AND NOT KV_FULL_DEBUG_INFO)
  target_compile_options(kv_options INTERFACE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
endif()
include(CheckLinkerFlag)
foreach(linker mold lld)
  check_linker_flag(CXX -fuse-ld=${linker} KV_HAS_LD_${linker})
  if(KV_HAS_LD_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

# GCC 12's optimiser inlines std::string and std::vector growth (operator+ on a literal, resize,
# insert) into paths it cannot prove dead and then warns about the memcpy/memset it sees there:
# -Wrestrict with sizes near 2^63, -Warray-bounds and -Wstringop-overflow into "a region of size
# 0". These are known false positives of that release's libstdc++ and middle end, and only the
# optimised (Release) build of the run command reaches them. The test build keeps all three
# warnings as errors, so real overruns are still caught there (and by AddressSanitizer).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  add_compile_options($<$<CONFIG:Release>:-Wno-restrict> $<$<CONFIG:Release>:-Wno-array-bounds>
                      $<$<CONFIG:Release>:-Wno-stringop-overflow>)
endif()

# kv_unity_sources(<target>): compiles the target's sources in unity batches when KV_UNITY_BUILD
# is on, as every test binary does. The sources of such a target keep their file-local names
# (also those in anonymous namespaces) unique within the target: a namespace named after the
# file, or one shared definition in a header where two files need the same constant. A
# namespace alias counts too: two files may not give one short alias to different namespaces.
function(kv_unity_sources target)
  if(KV_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KV_UNITY_BATCH})
  endif()
  kv_precompiled_headers(${target})
endfunction()

include(KvPrecompiledHeaders)

# kv_add_gtest(<target> LABEL <label> SOURCES <files...> LIBS <targets...> [OWN_MAIN])
# One GoogleTest binary per component, run by ctest as KV_TEST_SHARDS shards (GoogleTest's own
# sharding): starting a sanitized process costs far more than most cases, so a process per case
# would spend the run on start-up, while shards still let ctest -j spread the work. The longest
# binaries run as twice as many shards (cmake/KvTestCosts.cmake).
# OWN_MAIN: the sources bring main() (e.g. one that creates a QApplication).
# Window tests always run on Qt's offscreen platform.
set(KV_TEST_SHARDS 4 CACHE STRING "ctest shards per GoogleTest binary")
include(KvTestCosts)

# kv_test_code(<target>): the compile settings of test code (see "Build speed"), shared by the
# test binaries and the target that precompiles their headers, whose options must match theirs.
function(kv_test_code target)
  set_target_properties(${target} PROPERTIES KV_TEST_CODE ON)
  if(KV_SANITIZE OR KV_TSAN)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
  endif()
endfunction()

function(kv_add_gtest target)
  cmake_parse_arguments(ARG "OWN_MAIN" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  kv_test_code(${target})
  kv_unity_sources(${target})
  if(ARG_OWN_MAIN)
    set(gtest_lib GTest::gtest)
  else()
    set(gtest_lib GTest::gtest_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock ${gtest_lib} kv_options)
  kv_test_shards(${target} shards cost)
  math(EXPR last "${shards} - 1")
  foreach(shard RANGE 0 ${last})
    set(name ${target}/${shard})
    add_test(NAME ${name} COMMAND ${target})
    set_tests_properties(${name} PROPERTIES
      LABELS ${ARG_LABEL}
      TIMEOUT 600
      COST ${cost}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard};QT_QPA_PLATFORM=offscreen")
  endforeach()
endfunction()

# kv_add_scaled_tour(<target> LABEL <label>): the whole-program tours of a window test binary
# (its *ProgramTourTest cases) once more as a user with a scale factor of 1.5 runs them: a
# 1920x1200 screen that shows 1280x800 logical pixels. Their pictures go to the tour folder's
# "-x1.5" sibling.
function(kv_add_scaled_tour target)
  cmake_parse_arguments(ARG "" "LABEL" "" ${ARGN})
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  set(screen ${PROJECT_SOURCE_DIR}/apps/common/tests/screens/laptop-1.5.json)
  set(name ${target}/tour-x1.5)
  add_test(NAME ${name} COMMAND ${target} --gtest_filter=*ProgramTourTest*)
  set_tests_properties(${name} PROPERTIES
    LABELS ${ARG_LABEL}
    TIMEOUT 600
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${screen};QT_SCALE_FACTOR=1.5")
endfunction()

# kv_add_benchmark(<target> SOURCES <files...> LIBS <targets...>)
function(kv_add_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KV_BUILD_BENCHMARKS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark kv_options)
endfunction()

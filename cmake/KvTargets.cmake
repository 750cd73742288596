# Shared build settings and helpers for every component.

add_library(kv_options INTERFACE)
target_compile_options(kv_options INTERFACE -Wall -Wextra)
if(KV_WERROR)
  target_compile_options(kv_options INTERFACE -Werror)
endif()
if(KV_SANITIZE)
  target_compile_options(kv_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()

# kv_add_gtest(<target> LABEL <label> SOURCES <files...> LIBS <targets...> [OWN_MAIN])
# One GoogleTest binary per component; each test case becomes its own ctest
# test so that ctest -j spreads them, and all carry the component's one label
# (gtest_discover_tests cannot pass a list of labels through its property list).
# OWN_MAIN: the sources bring main() (e.g. one that creates a QApplication).
# Window tests always run on Qt's offscreen platform.
function(kv_add_gtest target)
  cmake_parse_arguments(ARG "OWN_MAIN" "LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  if(ARG_OWN_MAIN)
    set(gtest_lib GTest::gtest)
  else()
    set(gtest_lib GTest::gtest_main)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock ${gtest_lib} kv_options)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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

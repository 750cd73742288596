# Precompiled headers: the standard library, Qt and the test frameworks are parsed once per
# build, not once per unity batch. Four small host targets precompile them, and every library
# that calls kv_unity_sources, every test binary of kv_add_gtest and every program whose main
# calls kv_precompiled_headers reuses one of the four:
#   kv_pch_lib       the standard library                      (libraries without Qt)
#   kv_pch_lib_qt    the standard library, QtCore/Gui/Widgets  (libraries with Qt)
#   kv_pch_test      the standard library, GoogleTest          (test binaries without Qt)
#   kv_pch_test_qt   all of the above                          (test binaries with Qt)
# GCC uses a precompiled header only when the code-generation options match those it was made
# with (PIC or PIE, optimisation level, the sanitizers), so library and test code need hosts of
# their own, made with the same settings: kv_options, and kv_test_code for the test hosts. CMake
# compiles with -Winvalid-pch, so with -Werror a header that does not fit stops the build rather
# than being parsed again in silence. Whether a target is a Qt one follows from what it links
# (Qt6:: anywhere below it), so a new component adds nothing; a header that many files of many
# components include belongs in the lists below. Only headers that do not change between
# commits belong here: our own headers would make every edit of one a cold build of everything.
option(KV_PCH "Precompile the standard library, Qt and GoogleTest headers" ON)

set(KV_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstring>
  <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <span>
  <sstream> <stdexcept> <string> <string_view> <thread> <utility> <vector>)
set(KV_PCH_QT
  <QAction> <QApplication> <QButtonGroup> <QCheckBox> <QComboBox> <QCoreApplication> <QDialog>
  <QDir> <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QLabel> <QLineEdit> <QMenu>
  <QPlainTextEdit> <QPointer> <QPushButton> <QRadioButton> <QString> <QTimer> <QVBoxLayout>
  <QWidget>)
set(KV_PCH_TEST <gtest/gtest.h>)
# Qt Test stays out: its headers read QT_TESTCASE_BUILDDIR, which names each test's own folder,
# so no two test binaries could share a header that holds it.

# kv_precompiled_headers(<target>): the target reuses the precompiled headers that fit it. The
# choice waits until every component is read, when the target's links are known. A program
# (an executable that is not test code) may call it when it links Qt: Qt compiles everything
# that links it position-independent (-fPIC), as the library hosts are, so their headers fit. A
# program's main parses Qt and the standard library as a whole batch does: precompiled, a
# program's main took 1.6 s of CPU instead of 3.4 to 4.1 s.
function(kv_precompiled_headers target)
  if(KV_PCH)
    set_property(GLOBAL APPEND PROPERTY KV_PCH_TARGETS ${target})
  endif()
endfunction()

# Whether <target> links a Qt library, directly or through our own targets.
function(kv_links_qt target out)
  set(seen ${ARGN})
  set(found FALSE)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(aliased)
    set(target ${aliased})
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(NOT imported AND NOT target IN_LIST seen)
    list(APPEND seen ${target})
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(interface_libs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs interface_libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(lib MATCHES "^Qt6::")
        set(found TRUE)
      elseif(TARGET "${lib}")
        kv_links_qt(${lib} found ${seen})
      endif()
      if(found)
        break()
      endif()
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The host targets: one empty source each, the settings of the code that reuses them.
function(kv_add_pch_hosts)
  set(source ${CMAKE_BINARY_DIR}/kv_pch_host.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// precompiled headers only\n")
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  add_library(kv_pch_lib OBJECT ${source})
  target_link_libraries(kv_pch_lib PRIVATE kv_options)
  target_precompile_headers(kv_pch_lib PRIVATE ${KV_PCH_STD})
  add_library(kv_pch_lib_qt OBJECT ${source})
  target_link_libraries(kv_pch_lib_qt PRIVATE Qt6::Widgets kv_options)
  target_precompile_headers(kv_pch_lib_qt PRIVATE ${KV_PCH_STD} ${KV_PCH_QT})
  if(NOT KV_BUILD_TESTS)
    return()
  endif()
  # Test binaries are position-independent executables: their hosts are executables too.
  add_executable(kv_pch_test ${source})
  kv_test_code(kv_pch_test)
  target_link_libraries(kv_pch_test PRIVATE GTest::gtest_main kv_options)
  target_precompile_headers(kv_pch_test PRIVATE ${KV_PCH_STD} ${KV_PCH_TEST})
  add_executable(kv_pch_test_qt ${source})
  kv_test_code(kv_pch_test_qt)
  target_link_libraries(kv_pch_test_qt PRIVATE Qt6::Widgets GTest::gtest_main kv_options)
  target_precompile_headers(kv_pch_test_qt PRIVATE ${KV_PCH_STD} ${KV_PCH_QT} ${KV_PCH_TEST})
endfunction()

function(kv_attach_precompiled_headers)
  get_property(targets GLOBAL PROPERTY KV_PCH_TARGETS)
  if(NOT targets)
    return()
  endif()
  kv_add_pch_hosts()
  foreach(target IN LISTS targets)
    get_target_property(test_code ${target} KV_TEST_CODE)
    kv_links_qt(${target} qt)
    set(host kv_pch_lib)
    if(test_code)
      set(host kv_pch_test)
    endif()
    if(qt)
      set(host ${host}_qt)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kv_attach_precompiled_headers)

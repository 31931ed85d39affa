# Clean-build cost: precompiled headers for the heavy third-party headers, unity batches for our own
# sources, test code without optimisation, lld, and ccache set up so that it still hits with all.
#
#   PONTUM_PCH=OFF         compile every file on its own headers (e.g. to check a file's includes)
#   PONTUM_UNITY=OFF       compile every .cpp as its own translation unit
#   PONTUM_FAST_TESTS=OFF  compile the test code with the build type's optimisation too
#   PONTUM_FULL_DEBUG_INFO=ON  RelWithDebInfo keeps local variables for a debugger (-g, not -g1)
#
# RelWithDebInfo emits line tables only (-g1): backtraces, sanitizer reports and profilers still
# name every function, file and line; full debug information made a clean build about a fifth
# slower, most of it in tracking the optimised code's local variables.
#
# Test code is compiled without optimisation: that halves the compile time of a test file, the
# tests still run the libraries built with the build type's flags, and a test stays debuggable.
# Benchmarks keep the build type's flags. Executables are linked with lld where it is installed:
# it links the test executables several times faster than the default linker.
#
# A file that cannot share a unity batch (a clash of file-local names that renaming would not fix)
# is left out with:
#   set_source_files_properties(path/to/file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

option(PONTUM_PCH "Precompile the third-party headers" ON)
option(PONTUM_FAST_TESTS "Compile test code without optimisation" ON)
option(PONTUM_UNITY "Compile our sources in unity batches" ON)
set(PONTUM_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")
option(PONTUM_FULL_DEBUG_INFO "Full debug information in RelWithDebInfo builds" OFF)

if(NOT PONTUM_FULL_DEBUG_INFO)
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
endif()

# ccache: precompiled headers are only cacheable with this sloppiness, and the compile must emit
# the PCH marker instead of the header text when ccache preprocesses. Set on the launcher, so a
# fresh machine needs no ccache configuration of its own.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(PONTUM_LAUNCHER ${CCACHE_PROGRAM})
  if(PONTUM_PCH)
    set(PONTUM_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  endif()
  set(CMAKE_C_COMPILER_LAUNCHER ${PONTUM_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PONTUM_LAUNCHER})
endif()

find_program(PONTUM_LLD ld.lld)
if(PONTUM_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  add_link_options(-fuse-ld=lld)
endif()

# pontum_test_code(<target>): <target> is test code (see PONTUM_FAST_TESTS above).
function(pontum_test_code target)
  # GoogleTest's EXPECT/ASSERT macros are built to sit safely in an unbraced if; GCC still warns.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-dangling-else)
  endif()
  if(PONTUM_FAST_TESTS)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# Third-party headers that almost every file of a layer pulls in. Only headers from outside the
# project go here: our own headers change too often, and every change would rebuild everything.
set(PONTUM_PCH_CORE_HEADERS
  <algorithm> <array> <chrono> <functional> <map> <memory> <optional> <stdexcept> <string>
  <string_view> <utility> <variant> <vector>
  <QByteArray> <QColor> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
  <QLoggingCategory> <QMap> <QObject> <QPointer> <QRegularExpression> <QSettings> <QStandardPaths>
  <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QCoro/QCoroTask>
  <nlohmann/json.hpp>)
# Qt Network: only the connectors and the sign-in use it, the tests often.
set(PONTUM_PCH_NETWORK_HEADERS
  <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest> <QCoro/QCoroNetworkReply>)
set(PONTUM_PCH_WIDGET_HEADERS
  <QApplication> <QWidget> <QLabel> <QVBoxLayout> <QHBoxLayout> <QPainter> <QPushButton>)
set(PONTUM_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# pontum_speed_up(<target> [PCH <header list var>...] [REUSE_PCH <target>])
# Gives <target> its own precompiled header made of the listed header sets, or reuses the one of
# another target compiled with the same flags, and puts its sources in unity batches.
function(pontum_speed_up target)
  cmake_parse_arguments(ARG "" "REUSE_PCH" "PCH" ${ARGN})
  if(PONTUM_PCH)
    if(ARG_REUSE_PCH)
      target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_PCH})
    elseif(ARG_PCH)
      set(headers)
      foreach(set_name ${ARG_PCH})
        list(APPEND headers ${${set_name}})
      endforeach()
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
    # A PCH that does not fit the compile is silently ignored by g++; say so instead.
    target_compile_options(${target} PRIVATE -Winvalid-pch)
    if(CCACHE_PROGRAM)
      target_compile_options(${target} PRIVATE -fpch-preprocess)
    endif()
  endif()
  if(PONTUM_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE ${PONTUM_UNITY_BATCH_SIZE})
    # In a batch our .cpp files are included files, so g++ flags every coroutine frame that holds
    # a file-local type (a logging category, a lambda), which it accepts in a main file.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# QuickJS from the sources that scripts/install-deps.sh unpacks into .deps/quickjs.
# quickjs-libc.c is deliberately left out: it gives scripts file and process access.
set(QUICKJS_DIR "${CMAKE_SOURCE_DIR}/.deps/quickjs" CACHE PATH "QuickJS sources")
if(NOT EXISTS "${QUICKJS_DIR}/quickjs.c")
  message(FATAL_ERROR "QuickJS sources not found in ${QUICKJS_DIR}: run scripts/install-deps.sh")
endif()
add_library(quickjs STATIC
  ${QUICKJS_DIR}/quickjs.c
  ${QUICKJS_DIR}/libregexp.c
  ${QUICKJS_DIR}/libunicode.c
  ${QUICKJS_DIR}/cutils.c
  ${QUICKJS_DIR}/dtoa.c)
set_target_properties(quickjs PROPERTIES AUTOMOC OFF C_STANDARD 11 C_EXTENSIONS ON POSITION_INDEPENDENT_CODE ON)
file(STRINGS "${QUICKJS_DIR}/VERSION" QUICKJS_VERSION LIMIT_COUNT 1)
target_compile_definitions(quickjs PRIVATE _GNU_SOURCE CONFIG_VERSION="${QUICKJS_VERSION}")
target_compile_options(quickjs PRIVATE -funsigned-char -w)
target_include_directories(quickjs SYSTEM PUBLIC ${QUICKJS_DIR})
target_link_libraries(quickjs PUBLIC m dl Threads::Threads)

# QuickJS from the sources that scripts/install-deps.sh unpacks into .deps/quickjs.
# quickjs-libc.c is deliberately left out: it gives scripts file and process access.
set(QUICKJS_DIR "${CMAKE_SOURCE_DIR}/.deps/quickjs" CACHE PATH "QuickJS sources")
set(QUICKJS_SOURCES quickjs.c libregexp.c libunicode.c cutils.c dtoa.c)
list(TRANSFORM QUICKJS_SOURCES PREPEND "${QUICKJS_DIR}/")
foreach(source ${QUICKJS_SOURCES})
  if(NOT EXISTS "${source}")
    # An older release unpacked by an earlier checkout lacks some of them.
    message(FATAL_ERROR "QuickJS source ${source} not found: run scripts/install-deps.sh")
  endif()
endforeach()
add_library(quickjs STATIC ${QUICKJS_SOURCES})
set_target_properties(quickjs PROPERTIES AUTOMOC OFF C_STANDARD 11 C_EXTENSIONS ON POSITION_INDEPENDENT_CODE ON)
file(STRINGS "${QUICKJS_DIR}/VERSION" QUICKJS_VERSION LIMIT_COUNT 1)
target_compile_definitions(quickjs PRIVATE _GNU_SOURCE CONFIG_VERSION="${QUICKJS_VERSION}")
target_compile_options(quickjs PRIVATE -funsigned-char -w)
target_include_directories(quickjs SYSTEM PUBLIC ${QUICKJS_DIR})
target_link_libraries(quickjs PUBLIC m dl Threads::Threads)
pontum_sanitize_third_party(quickjs)

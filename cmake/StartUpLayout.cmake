# Where the app's code lies in its program file, so that a start pages in little of it.
#
# A start runs only about 230 KB of the program's code, but that was spread over all of its 7 MB:
# every page of code the start touches maps its neighbours too (the kernel's fault-around), and
# nearly all of the program was resident at the first screen. So
#   - the code that goes into the app is compiled with one section per function
#     (pontum_start_up_sections), and
#   - the app is linked with the functions that a start runs placed together
#     (src/app/start_up_functions.txt, written by scripts/start-up-functions.sh). A function
#     renamed since the list was written only loses its place: the program is the same.
# Only with lld and in uninstrumented builds: the sanitizer and fuzz builds keep their layout.
#
# Packed relative relocations (RELR) would shrink the half-megabyte relocation table the loader
# reads on every start, but glibc 2.36 loads them only with a version mark that lld writes from
# version 15 on (-z pack-relative-relocs); lld 14's packed table is refused at start.

set(PONTUM_START_UP_LAYOUT OFF)
if(PONTUM_LLD AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$" AND NOT PONTUM_SANITIZE AND NOT PONTUM_FUZZ)
  set(PONTUM_START_UP_LAYOUT ON)
endif()

# pontum_start_up_sections(<target>): <target>'s code goes into the app; one section per function.
function(pontum_start_up_sections target)
  if(PONTUM_START_UP_LAYOUT)
    target_compile_options(${target} PRIVATE -ffunction-sections)
  endif()
endfunction()

# pontum_start_up_link(<target> <list file>): links the app with its start-up functions together.
function(pontum_start_up_link target order_file)
  if(PONTUM_START_UP_LAYOUT)
    target_link_options(${target} PRIVATE "LINKER:--symbol-ordering-file=${order_file}"
                                          "LINKER:--no-warn-symbol-ordering")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${order_file})
  endif()
endfunction()

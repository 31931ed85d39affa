# Instrumented builds, each in a build folder of its own (scripts/sanitize.sh, scripts/fuzz.sh):
#
#   PONTUM_SANITIZE=ON  everything built with AddressSanitizer and UndefinedBehaviorSanitizer
#   PONTUM_TSAN=ON      everything built with ThreadSanitizer (scripts/thread-sanitize.sh, run by
#                       test.sh on the tests of the database's threads)
#   PONTUM_FUZZ=ON      the same, plus libFuzzer coverage, and the fuzz targets linked to
#                       libFuzzer instead of the replay main (needs clang)
#
# Undefined behaviour stops the run at its first report: a report that only prints is missed.
option(PONTUM_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(PONTUM_FUZZ "Build the fuzz targets for libFuzzer (clang only)" OFF)
option(PONTUM_TSAN "Build with ThreadSanitizer" OFF)

if(PONTUM_TSAN AND (PONTUM_SANITIZE OR PONTUM_FUZZ))
  message(FATAL_ERROR "PONTUM_TSAN cannot be combined with AddressSanitizer: use a build folder of its own")
endif()

if(PONTUM_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "PONTUM_FUZZ needs clang (libFuzzer): configure with CC=clang CXX=clang++")
endif()

if(PONTUM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(PONTUM_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(PONTUM_FUZZ)
  # clang 14 cannot emit some of our coroutines with all of -fsanitize=undefined and libFuzzer's
  # coverage together ("Cannot represent a difference across sections"); these checks of it can.
  set(PONTUM_FUZZ_UNDEFINED
    signed-integer-overflow,integer-divide-by-zero,shift,bounds,null,return,unreachable,vla-bound,float-cast-overflow,bool,enum,pointer-overflow)
  add_compile_options(-fsanitize=address,${PONTUM_FUZZ_UNDEFINED} -fno-sanitize-recover=${PONTUM_FUZZ_UNDEFINED}
    -fno-omit-frame-pointer -fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=address,${PONTUM_FUZZ_UNDEFINED})
endif()

# Third-party C sources that we compile ourselves (QuickJS) keep the checks that find memory
# faults, but not those of behaviour their authors rely on by design: QuickJS builds its bytecode
# words by shifting a byte into the sign bit (`resolve_labels`: "left shift of 172 by 24 places"),
# which C leaves undefined and every compiler we use does as intended. Our own code keeps every check.
function(pontum_sanitize_third_party target)
  if(PONTUM_SANITIZE OR PONTUM_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=shift-base)
  endif()
endfunction()

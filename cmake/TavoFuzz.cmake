# tavo_fuzz(<name> SOURCES <files...> LIBS <libs...>): a libFuzzer target with AddressSanitizer and
# UndefinedBehaviorSanitizer. Built only when TAVO_FUZZ is ON; needs clang, for example:
#   cmake -G Ninja -B build-fuzz -DTAVO_FUZZ=ON -DTAVO_APPS=OFF -DCMAKE_CXX_COMPILER=clang++
#   ninja -C build-fuzz json_fuzz && build-fuzz/internal/platform/json/json_fuzz -max_total_time=60
# List the code under test among SOURCES so that it is instrumented for coverage too.
include_guard(GLOBAL)

function(tavo_fuzz name)
  if(NOT TAVO_FUZZ)
    return()
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TAVO_FUZZ needs clang (set CMAKE_CXX_COMPILER=clang++)")
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
endfunction()

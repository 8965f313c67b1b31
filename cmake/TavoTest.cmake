# tavo_gtest(<name> SOURCES <files...> LIBS <libs...>): one GoogleTest binary registered with ctest, its
# tests named "<name>.<suite>.<test>" so `ctest -R <library>` finds them.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tavo_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Test tables fill records partly on purpose.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  # A test program's own code needs little optimising (a third of its compile time); the libraries it
  # tests keep theirs.
  target_compile_options(${name} PRIVATE -Og)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 300)
endfunction()

# tavo_library(<name> SOURCES <files...> [DEPS <libs...>]): a static library whose includes are rooted at the top.
function(tavo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

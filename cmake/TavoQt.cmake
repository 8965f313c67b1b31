# Qt settings shared by the applications and their tests.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Network DBus Gui Widgets Svg Test)
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

# tavo_qtest(<name> SOURCES <files...> LIBS <libs...>): one QtTest binary run offscreen by ctest, with
# a HOME of its own (scripts/with-home).
function(tavo_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Test tables fill records partly on purpose.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  # One source file each, so a batch saves nothing; and inside a batch GCC takes the test's own
  # file for a header and warns about its file-local types (-Wsubobject-linkage).
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  # A test program's own code needs little optimising (a third of its compile time); the libraries it
  # tests keep theirs.
  target_compile_options(${name} PRIVATE -Og)
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/with-home $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# Compiler settings and helper functions shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_AUTOMOC ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_BUILD_RPATH "\$ORIGIN")
set(CMAKE_INSTALL_RPATH "\$ORIGIN")
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
# A program is not linked again when only the code inside a shared library it links changed (a
# change of what the library offers changes a header, which rebuilds its users anyway).
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

add_compile_options(-Wall -Wextra)
if(MORVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# morvane_library(NAME SHARED|STATIC|OBJECT SOURCES... [LIBS ...])
# Shared libraries are the deliverables: hidden visibility, exports marked MORVANE_EXPORT; the
# platform's layers are shared libraries too, which export their namespaces (platform/CMakeLists.txt).
function(morvane_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
  if(ARG_PUBLIC_LIBS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  endif()
  if(kind STREQUAL "SHARED")
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    # <name>.map beside the library lists its exports; everything else stays local, also the
    # template code the standard library would otherwise export.
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.map)
      target_link_options(${name} PRIVATE -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/${name}.map)
      set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.map)
    endif()
  endif()
endfunction()

include(GoogleTest)

# morvane_test(NAME SOURCES... [LIBS ...] [GUI] [SANITIZE] [EACH])
# GUI tests get a main that creates a QApplication on the offscreen platform.
# SANITIZE tests also run in the sanitizer build (readers of outside files, libraries).
# EACH registers every test of the program with ctest on its own, so that ctest runs them in
# parallel; for a program whose tests take long together.
function(morvane_test name)
  cmake_parse_arguments(ARG "GUI;SANITIZE;EACH" "" "SOURCES;LIBS" ${ARGN})
  if(ARG_EACH AND NOT ARG_GUI)
    message(FATAL_ERROR "morvane_test(${name}): EACH is for GUI test programs")
  endif()
  if(MORVANE_SANITIZE AND NOT ARG_SANITIZE)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE morvane_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE morvane_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    INSTALL_RPATH "\$ORIGIN/../bin")
  set(test_env "QT_QPA_PLATFORM=offscreen;MORVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  if(ARG_EACH)
    # Parameterised tests are named by their index: their values print as raw bytes and
    # addresses. The discovered tests take one variable only (a list would be split into
    # properties); the GUI test main itself chooses the offscreen platform.
    gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "MORVANE_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  else()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${test_env}")
  endif()
  if(ARG_SANITIZE)
    add_dependencies(sanitize_tests ${name})
  endif()
endfunction()

# morvane_bench(NAME SOURCES... [LIBS ...]): a Google Benchmark program, built by test.sh, never run by it.
function(morvane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    INSTALL_RPATH "\$ORIGIN/../bin")
endfunction()

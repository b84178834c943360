# One static library per folder of src/ (a folder of the table of floors,
# platform/audio say, is ansiscope_platform_audio), built from the .cpp
# files it holds. A folder may add rules of its own in extra.cmake, which
# is read after its library exists.
function(ansiscope_module name)
  cmake_parse_arguments(MOD "" "" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  string(REPLACE "/" "_" target "ansiscope_${name}")
  set(scope PUBLIC)
  if(sources)
    add_library(${target} STATIC ${sources})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR}/src)
  foreach(dep ${MOD_DEPS})
    string(REPLACE "/" "_" dep_target "ansiscope_${dep}")
    target_link_libraries(${target} ${scope} ${dep_target})
  endforeach()
  if(EXISTS ${dir}/extra.cmake)
    include(${dir}/extra.cmake)
  endif()
endfunction()

# One test program per folder of src/ that has tests: tests/FOLDER/*.cpp ->
# test_FOLDER (test_platform_audio for tests/platform/audio), linked against
# that folder's library and the test support library, whose main resets the
# machine before every test. A test folder without sources is an error, not
# a program quietly left out.
function(ansiscope_tests name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "tests/${name} holds no test sources (*.cpp)")
  endif()
  string(REPLACE "/" "_" suffix "${name}")
  set(program test_${suffix})
  add_executable(${program} ${sources})
  target_link_libraries(${program} PRIVATE ansiscope_${suffix} ansiscope_testsupport GTest::gtest)
  target_compile_definitions(${program} PRIVATE
    ANSISCOPE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ANSISCOPE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # A test of a parameterised suite is named by its suite's name generator
  # alone: CMake would add what GoogleTest prints of the parameter, which
  # for a case without a name generator is the struct's bytes, pointers
  # included, and so changes from one build to the next.
  gtest_discover_tests(${program} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()

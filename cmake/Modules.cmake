# One static library per folder of src/, built from the .cpp files it holds
# (subfolders included). A folder may add rules of its own in extra.cmake,
# which is read after its library exists.
function(ansiscope_module name)
  cmake_parse_arguments(MOD "" "" "DEPS" ${ARGN})
  set(dir ${PROJECT_SOURCE_DIR}/src/${name})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(target ansiscope_${name})
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    foreach(dep ${MOD_DEPS})
      target_link_libraries(${target} PUBLIC ansiscope_${dep})
    endforeach()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    foreach(dep ${MOD_DEPS})
      target_link_libraries(${target} INTERFACE ansiscope_${dep})
    endforeach()
  endif()
  if(EXISTS ${dir}/extra.cmake)
    include(${dir}/extra.cmake)
  endif()
endfunction()

# One test program per folder of tests/ (tests/NAME/*.cpp -> test_NAME),
# linked against the module of the same name and the test support library,
# whose main resets the machine before every test.
function(ansiscope_tests name)
  cmake_parse_arguments(TST "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ansiscope_${name} ansiscope_testsupport ${TST_LIBS}
                        GTest::gtest)
  target_compile_definitions(test_${name} PRIVATE
    ANSISCOPE_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ANSISCOPE_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

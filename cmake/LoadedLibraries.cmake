# A library from outside that only some paths of the program need is found
# as any other (pkg-config, a CMake package) but not linked: the program
# loads it by its soname when it first needs it (platform/machine/
# shared_library.h). The folder that uses it takes its headers and the
# soname, read at configure time from the library that was found.

# ansiscope_soname(VAR FILE): the soname recorded in the shared library FILE.
function(ansiscope_soname var file)
  if(NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "objdump is needed to read the soname of ${file}")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
    message(FATAL_ERROR "cannot read the soname of ${file}")
  endif()
  set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

# The shared library file behind an imported target: its location for a
# SHARED IMPORTED target (SDL2::SDL2), else the first shared library among
# its link items (pkg-config's IMPORTED_TARGET).
function(ansiscope_library_file var imported)
  get_target_property(type ${imported} TYPE)
  set(file)
  if(type STREQUAL "SHARED_LIBRARY")
    get_target_property(file ${imported} IMPORTED_LOCATION)
    if(NOT file)
      get_target_property(configs ${imported} IMPORTED_CONFIGURATIONS)
      list(GET configs 0 config)
      get_target_property(file ${imported} IMPORTED_LOCATION_${config})
    endif()
  else()
    get_target_property(items ${imported} INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS items)
      if(item MATCHES "\\.so(\\.|$)" AND EXISTS ${item})
        set(file ${item})
        break()
      endif()
    endforeach()
  endif()
  if(NOT file OR NOT EXISTS "${file}")
    message(FATAL_ERROR "cannot tell which shared library ${imported} stands for")
  endif()
  set(${var} ${file} PARENT_SCOPE)
endfunction()

# ansiscope_load_at_run_time(TARGET SCOPE IMPORTED DEFINITION): TARGET
# compiles against IMPORTED's headers (SCOPE PUBLIC when its own headers
# show them) and gets DEFINITION="the soname" to load it by.
function(ansiscope_load_at_run_time target scope imported definition)
  ansiscope_library_file(file ${imported})
  ansiscope_soname(soname ${file})
  target_include_directories(${target} SYSTEM ${scope} $<TARGET_PROPERTY:${imported},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target} ${scope} $<TARGET_PROPERTY:${imported},INTERFACE_COMPILE_DEFINITIONS>)
  target_compile_options(${target} ${scope} $<TARGET_PROPERTY:${imported},INTERFACE_COMPILE_OPTIONS>)
  target_compile_definitions(${target} PRIVATE ${definition}="${soname}")
  # glibc before 2.34 keeps dlopen in libdl.
  target_link_libraries(${target} ${scope} ${CMAKE_DL_LIBS})
  message(STATUS "${imported} is loaded at run time as ${soname}")
endfunction()

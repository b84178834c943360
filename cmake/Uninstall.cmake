# Takes away what the install rules put under $DESTDIR$PREFIX (PREFIX is
# /usr/local unless set): the program, the manual page and the samples,
# each by its own name. The samples' directories go only when nothing else
# is left in them, so that nothing the install did not put there is lost.
#   PREFIX=/usr/local DESTDIR= cmake -P cmake/Uninstall.cmake
cmake_minimum_required(VERSION 3.20)
get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/InstalledFiles.cmake)

set(prefix "$ENV{PREFIX}")
if(prefix STREQUAL "")
  set(prefix /usr/local)
endif()
if(NOT IS_ABSOLUTE "${prefix}")
  message(FATAL_ERROR "PREFIX must be an absolute path, not '${prefix}'")
endif()
set(root "$ENV{DESTDIR}${prefix}")

get_filename_component(manual_name ${ansiscope_manual_page} NAME)
set(installed
    "${ansiscope_program_dir}/${ansiscope_program_name}"
    "${ansiscope_manual_dir}/${manual_name}")
ansiscope_sample_files(${source_dir} samples)
foreach(sample ${samples})
  get_filename_component(name "${sample}" NAME)
  list(APPEND installed "${ansiscope_samples_dir}/${name}")
endforeach()

foreach(file ${installed})
  set(path "${root}/${file}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      message(WARNING "Not removing ${path}: a directory, which the install never puts there")
      continue()
    endif()
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  endif()
endforeach()

# share/ansiscope/samples, then share/ansiscope: rmdir removes a directory
# only when it is empty, whatever a listing of it said a moment before.
set(dir "${ansiscope_samples_dir}")
while(NOT dir STREQUAL "share" AND NOT dir STREQUAL "")
  set(path "${root}/${dir}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    file(GLOB left LIST_DIRECTORIES true "${path}/*")
    if(left)
      message(STATUS "Keeping: ${path} (it holds files of its own)")
      break()
    endif()
    execute_process(COMMAND rmdir -- "${path}" RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      break()
    endif()
    message(STATUS "Removing: ${path}")
  endif()
  get_filename_component(dir "${dir}" DIRECTORY)
endwhile()

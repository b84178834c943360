# What an installation holds, under its prefix: the program in bin/, its
# manual page in share/man/man1/ and the sample art in
# share/ansiscope/samples/. Read by the install rules and by the uninstall
# script alike, so that uninstalling takes away what installing put there
# and nothing else.
set(ansiscope_program_dir bin)
set(ansiscope_program_name ansiscope)
set(ansiscope_manual_dir share/man/man1)
set(ansiscope_manual_page doc/ansiscope.1)
set(ansiscope_samples_dir share/ansiscope/samples)
# The art only: the scripts that made it stay with the sources.
set(ansiscope_sample_patterns samples/*.ans samples/*.cap samples/*.mod samples/*.zip)

# The sample files of the source tree at `source_dir`, as absolute paths.
function(ansiscope_sample_files source_dir out)
  set(patterns "")
  foreach(pattern ${ansiscope_sample_patterns})
    list(APPEND patterns "${source_dir}/${pattern}")
  endforeach()
  if(CMAKE_SCRIPT_MODE_FILE)
    file(GLOB files ${patterns})
  else()
    file(GLOB files CONFIGURE_DEPENDS ${patterns})
  endif()
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

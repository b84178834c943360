# The install rules, which `make install` carries out with cmake --install
# (PREFIX and DESTDIR honoured); `make uninstall` is cmake/Uninstall.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledFiles.cmake)

install(TARGETS ansiscope RUNTIME DESTINATION ${ansiscope_program_dir})
install(FILES ${PROJECT_SOURCE_DIR}/${ansiscope_manual_page} DESTINATION ${ansiscope_manual_dir})
ansiscope_sample_files(${PROJECT_SOURCE_DIR} ansiscope_samples)
install(FILES ${ansiscope_samples} DESTINATION ${ansiscope_samples_dir})

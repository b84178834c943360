# The pictures are encoded at build time from the sources in art/ by a tool
# that shares the library's codec and source reader.
add_executable(picture_encoder
  ${PROJECT_SOURCE_DIR}/tools/picture_encoder.cpp
  ${dir}/picture_codec.cpp
  ${dir}/picture_source.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/text/cp437.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/text/utf8.cpp)
target_include_directories(picture_encoder PRIVATE ${PROJECT_SOURCE_DIR}/src)

file(GLOB screens_art CONFIGURE_DEPENDS ${dir}/art/*.pic ${dir}/art/*.font ${dir}/art/*.txt)
set(screens_generated ${PROJECT_BINARY_DIR}/generated/screens/screen_images.cpp)
add_custom_command(
  OUTPUT ${screens_generated}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/screens
  COMMAND picture_encoder ${dir}/art ${screens_generated}
  DEPENDS picture_encoder ${screens_art}
  COMMENT "Encoding the pictures"
  VERBATIM)
target_sources(${target} PRIVATE ${screens_generated})

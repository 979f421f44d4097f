# The audio layer: OpenAL Soft for the mixer; compressed sound is decoded through the codec
# layer's FFmpeg, opened on first use.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
target_link_libraries(vx_platform PUBLIC PkgConfig::OPENAL)

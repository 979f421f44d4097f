# The audio layer: OpenAL Soft for the mixer, FFmpeg for decoding compressed sound.
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(FFMPEG_AUDIO REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
target_link_libraries(vx_platform PUBLIC PkgConfig::OPENAL PkgConfig::FFMPEG_AUDIO)

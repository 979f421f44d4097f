# The movie writers mux the demo movies with FFmpeg's container library.
pkg_check_modules(KIT_FFMPEG_MOVIE REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil)
target_link_libraries(vx_datakit PUBLIC PkgConfig::KIT_FFMPEG_MOVIE)

# The sound writers encode the demo music with FFmpeg's MP2 encoder.
pkg_check_modules(KIT_FFMPEG REQUIRED IMPORTED_TARGET libavcodec libavutil)
target_link_libraries(vx_datakit PUBLIC PkgConfig::KIT_FFMPEG)

# The movie layer: FFmpeg demuxes, decodes and converts the pictures; the sound track goes
# through the audio layer.
pkg_check_modules(FFMPEG_MOVIE REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
target_link_libraries(vx_platform PUBLIC PkgConfig::FFMPEG_MOVIE)

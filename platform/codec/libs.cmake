# The codec layer: FFmpeg's headers only. The libraries are opened on first use
# (platform/codec/codec_libs.cpp), so the game does not load them at start.
pkg_check_modules(FFMPEG REQUIRED libavformat libavcodec libswscale libswresample libavutil)
target_include_directories(vx_platform SYSTEM PUBLIC ${FFMPEG_INCLUDE_DIRS})
target_link_libraries(vx_platform PUBLIC ${CMAKE_DL_LIBS})

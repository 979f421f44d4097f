// Loading the FFmpeg libraries on first use.
#include "platform/codec/codec_libs.h"

#include "platform/sys/shared_lib.h"

namespace plat {
namespace {

// Fills one table with FFmpeg's functions, library by library, and shares it through Codec_Libs.
// The file name takes its major version from the headers compiled against, so the library opened
// agrees with their struct layouts.
#define VX_FFMPEG_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)

bool Load(CodecLibs* libs) {
    VX_BIND_LIBRARY(libs, VX_AVUTIL_CALLS, VX_FFMPEG_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR));
    VX_BIND_LIBRARY(libs, VX_AVCODEC_CALLS, VX_FFMPEG_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR));
    VX_BIND_LIBRARY(libs, VX_AVFORMAT_CALLS, VX_FFMPEG_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR));
    VX_BIND_LIBRARY(libs, VX_SWSCALE_CALLS, VX_FFMPEG_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR));
    VX_BIND_LIBRARY(libs, VX_SWRESAMPLE_CALLS, VX_FFMPEG_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR));
    // Called through the table, so it must follow the avutil binding.
    libs->av_log_set_level(AV_LOG_QUIET);
    return true;
}

}  // namespace

const CodecLibs* Codec_Libs() { return Sys_LoadOnce<CodecLibs, Load>(); }

}  // namespace plat

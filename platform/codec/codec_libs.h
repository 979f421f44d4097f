// The FFmpeg libraries of the movie player and the sound decoder, opened the first time a
// movie or a compressed sound is opened rather than at process start. Their headers still
// give the types; the functions are called through the table below.
#pragma once

#include "platform/sys/shared_lib.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat {

#define VX_AVUTIL_CALLS(X)                                                                                        \
    X(av_log_set_level) X(av_malloc) X(av_free) X(av_freep) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref) \
    X(av_channel_layout_default)
#define VX_AVCODEC_CALLS(X)                                                                                      \
    X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context)          \
    X(avcodec_send_packet) X(avcodec_receive_frame) X(avcodec_flush_buffers) X(av_packet_alloc) X(av_packet_free) \
    X(av_packet_unref)
#define VX_AVFORMAT_CALLS(X)                                                                                    \
    X(avformat_alloc_context) X(avformat_open_input) X(avformat_find_stream_info) X(avformat_close_input)      \
    X(avformat_seek_file) X(av_find_best_stream) X(av_read_frame) X(av_seek_frame) X(avio_alloc_context)       \
    X(avio_context_free)
#define VX_SWSCALE_CALLS(X) X(sws_getCachedContext) X(sws_scale) X(sws_freeContext)
#define VX_SWRESAMPLE_CALLS(X) X(swr_alloc_set_opts2) X(swr_init) X(swr_convert) X(swr_get_out_samples) X(swr_free)

// One pointer per function used, named as the function.
struct CodecLibs {
    VX_AVUTIL_CALLS(VX_LIBRARY_FUNCTION_SLOT)
    VX_AVCODEC_CALLS(VX_LIBRARY_FUNCTION_SLOT)
    VX_AVFORMAT_CALLS(VX_LIBRARY_FUNCTION_SLOT)
    VX_SWSCALE_CALLS(VX_LIBRARY_FUNCTION_SLOT)
    VX_SWRESAMPLE_CALLS(VX_LIBRARY_FUNCTION_SLOT)
};

// The libraries, loaded by the first call (FFmpeg's own messages silenced). Null when one
// of them is missing: that is written once to standard error, and every movie and every
// compressed sound then fails to open as an unreadable file does.
const CodecLibs* Codec_Libs();

}  // namespace plat

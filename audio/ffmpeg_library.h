#pragma once
// FFmpeg's libraries, loaded when the first file that is not WAV comes: a
// program that reads only WAV starts as fast and as small as without them
// (linked, their 140-odd libraries cost about 35 ms and 27 MB at every start),
// and runs where they are not installed.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

// The functions ffmpeg_input.cpp calls, by their own names.
struct FfmpegLibrary {
#define FFMPEG_FUNCTION(name) decltype(&::name) name
    FFMPEG_FUNCTION(av_channel_layout_default);
    FFMPEG_FUNCTION(av_channel_layout_uninit);
    FFMPEG_FUNCTION(av_dict_free);
    FFMPEG_FUNCTION(av_dict_set);
    FFMPEG_FUNCTION(av_frame_alloc);
    FFMPEG_FUNCTION(av_frame_free);
    FFMPEG_FUNCTION(av_frame_unref);
    FFMPEG_FUNCTION(av_log_set_level);
    FFMPEG_FUNCTION(av_max_alloc);
    FFMPEG_FUNCTION(av_strerror);
    FFMPEG_FUNCTION(swr_alloc_set_opts2);
    FFMPEG_FUNCTION(swr_convert);
    FFMPEG_FUNCTION(swr_free);
    FFMPEG_FUNCTION(swr_init);
    FFMPEG_FUNCTION(av_packet_alloc);
    FFMPEG_FUNCTION(av_packet_free);
    FFMPEG_FUNCTION(av_packet_unref);
    FFMPEG_FUNCTION(avcodec_alloc_context3);
    FFMPEG_FUNCTION(avcodec_free_context);
    FFMPEG_FUNCTION(avcodec_open2);
    FFMPEG_FUNCTION(avcodec_parameters_to_context);
    FFMPEG_FUNCTION(avcodec_receive_frame);
    FFMPEG_FUNCTION(avcodec_send_packet);
    FFMPEG_FUNCTION(av_demuxer_iterate);
    FFMPEG_FUNCTION(av_find_best_stream);
    FFMPEG_FUNCTION(av_read_frame);
    FFMPEG_FUNCTION(avformat_close_input);
    FFMPEG_FUNCTION(avformat_find_stream_info);
    FFMPEG_FUNCTION(avformat_open_input);
#undef FFMPEG_FUNCTION
};

// The libraries of the version built against, loaded once (from any thread);
// null when one of them or one of the functions is missing.
const FfmpegLibrary* ffmpegLibrary();

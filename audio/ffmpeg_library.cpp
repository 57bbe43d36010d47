/*
 * Opens four FFmpeg shared libraries at run time and fills a table of function pointers from them.
 * ffmpegLibrary() makes one attempt through load() and repeats its outcome on later calls, so a
 * failed load is not retried.
 */
#include "audio/ffmpeg_library.h"

#include <dlfcn.h>

namespace {

#define TEXT_OF(x) #x
// Passing major on to TEXT_OF expands the version macro before # turns it into text: a major of 60
// gives "libavutil.so.60". With # used here directly, the macro's own name would end up in the
// string.
#define SONAME(library, major) "lib" library ".so." TEXT_OF(major)

bool load(FfmpegLibrary& f) {
    // Each library needs those before it; they stay loaded for the program's life.
    void* util = dlopen(SONAME("avutil", LIBAVUTIL_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* resample = dlopen(SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* codec = dlopen(SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    void* format = dlopen(SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR), RTLD_NOW | RTLD_LOCAL);
    if (!util || !resample || !codec || !format) return false;
    bool found = true;
    // The pointer type is deduced from the table field, so each symbol gets its declared
    // signature. One missing symbol makes found false for good, though the remaining lookups still
    // run.
    auto take = [&found](void* library, const char* name, auto& function) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        found = found && function != nullptr;
    };
#define TAKE(library, name) take(library, #name, f.name)
    TAKE(util, av_channel_layout_default);
    TAKE(util, av_channel_layout_uninit);
    TAKE(util, av_dict_free);
    TAKE(util, av_dict_set);
    TAKE(util, av_frame_alloc);
    TAKE(util, av_frame_free);
    TAKE(util, av_frame_unref);
    TAKE(util, av_log_set_level);
    TAKE(util, av_max_alloc);
    TAKE(util, av_strerror);
    TAKE(resample, swr_alloc_set_opts2);
    TAKE(resample, swr_convert);
    TAKE(resample, swr_free);
    TAKE(resample, swr_init);
    TAKE(codec, av_packet_alloc);
    TAKE(codec, av_packet_free);
    TAKE(codec, av_packet_unref);
    TAKE(codec, avcodec_alloc_context3);
    TAKE(codec, avcodec_free_context);
    TAKE(codec, avcodec_open2);
    TAKE(codec, avcodec_parameters_to_context);
    TAKE(codec, avcodec_receive_frame);
    TAKE(codec, avcodec_send_packet);
    TAKE(format, av_demuxer_iterate);
    TAKE(format, av_find_best_stream);
    TAKE(format, av_read_frame);
    TAKE(format, avformat_close_input);
    TAKE(format, avformat_find_stream_info);
    TAKE(format, avformat_open_input);
#undef TAKE
    return found;
}

}  // namespace

const FfmpegLibrary* ffmpegLibrary() {
    static FfmpegLibrary library;
    // A static local is initialised once even when threads race here; the others wait until load()
    // has finished filling the table.
    static const bool loaded = load(library);
    return loaded ? &library : nullptr;
}

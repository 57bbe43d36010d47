#include "audio/ffmpeg_input.h"

#include <cstring>

#include "audio/ffmpeg_library.h"

namespace {

const FfmpegLibrary* ff = nullptr;  // set by the first open that finds the libraries
const size_t MOST_BYTES_AT_ONCE = 256u << 20;

// Demuxers that read other files or URLs named in the input, or that take any
// text or picture for a video: none of them holds audio of its own.
bool refusedDemuxer(const char* name) {
    static const char* const refused[] = {"hls", "concat", "dash", "imf", "image2", "tty", "ffmetadata",
                                          "webm_dash_manifest", "mpjpeg", "sdp", "rtsp", "rtp", "lavfi"};
    for (const char* word : refused)
        if (std::strcmp(name, word) == 0) return true;
    return std::strstr(name, "_pipe") != nullptr;  // the image pipes
}

// Every demuxer this FFmpeg has but the refused ones, for "format_whitelist".
const std::string& allowedDemuxers() {
    static const std::string list = [] {
        std::string names;
        void* state = nullptr;
        while (const AVInputFormat* demuxer = ff->av_demuxer_iterate(&state)) {
            // A demuxer's name may list several ("mov,mp4,m4a,3gp,3g2,mj2"); each counts.
            std::string all = demuxer->name, part;
            for (size_t start = 0; start <= all.size();) {
                size_t comma = all.find(',', start);
                if (comma == std::string::npos) comma = all.size();
                part = all.substr(start, comma - start);
                if (!part.empty() && !refusedDemuxer(part.c_str())) names += (names.empty() ? "" : ",") + part;
                start = comma + 1;
            }
        }
        ff->av_log_set_level(AV_LOG_QUIET);  // the failures reach the user through failure()
        // No one allocation beyond this, whatever sizes a hostile header claims.
        ff->av_max_alloc(MOST_BYTES_AT_ONCE);
        return names;
    }();
    return list;
}

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    ff->av_strerror(code, text, sizeof text);
    return text;
}

// A run of failing calls without a frame in between this long ends the decoding:
// a decoder that keeps failing on its own state must not loop for ever.
const int MOST_FAILURES_IN_A_ROW = 10000;

}  // namespace

// The first failure only: what follows from it says less. FFmpeg's words come
// after what was being read (the codec, or the container before it is known).
bool FfmpegInput::fail(int code, const char* what) {
    if (!problem.empty()) return false;
    if (what) {
        problem = what;
        return false;
    }
    const char* reading = codec && codec->codec ? codec->codec->long_name
                          : format && format->iformat ? format->iformat->long_name
                                                      : nullptr;
    problem = reading ? std::string(reading) + ": " + errorText(code) : errorText(code);
    return false;
}

bool FfmpegInput::open(const char* path, SampleType wanted) {
    close();
    type = wanted;
    ff = ffmpegLibrary();
    if (!ff) return fail(0, "FFmpeg's libraries (libavformat, libavcodec, libswresample) are not installed");
    AVDictionary* options = nullptr;
    ff->av_dict_set(&options, "format_whitelist", allowedDemuxers().c_str(), 0);
    ff->av_dict_set(&options, "protocol_whitelist", "file", 0);
    int code = ff->avformat_open_input(&format, path, nullptr, &options);
    ff->av_dict_free(&options);
    if (code < 0) {
        format = nullptr;
        return fail(code, nullptr);
    }
    knownFormat = true;
    code = ff->avformat_find_stream_info(format, nullptr);
    if (code < 0) return fail(code, nullptr);
    const AVCodec* decoder = nullptr;
    stream = ff->av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream == AVERROR_DECODER_NOT_FOUND) return fail(stream, "no decoder for its audio track");
    if (stream < 0) return fail(stream, "no audio track");
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (int(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
    codec = ff->avcodec_alloc_context3(decoder);
    if (!codec) return fail(AVERROR(ENOMEM), nullptr);
    code = ff->avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    if (code >= 0) code = ff->avcodec_open2(codec, decoder, nullptr);
    if (code < 0) return fail(code, nullptr);
    packet = ff->av_packet_alloc();
    frame = ff->av_frame_alloc();
    if (!packet || !frame) return fail(AVERROR(ENOMEM), nullptr);
    // The first frame gives the rate and channels; a track without one takes the header's.
    while (pendingNext == pending.size() && !finished) decodeMore();
    if (rate == 0) {
        const AVCodecParameters* header = format->streams[stream]->codecpar;
        if (header->sample_rate <= 0 || header->ch_layout.nb_channels <= 0) return fail(0, "no audio samples");
        rate = uint32_t(header->sample_rate);
        channelCount = uint32_t(header->ch_layout.nb_channels);
    }
    return true;
}

void FfmpegInput::close() {
    if (ff) {  // else nothing was ever made
        ff->swr_free(&resampler);
        ff->av_frame_free(&frame);
        ff->av_packet_free(&packet);
        ff->avcodec_free_context(&codec);
        if (format) ff->avformat_close_input(&format);
    }
    stream = -1;
    rate = channelCount = 0;
    inputFormat = -1;
    knownFormat = draining = finished = false;
    pending.clear();
    pendingNext = 0;
    problem.clear();
}

// One step: a decoded frame converted, or one packet read and sent. False when nothing more will come.
bool FfmpegInput::decodeMore() {
    for (int failures = 0; failures < MOST_FAILURES_IN_A_ROW; ++failures) {
        int code = ff->avcodec_receive_frame(codec, frame);
        if (code == 0) {
            bool converted = convert(frame);
            ff->av_frame_unref(frame);
            return converted;
        }
        if (code == AVERROR_EOF || (draining && code == AVERROR(EAGAIN))) break;
        if (code != AVERROR(EAGAIN)) {
            fail(code, nullptr);  // a frame that did not decode; the next ones may
            continue;
        }
        code = ff->av_read_frame(format, packet);
        if (code < 0) {
            if (code != AVERROR_EOF) fail(code, nullptr);
            ff->avcodec_send_packet(codec, nullptr);  // the frames the decoder still holds
            draining = true;
            continue;
        }
        if (packet->stream_index == stream) {
            code = ff->avcodec_send_packet(codec, packet);
            if (code < 0 && code != AVERROR(EAGAIN)) fail(code, nullptr);
        }
        ff->av_packet_unref(packet);
        if (code >= 0) failures = -1;  // a packet taken is progress
    }
    finished = true;
    return false;
}

bool FfmpegInput::convert(const AVFrame* decoded) {
    int channels = decoded->ch_layout.nb_channels;
    if (rate == 0) {
        if (decoded->sample_rate <= 0 || channels <= 0) {
            finished = true;
            return fail(0, "a frame without a sample rate or channels");
        }
        rate = uint32_t(decoded->sample_rate);
        channelCount = uint32_t(channels);
    }
    if (uint32_t(decoded->sample_rate) != rate || uint32_t(channels) != channelCount) {
        finished = true;
        return fail(0, "the audio changes its sample rate or channel count mid-way");
    }
    if (decoded->nb_samples <= 0) return true;
    if (decoded->format != inputFormat) {
        // The same layout on both sides: the resampler only converts and interleaves.
        AVChannelLayout layout;
        ff->av_channel_layout_default(&layout, channels);
        ff->swr_free(&resampler);
        AVSampleFormat out = type == SAMPLES_FLOAT ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
        int code = ff->swr_alloc_set_opts2(&resampler, &layout, out, int(rate), &layout,
                                       AVSampleFormat(decoded->format), int(rate), 0, nullptr);
        if (code >= 0) code = ff->swr_init(resampler);
        ff->av_channel_layout_uninit(&layout);
        if (code < 0) {
            finished = true;
            return fail(code, nullptr);
        }
        inputFormat = decoded->format;
    }
    size_t width = type == SAMPLES_FLOAT ? 4 : 2;
    size_t bytes = size_t(decoded->nb_samples) * channelCount * width;
    pending.resize(bytes);
    pendingNext = 0;
    uint8_t* out = pending.data();
    int got = ff->swr_convert(resampler, &out, decoded->nb_samples, const_cast<const uint8_t**>(decoded->extended_data),
                          decoded->nb_samples);
    if (got < 0) {
        pending.clear();
        finished = true;
        return fail(got, nullptr);
    }
    pending.resize(size_t(got) * channelCount * width);
    return true;
}

int32_t FfmpegInput::read(uint8_t* buffer, uint32_t count) {
    while (pendingNext == pending.size()) {
        pending.clear();
        pendingNext = 0;
        if (finished || !codec) return 0;
        decodeMore();
    }
    size_t left = pending.size() - pendingNext;
    uint32_t size = left < count ? uint32_t(left) : count;
    std::memcpy(buffer, pending.data() + pendingNext, size);
    pendingNext += size;
    return int32_t(size);
}

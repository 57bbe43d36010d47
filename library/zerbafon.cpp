// The C entry points. Each checks its arguments, runs the C++ core and turns any
// exception that might still come out of the standard library (bad_alloc from a
// container) into ZERBAFON_ERROR_MEMORY: none crosses into C. This file alone is
// built with exceptions.
#include "zerbafon.h"

#include <cstdio>
#include <new>
#include <string>

#include "library/file_decode.h"
#include "library/receiver.h"

// The opaque type C callers hold; it adds nothing to the Receiver inside.
struct zerbafon_receiver {
    Receiver receiver;
    explicit zerbafon_receiver(const zerbafon_callbacks* callbacks) : receiver(callbacks) {}
};

namespace {

// Runs work and returns its status. A lambda with several returns needs them all of one type,
// hence the int casts on the constants below.
template <typename Work>
int guarded(Work work) {
    try {
        return work();
    } catch (...) {
        return ZERBAFON_ERROR_MEMORY;
    }
}

}  // namespace

extern "C" {

int zerbafon_open(const char* detector, uint32_t rate, const zerbafon_callbacks* callbacks,
                  zerbafon_receiver** receiver) {
    // The output is nulled before the other checks, so a failed open leaves a pointer that
    // zerbafon_close accepts.
    if (!receiver) return ZERBAFON_ERROR_ARGUMENT;
    *receiver = nullptr;
    DetectorKind kind;
    int status = detectorByName(detector, kind);
    if (status != ZERBAFON_OK) return status;
    return guarded([&] {
        zerbafon_receiver* made = new (std::nothrow) zerbafon_receiver(callbacks);
        if (!made) return int(ZERBAFON_ERROR_MEMORY);
        int opened = made->receiver.open(kind, rate);
        // A receiver that could not open is deleted here and its status returned; the caller owns
        // one after ZERBAFON_OK and frees it with zerbafon_close.
        if (opened != ZERBAFON_OK) {
            delete made;
            return opened;
        }
        *receiver = made;
        return int(ZERBAFON_OK);
    });
}

int zerbafon_feed_int16(zerbafon_receiver* receiver, const int16_t* samples, size_t count) {
    // Null samples are accepted with a count of 0: the feed loop then does not run, though a
    // finished receiver still answers ZERBAFON_ERROR_FINISHED.
    if (!receiver || (!samples && count)) return ZERBAFON_ERROR_ARGUMENT;
    return guarded([&] { return receiver->receiver.feedInt16(samples, count); });
}

int zerbafon_feed_float(zerbafon_receiver* receiver, const float* samples, size_t count) {
    if (!receiver || (!samples && count)) return ZERBAFON_ERROR_ARGUMENT;
    return guarded([&] { return receiver->receiver.feedFloat(samples, count); });
}

int zerbafon_finish(zerbafon_receiver* receiver) {
    if (!receiver) return ZERBAFON_ERROR_ARGUMENT;
    return guarded([&] {
        receiver->receiver.finish();
        return int(ZERBAFON_OK);
    });
}

int zerbafon_next_press(zerbafon_receiver* receiver, zerbafon_press* press) {
    if (!receiver || !press) return ZERBAFON_ERROR_ARGUMENT;
    // 1 with a record, 0 when the queue is empty. With on_press set, presses bypass the queue and
    // this finds none.
    return receiver->receiver.records().takePress(*press) ? 1 : 0;
}

int zerbafon_next_message(zerbafon_receiver* receiver, zerbafon_message* message) {
    if (!receiver || !message) return ZERBAFON_ERROR_ARGUMENT;
    // The strings in the record belong to the receiver, so they also end with zerbafon_close.
    return guarded([&] { return receiver->receiver.records().takeMessage(*message) ? 1 : 0; });
}

void zerbafon_close(zerbafon_receiver** receiver) {
    if (!receiver) return;
    // Deleting null does nothing, and nulling the caller's pointer makes a second close harmless.
    delete *receiver;
    *receiver = nullptr;
}

int zerbafon_decode_file(const char* path, const char* detector, const zerbafon_callbacks* callbacks,
                         zerbafon_file_info* info) {
    return zerbafon_decode_file_with(path, detector, nullptr, callbacks, info);
}

int zerbafon_decode_file_with(const char* path, const char* detector, const zerbafon_file_options* options,
                              const zerbafon_callbacks* callbacks, zerbafon_file_info* info) {
    if (!path) return ZERBAFON_ERROR_ARGUMENT;
    DetectorKind kind;
    int status = detectorByName(detector, kind);
    if (status != ZERBAFON_OK) return status;
    // The options are checked before decoding starts, so a bad layout returns with info untouched.
    // Records of a kind without a callback go into this local sink's queues and are dropped with
    // it.
    return guarded([&] {
        InputKind input;
        int layout = inputKindFor(options, input);
        if (layout != ZERBAFON_OK) return layout;
        RecordSink sink(callbacks);
        zerbafon_file_info found;
        int decoded = decodeFile(path, kind, sink, found, input);
        // Copied for a failed decode too, since zerbafon_file_message takes it to word the
        // failure.
        if (info) *info = found;
        return decoded;
    });
}

// Returns the full length without the terminating null, whatever fits, so a first call with a null
// buffer measures the message. A 40-character message in a 16-byte buffer leaves 15 characters and
// the null, and returns 40. If building it throws, the result is an empty string and 0.
size_t zerbafon_file_message(const char* path, int status, const zerbafon_file_info* info, char* buffer, size_t size) {
    try {
        zerbafon_file_info none = {};
        std::string message = fileMessage(path, status, info ? *info : none);
        if (buffer && size) std::snprintf(buffer, size, "%s", message.c_str());
        return message.size();
    } catch (...) {
        if (buffer && size) buffer[0] = 0;
        return 0;
    }
}

const char* zerbafon_strerror(int status) {
    // The file errors are asked for first; a status without a text there falls through to the
    // switch.
    if (const char* text = fileErrorText(status)) return text;
    switch (status) {
    case ZERBAFON_OK: return "Success";
    case ZERBAFON_ERROR_ARGUMENT: return "Invalid argument";
    case ZERBAFON_ERROR_DETECTOR: return "Unknown detector (grid, q24 or clip)";
    case ZERBAFON_ERROR_RATE: return "Sample rate out of range for the detector";
    case ZERBAFON_ERROR_FINISHED: return "Receiver already finished";
    case ZERBAFON_ERROR_MEMORY: return "Out of memory";
    case ZERBAFON_ERROR_LAYOUT: return "Unknown encoding, or a rate or channel count it cannot have";
    default: return "Unknown error";
    }
}

const char* zerbafon_version(void) { return ZERBAFON_VERSION_STRING; }

}  // extern "C"

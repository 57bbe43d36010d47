/*
 * Records 16-bit mono sound through PulseAudio's blocking simple API, one chunk per read. The
 * client library is loaded at the first open, and its function pointers then serve every LiveInput
 * in the process. An open sets the chunk size that later reads are cut to. The stop flag is shared
 * by all inputs too, and reads look at it before they block and again when a read fails.
 */
#include "audio/live_input.h"

#include <dlfcn.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>

namespace {

// sig_atomic_t because a signal handler may write it. Nothing here sets it back to 0, so an input
// opened after a stop also reads 0.
volatile sig_atomic_t stopped = 0;

// PulseAudio's client library, loaded for the first live decode only: with it
// linked every start of the program would take its thirty-odd libraries along.
struct PulseLibrary {
    decltype(&::pa_simple_new) pa_simple_new;
    decltype(&::pa_simple_read) pa_simple_read;
    decltype(&::pa_simple_free) pa_simple_free;
    decltype(&::pa_strerror) pa_strerror;
};

bool load(PulseLibrary& p) {
    void* simple = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    void* pulse = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!simple || !pulse) return false;
    p.pa_simple_new = reinterpret_cast<decltype(p.pa_simple_new)>(dlsym(simple, "pa_simple_new"));
    p.pa_simple_read = reinterpret_cast<decltype(p.pa_simple_read)>(dlsym(simple, "pa_simple_read"));
    p.pa_simple_free = reinterpret_cast<decltype(p.pa_simple_free)>(dlsym(simple, "pa_simple_free"));
    p.pa_strerror = reinterpret_cast<decltype(p.pa_strerror)>(dlsym(pulse, "pa_strerror"));
    return p.pa_simple_new && p.pa_simple_read && p.pa_simple_free && p.pa_strerror;
}

const PulseLibrary* pulseLibrary() {
    static PulseLibrary library;
    // Runs once, and a failed load is remembered as well: later opens get null without another
    // try.
    static const bool loaded = load(library);
    return loaded ? &library : nullptr;
}

}  // namespace

void stopLiveInputs() { stopped = 1; }

struct LiveDevice {
    pa_simple* stream = nullptr;
};

bool LiveInput::open(const std::string& name, uint32_t rate) {
    // Also clears the failure text of an earlier attempt.
    close();
    const PulseLibrary* pa = pulseLibrary();
    if (!pa) {
        problem = "cannot record: PulseAudio's client library (libpulse0) is not installed";
        return false;
    }
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = rate;
    spec.channels = 1;
    // Samples in a fiftieth of a second, 2 bytes each: 8000 Hz gives 160 samples, 320 bytes. A
    // rate below 50 would give 0, hence the minimum of one sample.
    chunkBytes = rate / 50 * 2;
    if (chunkBytes == 0) chunkBytes = 2;
    // A fragment of one chunk: the server hands the samples on as they come.
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    // These three concern playback only; -1 leaves a value to the server.
    attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
    attributes.fragsize = chunkBytes;
    int error = 0;
    pa_simple* stream = pa->pa_simple_new(nullptr, "zerbafon-decode", PA_STREAM_RECORD, name.empty() ? nullptr : name.c_str(),
                                      "keys", &spec, nullptr, &attributes, &error);
    if (!stream) {
        problem = std::string("cannot record: ") + pa->pa_strerror(error);
        return false;
    }
    device = new LiveDevice;
    device->stream = stream;
    return true;
}

void LiveInput::close() {
    if (device) {
        // The library is there whenever a device is, since open makes none without it.
        pulseLibrary()->pa_simple_free(device->stream);
        delete device;
        device = nullptr;
    }
    problem.clear();
}

int32_t LiveInput::read(uint8_t* buffer, uint32_t count) {
    if (!device || stopped) return 0;
    // Whole samples, at most one chunk: with 320-byte chunks, a count of 101 gives 100 and 1000
    // gives 320.
    uint32_t size = count < chunkBytes ? count & ~1u : chunkBytes;
    if (size == 0) return 0;
    int error = 0;
    const PulseLibrary* pa = pulseLibrary();
    // Blocks until all size bytes have arrived, so success means a full buffer.
    if (pa->pa_simple_read(device->stream, buffer, size, &error) < 0) {
        if (stopped) return 0;  // a signal ended the wait
        problem = std::string("the recording failed: ") + pa->pa_strerror(error);
        return -1;
    }
    return int32_t(size);
}

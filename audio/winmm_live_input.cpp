/*
 * Records 16-bit mono samples from a waveIn device and hands them out as bytes on the thread that
 * calls read. open cuts one memory block into a ring of buffers and queues them all; the driver
 * fills them in that order and sets an event. read copies from the oldest and queues it again once
 * it is used up. It returns a positive byte count, 0 when nothing is open or stopLiveInputs has
 * been called, or -1 with the reason in problem.
 */
#include "audio/live_input.h"

#include <windows.h>
#include <mmsystem.h>

#include <vector>

#include "audio/pcm16_mono_format.h"

namespace {

// Shared by all LiveInput objects and not set back here: once it is 1, later reads return 0 as
// well.
volatile LONG stopped = 0;

enum { BUFFERS = 8 };
// A device that hands back nothing for this long has failed (unplugged, taken away).
const DWORD SILENT_DEVICE_MS = 5000;

std::string mmText(MMRESULT result) {
    char text[MAXERRORLENGTH] = {};
    waveInGetErrorTextA(result, text, sizeof text);
    return text;
}

// The waveIn device whose name is the UTF-8 text, or WAVE_MAPPER for an empty one; false when none is.
bool findDevice(const std::string& name, UINT& id) {
    id = WAVE_MAPPER;
    if (name.empty()) return true;
    // As long as szPname: a name that does not fit with its terminator fails to convert and counts
    // as not found.
    wchar_t wanted[MAXPNAMELEN] = {};
    if (!MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wanted, MAXPNAMELEN)) return false;
    for (UINT device = 0; device < waveInGetNumDevs(); ++device) {
        WAVEINCAPSW caps;
        if (waveInGetDevCapsW(device, &caps, sizeof caps) == MMSYSERR_NOERROR && lstrcmpW(caps.szPname, wanted) == 0) {
            id = device;
            return true;
        }
    }
    return false;
}

}  // namespace

void stopLiveInputs() { InterlockedExchange(&stopped, 1); }

struct LiveDevice {
    HWAVEIN handle = nullptr;
    HANDLE done = nullptr;  // set by the driver whenever a buffer is full
    WAVEHDR headers[BUFFERS] = {};
    std::vector<char> memory;
    int next = 0;           // the buffer handed out next
    DWORD offset = 0;       // of it, already handed out
};

bool LiveInput::open(const std::string& name, uint32_t rate) {
    close();
    UINT id;
    if (!findDevice(name, id)) {
        problem = "cannot record: no input device of that name";
        return false;
    }
    // 20 ms of 2-byte samples: 8000 Hz gives 160 samples, 320 bytes, so eight buffers hold 160 ms.
    // Dividing first keeps the size even: 11025 Hz gives 220 samples, 440 bytes.
    chunkBytes = rate / 50 * 2;
    if (chunkBytes == 0) chunkBytes = 2;
    WAVEFORMATEX format = pcm16MonoFormat(rate);
    device = new LiveDevice;
    device->done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    MMRESULT result = waveInOpen(&device->handle, id, &format, DWORD_PTR(device->done), 0, CALLBACK_EVENT);
    if (result != MMSYSERR_NOERROR) {
        // Without a handle, close leaves waveIn alone and frees the event and the struct. It also
        // clears problem, so the text is set afterwards.
        device->handle = nullptr;
        close();
        problem = "cannot record: " + mmText(result);
        return false;
    }
    device->memory.resize(size_t(chunkBytes) * BUFFERS);
    for (int k = 0; k < BUFFERS && result == MMSYSERR_NOERROR; ++k) {
        WAVEHDR& header = device->headers[k];
        header.lpData = device->memory.data() + size_t(k) * chunkBytes;
        header.dwBufferLength = chunkBytes;
        result = waveInPrepareHeader(device->handle, &header, sizeof header);
        if (result == MMSYSERR_NOERROR) result = waveInAddBuffer(device->handle, &header, sizeof header);
    }
    if (result == MMSYSERR_NOERROR) result = waveInStart(device->handle);
    if (result != MMSYSERR_NOERROR) {
        close();
        problem = "cannot record: " + mmText(result);
        return false;
    }
    return true;
}

void LiveInput::close() {
    if (device) {
        if (device->handle) {
            waveInReset(device->handle);  // every buffer comes back, done
            // After an open that failed midway, the later headers were never prepared.
            for (WAVEHDR& header : device->headers)
                if (header.dwFlags & WHDR_PREPARED) waveInUnprepareHeader(device->handle, &header, sizeof header);
            waveInClose(device->handle);
        }
        if (device->done) CloseHandle(device->done);
        delete device;
        device = nullptr;
    }
    problem.clear();
}

int32_t LiveInput::read(uint8_t* buffer, uint32_t count) {
    if (!device) return 0;
    DWORD waited = 0;
    for (;;) {
        if (stopped) return 0;
        WAVEHDR& header = device->headers[device->next];
        if (header.dwFlags & WHDR_DONE) {
            DWORD left = header.dwBytesRecorded - device->offset;
            // A partial copy is rounded down to whole samples: with 320 bytes left and a count of
            // 101, 100 are copied and offset keeps the place for the next call.
            DWORD size = left < count ? left : count & ~1u;
            memcpy(buffer, header.lpData + device->offset, size);
            device->offset += size;
            if (device->offset >= header.dwBytesRecorded) {
                device->offset = 0;
                // Otherwise the ring, coming round again, could take this buffer for full before
                // the driver has refilled it.
                header.dwFlags &= ~WHDR_DONE;
                MMRESULT result = waveInAddBuffer(device->handle, &header, sizeof header);
                if (result != MMSYSERR_NOERROR) {
                    problem = "the recording failed: " + mmText(result);
                    return -1;
                }
                device->next = (device->next + 1) % BUFFERS;
            }
            if (size > 0) return int32_t(size);
            continue;
        }
        if (waited >= SILENT_DEVICE_MS) {
            problem = "the recording failed: the device has sent nothing for 5 seconds";
            return -1;
        }
        // The event only shortens the wait; WHDR_DONE decides. The 100 ms limit lets a stop be
        // noticed without any buffer arriving.
        WaitForSingleObject(device->done, 100);
        waited += 100;
    }
}

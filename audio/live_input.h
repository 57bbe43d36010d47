#pragma once
// LiveInput: 16-bit mono samples from the sound card as they are recorded, until
// stopped. PulseAudio's simple API on Linux (PipeWire's PulseAudio server too),
// WINMM's waveIn on Windows: one of pulse_live_input.cpp and winmm_live_input.cpp
// is built.
//
// Reads return within about 20 ms of audio, so a stop (from a signal handler:
// stopLiveInputs is async-signal-safe) ends the recording at once.
#include <cstdint>
#include <string>

struct LiveDevice;

class LiveInput {
public:
    LiveInput() = default;
    LiveInput(const LiveInput&) = delete;
    LiveInput& operator=(const LiveInput&) = delete;
    ~LiveInput() { close(); }

    // device: the input's name, empty for the default one. False with failure() set
    // when it cannot be opened.
    bool open(const std::string& device, uint32_t rate);
    void close();
    // Up to count bytes (whole samples); 0 once stopped, -1 when the device failed (failure() says why).
    int32_t read(uint8_t* buffer, uint32_t count);
    const std::string& failure() const { return problem; }

private:
    LiveDevice* device = nullptr;
    uint32_t chunkBytes = 320;  // 20 ms
    std::string problem;
};

// Ends every live input's recording: their reads return 0 from now on.
void stopLiveInputs();

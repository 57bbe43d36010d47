#pragma once
// The three private window messages and the two records they carry.
//
// Every hand-over between threads is one of these messages, posted to the main
// window (postNotification, notify.h). A block belongs to its sender until the
// post succeeds and to the receiver afterwards; a sender whose post fails
// releases the block itself. Blocks come from the global allocator.
#include <cstdint>

enum : unsigned {
    WM_USER_BASE = 0x400,  // the platform's WM_USER; spelt out so this header needs no platform header
    // wParam: total sample frames the source will deliver (0 for a live source); lParam: buffer bytes.
    // A file with no whole frame posts total 0 and buffer bytes 0, and nothing after it.
    WM_STREAMSTART = WM_USER_BASE + 1,
    // wParam: sample count (0: the file's data is exhausted); lParam: the SampleBlock.
    WM_SAMPLEBLOCK = WM_USER_BASE + 2,
    // wParam: 0; lParam: the ToneEnergies.
    WM_TONEENERGIES = WM_USER_BASE + 3,
};

// A SampleBlock is a heap array of signed 8-bit samples, one per sample frame of
// the source (its first channel). Its length is not stored: it travels as wParam.
int8_t* newSampleBlock(uint32_t count);  // null when the allocation fails
void releaseSampleBlock(int8_t* block);

// Entries 0 to 3: the low-group tones 697, 770, 852, 941 Hz; 4 to 6: the
// high-group tones 1209, 1336, 1477 Hz; 7: the block's power sum / 16, low 16 bits.
struct ToneEnergies {
    uint16_t entries[8];
};
enum { POWER_ENTRY = 7 };

ToneEnergies* newToneEnergies();  // null when the allocation fails
void releaseToneEnergies(ToneEnergies* energies);

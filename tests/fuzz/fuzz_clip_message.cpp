// The caller-ID message parser on any bytes, with what must hold whatever they are:
// a good checksum only for a whole message whose bytes sum to 0, and no field
// longer than the bytes it came from.
#include <cstdint>
#include <cstdlib>

#include "analysis/caller_id_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CallerIdMessage message;
    parseCallerIdBytes(data, size, message);
    if (message.checksum == CHECKSUM_OK) {
        size_t whole = size_t(data[1]) + 3;
        if (size < whole || callerIdChecksum(data, whole) != 0) std::abort();
    }
    if (message.time.size() > size || message.number.size() > size || message.name.size() > size) std::abort();
    if (message.checksum == CHECKSUM_NONE) std::abort();  // FSK messages always have one
    return 0;
}

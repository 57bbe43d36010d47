#pragma once
// The command line: an output format, the inputs and how to read them, or help,
// version or a usage error.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/path.h"
#include "decode/output_format.h"
#include "library/detector_kind.h"

struct Options {
    OutputFormat format = FORMAT_KEYS;
    DetectorKind detector = DETECTOR_GRID;  // grid (the default) or q24; clip below
    bool clip = false;  // caller-ID messages in place of keys (keys or json format)
    bool help = false;
    bool version = false;
    std::vector<std::string> files;  // as argument text (arguments.h): files, folders, "-"
    std::string filesFrom;           // --files-from: a list of paths, one a line ("-": standard input)
    unsigned jobs = 0;               // -j: threads; 0 until given (then every core)
    bool quiet = false;              // no progress display
    bool raw = false;                // headerless samples, as rawRate, rawEncoding, rawChannels say
    uint32_t rawRate = 0;
    std::string rawEncoding;
    uint32_t rawChannels = 1;
    uint32_t channel = 0;            // --channel N: the channel decoded, from 0
    bool allChannels = false;        // --channel all: each channel on its own
    std::string extensions;          // --ext: what a folder stands for (audio_extensions.h); empty: the default
    bool events = false;             // one line per press as it ends (event_writer.h)
    bool live = false;               // the sound card (live_source.h)
    std::string device;              // --device: the live input; empty for the default
    uint32_t liveRate = 8000;
    std::string error;               // what was wrong with the command line; empty when nothing
};

// Options and files may come in any order; "--" ends the options, and "-" alone
// is a file name.
Options parseOptions(int argc, PathChar** argv);

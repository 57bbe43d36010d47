#pragma once
// The command line: an output format and the files, or help, version or a usage error.
#include <string>
#include <vector>

#include "audio/path.h"

enum OutputFormat { FORMAT_KEYS, FORMAT_BLOCKS, FORMAT_JSON };

struct Options {
    OutputFormat format = FORMAT_KEYS;
    bool help = false;
    bool version = false;
    std::vector<std::string> files;  // as argument text (arguments.h)
    std::string error;               // what was wrong with the command line; empty when nothing
};

// Options and files may come in any order; "--" ends the options, and "-" alone
// is a file name.
Options parseOptions(int argc, PathChar** argv);

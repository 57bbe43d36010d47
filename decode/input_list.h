#pragma once
// The inputs, in the order they are decoded: the arguments in their order, then
// the lines of the --files-from list. A folder stands for every regular file
// under it whose name ends in one of the extensions (audio_extensions.h) in any
// case, at any depth (symbolic links to
// folders are not followed), in the byte order of their paths; a folder that
// cannot be read, named or below one, gives a message and no input; one read
// without such a file is noted. "-" is standard input; a FIFO or a device named
// as such is read as a stream.
#include <cstdio>
#include <string>
#include <vector>

#include "decode/audio_extensions.h"

struct InputList {
    std::vector<std::string> paths;  // argument texts (arguments.h)
    bool fromFolderOrList = false;   // then every line of output names its file
    std::vector<std::string> emptyFolders;  // folders without an audio file below them (argument texts)
    std::vector<std::string> extensions = defaultExtensions();  // what a folder stands for
    std::vector<std::string> unreadable;    // "cannot read folder NAME: reason", one per folder
};

// false with error set when the --files-from list cannot be read, or when
// standard input would be read twice ("-" twice, or "-" and a list from it).
bool listInputs(const std::vector<std::string>& arguments, const std::string& filesFrom, InputList& list,
                std::string& error);

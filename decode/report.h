#pragma once
// Report: what the decoder prints on standard output, in one of three formats.
//
//   keys    one file: its keys on one line; several: FILE<TAB>KEYS per file
//   blocks  a header, then per block: index, start time, the eight ToneEnergies
//           entries, the key or '-', tab-separated; with several files a first
//           column names the file
//   json    one object per file and line
//
// Everything is written as it comes, so nothing grows with the file's length. For
// a live input each press is also flushed as soon as it has ended (the block
// after it has come), so that a pipe shows the keys as they are pressed.
#include <cstdint>
#include <string>

#include "decode/file_decoder.h"
#include "decode/options.h"
#include "decode/press_grouper.h"

class Report {
public:
    Report(OutputFormat format, bool severalFiles) : format(format), severalFiles(severalFiles) {}

    // name: the file as the output spells it (UTF-8); live: flush every press.
    void beginFile(const std::string& name, const BlockTiming& timing, bool live = false);
    void block(const BlockResult& block);
    void endFile();

private:
    void press(const Press& press);

    OutputFormat format;
    bool severalFiles;
    bool headerWritten = false;
    BlockTiming timing;
    bool flushEachPress = false;
    uint64_t blockCount = 0;
    std::string fileName;
    PressGrouper grouper;
    uint64_t pressCount = 0;
};

#pragma once
// Report: what the decoder prints on standard output, in one of three formats.
//
//   keys    one file: its keys on one line; several: FILE<TAB>KEYS per file
//   blocks  a header, then per block: index, start time, the eight ToneEnergies
//           entries, the key or '-', tab-separated; with several files a first
//           column names the file
//   json    one object per file and line
// In the first two a name is written as column_text.h says; JSON escapes by its
// own rules. Times are in seconds as seconds_text.h writes them.
//
// With the q24 detector the presses are its own (no blocks): the keys format is
// the same, and each JSON press gives its key and its start and end in seconds
// from the detector's samples; the object says "detector":"q24" and has no
// block count.
//
// Everything is written as it comes, so nothing grows with the file's length. For
// a live input each press is also flushed as soon as it has ended (the block
// after it has come), so that a pipe shows the keys as they are pressed.
#include <cstdint>
#include <string>

#include "analysis/q24_detector.h"
#include "decode/output_format.h"
#include "library/detector_kind.h"
#include "library/grid_decoder.h"
#include "library/press_grouper.h"

class Report {
public:
    Report(OutputFormat format, bool severalFiles, DetectorKind detector = DETECTOR_GRID)
        : format(format), severalFiles(severalFiles), detector(detector) {}

    // name: the file as the output spells it (UTF-8); live: flush every press.
    void beginFile(const std::string& name, const BlockTiming& timing, bool live = false);
    void block(const BlockResult& block);
    void press(const Q24Press& press);
    void endFile();

private:
    void press(const Press& press);


    OutputFormat format;
    bool severalFiles;
    DetectorKind detector;
    bool headerWritten = false;
    BlockTiming timing;
    bool flushEachPress = false;
    uint64_t blockCount = 0;
    std::string fileName;  // as the column formats write it (column_text.h)
    PressGrouper grouper;
    uint64_t pressCount = 0;
};

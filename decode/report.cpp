/*
 * Writes decoding results in the chosen format as they arrive. Each input goes through beginFile,
 * then block or the Q24Press overload of press, then endFile, which closes the line or JSON object
 * that beginFile opened. In the keys and JSON formats grid blocks pass through the grouper, and a
 * press is written once the grouper reports it ended; the blocks format writes each block
 * directly.
 */
#include "decode/report.h"

#include <cinttypes>
#include <cstdio>

#include "decode/column_text.h"
#include "decode/json_escape.h"
#include "decode/output.h"
#include "decode/seconds_text.h"

void Report::beginFile(const std::string& name, const BlockTiming& blockTiming, bool live) {
    timing = blockTiming;
    flushEachPress = live;
    fileName = columnText(name);
    grouper = PressGrouper();
    pressCount = 0;
    blockCount = 0;
    switch (format) {
    case FORMAT_KEYS:
        if (severalFiles) outputText("%s\t", fileName.c_str());
        break;
    case FORMAT_BLOCKS:
        // headerWritten is not reset between inputs, so the header appears once, above the first
        // input's blocks.
        if (!headerWritten)
            outputText("%sblock\ttime\t697\t770\t852\t941\t1209\t1336\t1477\tpower\tkey\n", severalFiles ? "file\t" : "");
        headerWritten = true;
        break;
    case FORMAT_JSON:
        outputText("{\"file\":%s,\"sampleRate\":%" PRIu32 "%s,\"presses\":[", jsonEscaped(name).c_str(),
                   timing.sampleRate, detector == DETECTOR_Q24 ? ",\"detector\":\"q24\"" : "");
        break;
    }
}

void Report::block(const BlockResult& block) {
    ++blockCount;
    if (format == FORMAT_BLOCKS) {
        if (severalFiles) outputText("%s\t", fileName.c_str());
        outputText("%" PRIu64 "\t%s", block.index, secondsText(timing.blockStart(block.index)).c_str());
        for (uint16_t entry : block.energies.entries) outputText("\t%u", unsigned(entry));
        outputText("\t%c\n", block.key ? block.key : '-');
        return;
    }
    Press ended;
    if (grouper.add(block.key, ended)) press(ended);
}

void Report::endFile() {
    Press ended;
    // A press that lasts to the end of the input is still open in the grouper and comes out only
    // here; the blocks format never feeds the grouper.
    if (format != FORMAT_BLOCKS && grouper.finish(ended)) press(ended);
    if (format == FORMAT_KEYS) outputChar('\n');
    if (format == FORMAT_JSON && detector == DETECTOR_Q24) outputText("]}\n");
    if (format == FORMAT_JSON && detector == DETECTOR_GRID) outputText("],\"blockCount\":%" PRIu64 "}\n", blockCount);
}

void Report::press(const Press& press) {
    if (format == FORMAT_KEYS) {
        outputChar(press.key);
        if (flushEachPress) flushOutput();
        return;
    }
    double start = timing.blockStart(press.firstBlock);
    // The end is the start of the block after the last one: firstBlock 10 and blockCount 3 give
    // the start of block 13.
    double end = timing.blockStart(press.firstBlock + press.blockCount);
    outputText("%s{\"key\":\"%c\",\"firstBlock\":%" PRIu64 ",\"blockCount\":%" PRIu64 ",\"start\":%s,\"end\":%s}",
               pressCount ? "," : "", press.key, press.firstBlock, press.blockCount, secondsText(start).c_str(),
               secondsText(end).c_str());
    // A count above zero puts a comma before the next press, which keeps the array valid JSON.
    ++pressCount;
    if (flushEachPress) flushOutput();
}

void Report::press(const Q24Press& press) {
    if (format == FORMAT_KEYS) {
        outputChar(press.key);
        if (flushEachPress) flushOutput();
        return;
    }
    double rate = timing.sampleRate;
    outputText("%s{\"key\":\"%c\",\"start\":%s,\"end\":%s}", pressCount ? "," : "", press.key,
               secondsText(double(press.startSample) / rate).c_str(),
               secondsText(double(press.endSample) / rate).c_str());
    ++pressCount;
    if (flushEachPress) flushOutput();
}

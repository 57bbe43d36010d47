#include "decode/report.h"

#include <cinttypes>
#include <cstdio>

#include "decode/column_text.h"
#include "decode/json_escape.h"

void Report::beginFile(const std::string& name, const BlockTiming& blockTiming, bool live) {
    timing = blockTiming;
    flushEachPress = live;
    fileName = columnText(name);
    grouper = PressGrouper();
    pressCount = 0;
    blockCount = 0;
    switch (format) {
    case FORMAT_KEYS:
        if (severalFiles) std::printf("%s\t", fileName.c_str());
        break;
    case FORMAT_BLOCKS:
        if (!headerWritten)
            std::printf("%sblock\ttime\t697\t770\t852\t941\t1209\t1336\t1477\tpower\tkey\n", severalFiles ? "file\t" : "");
        headerWritten = true;
        break;
    case FORMAT_JSON:
        std::printf("{\"file\":%s,\"sampleRate\":%" PRIu32 "%s,\"presses\":[", jsonEscaped(name).c_str(),
                    timing.sampleRate, detector == DETECTOR_Q24 ? ",\"detector\":\"q24\"" : "");
        break;
    }
}

void Report::block(const BlockResult& block) {
    ++blockCount;
    if (format == FORMAT_BLOCKS) {
        if (severalFiles) std::printf("%s\t", fileName.c_str());
        std::printf("%" PRIu64 "\t%.6f", block.index, timing.blockStart(block.index));
        for (uint16_t entry : block.energies.entries) std::printf("\t%u", unsigned(entry));
        std::printf("\t%c\n", block.key ? block.key : '-');
        return;
    }
    Press ended;
    if (grouper.add(block.key, ended)) press(ended);
}

void Report::endFile() {
    Press ended;
    if (format != FORMAT_BLOCKS && grouper.finish(ended)) press(ended);
    if (format == FORMAT_KEYS) std::putchar('\n');
    if (format == FORMAT_JSON && detector == DETECTOR_Q24) std::printf("]}\n");
    if (format == FORMAT_JSON && detector == DETECTOR_GRID) std::printf("],\"blockCount\":%" PRIu64 "}\n", blockCount);
}

void Report::press(const Press& press) {
    if (format == FORMAT_KEYS) {
        std::putchar(press.key);
        if (flushEachPress) std::fflush(stdout);
        return;
    }
    double start = timing.blockStart(press.firstBlock);
    double end = timing.blockStart(press.firstBlock + press.blockCount);
    std::printf("%s{\"key\":\"%c\",\"firstBlock\":%" PRIu64 ",\"blockCount\":%" PRIu64 ",\"start\":%.6f,\"end\":%.6f}",
                pressCount ? "," : "", press.key, press.firstBlock, press.blockCount, start, end);
    ++pressCount;
    if (flushEachPress) std::fflush(stdout);
}

void Report::press(const Q24Press& press) {
    if (format == FORMAT_KEYS) {
        std::putchar(press.key);
        if (flushEachPress) std::fflush(stdout);
        return;
    }
    double rate = timing.sampleRate;
    std::printf("%s{\"key\":\"%c\",\"start\":%.6f,\"end\":%.6f}", pressCount ? "," : "", press.key,
                double(press.startSample) / rate, double(press.endSample) / rate);
    ++pressCount;
    if (flushEachPress) std::fflush(stdout);
}

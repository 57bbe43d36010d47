// q24_probe: the q24 detector over raw 16-bit little-endian mono samples, with
// what each frame and press was refused for. For bench/q24_study.py and by hand:
//
//   q24_probe RATE GAIN_DB [EXPECTED] < samples.s16
//
// The samples are scaled by GAIN_DB and clipped to 16 bits (a recording made too
// loud). Prints one JSON object: the presses found, and, for each run of frames
// long enough for a press, the check that refused it (or "passed") and its
// frames' mean measures, whether it was a steady press's run, and each tone's
// offset (held_hz) and coherence over the whole run, and its low tone's second
// harmonic locked to it (note); with EXPECTED (a file of
// "KEY START END" lines, in samples), for each expected press the count of its
// frames that passed or failed each check, for the frames whose strongest pair
// was the key and for all.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "analysis/q24_detector.h"

namespace {

struct Expected {
    char key;
    uint64_t start, end;
};

void printChecks(const char* name, const int counts[Q24_CHECKS]) {
    std::printf("\"%s\":{", name);
    bool first = true;
    for (int c = 0; c < Q24_CHECKS; ++c) {
        if (counts[c] == 0) continue;
        std::printf("%s\"%s\":%d", first ? "" : ",", q24CheckName(Q24Check(c)), counts[c]);
        first = false;
    }
    std::printf("}");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: q24_probe RATE GAIN_DB [EXPECTED] < samples.s16\n");
        return 2;
    }
    uint32_t rate = uint32_t(std::strtoul(argv[1], nullptr, 10));
    double gain = std::pow(10, std::atof(argv[2]) / 20);
    std::vector<Expected> expected;
    if (argc > 3) {
        FILE* f = std::fopen(argv[3], "r");
        if (!f) {
            std::fprintf(stderr, "q24_probe: cannot open %s\n", argv[3]);
            return 2;
        }
        char key;
        unsigned long long start, end;
        while (std::fscanf(f, " %c %llu %llu", &key, &start, &end) == 3) expected.push_back({key, start, end});
        std::fclose(f);
    }

    Q24Detector detector;
    if (!detector.setRate(rate)) {
        std::fprintf(stderr, "q24_probe: rate %u refused\n", rate);
        return 2;
    }
    std::vector<Q24FrameVerdict> frames;
    std::vector<Q24RunVerdict> runs;
    detector.logTo(expected.empty() ? nullptr : &frames, &runs);
    std::vector<Q24Press> presses;
    std::vector<int16_t> raw(4096);
    std::vector<float> samples(raw.size());
    size_t got;
    while ((got = std::fread(raw.data(), 2, raw.size(), stdin)) > 0) {
        for (size_t n = 0; n < got; ++n) {
            double v = raw[n] * gain;
            v = v > 32767 ? 32767 : v < -32768 ? -32768 : std::nearbyint(v);
            samples[n] = float(v / 32768);
        }
        detector.feed(samples.data(), got);
        presses.insert(presses.end(), detector.presses().begin(), detector.presses().end());
        detector.clearPresses();
    }
    detector.finish();
    presses.insert(presses.end(), detector.presses().begin(), detector.presses().end());

    std::printf("{\"presses\":[");
    for (size_t k = 0; k < presses.size(); ++k)
        std::printf("%s[\"%c\",%llu,%llu]", k ? "," : "", presses[k].key, (unsigned long long)presses[k].startSample,
                    (unsigned long long)presses[k].endSample);
    // A tone's frame-to-frame spread of frequency over the run, in Hz.
    auto spread = [](const Q24RunVerdict& r, int g) {
        double mean = r.total.offset[g] / r.frames;
        return std::sqrt(std::fmax(0.0, r.total.offsetSquared[g] / r.frames - mean * mean));
    };
    std::printf("],\"runs\":[");
    for (size_t k = 0; k < runs.size(); ++k) {
        const Q24RunVerdict& r = runs[k];
        double n = r.frames;
        std::printf("%s[\"%c\",%llu,%llu,\"%s\",{\"frames\":%u,\"share\":%.3f,\"guard\":%.3f,\"rival\":%.3f,"
                    "\"voiced\":%.4f,\"offset_hz\":[%.1f,%.1f],\"spread_hz\":[%.1f,%.1f],\"edges\":[%.4f,%.4f,%.4f,%.4f],\"steady\":%s,\"held_hz\":[%.2f,%.2f],\"coherence\":[%.3f,%.3f],\"note\":%.4f}]",
                    k ? "," : "", r.key, (unsigned long long)r.startSample, (unsigned long long)r.endSample,
                    q24CheckName(r.check), r.frames, r.total.share / n, r.total.guard / n, r.total.rival / n,
                    r.total.meanVoicing(), r.total.offset[0] / n, r.total.offset[1] / n, spread(r, 0), spread(r, 1), r.edges[0], r.edges[1], r.edges[2], r.edges[3], r.steady ? "true" : "false",
                    r.heldOffset[0], r.heldOffset[1], r.coherence[0], r.coherence[1], r.noteHarmonic);
    }
    std::printf("],\"expected\":[");
    uint64_t frameLength = uint64_t(Q24Detector::FRAME_BLOCKS / 2) * detector.frameStep();
    size_t from = 0;
    for (size_t k = 0; k < expected.size(); ++k) {
        const Expected& e = expected[k];
        int ofKey[Q24_CHECKS] = {}, all[Q24_CHECKS] = {};
        while (from < frames.size() && frames[from].endSample < e.start + frameLength) ++from;
        for (size_t f = from; f < frames.size() && frames[f].endSample <= e.end; ++f) {
            ++all[frames[f].check];
            if (frames[f].key == e.key) ++ofKey[frames[f].check];
        }
        std::printf("%s{\"key\":\"%c\",\"start\":%llu,", k ? "," : "", e.key, (unsigned long long)e.start);
        printChecks("ofKey", ofKey);
        std::printf(",");
        printChecks("all", all);
        std::printf("}");
    }
    std::printf("]}\n");
    return 0;
}

// The q24 detector's pipeline: the rate, the samples through the low-pass and
// the bank into sub-blocks and frames, each frame to its trackers, and the
// presses given out in order.
#include "analysis/q24_detector.h"

#include "analysis/q24_limits.h"

#include <algorithm>
#include <cmath>

namespace {


const double BLOCKS_PER_SECOND = 400;   // sub-blocks of 2.5 ms
const double FILTER_ABOVE = 8400;       // rates up to here are taken as band-limited
// Past the low-pass the bank runs at the rate over the largest whole step that
// divides it and leaves 11025 Hz or more: what folds into the band from above
// half that rate has passed the low-pass 23 dB down or more (26 dB at the highest
// bin, 3266 Hz).
const uint32_t LOWEST_BANK_RATE = 11025;
// The bins turned at the end of a sub-block: those in use, to a whole vector of four.
const int TURNED_BINS = (Q24Detector::USED_BINS + 3) / 4 * 4;
// Digital silence, a lost packet played as zeros: sub-blocks whose mean square is
// under -100 dB of full scale, 10 ms of them in a row (Q24PressTracker bridges it).
const double SILENT_MEAN_SQUARE = 1e-10;
const int SILENT_BLOCKS = 4;

static_assert(int(Q24Detector::BINS) == int(Q24_BANK_BINS), "one bank of filters");

uint32_t decimationFor(uint32_t rate) {
    uint32_t step = rate / LOWEST_BANK_RATE;
    while (step > 1 && rate % step != 0) --step;
    return step > 1 ? step : 1;
}

}  // namespace

const char* q24CheckName(Q24Check check) {
    static const char* const NAMES[Q24_CHECKS] = {"passed", "level", "rival",       "frequency",   "halves",     "harmonic",
                                                  "twist",  "share", "guard",       "press-share", "press-guard", "press-rival",
                                                  "press-frequency", "press-spread", "voiced", "press-voiced", "press-edges", "press-unsteady", "press-twist", "press-note"};
    return check < Q24_CHECKS ? NAMES[check] : "?";
}

bool Q24Detector::setRate(uint32_t rate) {
    inputRate = sampleRate = rate < MIN_RATE ? 0 : rate;
    reset();
    if (sampleRate == 0) return false;

    filtered = rate > FILTER_ABOVE;
    decimation = filtered ? decimationFor(rate) : 1;
    sampleRate = rate / decimation;
    if (filtered) lowPass.design(rate, FILTER_CUTOFF, decimation);
    rate = sampleRate;
    blockLength = uint32_t(std::lround(rate / BLOCKS_PER_SECOND));
    band.assign(size_t(FRAME_BLOCKS) * blockLength, 0.0);
    double frameLength = double(FRAME_BLOCKS) * blockLength;
    keyFloor = MIN_AMPLITUDE * frameLength / 2 * (MIN_AMPLITUDE * frameLength / 2);
    quietPower = keyFloor * (1 - 1e-9);
    // The window's quarters interleaved, as windowFrame lays out the frame.
    hann.resize(band.size());
    for (size_t k = 0; k < hann.size(); ++k)
        hann[4 * (k % (hann.size() / 4)) + k / (hann.size() / 4)] =
            2 * (0.5 - 0.5 * std::cos(2 * M_PI * (k + 0.5) / hann.size()));
    for (int b = 0; b < BINS; ++b) {
        // The padding filters run at a quarter of the rate, where they stay bounded.
        double frequency = b < USED_BINS ? binFrequency(b) : rate / 4.0;
        double w = 2 * M_PI * frequency / rate;
        omega[b] = w;
        bank.coefficient[b] = float(2 * std::cos(w));
        rotation.cosW[b] = float(std::cos(w));
        rotation.sinW[b] = float(std::sin(w));
        binUsable[b] = frequency < HARMONIC_LIMIT * rate;
        rotation.stepRe[b] = float(std::cos(w * blockLength));
        rotation.stepIm[b] = float(-std::sin(w * blockLength));
    }
    // A tone's offset is the step between the halves' turn (to ±rate / 8M, about
    // ±50 Hz) plus a whole number of rate / 4M (about 100 Hz): any tolerance
    // under 50 Hz takes only the first, within the tolerance's angle (a
    // millionth wider, for the angle's rounding).
    for (int b = 0; b < 8; ++b) {
        double angle = 2 * M_PI * FREQUENCY_TOLERANCE * nominal(b) * 4.0 * blockLength / rate * (1 + 1e-6);
        fitCosine[b] = angle < M_PI ? std::cos(angle) : -1;
    }
    reset();
    return true;
}

void Q24Detector::reset() {
    lowPass.clear();
    for (int b = 0; b < BINS; ++b) {
        bank.s1[b] = bank.s2[b] = 0;
        // e^{-iw(M - 1)}: the first sub-block's end.
        double angle = omega[b] * (double(blockLength) - 1);
        rotation.re[b] = float(std::cos(angle));
        rotation.im[b] = float(-std::sin(angle));
    }
    energy = 0;
    position = 0;
    for (int k = 0; k < FRAME_BLOCKS; ++k) {
        ringEnergy[k] = 0;
        for (int b = 0; b < BINS; ++b) ring[k][b] = {0, 0};
    }
    for (int k = 0; k < FRAME_BLOCKS / 2; ++k)
        for (int b = 0; b < BINS; ++b) pairSum[k][b] = {0, 0};
    for (int b = 0; b < BINS; ++b) frameSum[b] = {0, 0};
    newest = FRAME_BLOCKS - 1;
    blocks = 0;
    // The ring starts as zeros: digital silence up to the first sub-block.
    silentRow = FRAME_BLOCKS;
    silentRowEnd = 0;
    windowedAt = 0;
    for (ToneOffset& t : toneOffset) t.at = 0;
    tracker.reset();
    for (Q24PressTracker& steady : steadyTrackers) steady.reset();
    shortTracker.reset();
    candidates.clear();
    std::fill(lastPressFrame, lastPressFrame + KEYS, 0);
    completed.clear();
}

void Q24Detector::feed(const float* samples, size_t count) {
    if (sampleRate == 0) return;
    if (!filtered) {
        feedBank(samples, count);
        return;
    }
    while (count > 0) {
        size_t produced;
        size_t taken = lowPass.run(*kernels, samples, count, decimated, produced);
        feedBank(decimated, produced);
        samples += taken;
        count -= taken;
    }
}

// Samples at the bank's rate, up to the end of each sub-block at a time.
void Q24Detector::feedBank(const float* samples, size_t count) {
    while (count > 0) {
        size_t run = blockLength - position;
        if (run > count) run = count;
        // The frame's samples stay in band, one sub-block after the other in a ring.
        double* x = band.data() + ((newest + 1) % FRAME_BLOCKS) * blockLength + position;
        energy += kernels->filter(bank, samples, run, x);
        samples += run;
        count -= run;
        position += uint32_t(run);
        if (position == blockLength) endBlock();
    }
}

void Q24Detector::endBlock() {
    newest = (newest + 1) % FRAME_BLOCKS;
    kernels->turn(bank, rotation, TURNED_BINS, &ring[newest][0].re);
    ringEnergy[newest] = energy;
    ++blocks;
    silentRow = energy < SILENT_MEAN_SQUARE * blockLength ? silentRow + 1 : 0;
    if (silentRow >= SILENT_BLOCKS) silentRowEnd = blocks;
    energy = 0;
    position = 0;
    if (blocks % 2 != 0) return;

    sumFrame();
    frameEnergy = 0;
    for (double e : ringEnergy) frameEnergy += e;
    Q24FrameRun run;
    Q24FrameScore score;
    char key = 0;
    FrameTones frame;
    bool held;
    Q24Check check = judgeFrame(frame, key, score, held);
    uint64_t frameIndex = blocks / 2 - 1;
    for (int b = 0; b < 8; ++b) toneHistory[frameIndex % HISTORY][b] = frame.dft[b];
    for (int b = HARMONIC; b < HISTORY_BINS; ++b) toneHistory[frameIndex % HISTORY][b] = frameSum[b];
    if (frameLog) frameLog->push_back({blocks * blockLength * decimation, key, check, held});
    if (tracker.frame(check == Q24_PASSED ? key : 0, score, run, holdsSilence())) emit(run);
    // Each key the frame may hold goes to its own steady tracker: the frame's
    // strongest pair, and those of tones nearly as strong that speech or music
    // over a key may have outweighed.
    bool offered[KEYS] = {};
    if (held) {
        int k = keyIndexOf(frame.strongest);
        offered[k] = true;
        offerScore[k] = score;
        offerScore[k].own = 1;
    }
    if (key != 0 && !frame.quiet) offerSteady(frame, key, offered, offerScore);
    for (int k = 0; k < KEYS; ++k) {
        Q24PressTracker& steady = steadyTrackers[k];
        if (!offered[k] && steady.idle()) steady.skipFrame();
        else if (steady.frame(offered[k] ? KeypadKeys[k / 4][k % 4] : 0, offerScore[k], run)) emitSteady(run);
    }
    Q24FrameScore shortScore;
    bool clean = key != 0 && !frame.quiet && shortFrame(frame, shortScore);
    if (!clean && shortTracker.idle()) shortTracker.skipFrame();
    else if (shortTracker.frame(clean ? key : 0, shortScore, run)) emitShort(run);
    settle(false);
}

// The frame's sums: the pair of sub-blocks that just ended, added once, and the
// four pairs of the frame (in a fixed order, so the sums do not depend on where
// the signal started).
void Q24Detector::sumFrame() {
    const double* const pairs[4] = {&pairSum[0][0].re, &pairSum[1][0].re, &pairSum[2][0].re, &pairSum[3][0].re};
    kernels->sumFrame(&ring[(newest + FRAME_BLOCKS - 1) % FRAME_BLOCKS][0].re, &ring[newest][0].re,
                      &pairSum[(blocks / 2) % (FRAME_BLOCKS / 2)][0].re, pairs, &frameSum[0].re, 2 * TURNED_BINS);
}

// Whether the frame holds SILENT_BLOCKS sub-blocks of digital silence in a row:
// the latest such row ends within it, SILENT_BLOCKS - 1 sub-blocks or more after
// its first.
bool Q24Detector::holdsSilence() const { return silentRowEnd + (FRAME_BLOCKS - SILENT_BLOCKS + 1) > blocks; }

void Q24Detector::finish() {
    if (sampleRate == 0) return;
    if (filtered) feedBank(decimated, lowPass.flush(*kernels, decimated));
    Q24FrameRun run;
    if (tracker.finish(run)) emit(run);
    for (Q24PressTracker& steady : steadyTrackers)
        if (steady.finish(run)) emitSteady(run);
    if (shortTracker.finish(run)) emitShort(run);
    settle(true);
}

void Q24Detector::log(const Q24FrameRun& run, Q24Check check, bool steady, const double edge[2][2]) {
    uint64_t hop = frameStep();
    Q24Press press = {run.key, startOf(run.firstFrame), (run.lastFrame + 1) * hop - hop};
    if (runLog) {
        Q24RunVerdict verdict = {run.key, press.startSample, press.endSample, check, run.frames, run.total,
                                 {edge[0][0], edge[0][1], edge[1][0], edge[1][1]}, steady, {0, 0}, {0, 0}, 0};
        double expected[2];
        int bins[2];
        tonesOf(run.key, expected, bins);
        for (int g = 0; g < 2; ++g) heldTone(run, bins[g], verdict.heldOffset[g], verdict.coherence[g]);
        verdict.noteHarmonic = noteHarmonicOf(run, bins[0]);
        runLog->push_back(verdict);
    }
    if (check == Q24_PASSED && !continuesPress(run))
        candidates.push_back({press, run.firstFrame, run.lastFrame, run.frames, steady});
}

// The first frame of the earliest run under way in any tracker, else the next frame.
uint64_t Q24Detector::earliestOpenFrame() const {
    uint64_t open = tracker.earliestOpenFrame();
    for (const Q24PressTracker& steady : steadyTrackers) open = std::min(open, steady.earliestOpenFrame());
    return std::min(open, shortTracker.earliestOpenFrame());
}

uint64_t Q24Detector::undecidedFrom() const {
    uint64_t from = startOf(earliestOpenFrame());
    for (const Candidate& candidate : candidates) from = std::min(from, candidate.press.startSample);
    return from;
}

// The presses of both paths in the order of their starts, a steady press that
// overlaps one of the frames' own left out; each is given out once no run still
// open in either tracker can overlap it (at finish, all).
void Q24Detector::settle(bool all) {
    if (candidates.empty()) return;
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.press.startSample < b.press.startSample; });
    // Of two steady presses of different keys that overlap, the one of more frames.
    auto overlap = [](const Candidate& a, const Candidate& b) {
        return a.firstFrame <= b.lastFrame && b.firstFrame <= a.lastFrame;
    };
    for (size_t k = 0; k < candidates.size(); ++k) {
        if (!candidates[k].steady) continue;
        for (size_t j = 0; j < candidates.size(); ++j) {
            const Candidate& c = candidates[j];
            if (j == k || !overlap(c, candidates[k])) continue;
            if (!c.steady || c.frames > candidates[k].frames || (c.frames == candidates[k].frames && j < k))
                candidates[k].press.key = 0;
        }
    }
    uint64_t open = earliestOpenFrame();
    size_t released = 0;
    while (released < candidates.size() && (all || candidates[released].lastFrame < open)) {
        const Candidate& given = candidates[released];
        if (given.press.key != 0) {
            completed.push_back(given.press);
            double expected[2];
            int bins[2];
            tonesOf(given.press.key, expected, bins);
            lastPressFrame[keyIndexOf(bins)] = given.lastFrame + 1;
        }
        ++released;
    }
    candidates.erase(candidates.begin(), candidates.begin() + released);
}

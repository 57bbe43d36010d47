#include "analysis/q24_detector.h"

#include "analysis/phase_angle.h"
#include "analysis/q24_note_harmonic.h"
#include "analysis/q24_two_sines.h"
#include "analysis/sine_series.h"
#include "analysis/tone_tables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {


// The eight tones (KeypadFrequencies), low group first; bins 8 to 15 are their
// second harmonics.
double nominal(int b) { return KeypadFrequencies[b]; }
const int HARMONIC = 8;
// Bins 16 to 24 watch where no tone of a key lies: below the low group, between
// the groups and above the high group, each 100 Hz or more from the nearest tone
// (on the frame's response nulls at multiples of 50 Hz from nominal tones). Voiced
// speech that matches a key with two of its harmonics has others there; a key in
// white noise has only the noise.
const int GUARD = 16;
const double GUARDS[9] = {447, 497, 547, 597, 1041, 1075, 1109, 1733, 1783};

double binFrequency(int b) { return b < HARMONIC ? nominal(b) : b < GUARD ? 2 * nominal(b - HARMONIC) : GUARDS[b - GUARD]; }


const double BLOCKS_PER_SECOND = 400;   // sub-blocks of 2.5 ms
const double FILTER_ABOVE = 8400;       // rates up to here are taken as band-limited
const double FILTER_CUTOFF = 3700;
// Past the low-pass the bank runs at the rate over the largest whole step that
// divides it and leaves 11025 Hz or more: what folds into the band from above
// half that rate has passed the low-pass 23 dB down or more (26 dB at the highest
// bin, 3266 Hz).
const uint32_t LOWEST_BANK_RATE = 11025;
// The bins turned at the end of a sub-block: those in use, to a whole vector of four.
const int TURNED_BINS = (Q24Detector::USED_BINS + 3) / 4 * 4;
const double MIN_AMPLITUDE = 0.0022387; // -53 dBFS: 8 dB below the quietest key, 7 above the loudest rejection
const double RELATIVE_PEAK = 0.25;      // 6 dB, in power
const double FREQUENCY_TOLERANCE = 0.025;
const double HALVES_RATIO = 0.3162;     // 10 dB, in amplitude
const double CLEAN_HALVES_RATIO = 0.2;  // 14 dB, in a frame whose tones hold CLEAN_SHARE of its energy
const double MAX_HIGH_OVER_LOW = 6;     // dB, +4 dB accepted with 2 dB to spare
const double MAX_LOW_OVER_HIGH = 10;    // dB, +8 dB accepted with 2 dB to spare
const double MIN_ENERGY_SHARE = 0.08;
const double MAX_HARMONIC = 0.1;        // 10 dB, in power
const double MAX_GUARD = 1.0;           // the nine guard bins together, over the tones' mean power
// The press's checks, on means over its frames. A key in white noise of its own
// power (0 dB) averages a share of about 0.5, guard 0.2 and rival 0.07. These and
// the voicing, frequency and edge limits were set on the tuning half of the
// study's material (bench/q24_material.py): keys under speech and music, talk-off
// on speech and music at three levels, codecs.
const double PRESS_SHARE = 0.10;
const double PRESS_GUARD = 0.5;
const double PRESS_RIVAL = 0.14;        // 8.5 dB
const double PRESS_RIVAL_NOMINAL = 0.25; // 6 dB, where both tones are within VOICED_OFFSET of nominal
const double PRESS_FREQUENCY_TOLERANCE = 0.0165;
// Among other sounds (under HELD_SHARE of the energy in the tones) no tone held
// steadily (HELD_COHERENCE, Q24Detector::heldTone) more than HELD_TOLERANCE off
// nominal: a note of music that passes as a key's tone beside another is a sine
// of its own pitch, 1 % or more off on the tuning half; a key's tone that other
// sounds pull as far off loses its coherence with it (keys under speech lost so
// held 0.25 to 0.8).
const double HELD_SHARE = 0.5;
const double HELD_TOLERANCE = 0.009;
const double HELD_COHERENCE = 0.9;
// ... nor a low tone whose second harmonic, added up in step with it over the
// press (q24_note_harmonic.h), holds NOTE_HARMONIC of its power: a note's
// timbre. On the tuning half the frame presses of music that F5 and F#6 made
// key 3 held 0.15 and 0.2; below 0.08 the keys under speech and music it
// would refuse grow fast (from 9 there to 38 at 0.05).
const double NOTE_HARMONIC = 0.08;
const double PRESS_FREQUENCY_SPREAD = 12; // Hz, standard deviation of the frames' offsets
const double PRESS_VOICING = 0.03;
// A clean press, its tones most of the energy and the guard bins nearly empty,
// is a key, through a codec as a rule: the codec's frame edges spoil single
// frames' frequency measures and add weak harmonics. Voices and music that
// pass as keys bring more beside the tones.
const double CLEAN_SHARE = 0.6;
const double CLEAN_GUARD = 0.25;
const double CLEAN_SPREAD = 20;         // Hz
const double CLEAN_VOICING = 0.06;
const double PRESS_VOICING_OFF = 0.01;  // ... and with a tone more than VOICED_OFFSET off nominal
const double VOICED_OFFSET = 0.006;
const double PRESS_EDGE = 0.15;        // a tone's power a frame off the press's ends over its power within
const double PRESS_EDGE_OFF = 0.35;    // ... at one end only, with a tone also more than VOICED_OFFSET off nominal
// A steady press: speech or music over a key fills the guard bins, the other
// tones' and the harmonics' bins frame by frame, so the frames that make it are
// judged without the share, guard and harmonic checks and with a rival up to
// STEADY_FRAME_RIVAL; the press is then a key where each tone, measured over the
// whole press (Q24Detector::heldTone), holds within STEADY_OFFSET of nominal and
// turns steadily from frame to frame (STEADY_COHERENCE). On the tuning material
// keys under speech hold a median of 0.03 % off nominal (90 % within 0.14 %), the
// runs of speech and music that pass the same frames 1.4 %.
const double STEADY_FRAME_RIVAL = 0.7;  // 1.5 dB, in power
// A codec changes a tone's level, not its frequency: a steady press's frames may
// have halves and twist further apart.
const double STEADY_HALVES_RATIO = 0.1;     // 20 dB, in amplitude
const double STEADY_HIGH_OVER_LOW = 10;     // dB
const double STEADY_LOW_OVER_HIGH = 14;     // dB
const double STEADY_FRAMES = 7;         // a tone of 40 ms or more
const double CLEAN_STEADY_FRAMES = 6;   // a clean one: 30 ms (a tone of 20 ms gives 3 or 4 frames)
const double STEADY_OFFSET = 0.001;     // of nominal, each tone over the whole press
const double STEADY_COHERENCE = 0.7;
const double CLEAN_COHERENCE = 0.9;
const uint64_t COHERENCE_FRAMES = 32;   // 160 ms: a turn 0.5 Hz off drifts 0.5 radians over it
const double STEADY_SPREAD = 12;        // Hz, the frames' own measures
const double STEADY_RIVAL = 0.4;
const double STEADY_SHARE = 0.05;
const double STEADY_EDGE = 0.3;
// A steady press's tone as the nearer of two sines in its bin (Q24Detector::
// fittedTone): each within 20 % of a steady amplitude from frame to frame, the
// other sine two of the run's frequency steps (1 / its length) away or more,
// the tone 30 % of the two's power or more. On the tuning material, with only
// one sine's turn, keys lost as unsteady held a median of 0.24 % off nominal
// on their worse tone.
const double TWO_SINES_SLACK = 0.2;
const double TWO_SINES_APART = 2;
const double TWO_SINES_SHARE = 0.3;
// A short press (Q24Detector::emitShort): frames whose key's tones hold SHORT_SHARE
// of their energy (a tone of 20 ms gives four such frames at most: the tracker
// needs five), judged over the run from the tones' summed powers: the groups'
// other tones 6 dB down as a frame's, the twist within a steady press's limits;
// each tone's turn within SHORT_OFFSET of nominal and coherent along it
// (SHORT_COHERENCE: GSM and AMR-NB shift a tone's phase at their frame edges,
// on the tuning material codec keys lost so held 0.56 to 0.6; a tone GSM all
// but drops for a frame, under SHORT_DIP of its mean power, and takes up again
// at another phase is judged on either side of that frame), and neither tone
// a frame off either end at more than SHORT_EDGE of its power within (a codec
// smears a tone's start over about 0.3; a voice that passes held 0.84), nor
// off both at more than SHORT_EDGES (codec keys so found held 0.08 or less at
// one end, the runs of speech and music that pass the rest 0.16 to 0.3).
// Short: SHORT_MOST_FRAMES or fewer (a 50 ms tone gives nine or ten; the
// runs of music that pass the rest were notes of 8 to 21 frames).
const double SHORT_SHARE = 0.6;
const double SHORT_OFFSET = 0.01;
const double SHORT_COHERENCE = 0.5;
const double SHORT_DIP = 0.1;
const double SHORT_HIGH_OVER_LOW = 10;  // dB
const double SHORT_LOW_OVER_HIGH = 14;  // dB
const double SHORT_EDGE = 0.5;
const double SHORT_EDGES = 0.1;
const double SHORT_MOST_FRAMES = 10;
// A frame whose weaker tone is 20 dB or more under the stronger gives the run
// no key (bridged): GSM leaves a key's high tone 22 dB under its low for one
// of its frames, another high tone the strongest there.
const double SHORT_ONE_TONE = 0.01;
// Frames before a short run, up to SHORT_SMEAR_FRAMES, whose tones are the key's
// (its groups' strongest) but hold less of the energy: a codec's smear of the
// key's start (Opus at 8 kbit/s, 20-25 ms).
const uint64_t SHORT_SMEAR_FRAMES = 5;
// A steady press's tone held on nominal, judged without measuring its offset:
// speech's harmonic in the tone's bin beats against it frame by frame and
// pulls the one sine's turn off (keys lost so held a median of 0.26 % off on
// the worse tone), but it moves with the voice's pitch and cancels where the
// press's frames are added up. Each tone: the frames added up with no turn at
// all, over their magnitudes (NOMINAL_COHERENCE), the frame-to-frame turns
// agreeing (their sum over their magnitudes' sum, TURNS_AGREE) and the turn
// between the sums of the press's two halves within NOMINAL_OFFSET of nominal;
// with 40 ms or more, and the key the strongest pair in NOMINAL_OWN of its
// frames with rival STEADY_RIVAL over them. On the tuning material the runs of
// speech and music that passed the first two held a tone a few tenths of a
// per cent off (notes of music) that the halves tell. Or one tone all but exact
// (EXACT_NOMINAL: speech is strongest low in the band and often fills only the
// low tone's bin) and the other held more loosely (NEAR_NOMINAL).
struct NominalLimits {
    double coherence, agreement, offset;
};
const NominalLimits HELD_NOMINAL = {0.95, 0.98, 0.002};
const NominalLimits EXACT_NOMINAL = {0.995, 0.995, 0.0003};
const NominalLimits NEAR_NOMINAL = {0.85, 0.97, 0.002};
// Where the one sine's turn is coherent (CLEAN_SINE) the tone is one sine whose
// offset that turn gives to a fraction of a hertz: it must be within
// HELD_NOMINAL's offset as well (a voice of steady pitch held a harmonic 0.24 %
// off 697 Hz, which the halves put within it).
const double CLEAN_SINE = 0.98;
const double NOMINAL_OWN = 0.3;
const double NOMINAL_EDGE_HELD = 0.7;    // of the tone's power within, a frame off an end
const double NOMINAL_EDGE_ALONE = 0.05;  // ... while the other tone is under this there
const double NOMINAL_VOICING = 0.1;  // (PRESS_VOICING elsewhere)
// A passed run of a key whose tones held at this share of their power within it
// through every frame since the key's latest press goes on with that press.
const double CONTINUED = 0.1;
const double CONTINUED_PHASE = 1.0;  // radians
// Digital silence, a lost packet played as zeros: sub-blocks whose mean square is
// under -100 dB of full scale, 10 ms of them in a row (Q24PressTracker bridges it).
const double SILENT_MEAN_SQUARE = 1e-10;
const int SILENT_BLOCKS = 4;
// A frame offers the steady press the keys of tones up to 10 dB weaker than its
// group's strongest, the two strongest of each group.
const double OFFER_FLOOR = 0.1;
const double OFFER_SHARE = 0.05;  // of the frame's energy in the pair
// Such a pair's press: one tone within EXACT_OFFSET of nominal and coherent, the
// other (whose bin the other sound may outweigh) within NEAR_OFFSET; on the tuning
// material the runs of speech and music that got there held a tone past the press
// or moved more from frame to frame.
// A tone held all but exact: 30 ms of it within 0.03 % of nominal.
const double EXACT_FRAMES = 6;
const double EXACT_OFFSET = 0.0003;
const double EXACT_COHERENCE = 0.95;
const double NEAR_OFFSET = 0.003;
const double EXACT_SPREAD = 8;   // Hz
const double EXACT_EDGE = 0.5;
// Voicing: two tones that are harmonics n and m of one fundamental (their ratio
// within 1.2 % of m/n, the fundamental 70 Hz or more) are checked for harmonics
// n - 1, n + 1, m - 1 and m + 1 beside them.
const double PITCH_RATIO_FIT = 0.012;
const double MIN_PITCH = 70;
const double MIN_NEIGHBOUR = 200;        // Hz: below it a telephone line carries little
const double MAX_VOICING = 0.25;
const int PITCH_CANDIDATES = 2;
const double MIN_SEPARATION = 110;      // Hz from either tone: outside the Hann main lobe of 20 ms
const double HARMONIC_LIMIT = 0.45;     // of the rate: above it a harmonic is not checked
const double HARMONIC_CLEARANCE = 150;  // Hz between a low tone's harmonic and the high tone
// The twist correction undoes at most 4.4 dB (a tone 1.5 % off loses up to 3.5 dB):
// a tone far enough off to be taken for a near one through the frame's sidelobes
// (-18 dB and less) then stays too weak for the twist test.
const double MIN_RESPONSE = 0.6;

static_assert(int(Q24Detector::BINS) == int(Q24_BANK_BINS), "one bank of filters");
static_assert(PITCH_CANDIDATES * 6 <= Q24_MOST_POWERS, "the voicing's frequencies in one pass");

uint32_t decimationFor(uint32_t rate) {
    uint32_t step = rate / LOWEST_BANK_RATE;
    while (step > 1 && rate % step != 0) --step;
    return step > 1 ? step : 1;
}

double squared(double re, double im) { return re * re + im * im; }

// Four floats side by side, as four windowed samples are stored (windowFrame).
typedef float FloatQuad __attribute__((vector_size(16)));

// The two tones of a key, low first.
void tonesOf(char key, double expected[2], int bins[2]) {
    int row = 0, column = 0;
    while (row < 3 && !std::strchr(KeypadKeys[row], key)) ++row;
    while (column < 3 && KeypadKeys[row][column] != key) ++column;
    bins[0] = row, bins[1] = 4 + column;
    expected[0] = nominal(row), expected[1] = nominal(4 + column);
}

// The place in KeypadKeys, row by row, of the key of a pair of tones (low, high).
int keyIndexOf(const int tone[2]) { return tone[0] * KEYPAD_COLUMNS + tone[1] - 4; }

// The amplitude ratio of a level difference in dB (folded by the compiler for a constant).
double ratioOf(double db) { return std::pow(10.0, db / 20); }

// The nearest whole number, ties to even, as std::nearbyint gives it in the
// default rounding mode, without a call (the x86-64 baseline has no instruction
// for it): past 2^51 every double is whole. Where doubles are computed wider
// (the x87 of i686 builds) the sum would keep the fraction: the library there.
double nearest(double v) {
#if FLT_EVAL_METHOD == 0
    const double SHIFT = 6755399441055744.0;  // 1.5 · 2^52
    return std::fabs(v) < 0x1p51 ? (v + SHIFT) - SHIFT : v;
#else
    return std::nearbyint(v);
#endif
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

namespace {

// A tone's frame-to-frame spread of frequency over the run, in Hz.
double spreadOf(const Q24FrameScore& total, double frames, int g) {
    double mean = total.offset[g] / frames;
    return std::sqrt(std::fmax(0.0, total.offsetSquared[g] / frames - mean * mean));
}

// A clean run, a key through a codec as a rule: most of the energy in the tones,
// little in the guards.
bool isClean(const Q24FrameScore& total, double frames) {
    return total.share / frames >= CLEAN_SHARE && total.guard / frames <= CLEAN_GUARD;
}

}  // namespace

// Each tone of the key a frame before and after the run against its level within
// it (the frames one frame length off either end do not overlap it); -1 where not
// known. The larger of the two tones' before the run, and after it.
void Q24Detector::edgesOf(const Q24FrameRun& run, double edge[2][2], double& before, double& after) const {
    double expected[2];
    int bins[2];
    tonesOf(run.key, expected, bins);
    uint64_t latest = blocks / 2 - 1;
    edge[0][0] = edge[0][1] = edge[1][0] = edge[1][1] = -1;
    if (run.firstFrame >= 4 && latest - run.firstFrame + 4 < HISTORY) {
        for (int g = 0; g < 2; ++g) {
            double within = 0;
            for (uint64_t f = run.firstFrame; f <= run.lastFrame; ++f) within += powerAt(f, bins[g]);
            within /= double(run.lastFrame - run.firstFrame + 1);
            edge[0][g] = powerAt(run.firstFrame - 4, bins[g]) / within;
            if (run.lastFrame + 4 <= latest) edge[1][g] = powerAt(run.lastFrame + 4, bins[g]) / within;
        }
    }
    before = std::fmax(edge[0][0], edge[0][1]);
    after = std::fmax(edge[1][0], edge[1][1]);
}

// Frame f ends at sub-block 2(f + 1) and spans the eight before; a tone's first
// frame starts up to a quarter frame before it, its last ends up to a quarter
// after it.
uint64_t Q24Detector::startOf(uint64_t firstFrame) const {
    uint64_t hop = frameStep();
    uint64_t firstEnd = (firstFrame + 1) * hop;
    uint64_t frameLength = uint64_t(FRAME_BLOCKS) * blockLength * decimation;
    return firstEnd + hop > frameLength ? firstEnd + hop - frameLength : 0;
}

double Q24Detector::powerAt(uint64_t frame, int bin) const {
    const Complex& v = toneHistory[frame % HISTORY][bin];
    return squared(v.re, v.im);
}

// A tone over the whole run from its frames' DFTs, which all share one phase
// reference: a steady sine turns them by the same angle from one frame to the
// next. The mean turn, weighted by the frames' power, gives its offset in Hz
// (to ±100 Hz); coherence is the power of the frames added up along that turn
// over what they would give all in phase (1 for a steady sine, less for a tone
// whose frequency or phase moves or one among other sounds).
void Q24Detector::heldTone(const Q24FrameRun& run, int bin, double& offset, double& coherence) const {
    uint64_t first, last;
    heldSpan(run, first, last);
    Complex turn = turnOver(first, last, bin, nullptr);
    double angle = std::atan2(turn.im, turn.re);
    offset = angle * sampleRate / (2 * M_PI * 2.0 * blockLength);
    coherence = coherenceAlong(first, last, bin, angle);
}

// The low tone's second harmonic locked to it over the run, over the tone's
// power (lockedHarmonicShare); 0 where the harmonic's bin is not measured.
double Q24Detector::noteHarmonicOf(const Q24FrameRun& run, int lowBin) const {
    if (lowBin + HARMONIC >= HISTORY_BINS || !binUsable[lowBin + HARMONIC]) return 0;
    uint64_t first, last;
    heldSpan(run, first, last);
    std::complex<double> tone[HISTORY], harmonic[HISTORY];
    size_t count = 0;
    for (uint64_t f = first; f <= last; ++f, ++count) {
        const Complex& t = toneHistory[f % HISTORY][lowBin];
        const Complex& h = toneHistory[f % HISTORY][lowBin + HARMONIC];
        tone[count] = {t.re, t.im};
        harmonic[count] = {h.re, h.im};
    }
    double offset, coherence;
    heldTone(run, lowBin, offset, coherence);
    double turn = offset * 2 * M_PI * 2.0 * blockLength / sampleRate;
    return lockedHarmonicShare(tone, harmonic, count, turn, COHERENCE_FRAMES);
}

// The frames' turns from each to the next, first to last, added up (each the
// later DFT times the earlier's conjugate), and their magnitudes' sum where asked.
Q24Detector::Complex Q24Detector::turnOver(uint64_t first, uint64_t last, int bin, double* magnitudes) const {
    Complex turn = {0, 0};
    double sum = 0;
    for (uint64_t f = first; f < last; ++f) {
        const Complex& a = toneHistory[f % HISTORY][bin];
        const Complex& b = toneHistory[(f + 1) % HISTORY][bin];
        Complex t = {b.re * a.re + b.im * a.im, b.im * a.re - b.re * a.im};
        turn.re += t.re;
        turn.im += t.im;
        if (magnitudes) sum += std::sqrt(squared(t.re, t.im));
    }
    if (magnitudes) *magnitudes = sum;
    return turn;
}

// The run's frames still in the history, first to last.
void Q24Detector::heldSpan(const Q24FrameRun& run, uint64_t& first, uint64_t& last) const {
    uint64_t latest = blocks / 2 - 1;
    first = latest - run.firstFrame < HISTORY ? run.firstFrame : latest - HISTORY + 1;
    last = run.lastFrame < first ? first : run.lastFrame;
}

// The frames' power added up along a turn of angle per frame over what they
// would give all in phase, over equal stretches of COHERENCE_FRAMES or more:
// along a long press a small error of the turn (other sounds pull it) would add
// up to a turn of its own.
double Q24Detector::coherenceAlong(uint64_t first, uint64_t last, int bin, double angle) const {
    uint64_t span = last - first + 1;
    uint64_t stretches = span / COHERENCE_FRAMES > 1 ? span / COHERENCE_FRAMES : 1;
    uint64_t stretch = (span + stretches - 1) / stretches;
    double coherent = 0, whole = 0;
    for (uint64_t from = first; from <= last; from += stretch) {
        Complex sum = {0, 0};
        double amplitudes = 0;
        for (uint64_t f = from; f <= last && f < from + stretch; ++f) {
            const Complex& v = toneHistory[f % HISTORY][bin];
            double c = std::cos(angle * double(f - from)), s = std::sin(angle * double(f - from));
            sum.re += v.re * c + v.im * s;
            sum.im += v.im * c - v.re * s;
            amplitudes += std::sqrt(squared(v.re, v.im));
        }
        coherent += squared(sum.re, sum.im);
        whole += amplitudes * amplitudes;
    }
    return whole > 0 ? coherent / whole : 0;
}

// The frames first to last of a bin added up, each turned back by angle per
// frame from frame origin on.
Q24Detector::Complex Q24Detector::sumAlong(uint64_t first, uint64_t last, int bin, double angle, uint64_t origin) const {
    Complex sum = {0, 0};
    for (uint64_t f = first; f <= last; ++f) {
        const Complex& v = toneHistory[f % HISTORY][bin];
        double turned = angle * (double(f) - double(origin));
        double c = std::cos(turned), s = std::sin(turned);
        sum.re += v.re * c + v.im * s;
        sum.im += v.im * c - v.re * s;
    }
    return sum;
}

// A tone over the whole run against its nominal frequency: the frames added up
// with no turn over what they would give all in phase (coherenceAlong), how
// well the frame-to-frame turns agree (their sum over their magnitudes' sum: 1
// for a steady sine), and the offset in Hz from the turn between the sums of
// the run's first and last halves of frames (long DFTs, in which another
// sound that moves adds up to little).
void Q24Detector::nominalTone(const Q24FrameRun& run, int bin, double& coherence, double& agreement,
                              double& offset) const {
    uint64_t first, last;
    heldSpan(run, first, last);
    coherence = coherenceAlong(first, last, bin, 0);
    double magnitudes;
    Complex turn = turnOver(first, last, bin, &magnitudes);
    agreement = magnitudes > 0 ? std::sqrt(squared(turn.re, turn.im)) / magnitudes : 0;
    uint64_t span = last - first + 1, half = span / 2;
    Complex early = {0, 0}, late = {0, 0};
    for (uint64_t k = 0; k < half; ++k) {
        const Complex& a = toneHistory[(first + k) % HISTORY][bin];
        const Complex& b = toneHistory[(last - k) % HISTORY][bin];
        early.re += a.re, early.im += a.im;
        late.re += b.re, late.im += b.im;
    }
    double angle = std::atan2(late.im * early.re - late.re * early.im, late.re * early.re + late.im * early.im);
    offset = half > 0 ? angle * sampleRate / (2 * M_PI * 2.0 * blockLength * double(span - half)) : 0;
}

// A tone over the whole run as the nearer to nominal of two sines in its bin
// (q24_two_sines.h): another sound there pulls the one sine's mean turn of
// heldTone toward its own. False where the fit finds no such sine, the other
// lies within TWO_SINES_APART frequency steps of the run's resolution (one
// sound split in two) or the tone holds under TWO_SINES_SHARE of the two's power.
bool Q24Detector::fittedTone(const Q24FrameRun& run, int bin, double& offset, double& coherence) const {
    uint64_t first, last;
    heldSpan(run, first, last);
    std::complex<double> values[HISTORY];
    size_t count = 0;
    for (uint64_t f = first; f <= last; ++f, ++count) {
        const Complex& v = toneHistory[f % HISTORY][bin];
        values[count] = {v.re, v.im};
    }
    Q24TwoSines fit = fitTwoSines(values, count, TWO_SINES_SLACK);
    double apart = std::fabs(std::remainder(fit.otherTurn - fit.turn, 2 * M_PI));
    if (!fit.found || apart * double(count) < TWO_SINES_APART * 2 * M_PI || fit.share < TWO_SINES_SHARE) return false;
    offset = fit.turn * sampleRate / (2 * M_PI * 2.0 * blockLength);
    coherence = coherenceAlong(first, last, bin, fit.turn);
    return true;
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

// Whether a passed run goes on with the latest press of its key: both tones held
// in every frame between them at CONTINUED of their power within the run, and
// each in the phase its turn over the press's last frames and the run carries
// it to (within CONTINUED_PHASE). Speech or music over a key may spoil more
// frames than a press bridges, and the key's second piece would count as a
// second press; a pause between two presses, of 30 ms or more, leaves a frame
// with next to none of the tones, or where other sounds fill the tones' bins
// there, a new press starts at a phase of its own. A press still held back
// takes the run's end; one already given keeps its own.
bool Q24Detector::continuesPress(const Q24FrameRun& run) {
    double expected[2];
    int bins[2];
    tonesOf(run.key, expected, bins);
    uint64_t latest = blocks / 2 - 1;
    uint64_t end = lastPressFrame[keyIndexOf(bins)];
    Candidate* held = nullptr;
    for (Candidate& c : candidates)
        if (c.press.key == run.key && c.lastFrame < run.firstFrame && (!held || c.lastFrame > held->lastFrame)) held = &c;
    if (held) end = held->lastFrame + 1;
    const uint64_t ends = FRAME_BLOCKS / 2;  // frames either side whose phases are compared: one frame's length
    bool continued = end >= ends && end <= run.firstFrame && latest - (end - ends) < HISTORY;
    for (int g = 0; g < 2 && continued; ++g) {
        double within = 0;
        for (uint64_t f = run.firstFrame; f <= run.lastFrame; ++f) within += powerAt(f, bins[g]);
        within /= double(run.lastFrame - run.firstFrame + 1);
        for (uint64_t f = end; f < run.firstFrame && continued; ++f) continued = powerAt(f, bins[g]) >= CONTINUED * within;
    }
    for (int g = 0; g < 2 && continued; ++g) {
        Complex before = turnOver(end - ends, end - 1, bins[g], nullptr), after = turnOver(run.firstFrame, run.lastFrame, bins[g], nullptr);
        double angle = std::atan2(before.im + after.im, before.re + after.re);
        Complex early = sumAlong(end - ends, end - 1, bins[g], angle, end);
        Complex late = sumAlong(run.firstFrame, std::min(run.firstFrame + ends - 1, run.lastFrame), bins[g], angle, end);
        double apart = std::atan2(late.im * early.re - late.re * early.im, late.re * early.re + late.im * early.im);
        continued = std::fabs(apart) <= CONTINUED_PHASE;
    }
    if (!continued) return false;
    if (held) {
        held->press.endSample = std::max(held->press.endSample, (run.lastFrame + 1) * frameStep() - frameStep());
        held->lastFrame = run.lastFrame;
        held->frames += run.frames;
    }
    return true;
}

void Q24Detector::emit(const Q24FrameRun& run) {
    // The press as a whole: in noise the frames' measures scatter about a key's
    // values, in speech they lean to the wrong side of them, frame after frame.
    double frames = run.frames;
    Q24Check check = run.total.share / frames < PRESS_SHARE   ? Q24_PRESS_SHARE
                     : run.total.guard / frames > PRESS_GUARD ? Q24_PRESS_GUARD
                                                              : Q24_PASSED;
    double expected[2];
    int bins[2];
    tonesOf(run.key, expected, bins);
    // Harmonics beside the tones refuse a press; weaker ones still do when a tone
    // is also off nominal, as a voice's harmonics mostly are.
    double voiced = run.total.meanVoicing();
    double off = std::fmax(std::fabs(run.total.offset[0] / frames / expected[0]),
                           std::fabs(run.total.offset[1] / frames / expected[1]));
    // Speech over a key fills the other tones' bins; a voice whose harmonics
    // match a key mostly has them off nominal.
    if (check == Q24_PASSED && run.total.rival / frames > (off > VOICED_OFFSET ? PRESS_RIVAL : PRESS_RIVAL_NOMINAL))
        check = Q24_PRESS_RIVAL;
    bool clean = isClean(run.total, frames);
    if (check == Q24_PASSED && (voiced > (clean ? CLEAN_VOICING : PRESS_VOICING) || (voiced > PRESS_VOICING_OFF && off > VOICED_OFFSET)))
        check = Q24_PRESS_VOICED;
    double edge[2][2], before, after;
    edgesOf(run, edge, before, after);
    for (int g = 0; g < 2 && check == Q24_PASSED; ++g) {
        double mean = run.total.offset[g] / frames;
        if (std::fabs(mean) > PRESS_FREQUENCY_TOLERANCE * expected[g]) check = Q24_PRESS_FREQUENCY;
        else if (spreadOf(run.total, frames, g) > (clean ? CLEAN_SPREAD : PRESS_FREQUENCY_SPREAD)) check = Q24_PRESS_SPREAD;
    }
    // Among other sounds: a key of its own holds most of the energy, even one
    // 1.5 % off nominal, whose bins catch less of its tones (0.59 at 20 Hz off).
    bool among = run.total.share / frames < HELD_SHARE;
    for (int g = 0; g < 2 && check == Q24_PASSED && among; ++g) {
        double held, coherence;
        heldTone(run, bins[g], held, coherence);
        if (std::fabs(held) > HELD_TOLERANCE * expected[g] && coherence >= HELD_COHERENCE) check = Q24_PRESS_FREQUENCY;
    }
    // Among other sounds, a note of music that passes as the low tone carries a
    // note's timbre: its second harmonic in step with it over the press, which a
    // key's pure tone lacks (music under a key seldom holds a sine locked to
    // twice the tone's own turn).
    if (check == Q24_PASSED && among && noteHarmonicOf(run, bins[0]) > NOTE_HARMONIC) check = Q24_PRESS_NOTE;
    // A key's two tones start and stop together: two notes of music that pass as
    // one hold one of them past the press at both ends.
    if (check == Q24_PASSED && std::fmin(before, after) > PRESS_EDGE) check = Q24_PRESS_EDGES;
    // A note held into or out of the press, with a tone off nominal as notes of
    // music mostly are: a key keyed under speech has speech, not its own tone,
    // beside it.
    if (check == Q24_PASSED && std::fmax(before, after) > PRESS_EDGE_OFF && off > VOICED_OFFSET) check = Q24_PRESS_EDGES;
    log(run, check, false, edge);
}

// A run of the frames that pass all but the share, guard and rival checks (speech
// or music over a key fills those bins frame by frame): a key where both tones
// hold their frequency on nominal over the whole press, start and stop together,
// and come without the harmonics of a voice.
void Q24Detector::emitSteady(const Q24FrameRun& run) {
    double frames = run.frames;
    double expected[2];
    int bins[2];
    tonesOf(run.key, expected, bins);
    double voiced = run.total.meanVoicing();
    // A clean press, a key through a codec as a rule, may be as short as any and
    // as far off nominal as the frames' own presses; one among other sounds must
    // hold its tones on nominal for 40 ms or more.
    bool clean = isClean(run.total, frames);
    Q24Check check = frames < (clean ? CLEAN_STEADY_FRAMES : EXACT_FRAMES) ? Q24_PRESS_UNSTEADY
                     : run.total.share / frames < STEADY_SHARE           ? Q24_PRESS_SHARE
                     : voiced > (clean ? CLEAN_VOICING : PRESS_VOICING) ? Q24_PRESS_VOICED
                                                                         : Q24_PASSED;
    double off[2], coherence[2], spread = 0;
    double edge[2][2], before, after;
    edgesOf(run, edge, before, after);
    for (int g = 0; g < 2; ++g) {
        double offset;
        heldTone(run, bins[g], offset, coherence[g]);
        off[g] = std::fabs(offset) / expected[g];
        spread = std::fmax(spread, spreadOf(run.total, frames, g));
    }
    double worst = std::fmax(off[0], off[1]), leastCoherent = std::fmin(coherence[0], coherence[1]);
    const double oneSineOff[2] = {off[0], off[1]}, oneSineCoherence[2] = {coherence[0], coherence[1]};
    // Among other sounds: both tones on nominal, their groups' other tones weak
    // in the 40 ms or more of frames where the key was the strongest pair (a
    // pair offered beside it has a stronger rival by its nature); or one tone
    // all but exact and the other, whose bin the other sound outweighs, near
    // nominal, with neither tone held past the press.
    // Both tones held on nominal over the press, however far another sound in
    // their bins pulls each frame's measure (nominalTone).
    auto heldNominal = [&]() {
        double rival = run.total.own > 0 ? run.total.rival / run.total.own : 0;
        if (frames < STEADY_FRAMES || run.total.own < NOMINAL_OWN * frames || rival > STEADY_RIVAL) return false;
        // A tone there a frame off one end while the other is not: a harmonic
        // held into or out of the press beside the key's own tone, not a key
        // whose run starts or ends inside it (both tones there).
        for (const double* end : edge)
            if (std::fmax(end[0], end[1]) > NOMINAL_EDGE_HELD && std::fmin(end[0], end[1]) < NOMINAL_EDGE_ALONE) return false;
        NominalLimits tone[2];
        for (int g = 0; g < 2; ++g) {
            nominalTone(run, bins[g], tone[g].coherence, tone[g].agreement, tone[g].offset);
            tone[g].offset = std::fabs(tone[g].offset) / expected[g];
            // A tone the one sine's turn finds clean is measured best by it.
            if (oneSineCoherence[g] >= CLEAN_SINE && oneSineOff[g] > HELD_NOMINAL.offset) return false;
        }
        auto within = [](const NominalLimits& t, const NominalLimits& limit) {
            return t.coherence >= limit.coherence && t.agreement >= limit.agreement && t.offset <= limit.offset;
        };
        int better = tone[0].coherence >= tone[1].coherence ? 0 : 1;
        return (within(tone[0], HELD_NOMINAL) && within(tone[1], HELD_NOMINAL)) ||
               (within(tone[better], EXACT_NOMINAL) && within(tone[1 - better], NEAR_NOMINAL));
    };
    auto amongOthers = [&]() {
        double rival = run.total.own > 0 ? run.total.rival / run.total.own : 0;
        bool onNominal = frames >= STEADY_FRAMES && std::fmax(off[0], off[1]) <= STEADY_OFFSET &&
                         std::fmin(coherence[0], coherence[1]) >= STEADY_COHERENCE && spread <= STEADY_SPREAD;
        int exact = off[0] <= off[1] ? 0 : 1;
        bool oneExact = off[exact] <= EXACT_OFFSET && coherence[exact] >= EXACT_COHERENCE &&
                        off[1 - exact] <= NEAR_OFFSET && coherence[1 - exact] >= STEADY_COHERENCE &&
                        spread <= EXACT_SPREAD && std::fmax(before, after) <= EXACT_EDGE;
        if (!onNominal && !oneExact) return heldNominal() ? Q24_PASSED : Q24_PRESS_UNSTEADY;
        if (!oneExact && (rival > STEADY_RIVAL || run.total.own < STEADY_FRAMES))
            return heldNominal() ? Q24_PASSED : Q24_PRESS_RIVAL;
        return Q24_PASSED;
    };
    // Harmonics beside the tones refuse a voice whose harmonics pass as a key's
    // tones; speech over a key brings its own, and a voice's seldom hold both
    // tones on nominal.
    if (check == Q24_PRESS_VOICED && !clean && voiced <= NOMINAL_VOICING && heldNominal()) check = Q24_PASSED;
    else if (check == Q24_PASSED && clean) {
        if (worst > PRESS_FREQUENCY_TOLERANCE || leastCoherent < CLEAN_COHERENCE || spread > CLEAN_SPREAD)
            check = Q24_PRESS_UNSTEADY;
    } else if (check == Q24_PASSED) {
        check = amongOthers();
        // Where another sound fills a tone's bin, the nearer of two sines there
        // when it lies nearer nominal; only where both tones start and stop with
        // the press, as a key's do. (Only for presses refused without it: the
        // fit costs a few passes over the press.)
        bool nearer = false;
        for (int g = 0; g < 2 && check != Q24_PASSED && std::fmax(before, after) <= EXACT_EDGE; ++g) {
            double fitted, fittedCoherence;
            if (fittedTone(run, bins[g], fitted, fittedCoherence) && std::fabs(fitted) / expected[g] < off[g]) {
                off[g] = std::fabs(fitted) / expected[g];
                coherence[g] = fittedCoherence;
                nearer = true;
            }
        }
        if (nearer) {
            check = amongOthers();
            worst = std::fmax(off[0], off[1]);
        }
    }
    // The tones start and stop together; a clean press as the frames' own presses
    // do (emit), a note held into or out of it refusing it where a tone is off nominal.
    if (check == Q24_PASSED && std::fmin(before, after) > (clean ? PRESS_EDGE : STEADY_EDGE)) check = Q24_PRESS_EDGES;
    if (check == Q24_PASSED && clean && std::fmax(before, after) > PRESS_EDGE_OFF && worst > VOICED_OFFSET) check = Q24_PRESS_EDGES;
    log(run, check, true, edge);
}

// The frame's power in the nine guard bins, where no tone of a key lies.
double Q24Detector::guardPower() const {
    double guard = 0;
    for (int b = GUARD; b < USED_BINS; ++b) guard += squared(frameSum[b].re, frameSum[b].im);
    return guard;
}

// A frame for the short press: its strongest pair at the level of a key and most
// of its energy, whatever its halves, twist, rival or frequency measure say.
bool Q24Detector::shortFrame(const FrameTones& tones, Q24FrameScore& score) const {
    double power[2] = {tones.power[tones.strongest[0]], tones.power[tones.strongest[1]]};
    double length = double(FRAME_BLOCKS) * blockLength;
    double floorPower = keyFloorPower();
    if (!(power[0] >= floorPower && power[1] >= floorPower)) return false;
    // A codec frame that all but drops one tone holds one tone, not a key: the
    // strongest of that group is then whatever is left there, and its pair
    // would break the run of the key's frames around it.
    if (!(power[0] >= SHORT_ONE_TONE * power[1] && power[1] >= SHORT_ONE_TONE * power[0])) return false;
    score.share = (power[0] + power[1]) * 2 / length / frameEnergy;
    if (!(score.share >= SHORT_SHARE)) return false;
    double guard = guardPower();
    score.guard = guard / ((power[0] + power[1]) / 2);
    return true;
}

// A run of clean frames of one key, judged as a whole where its frames one by
// one do not make a press: a codec changes a tone's level from one of its 20 ms
// frames to the next (single frames fail halves, twist, rival or frequency),
// not its frequency. So the tones' powers summed over the run give its rival and
// twist, and each tone's turn from frame to frame (heldTone, which a level jump
// does not disturb) its frequency and steadiness.
void Q24Detector::emitShort(const Q24FrameRun& run) {
    // A press of the key over the run already found is given in its place.
    for (const Candidate& c : candidates)
        if (c.press.key == run.key && c.firstFrame <= run.lastFrame && run.firstFrame <= c.lastFrame) return;
    double frames = run.frames;
    double expected[2];
    int bins[2];
    tonesOf(run.key, expected, bins);
    Q24Check check = frames > SHORT_MOST_FRAMES          ? Q24_PRESS_UNSTEADY
                     : run.total.guard / frames > CLEAN_GUARD ? Q24_PRESS_GUARD
                                                              : Q24_PASSED;
    uint64_t first, last;
    heldSpan(run, first, last);
    double sum[8] = {};
    for (uint64_t f = first; f <= last; ++f)
        for (int b = 0; b < 8; ++b) sum[b] += powerAt(f, b);
    for (int g = 0; g < 2 && check == Q24_PASSED; ++g) {
        double strongest = 0;
        for (int b = g * 4; b < g * 4 + 4; ++b)
            if (b != bins[g]) strongest = std::fmax(strongest, sum[b]);
        if (!(strongest <= RELATIVE_PEAK * sum[bins[g]])) check = Q24_PRESS_RIVAL;
    }
    double offset[2], coherence[2], worst = 0;
    for (int g = 0; g < 2; ++g) {
        heldTone(run, bins[g], offset[g], coherence[g]);
        worst = std::fmax(worst, std::fabs(offset[g]) / expected[g]);
        if (coherence[g] < SHORT_COHERENCE) coherence[g] = std::fmax(coherence[g], coherenceAcrossDip(first, last, bins[g], offset[g]));
    }
    if (check == Q24_PASSED && worst > SHORT_OFFSET) check = Q24_PRESS_FREQUENCY;
    if (check == Q24_PASSED && std::fmin(coherence[0], coherence[1]) < SHORT_COHERENCE) check = Q24_PRESS_UNSTEADY;
    if (check == Q24_PASSED) {
        double response[2];
        responsesOf(offset, double(FRAME_BLOCKS) * blockLength, response);
        double twist = std::sqrt(sum[bins[1]] / sum[bins[0]]) * std::fmax(response[0], MIN_RESPONSE) / std::fmax(response[1], MIN_RESPONSE);
        if (!(twist <= ratioOf(SHORT_HIGH_OVER_LOW) && twist >= ratioOf(-SHORT_LOW_OVER_HIGH))) check = Q24_PRESS_TWIST;
    }
    double edge[2][2], before, after;
    edgesOf(run, edge, before, after);
    // A codec may smear a key's first 20-25 ms, its tones still their groups'
    // strongest there but under SHORT_SHARE of the energy: the run starts late,
    // and the start edge falls on the smear. It is measured from the smear's
    // start instead, where the run's end is clear of the tones.
    Q24FrameRun judged = run;
    if (check == Q24_PASSED && before > SHORT_EDGE && after <= SHORT_EDGES) {
        uint64_t latest = blocks / 2 - 1;
        while (run.firstFrame - judged.firstFrame < SHORT_SMEAR_FRAMES && judged.firstFrame > 0 &&
               latest - (judged.firstFrame - 1) < HISTORY && keyStrongestAt(judged.firstFrame - 1, bins))
            --judged.firstFrame;
        if (judged.firstFrame < run.firstFrame) edgesOf(judged, edge, before, after);
    }
    // A short tone starts and stops with its run: one there a frame before or
    // after it is a longer sound, as voices and music are; a codec smears a
    // key's start or its end, not both.
    if (check == Q24_PASSED && (std::fmax(before, after) > SHORT_EDGE || std::fmin(before, after) > SHORT_EDGES))
        check = Q24_PRESS_EDGES;
    log(judged, check, true, edge);
}

// Whether a frame's strongest tone of each group, at the level of a key, is the key's.
bool Q24Detector::keyStrongestAt(uint64_t frame, const int bins[2]) const {
    double floorPower = keyFloorPower();
    for (int g = 0; g < 2; ++g) {
        double own = powerAt(frame, bins[g]);
        if (!(own >= floorPower)) return false;
        for (int b = g * 4; b < g * 4 + 4; ++b)
            if (b != bins[g] && powerAt(frame, b) > own) return false;
    }
    return true;
}

// A tone's coherence on either side of its weakest frame within the run, the
// worse of the two, where that frame holds under SHORT_DIP of the tone's mean
// power (0 where none does or a side has fewer than two frames): GSM may
// nearly drop a tone for one of its frames and take it up again at another
// phase, which breaks the turn along the whole run but not along each side.
double Q24Detector::coherenceAcrossDip(uint64_t first, uint64_t last, int bin, double offset) const {
    uint64_t dip = first;
    double total = 0;
    for (uint64_t f = first; f <= last; ++f) {
        total += powerAt(f, bin);
        if (powerAt(f, bin) < powerAt(dip, bin)) dip = f;
    }
    if (dip < first + 2 || dip + 2 > last || !(powerAt(dip, bin) < SHORT_DIP * total / double(last - first + 1))) return 0;
    double angle = offset * 2 * M_PI * 2.0 * blockLength / sampleRate;
    return std::fmin(coherenceAlong(first, dip - 1, bin, angle), coherenceAlong(dip + 1, last, bin, angle));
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

// The frequency offset in Hz of each group's tone over the frame, and the
// frame's two 10 ms halves of it: the phase step between the halves is exact to a
// multiple of rate / 4M (100 Hz), and the mean step between the four 5 ms
// quarters, good over ±rate / 4M (±100 Hz), decides which multiple. (Steps
// between the 2.5 ms sub-blocks would reach further but a tone of the other group
// 8 dB stronger outweighs the tone there.) The angles are taken two at a time.
void Q24Detector::offsetsOf(const int tone[2], Complex first[2], Complex second[2], double offset[2]) const {
    // The pairs a frame offers share tones: each tone's measure is made once.
    if (toneOffset[tone[0]].at != blocks || toneOffset[tone[1]].at != blocks) measureOffsets(tone);
    for (int g = 0; g < 2; ++g) {
        const ToneOffset& t = toneOffset[tone[g]];
        first[g] = t.first;
        second[g] = t.second;
        offset[g] = t.offset;
    }
}

// A tone's DFT over the frame's four quarters (its sums of two sub-blocks,
// oldest first) and its two halves.
void Q24Detector::halvesOf(int bin, Complex quarter[4], Complex& first, Complex& second) const {
    const uint32_t newestPair = uint32_t(blocks / 2) % (FRAME_BLOCKS / 2);
    for (uint32_t q = 0; q < 4; ++q) quarter[q] = pairSum[(newestPair + 1 + q) % (FRAME_BLOCKS / 2)][bin];
    first = {quarter[0].re + quarter[1].re, quarter[0].im + quarter[1].im};
    second = {quarter[2].re + quarter[3].re, quarter[2].im + quarter[3].im};
}

// Both tones' measures for offsetsOf (the lanes of the angles are alike, so a
// tone's does not depend on the other it was taken with).
void Q24Detector::measureOffsets(const int tone[2]) const {
    Complex first[2], second[2];
    DoublePair fineY, fineX, coarseY, coarseX;
    for (int g = 0; g < 2; ++g) {
        Complex quarter[4];
        halvesOf(tone[g], quarter, first[g], second[g]);
        Complex chain = {0, 0};
        for (int k = 1; k < 4; ++k) {
            chain.re += quarter[k].re * quarter[k - 1].re + quarter[k].im * quarter[k - 1].im;
            chain.im += quarter[k].im * quarter[k - 1].re - quarter[k].re * quarter[k - 1].im;
        }
        const Complex &a = first[g], &b = second[g];
        fineY[g] = b.im * a.re - b.re * a.im;
        fineX[g] = b.re * a.re + b.im * a.im;
        coarseY[g] = chain.im;
        coarseX[g] = chain.re;
    }
    DoublePair fineAngle = phaseAngles(fineY, fineX), coarseAngle = phaseAngles(coarseY, coarseX);
    double rate = sampleRate;
    double halfSpan = 4.0 * blockLength;
    double step = rate / halfSpan;
    // Both tones' divisions in the lanes, each rounded as alone.
    DoublePair fine = fineAngle * rate / (2 * M_PI * halfSpan);
    DoublePair coarse = coarseAngle * rate / (2 * M_PI * 2 * blockLength);
    DoublePair steps = (coarse - fine) / step;
    for (int g = 0; g < 2; ++g)
        toneOffset[tone[g]] = {blocks, first[g], second[g], fine[g] + nearest(steps[g]) * step};
}

// The rectangular frame's (of length samples) response to two tones off by their
// offsets in Hz: sin(πfN / rate) / (N sin(πf / rate)), 1 at f = 0.
void Q24Detector::responsesOf(const double offset[2], double length, double response[2]) const {
    double x[2] = {M_PI * offset[0] / sampleRate, M_PI * offset[1] / sampleRate};
    // The four sines at once, the whole frame's angle and one sample's for each
    // tone; the offsets passed their check, so the angles lie within the series'
    // reach (the library's sine beyond it).
    double angle[4] = {x[0] * length, x[1] * length, x[0], x[1]}, sin[4];
    sineSeriesOf(angle, sin);
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(angle[k]) <= SINE_SERIES_REACH)) sin[k] = std::sin(angle[k]);
    for (int g = 0; g < 2; ++g) response[g] = std::fabs(x[g]) < 1e-12 ? 1 : std::fabs(sin[g] / (length * sin[2 + g]));
}

// A tone's offset within the frame's tolerance of its nominal frequency.
bool Q24Detector::offsetFits(int bin, double offset) const {
    return !(std::fabs(offset) > FREQUENCY_TOLERANCE * nominal(bin));
}

// Whether a tone's offset may fit (offsetFits) from the angle between the
// frame's halves alone, without it: false only where it cannot. The angle's
// cosine against the tolerance's, as x·|x| against c·|c|·(x² + y²).
bool Q24Detector::mayFit(int bin) const {
    Complex quarter[4], a, b;
    halvesOf(bin, quarter, a, b);
    double x = b.re * a.re + b.im * a.im, y = b.im * a.re - b.re * a.im;
    double c = fitCosine[bin];
    return x * std::fabs(x) >= c * std::fabs(c) * (x * x + y * y);
}

// A low tone's second harmonic lies 58 to 71 Hz from the high tone of keys 2, 6
// and C, in the first sidelobe of the frame's response to it (up to -13 dB, and
// the high tone may be 6 dB stronger): there it is not checked. Past 150 Hz the
// sidelobes are below -18 dB.
bool Q24Detector::harmonicChecked(int low, int high, int group) const {
    int b = group == 0 ? low : high;
    if (!binUsable[b + HARMONIC]) return false;
    return group == 1 || std::fabs(2 * nominal(low) - nominal(high)) > HARMONIC_CLEARANCE;
}

// The frame's samples under a Hann window, whose sidelobes fall fast enough that
// the two tones leave the harmonics beside them unmeasured; scaled so that a sine
// gives the power a bin gives it. In float, its four quarters interleaved, as
// the kernels' powers take it: each quarter is two sub-blocks of the ring, whole
// (the frame starts at an even sub-block).
void Q24Detector::windowFrame() const {
    if (windowedAt == blocks) return;
    windowedAt = blocks;
    const size_t quarter = 2 * size_t(blockLength);
    frameScratch.resize(band.size());
    const double* x[4];
    for (int j = 0; j < 4; ++j) x[j] = band.data() + ((newest + 1 + 2 * j) % FRAME_BLOCKS) * size_t(blockLength);
    for (size_t n = 0; n < quarter; ++n) {
        DoubleQuad w;
        std::memcpy(&w, hann.data() + 4 * n, sizeof w);
        FloatQuad v = __builtin_convertvector(DoubleQuad{x[0][n], x[1][n], x[2][n], x[3][n]} * w, FloatQuad);
        std::memcpy(frameScratch.data() + 4 * n, &v, sizeof v);
    }
}

// The powers at several frequencies in one pass over the windowed frame (the
// kernels' powers: the recurrences run side by side).
void Q24Detector::powersAt(const double* frequency, int count, double* power) const {
    double omega[Q24_MOST_POWERS];
    for (int k = 0; k < count; ++k) omega[k] = 2 * M_PI * frequency[k] / sampleRate;
    kernels->powers(frameScratch.data(), frameScratch.size(), omega, count, power);
}

// How strongly the frame holds the harmonics beside two tones taken as harmonics
// of one fundamental: over the (up to PITCH_CANDIDATES) best-fitting fundamentals,
// the largest of the third-strongest neighbour's power (or the weakest, with
// fewer than four neighbours in the band). 0 when no fundamental fits.
// A frequency whose power the harmonics' test takes: in the band, and outside the
// window's main lobe about either tone.
bool Q24Detector::measurable(double f, double low, double high) const {
    if (f < MIN_NEIGHBOUR || f > HARMONIC_LIMIT * sampleRate || f > FILTER_CUTOFF) return false;
    return std::fabs(f - low) >= MIN_SEPARATION && std::fabs(f - high) >= MIN_SEPARATION;
}

double Q24Detector::voicing(double low, double high) const {
    struct Fit {
        int n, m;
        double error;
    } fits[PITCH_CANDIDATES];
    int found = 0;
    double ratio = high / low;
    // The fundamentals of MIN_PITCH or more: n up to the last with low / n >= MIN_PITCH
    // (the quotient falls as n grows), from its estimate, not a division each n.
    int last = int(low / MIN_PITCH);
    while (low / (last + 1) >= MIN_PITCH) ++last;
    while (last >= 2 && !(low / last >= MIN_PITCH)) --last;
    for (int n = 2; n <= last; ++n) {
        double scaled = ratio * n;
        int m = int(nearest(scaled));
        // Off the fit by far more than rounding: no division needed to refuse it.
        if (std::fabs(scaled - m) > (PITCH_RATIO_FIT + 1e-9) * m) continue;
        double error = std::fabs(scaled / m - 1);
        if (error > PITCH_RATIO_FIT) continue;
        Fit fit = {n, m, error};
        if (found < PITCH_CANDIDATES) {
            fits[found++] = fit;
            continue;
        }
        // A fundamental and its half fit equally well: the later (lower) one gives way.
        int worst = 0;
        for (int k = 1; k < found; ++k)
            if (fits[k].error >= fits[worst].error) worst = k;
        if (error < fits[worst].error) fits[worst] = fit;
    }
    // Four harmonics and two floors for each fundamental, measured together.
    double frequency[PITCH_CANDIDATES * 6];
    int harmonicCount[PITCH_CANDIDATES], floorCount[PITCH_CANDIDATES];
    int count = 0;
    for (int k = 0; k < found; ++k) {
        double pitch = (low + high) / (fits[k].n + fits[k].m);
        harmonicCount[k] = floorCount[k] = 0;
        for (int h : {fits[k].n - 1, fits[k].n + 1, fits[k].m - 1, fits[k].m + 1})
            if (measurable(h * pitch, low, high)) frequency[count++] = h * pitch, ++harmonicCount[k];
        // Between harmonics, away from the tones: the floor a voice's harmonics stand above.
        for (double h : {fits[k].n - 1.5, fits[k].m + 1.5})
            if (measurable(h * pitch, low, high)) frequency[count++] = h * pitch, ++floorCount[k];
    }
    if (count == 0) return 0;
    windowFrame();
    double power[PITCH_CANDIDATES * 6];
    powersAt(frequency, count, power);

    double strongest = 0;
    const double* heard = power;
    for (int k = 0; k < found; ++k) {
        int usable = harmonicCount[k];
        double floor = 0;
        for (int f = 0; f < floorCount[k]; ++f) floor += heard[usable + f] / floorCount[k];
        double sorted[4];
        for (int i = 0; i < usable; ++i) sorted[i] = heard[i];
        heard += usable + floorCount[k];
        if (usable == 0) continue;
        // Sorted down; the third strongest of four, else the weakest.
        for (int i = 1; i < usable; ++i)
            for (int j = i; j > 0 && sorted[j] > sorted[j - 1]; --j) std::swap(sorted[j], sorted[j - 1]);
        double v = sorted[usable >= 3 ? 2 : usable - 1] - floor;
        if (v > strongest) strongest = v;
    }
    return strongest;
}

// The first check the frame fails; held is set where it fails none but the
// share, the guard and a rival up to STEADY_FRAME_RIVAL (the frames of a steady
// press, see emitSteady). The frame's key is its strongest tone of each group.
Q24Check Q24Detector::judgeFrame(FrameTones& tones, char& key, Q24FrameScore& score, bool& held) const {
    held = false;
    tones.quiet = false;
    // The tones' powers first: most frames fail on them, before the harmonics'
    // and the guards' are needed.
    double* power = tones.power;
    for (int b = 0; b < 8; ++b) {
        tones.dft[b] = frameSum[b];
        power[b] = squared(tones.dft[b].re, tones.dft[b].im);
    }
    int* tone = tones.strongest;
    tone[0] = 0, tone[1] = 4;
    // Selects, not branches: in noise which tone is strongest is a coin toss each frame.
    for (int group = 0; group < 2; ++group) {
        double strongest = power[tone[group]];
        for (int b = group * 4 + 1; b < group * 4 + 4; ++b) {
            bool stronger = power[b] > strongest;
            tone[group] = stronger ? b : tone[group];
            strongest = stronger ? power[b] : strongest;
        }
    }
    if (!(power[tone[0]] > 0 && power[tone[1]] > 0)) return Q24_LEVEL;
    key = KeypadKeys[tone[0]][tone[1] - 4];
    // Under the level of a key in either group (by a margin of a billionth of
    // the power, past the level check's rounding): no tone pair of the frame can
    // pass that check, be offered or make a short press.
    tones.quiet = !(power[tone[0]] >= quietPower && power[tone[1]] >= quietPower);
    if (tones.quiet) return Q24_LEVEL;
    return judgeTones(tone, power, STEADY_FRAME_RIVAL, score, held);
}

// The keys of the tones nearly as strong as each group's strongest (OFFER_FLOOR,
// at most OFFER_TONES a group) other than the frame's own, whose frames pass a
// steady press's checks: speech or music over a key may outweigh one of its
// tones in another tone's bin, frame after frame, and which pair is a key the
// whole press decides (emitSteady).
void Q24Detector::offerSteady(const FrameTones& tones, char frameKey, bool* offered, Q24FrameScore* offerScore) const {
    static_assert(OFFER_TONES == 2, "the strongest two tones of each group");
    const double* power = tones.power;
    double length = double(FRAME_BLOCKS) * blockLength;
    double floorPower = keyFloorPower();
    int choice[2][OFFER_TONES];
    int chosen[2] = {0, 0};
    bool second = false;  // a group has a second tone to offer
    for (int group = 0; group < 2; ++group) {
        int& first = choice[group][0];
        int& next = choice[group][1];
        first = group * 4, next = -1;
        for (int b = group * 4 + 1; b < group * 4 + 4; ++b) {
            bool stronger = power[b] > power[first];
            bool secondStronger = !stronger && (next < 0 || power[b] > power[next]);
            next = stronger ? first : secondStronger ? b : next;
            first = stronger ? b : first;
        }
        if (!(power[first] >= floorPower)) return;
        chosen[group] = power[next] >= floorPower && power[next] >= OFFER_FLOOR * power[first] ? 2 : 1;
        second = second || chosen[group] == 2;
    }
    if (!second) return;
    for (int i = 0; i < chosen[0]; ++i)
        for (int j = 0; j < chosen[1]; ++j) {
            int tone[2] = {choice[0][i], choice[1][j]};
            char key = KeypadKeys[tone[0]][tone[1] - 4];
            // Two bins of noise hold about 4 / N of the frame's energy.
            if (key == frameKey || (power[tone[0]] + power[tone[1]]) * 2 / length < OFFER_SHARE * frameEnergy) continue;
            // Most pairs of noise and speech fail on a tone's frequency, whatever
            // the pair: that tone's measure, shared, refuses them before the rest.
            if (!mayFit(tone[0]) || !mayFit(tone[1])) continue;
            Complex first[2], second[2];
            double offsets[2];
            offsetsOf(tone, first, second, offsets);
            if (!offsetFits(tone[0], offsets[0]) || !offsetFits(tone[1], offsets[1])) continue;
            int k = keyIndexOf(tone);
            Q24FrameScore score;
            bool held;
            judgeTones(tone, power, 1 / OFFER_FLOOR, score, held);
            if (!held) continue;
            score.rival = 0;  // counted over the frames where the key is the strongest pair
            offered[k] = true;
            offerScore[k] = score;
        }
}

// The checks of one pair of tones, one of each group, in the frame (power: the
// eight tones'); a rival above rivalLimit fails the frame outright.
Q24Check Q24Detector::judgeTones(const int tone[2], const double* tonePower, double rivalLimit, Q24FrameScore& score,
                                 bool& held) const {
    held = false;
    // The first of the checks that a steady press's frames are spared.
    Q24Check soft = Q24_PASSED;
    auto fail = [&soft](Q24Check check) { return soft != Q24_PASSED ? soft : check; };
    const double* power = tonePower;
    score.rival = 0;
    for (int group = 0; group < 2; ++group) {
        // The strongest other tone only: dividing by the tone's power keeps the
        // order of the quotients, so theirs is the largest (a NaN stays).
        double strongest = 0;
        for (int b = group * 4; b < group * 4 + 4; ++b)
            strongest = b != tone[group] && (power[b] > strongest || power[b] != power[b]) ? power[b] : strongest;
        double rival = strongest / power[tone[group]];
        if (!(rival <= rivalLimit)) return fail(Q24_RIVAL);
        if (rival > score.rival) score.rival = rival;
        if (rival > RELATIVE_PEAK && soft == Q24_PASSED) soft = Q24_RIVAL;
    }

    double length = double(FRAME_BLOCKS) * blockLength;
    double tones = power[tone[0]] + power[tone[1]];
    score.share = tones * 2 / length / frameEnergy;
    // A codec may change a clean tone's level more from one of its frames to the
    // next; music and speech that resemble a key seldom leave a frame that clean.
    double halves = score.share >= CLEAN_SHARE ? CLEAN_HALVES_RATIO : HALVES_RATIO;
    double corrected[2];
    // |F| = A·N/2 for a sine of amplitude A on the bin.
    double amplitudes[2] = {2 * std::sqrt(power[tone[0]]) / length, 2 * std::sqrt(power[tone[1]]) / length};
    // The low tone's level is its first check: a quiet frame needs no angles,
    // nor one whose halves turn either tone too far (the high tone's level
    // comes before its frequency).
    if (amplitudes[0] < MIN_AMPLITUDE) return fail(Q24_LEVEL);
    if (!mayFit(tone[0]) || (!(amplitudes[1] < MIN_AMPLITUDE) && !mayFit(tone[1]))) return fail(Q24_FREQUENCY);
    Complex first[2], second[2];
    double offsets[2];
    offsetsOf(tone, first, second, offsets);
    for (int group = 0; group < 2; ++group) {
        int b = tone[group];
        if (amplitudes[group] < MIN_AMPLITUDE) return fail(Q24_LEVEL);
        double offset = offsets[group];
        if (!offsetFits(b, offset)) return fail(Q24_FREQUENCY);
        score.offset[group] = offset;
        score.offsetSquared[group] = score.offset[group] * score.offset[group];

        double a = squared(first[group].re, first[group].im), c = squared(second[group].re, second[group].im);
        double limit = halves * halves, steadyLimit = std::fmin(halves, STEADY_HALVES_RATIO) * std::fmin(halves, STEADY_HALVES_RATIO);
        if (a < steadyLimit * c || c < steadyLimit * a) return fail(Q24_HALVES);
        if ((a < limit * c || c < limit * a) && soft == Q24_PASSED) soft = Q24_HALVES;

        // Speech over a key fills the harmonics' bins too: a steady press's frames are spared this.
        if (soft == Q24_PASSED && harmonicChecked(tone[0], tone[1], group) &&
            squared(frameSum[b + HARMONIC].re, frameSum[b + HARMONIC].im) > MAX_HARMONIC * power[b])
            soft = Q24_HARMONIC;

    }
    // The rectangular frame's response to each tone off by its offset.
    double response[2];
    responsesOf(offsets, length, response);
    for (int group = 0; group < 2; ++group)
        corrected[group] = amplitudes[group] / (response[group] < MIN_RESPONSE ? MIN_RESPONSE : response[group]);
    // The twist against its limits as amplitude ratios: no logarithm a frame.
    double twist = corrected[1] / corrected[0];
    if (twist > ratioOf(STEADY_HIGH_OVER_LOW) || twist < ratioOf(-STEADY_LOW_OVER_HIGH)) return fail(Q24_TWIST);
    if ((twist > ratioOf(MAX_HIGH_OVER_LOW) || twist < ratioOf(-MAX_LOW_OVER_HIGH)) && soft == Q24_PASSED) soft = Q24_TWIST;

    double guard = guardPower();
    score.guard = guard / (tones / 2);
    // Every other frame: frames overlap by three quarters, and the harmonics' test
    // costs a pass over the frame for each frequency.
    score.voicedFrames = (blocks / 2) % 2;
    if (score.voicedFrames) {
        double weaker = power[tone[0]] < power[tone[1]] ? power[tone[0]] : power[tone[1]];
        score.voiced = voicing(nominal(tone[0]) + score.offset[0], nominal(tone[1]) + score.offset[1]) / weaker;
        if (score.voiced > MAX_VOICING) return fail(Q24_VOICED);
    }
    held = true;
    if (soft != Q24_PASSED) return soft;
    if (!(score.share >= MIN_ENERGY_SHARE)) return Q24_SHARE;
    if (score.guard > MAX_GUARD) return Q24_GUARD;
    return Q24_PASSED;
}

// The q24 detector's frame checks: each frame's strongest pair of tones judged
// (level, rival, frequency, halves, twist, share, harmonics, guards), the pairs
// offered to the steady press and the frames of the short press.
#include "analysis/q24_detector.h"

#include "analysis/phase_angle.h"
#include "analysis/q24_limits.h"
#include "analysis/sine_series.h"

#include <cmath>
#include <cstring>

namespace {

const double HALVES_RATIO = 0.3162;     // 10 dB, in amplitude
const double CLEAN_HALVES_RATIO = 0.2;  // 14 dB, in a frame whose tones hold CLEAN_SHARE of its energy
const double MAX_HIGH_OVER_LOW = 6;     // dB, +4 dB accepted with 2 dB to spare
const double MAX_LOW_OVER_HIGH = 10;    // dB, +8 dB accepted with 2 dB to spare
const double MIN_ENERGY_SHARE = 0.08;
const double MAX_HARMONIC = 0.1;        // 10 dB, in power
const double MAX_GUARD = 1.0;           // the nine guard bins together, over the tones' mean power
// A steady press's frames (Q24Detector::emitSteady) are judged without the
// share, guard and harmonic checks and with a rival up to STEADY_FRAME_RIVAL.
const double STEADY_FRAME_RIVAL = 0.7;  // 1.5 dB, in power
// A codec changes a tone's level, not its frequency: a steady press's frames may
// have halves and twist further apart.
const double STEADY_HALVES_RATIO = 0.1;     // 20 dB, in amplitude
const double STEADY_HIGH_OVER_LOW = 10;     // dB
const double STEADY_LOW_OVER_HIGH = 14;     // dB
// A frame whose weaker tone is 20 dB or more under the stronger gives the run
// no key (bridged): GSM leaves a key's high tone 22 dB under its low for one
// of its frames, another high tone the strongest there.
const double SHORT_ONE_TONE = 0.01;
// A frame offers the steady press the keys of tones up to 10 dB weaker than its
// group's strongest, the two strongest of each group.
const double OFFER_FLOOR = 0.1;
const double OFFER_SHARE = 0.05;  // of the frame's energy in the pair
// The voicing (q24_voicing.cpp) a frame may hold, and how far from the high
// tone a low tone's harmonic is checked.
const double MAX_VOICING = 0.25;
const double HARMONIC_CLEARANCE = 150;  // Hz between a low tone's harmonic and the high tone

// Four floats side by side, as four windowed samples are stored (windowFrame).
typedef float FloatQuad __attribute__((vector_size(16)));

}  // namespace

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

// The q24 detector's press rules: a run of frames from a tracker judged as a
// whole (the tones held over it, its edges, its harmonics) and given as a press.
#include "analysis/q24_detector.h"

#include "analysis/q24_limits.h"
#include "analysis/q24_note_harmonic.h"
#include "analysis/q24_two_sines.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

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
const double SHORT_OFFSET = 0.01;
const double SHORT_COHERENCE = 0.5;
const double SHORT_DIP = 0.1;
const double SHORT_HIGH_OVER_LOW = 10;  // dB
const double SHORT_LOW_OVER_HIGH = 14;  // dB
const double SHORT_EDGE = 0.5;
const double SHORT_EDGES = 0.1;
const double SHORT_MOST_FRAMES = 10;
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
            double within = meanPowerOver(run, bins[g]);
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

// A bin's mean power over the run's frames.
double Q24Detector::meanPowerOver(const Q24FrameRun& run, int bin) const {
    double total = 0;
    for (uint64_t f = run.firstFrame; f <= run.lastFrame; ++f) total += powerAt(f, bin);
    return total / double(run.lastFrame - run.firstFrame + 1);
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
    Complex turn = turnOver(first, last, lowBin, nullptr);  // the tone's own, as heldTone takes it
    return lockedHarmonicShare(tone, harmonic, count, std::atan2(turn.im, turn.re), COHERENCE_FRAMES);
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
        uint64_t to = std::min(last, from + stretch - 1);
        Complex sum = sumAlong(from, to, bin, angle, from);
        double amplitudes = 0;
        for (uint64_t f = from; f <= to; ++f) amplitudes += std::sqrt(powerAt(f, bin));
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
        double within = meanPowerOver(run, bins[g]);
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

#pragma once
// Q24Detector: a telephone-grade DTMF receiver for recordings. It finds the
// presses of all sixteen keys 123456789*0#ABCD (low group 697, 770, 852, 941 Hz;
// high group 1209, 1336, 1477, 1633 Hz) in float samples in [-1, 1) at any rate
// from 4000 Hz up, and gives each press's key and its first and last sample.
//
// How:
//   - Above 8400 Hz the samples first pass a 4th-order Butterworth low-pass at
//     3700 Hz (two LowPassBiquad sections, run in blocks: Q24LowPass), so that
//     the frame energy below means the telephone band whatever the rate, and
//     every step-th output is kept: the largest whole step that divides the rate
//     and leaves 11025 Hz or more (4 at 44.1 and 48 kHz, 8 at 96 kHz). Below,
//     "the rate" is the bank's, that step of the input's. Up to 8400 Hz the
//     samples go in as they are.
//   - 25 Goertzel filters (the eight tones, their second harmonics and nine guard
//     frequencies: 447-597 Hz, 1041-1109 Hz, 1733 and 1783 Hz), in float, run over
//     sub-blocks of 2.5 ms (M = round(rate / 400) samples); each sub-block's
//     result is turned to one phase reference, so sub-blocks add up into longer
//     DFTs. Every 5 ms (two sub-blocks) the last 20 ms (eight sub-blocks) are one
//     analysis frame, judged on its own; the reason a frame fails is its Q24Check:
//       1. the strongest tone of each group, each of at least -53 dBFS (a sine of
//          peak 1.0 is 0 dBFS);
//       2. relative peak: every other tone of its group at least 6 dB weaker;
//       3. frequency: the phase step between the frame's two 10 ms halves gives
//          the offset to within 100 Hz steps, the step between 5 ms quarters
//          picks the step (good to ±100 Hz); both tones within ±2.5 % of nominal;
//       4. both halves of the frame hold each tone within 10 dB, 14 dB where
//          the two tones hold 60 % of the frame's energy: a codec may change a
//          clean tone's level from one of its 20 ms frames to the next, a frame
//          that reaches past a tone's edge by more than about a third fails;
//       5. twist, from the levels corrected for the frequency offset: high group
//          10 dB weaker to 6 dB stronger than low group;
//       6. the two tones hold at least 8 % of the frame's energy;
//       7. each tone's second harmonic at least 10 dB below it; not for the low
//          tone of keys 2, 6 and C, whose harmonic lies within 71 Hz of the high;
//       8. the guard filters together under the tones' mean power;
//       9. voicing, every other frame (frames overlap by three quarters): if the
//          two tones' ratio is within 1.2 % of m/n, as harmonics n and m of one
//          fundamental of 70 Hz or more would be, the frame's samples under a Hann
//          window are measured at harmonics n - 1, n + 1, m - 1 and m + 1 (those
//          in the band and 110 Hz or more from both tones) and at n - 1.5 and
//          m + 1.5, between harmonics; the third strongest of the four over that
//          floor, over the weaker tone's power, is the frame's voicing, and above
//          0.25 the frame fails. A key has only the line's noise there, a voice
//          its other harmonics: as press means on the tuning material, 95 % of
//          keys under 0.0035, the runs of speech and music that pass 1-8 a
//          median of 0.018 and up to 0.25.
//     A frame that passes all gives its key to the frame press below. A frame
//     that fails only 2 (with a rival up to 1.5 dB weaker), 4 (up to 20 dB),
//     5 (high group up to 10 dB stronger, low group up to 14 dB), 6, 7 or 8 gives
//     it to the steady press, further below; the Q24Check it reports is the first
//     of those it failed.
//   - Q24PressTracker joins the frames: at least 5 frames of a key make a press,
//     up to 6 frames without it are bridged; 4 make one where a frame bridged
//     held 10 ms of digital silence (four sub-blocks in a row under -100 dB of
//     full scale: a lost packet played as zeros cuts a 50 ms tone into pieces
//     that give four frames). The press as a whole must then hold,
//     as means over its frames: at least 10 % of the energy in the tones, guard
//     under 0.5; rival tones 6 dB down where both tones are within 0.6 % of
//     nominal, else 8.5 dB (speech over a key fills the other tones' bins, a
//     voice that passes as a key mostly has its harmonics off nominal); voicing
//     at most 0.03, or 0.01 where a tone is also more than 0.6 % off nominal (a
//     voice's harmonics mostly are; a key's tones seldom); each tone's mean
//     frequency within 1.65 % of nominal (a press measures it to about 1 Hz;
//     notes of music and the harmonics that pass a frame's ±2.5 % mostly lie
//     further off) and its frame-to-frame spread under 12 Hz; where the tones
//     hold under half the energy, neither held steadily (coherence 0.9, as the
//     steady press measures it) more than 0.9 % off nominal (a note of music
//     that passes as a key's tone beside another is a sine of its own pitch, a
//     key's tone that other sounds pull as far off loses its coherence), nor
//     the low tone's second harmonic, its frames added up along twice the
//     tone's own turn (q24_note_harmonic.h), at 0.08 of the tone's power so
//     added (a note's timbre: music's F5 and F#6 lie within 0.2 % of key 3's
//     tones and pass every other test; a key's tone is pure, and music under
//     a key seldom holds a sine in step with it at twice its frequency). A clean press
//     (share 0.6 or more, guard 0.25 or less: a key, through a codec as a rule,
//     whose frame edges spoil single frames' frequency and add weak harmonics)
//     may spread 20 Hz and reach voicing 0.06. The tones must start and stop
//     together: a press whose key has a tone, a frame off both its ends, at more
//     than 0.15 of its power within the press is refused (two notes of music
//     that overlap), and so is one with a tone at more than 0.35 of it a frame
//     off one end while a tone is also more than 0.6 % off nominal (a note held
//     into or out of the press).
//   - The steady press: speech or music over a key fills the guard bins, the
//     other tones' and the harmonics' frame by frame, and a codec bends a key's
//     levels, not its frequencies. A Q24PressTracker per key joins the frames that
//     fail only the checks above; a frame offers it its strongest pair and, where
//     speech or music may outweigh a key's tone in another tone's bin, the pairs
//     of the two strongest tones of each group (the second within 10 dB of the
//     first, the pair 5 % of the frame's energy) that pass the same checks with
//     any rival. The press is judged on each tone over its whole length: the
//     frames' DFTs share one phase reference, so a steady sine turns them by one
//     angle from frame to frame; their mean turn, weighted by power, is the tone's
//     offset, and their sum along it over their magnitudes' sum (squared) its
//     coherence (over stretches of 32 frames or more in a long press, which a small
//     error of the turn would otherwise spoil). Another sound in the tone's own
//     bin pulls that turn toward its own; so a press the rules below refuse,
//     not a clean one, with neither tone there a frame off either end at more
//     than half its power within, has each tone also fitted as two sines in its
//     bin over the press (q24_two_sines.h: each root within 20 % of the unit
//     circle, the other sine two of the press's frequency steps away or more, the
//     tone 30 % of the two's power), and is judged again with the fitted tone's
//     offset and its coherence along it where it lies nearer nominal (on the
//     tuning material the keys lost with one sine's turn held a median of 0.24 %
//     off nominal on their worse tone). At least 7 frames (a tone of
//     40 ms), both tones within 0.1 % of nominal with coherence 0.7 and the frames'
//     own spread under 12 Hz, share 0.05, rival 0.4 (over the frames, 7 or more,
//     where the key was the strongest pair: a weaker pair's rival is large by its
//     nature) and voicing 0.03 as means, neither tone there a frame off both ends
//     at more than 0.3 of its power within; or 6 frames (30 ms), one tone within
//     0.03 % of nominal with coherence 0.95, the other (whose bin the other sound
//     outweighs) within 0.3 % with 0.7, spread under 8 Hz and neither tone a frame
//     off either end at more than half its power within: on the tuning material
//     keys lost with one steady pair held a median of 0.02 % on their better tone
//     and 0.16 % on the other, the runs of speech and music 0.47 % and 1.2 %.
//     Speech in a tone's bin beats against the tone and pulls the one sine's
//     turn off nominal where the fit finds no second sine (keys still lost so
//     held a median of 0.26 % off on their worse tone, coherence 0.95), but a
//     voice's harmonic moves with its pitch and adds up to little over the
//     press: so a press is also a key *held on nominal* (nominalTone) where, over
//     7 frames or more, each tone's frames added up with no turn hold 0.95 of
//     what they would all in phase, their frame-to-frame turns agree (the sum
//     0.98 of the magnitudes') and the turn between the sums of the press's two
//     halves is within 0.2 % of nominal (and so is the one sine's turn where
//     that is coherent, 0.98: a clean sine's offset it gives best); or the
//     better tone holds 0.995, 0.995
//     and 0.03 % and the other 0.85, 0.97 and 0.2 % (speech is strongest low in
//     the band and often fills the low tone's bin alone); the key the strongest
//     pair in 30 % of the frames, rival 0.4 over them, share 0.05, voicing up to
//     0.1 (speech over a key brings harmonics of its own; a voice's seldom hold
//     both tones on nominal), the edges above, and no tone a frame off one end
//     at more than 0.7 of its power within while the other is under 0.05 there
//     (a harmonic held into or out of the press beside the key's own tone gave
//     its pair's key). On the tuning material the
//     runs of speech and music that passed the first two measures held a tone a
//     few tenths of a per cent off (music's F5 is 0.21 % above 697 Hz), which
//     the halves tell. On
//     the tuning material keys under speech and music hold a median of 0.03 % off
//     nominal (90 % within 0.14 %), the runs of speech and music that reach here
//     1.4 %. A clean steady press (share 0.6, guard 0.25: a key through a codec
//     as a rule) needs 6 frames, offsets within 1.65 %, coherence 0.9, spread
//     20 Hz, voicing 0.06 and the frame press's edge rules. Where a steady press
//     and a frame press overlap, the frame press is given, and of two steady
//     presses of different keys the one of more frames; presses are given in
//     the order of their starts, once no run under way in either tracker can
//     overlap them.
//   - The short press: a codec changes a tone's level from one of its 20 ms
//     frames to the next (GSM and AMR-NB its phase at their edges too), so a
//     key of 50 ms through one may keep too few frames that pass 1-9, or that
//     the steady press takes. A third Q24PressTracker joins the frames whose
//     strongest pair is at the floor of 1 in both groups and holds 60 % of the
//     frame's energy, whatever its rival, frequency, halves and twist (a tone
//     of 20 ms gives four such frames at most; five make a run), its weaker
//     tone no more than 20 dB under the stronger: a frame so far apart holds
//     one tone and gives no key, bridged (GSM left a key's high tone 22 dB
//     under its low for one of its frames, another high tone the strongest
//     there, and that pair's key broke the run). The run is
//     judged as a whole (Q24Detector::emitShort): 10 frames or fewer (the runs
//     of music that get there are notes of 8 to 21 frames; a 50 ms tone gives
//     nine or ten), guard 0.25 as a mean; from the tones' powers summed over
//     the run each group's other tones 6 dB down and the twist within the
//     clean steady press's limits (high 10 dB stronger, low 14 dB); each
//     tone's turn over the run (as the steady press measures it, which a level
//     jump does not disturb) within 1 % of nominal with coherence 0.5 (codec
//     keys lost at 0.9 held 0.56 to 0.6 on the tuning material; where a
//     tone falls under a tenth of its mean power for a frame within the run,
//     two frames or more from either end, it may instead hold 0.5 on either
//     side of that frame: GSM all but drops a tone for one of its frames and
//     takes it up again at another phase, 0.14 and 0.28 along the whole run
//     in the two keys so lost on the tuning material); neither tone
//     a frame off either end at more than half its power within, nor off both
//     at more than 0.1 (a codec smears a key's start over about 0.3 of it, the
//     runs of speech and music that pass the rest hold 0.16 to 0.3 at both
//     ends). Where only the start edge fails and the run's end is clear of the
//     tones, the start edge is measured again from the first of up to 5 frames
//     before the run whose strongest tones are the key's (at a key's level):
//     a codec may smear a key's first 20-25 ms, its tones still the strongest
//     there but under 60 % of the energy (GSM at -25 dBFS, two keys of the
//     tuning half so lost); the press then starts there. Its presses rank as
//     steady presses.
//   - A press continued: speech or music over a key may spoil more of its
//     frames than a press bridges, and the key's second piece would count as
//     a second press (on the tuning half 31 of the 56 wrong or extra keys of
//     100 ms at -20 dBFS). A passed run of a key whose tones held, in every
//     frame since the key's latest press, at 0.1 or more of their power within
//     the run, each in the phase that its turn over the press's last frames and
//     the run carries it to (within 1 radian), goes on with that press: one
//     still held back takes the run's end, one already given keeps its own. A
//     pause of 30 ms or more between two presses leaves a frame with next to
//     none of the tones; where another sound fills the tones' bins there, the
//     new press starts at a phase of its own.
//   - A press starts 5 ms after its first frame's start and ends 5 ms before its
//     last frame's end.
//
// Limits, measured at 8 kHz on 16-bit signals (tests/analysis/q24_*, and the
// study of bench/q24_study.py on the held-out half of its material):
//   - frequency: every key with either tone up to 1.75 % off, none from 2.0 %
//     off (±1.5 % must be accepted, ±3.5 % rejected); among other sounds only
//     keys within about 0.1 % of nominal (the steady press), up to about 0.3 %
//     where another sound beats against a tone (held on nominal; 0.4 % refused);
//   - twist: high group up to 9.5 dB stronger, low group up to 13.5 dB (a clean
//     steady press; the frame press 5.75 and 9.75 dB);
//   - timing: every tone of 29 ms or more is one press, none of 23 ms or less
//     (2 of 128 tones of 24 ms at eight shifts give one, 1 without the short press);
//     pauses of 30 ms or more separate two presses, breaks up to 25 ms are
//     bridged; start and end within 3.0 ms of the tone's edges;
//   - level: every key from 0 dBFS per tone (the pair clipped at full scale) to
//     -52.5 dBFS, nothing from -53.5 dBFS down;
//   - white noise: every key right from 3 dB SNR (both tones' power over the
//     noise's), about 99 % at 0 dB (at least 98 of every 100), never a wrong
//     or extra key;
//   - talk-off: no press in 2.1 hours of Festival and espeak-ng speech at its
//     level and 12 dB louder (clipped) at 8 kHz; one at 44.1 kHz, 6 dB louder
//     (a voice's pair passing as key 9 over 5 frames, 1.0 % off the ratio 7:4
//     over the press, whose frames' own offsets put it past the voicing's
//     window of 1.2 %, so that no voicing was measured); music that plays a key's two tones on nominal (a fifth and more
//     apart, as F5 and F#6 make key 3), starting together, still passes where
//     the low note's second harmonic is weak (a pure note, or one of odd
//     harmonics: the third, 2095 Hz, no bin watches), and so does a note held
//     into or out of a press on nominal (in 3.75 h of music from nine
//     game-music packages 5 / 5 / 6 presses at 8 kHz and 4 / 4 / 3 at 44.1 kHz
//     at its level, +6 and +12 dB; 6 / 5 / 6 before the note's harmonic was
//     checked);
//   - keys under speech and music: 99.2 % where the speech is weaker than the
//     tones, 90.7 % up to 5 dB stronger, 71.5 % 5-10 dB stronger (0.07 % wrong
//     or extra: a harmonic that holds another tone of the key's group on
//     nominal, outweighing the key's own, gives that pair's key), where it
//     fills the tones' own bins so that neither measure finds them on nominal,
//     or no run of the key's frames forms; keys of 100 ms at -20 dBFS 95.7 %
//     (0.05 % wrong or extra, 0.10 % before a press was continued); AMR-NB at
//     4.75 kbit/s loses about one press in 130 (one in 50 without the short
//     press), AMR-NB at 12.2 kbit/s one in 768 (the codec's first key, its low
//     tone 2.2 % off over the run), GSM none (one before a frame far apart
//     gave no key; of the second set's tuning half 2 before the smeared start
//     was allowed for), Opus at 8 kbit/s two (the tone's first 20 ms smeared off
//     frequency and under 60 % of the energy leaves it four frames); on 2,304
//     presses more each (tone
//     sets of other seeds, bench/q24_material.py --codec-seeds 5-16) GSM
//     every one, AMR-NB 12.2 every one, Opus 8 all but two, AMR-NB 4.75 all
//     but 17; µ-law with 5 % of its 20 ms frames
//     lost (zeros) about one in 130, tones of 50 ms that two lost frames leave
//     10 ms of; about one in 80 where the receiver conceals the loss as G.711's
//     appendix does (bench/q24_material.py): a loss at a key's start repeats
//     the pause before it (README, "Two detectors", has the figures).
// A press is reported once it has ended, 35 ms after its last frame (or at
// finish()). Rates below 4000 Hz cannot carry 1633 Hz: setRate refuses them; a
// harmonic at or above 0.45 times the rate is not checked. Per sample at the
// bank's rate: 32 multiply-adds in float (four vectors of eight with AVX2,
// chosen at run time: q24_filter_bank.h), one square; per input sample above
// 8400 Hz about ten multiply-adds of the low-pass (eight of them for the
// inputs' part, in float: a vector of eight per input with AVX2); per 2.5 ms a few hundred
// operations more, and on frames that pass 1 and 3 and the steady press's
// limits of the others (in keys and what resembles them) a window and up to
// twelve recurrences over the frame every 10 ms (in float, its four quarters
// side by side); a frame with a second tone within 10 dB of a group's strongest
// judges up to three pairs more (noise of a third of the tones' level does, so
// the speed below falls there). A frame under the level of 1 stops there, and
// one whose halves turn a tone further than 3 allows before its angles are
// measured (the phase step between the halves against the tolerance's cosine).
// The short press costs the strongest pair's share a frame, and its judgement
// only for runs no other press of their key covers: 2.2 % more instructions at
// 8 kHz, 1.1 % at 44.1 kHz (callgrind, keys in light noise, against the build
// before it); in turn with it (9 runs each, load 6 to 9) at 8 kHz a median of
// 81.2 M samples per second on the AVX2 path (77.6 M), 59.1 M on the baseline
// kernels (59.7 M); at 44.1 kHz 297.3 M (306.4 M: the machine's swings, 231.6
// to 321.4 M against 240.7 to 319.8 M), 203.1 M on the baseline (203.9 M).
// On one core of the build machine under load (4 to 11, slow minutes), this
// build and main's run in turn (bench/q24_speed, AVX2 path, 20 runs each): at
// 8 kHz a median of 55.0 M samples per second (main: 53.5 M; pair by pair
// 5.8 % faster, in 14 of 20), at 44.1 kHz 188.3 M (176.0 M; alike pair by
// pair); the study's speech at 8 kHz through zerbafon-decode 13 % faster,
// music 7 % (refused frames stop sooner). The voicing's powers run in float
// over the frame's quarters, a frame under a key's level or with a tone turned
// too far stops early. Earlier builds, in faster minutes: 72.2 M and 270.2 M
// (main then 65.9 M and 209.6 M), 67.4 M and 257.7 M, 76.9 M and 292.3 M, and
// before the steady trackers per key 100.1 M and 342.5 M.
//
// The code: the pipeline (rate, bank, frames, trackers, the presses in order)
// in q24_detector.cpp, the frame's checks in q24_frame_judge.cpp, its voicing
// in q24_voicing.cpp, the press rules in q24_press_judge.cpp; the limits and
// small helpers more than one of them needs in q24_limits.h.
//
// Interface, stable: setRate, then feed float samples (any buffer lengths, one
// sample at a time as well); completed presses collect in presses() until the
// caller clears them; finish() at the end of the signal closes an open press.
// Sample numbers count from the first sample fed after setRate or reset.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/q24_filter_bank.h"
#include "analysis/q24_low_pass.h"
#include "analysis/q24_press_tracker.h"

// Which check a frame or a press failed, for tests and diagnostics
// (tools/q24_probe). Frame checks in the order they are made, then the press's.
enum Q24Check {
    Q24_PASSED,
    Q24_LEVEL,       // a group's strongest tone under the floor
    Q24_RIVAL,       // another tone of the group within 6 dB
    Q24_FREQUENCY,   // a tone off by more than the frame's tolerance
    Q24_HALVES,      // a tone's level changes too much between the frame's halves
    Q24_HARMONIC,    // a tone's second harmonic too strong
    Q24_TWIST,       // the groups' levels too far apart
    Q24_SHARE,       // too little of the frame's energy in the tones
    Q24_GUARD,       // too much power in the guard bins
    Q24_PRESS_SHARE, // press means: share
    Q24_PRESS_GUARD, // press means: guard
    Q24_PRESS_RIVAL, // press means: rival
    Q24_PRESS_FREQUENCY, // a tone's mean frequency over the press too far off
    Q24_PRESS_SPREAD,    // a tone's frequency moves over the press
    Q24_VOICED,          // the tones come with the harmonics of one fundamental beside them
    Q24_PRESS_VOICED,    // press mean: the same
    Q24_PRESS_EDGES,     // a tone is there before and after the press
    Q24_PRESS_UNSTEADY,  // a steady press's tones off nominal or moving (Q24Detector::emitSteady)
    Q24_PRESS_TWIST,     // a short press's tones' summed powers too far apart (Q24Detector::emitShort)
    Q24_PRESS_NOTE,      // among other sounds, the low tone's second harmonic held in step with it (a note's)
    Q24_CHECKS
};
const char* q24CheckName(Q24Check check);

// One frame's verdict: the key of its strongest tone pair (0 when a group had no
// tone), the first check it failed, and whether it gave its key to the steady
// press (it failed none or only those a steady press's frames are spared).
struct Q24FrameVerdict {
    uint64_t endSample;  // one past the frame's last sample
    char key;
    Q24Check check;
    bool held;
};

// A run of frames of one key long enough for a press, passed or refused as a
// whole, with its frames' measures summed (Q24FrameScore).
struct Q24RunVerdict {
    char key;
    uint64_t startSample, endSample;
    Q24Check check;
    uint32_t frames;
    Q24FrameScore total;
    double edges[4];
    bool steady;  // judged as a steady press (frames without the share, guard and rival checks)
    double heldOffset[2], coherence[2];  // each tone over the whole press (Q24Detector::heldTone)
    double noteHarmonic;  // the low tone's second harmonic locked to it (q24_note_harmonic.h)
};

struct Q24Press {
    char key;              // one of "123456789*0#ABCD"
    uint64_t startSample;  // the first sample of the tone
    uint64_t endSample;    // one past its last sample
};

class Q24Detector {
public:
    // 25 filters in use (tones, harmonics, guards), padded to four vectors of eight.
    enum { MIN_RATE = 4000, BINS = 32, USED_BINS = 25, FRAME_BLOCKS = 8 };

    // False (and nothing is detected) for a rate below MIN_RATE. Also resets.
    bool setRate(uint32_t rate);
    // Forgets the signal so far and every press not yet taken; the rate stays.
    void reset();

    void feed(const float* samples, size_t count);
    void feed(float sample) { feed(&sample, 1); }
    // The end of the signal: a press still open is completed.
    void finish();

    const std::vector<Q24Press>& presses() const { return completed; }
    void clearPresses() { completed.clear(); }
    // The first sample a press not yet in presses() can start at: the earliest
    // start of one found but held back (until no run under way can overlap it) or
    // of a run under way in any tracker, else that of a press from the next
    // frame on. Every press that starts before it is in presses() or was taken.
    uint64_t undecidedFrom() const;

    uint32_t rate() const { return inputRate; }
    // The input samples from one frame's start to the next (two sub-blocks at the
    // bank's rate; 0 before setRate): a signal cut at multiples of it gives each
    // piece frames that fall where the whole signal's fall.
    uint32_t frameStep() const { return 2 * blockLength * decimation; }

    // Runs one set of the signal path's kernels (tests and benchmarks); by
    // default the best the processor has.
    void useKernels(const Q24Kernels& set) { kernels = &set; }

    // Diagnostics: every frame's verdict and every run's are appended to these
    // (null: not kept, the default).
    void logTo(std::vector<Q24FrameVerdict>* frames, std::vector<Q24RunVerdict>* runs) {
        frameLog = frames;
        runLog = runs;
    }

private:
    struct Complex {
        double re, im;
    };
    void feedBank(const float* samples, size_t count);
    void endBlock();
    void sumFrame();
    bool holdsSilence() const;
    struct Candidate {
        Q24Press press;
        uint64_t firstFrame, lastFrame;
        uint32_t frames;
        bool steady;
    };
    // The frame's DFTs of the eight tones, their powers, and each group's strongest.
    struct FrameTones {
        Complex dft[8];
        double power[8];
        int strongest[2];
        bool quiet;  // a group's strongest under the level of a key
    };
    Q24Check judgeFrame(FrameTones& tones, char& key, Q24FrameScore& score, bool& held) const;
    Q24Check judgeTones(const int tone[2], const double* tonePower, double rivalLimit, Q24FrameScore& score,
                        bool& held) const;
    enum { KEYS = 16, OFFER_TONES = 2 };
    void offerSteady(const FrameTones& tones, char frameKey, bool* offered, Q24FrameScore* offerScore) const;
    double powerAt(uint64_t frame, int bin) const;
    double meanPowerOver(const Q24FrameRun& run, int bin) const;
    void heldTone(const Q24FrameRun& run, int bin, double& offset, double& coherence) const;
    double noteHarmonicOf(const Q24FrameRun& run, int lowBin) const;
    void heldSpan(const Q24FrameRun& run, uint64_t& first, uint64_t& last) const;
    Complex turnOver(uint64_t first, uint64_t last, int bin, double* magnitudes) const;
    double coherenceAlong(uint64_t first, uint64_t last, int bin, double angle) const;
    Complex sumAlong(uint64_t first, uint64_t last, int bin, double angle, uint64_t origin) const;
    double coherenceAcrossDip(uint64_t first, uint64_t last, int bin, double offset) const;
    bool fittedTone(const Q24FrameRun& run, int bin, double& offset, double& coherence) const;
    void nominalTone(const Q24FrameRun& run, int bin, double& coherence, double& agreement, double& offset) const;
    void edgesOf(const Q24FrameRun& run, double edge[2][2], double& before, double& after) const;
    uint64_t startOf(uint64_t firstFrame) const;
    void log(const Q24FrameRun& run, Q24Check check, bool steady, const double edge[2][2]);
    bool continuesPress(const Q24FrameRun& run);
    void emitSteady(const Q24FrameRun& run);
    bool shortFrame(const FrameTones& tones, Q24FrameScore& score) const;
    // The power on the bin of a tone at the quietest level a key may have
    // (|F| = A·N/2 for a sine of amplitude A).
    double keyFloorPower() const { return keyFloor; }
    double guardPower() const;
    void emitShort(const Q24FrameRun& run);
    bool keyStrongestAt(uint64_t frame, const int bins[2]) const;
    void settle(bool all);
    uint64_t earliestOpenFrame() const;
    bool harmonicChecked(int low, int high, int group) const;
    bool offsetFits(int bin, double offset) const;
    bool mayFit(int bin) const;
    void halvesOf(int bin, Complex quarter[4], Complex& first, Complex& second) const;
    void responsesOf(const double offset[2], double length, double response[2]) const;
    void windowFrame() const;
    void powersAt(const double* frequency, int count, double* power) const;
    double voicing(double low, double high) const;
    bool measurable(double f, double low, double high) const;
    void offsetsOf(const int tone[2], Complex first[2], Complex second[2], double offset[2]) const;
    void measureOffsets(const int tone[2]) const;
    void emit(const Q24FrameRun& run);

    uint32_t inputRate = 0;
    uint32_t sampleRate = 0;   // the bank's: the input's, or a step of it past the low-pass
    uint32_t decimation = 1;   // input samples to one of the bank's
    uint32_t blockLength = 0;  // M, at the bank's rate
    double keyFloor = 0;       // keyFloorPower(), made at setRate
    double quietPower = 0;     // just under it (judgeFrame)
    bool filtered = false;
    Q24LowPass lowPass;
    float decimated[Q24LowPass::MOST_OUTPUTS];
    const Q24Kernels* kernels = &chosenQ24Kernels();

    double omega[BINS] = {};
    bool binUsable[BINS] = {};
    // Each tone's widest phase step between the frame's halves that offsetFits
    // may take, as its cosine (mayFit).
    double fitCosine[8] = {};
    Q24FilterBank bank = {};
    Q24Rotation rotation = {};
    std::vector<double> hann;          // the window for the harmonics beside the tones (windowFrame's order)
    // The frame's work that the pairs it judges share, made once a frame: the
    // windowed samples, and each tone's halves and offset (tagged with the
    // frame's blocks; none is made before the first frame).
    mutable std::vector<float> frameScratch;
    mutable uint64_t windowedAt = 0;
    struct ToneOffset {
        uint64_t at;
        Complex first, second;
        double offset;
    };
    mutable ToneOffset toneOffset[8] = {};
    std::vector<double> band;  // the frame's samples after the low-pass, by sub-block in the ring's order
    double energy = 0;       // of the sub-block under way
    double frameEnergy = 0;  // of the frame being judged: its sub-blocks'
    uint32_t position = 0;  // within the sub-block

    // The last FRAME_BLOCKS sub-blocks, oldest first at ring[(newest + 1) % 8].
    Complex ring[FRAME_BLOCKS][BINS] = {};
    double ringEnergy[FRAME_BLOCKS] = {};
    // The frame's sums, as four sums of two sub-blocks (each made once).
    Complex pairSum[FRAME_BLOCKS / 2][BINS] = {};
    Complex frameSum[BINS] = {};
    uint32_t newest = FRAME_BLOCKS - 1;
    uint64_t blocks = 0;
    // Sub-blocks of digital silence in a row up to the newest, and the latest
    // sub-block (counted from 1) that ended SILENT_BLOCKS of them in a row.
    uint32_t silentRow = FRAME_BLOCKS;
    uint64_t silentRowEnd = 0;
    enum { HISTORY = 256 };
    // Each frame's DFT of the eight tones and of the low group's second harmonics.
    enum { HISTORY_BINS = 12 };
    Complex toneHistory[HISTORY][HISTORY_BINS] = {};

    Q24PressTracker tracker;        // frames that pass every check
    // Per key, in KeypadKeys' order: frames that pass all but share, guard and a weak rival.
    Q24PressTracker steadyTrackers[KEYS];
    Q24FrameScore offerScore[KEYS];  // the frame's measures of each key it offers them
    Q24PressTracker shortTracker;    // frames whose strongest pair holds most of their energy (emitShort)
    std::vector<Candidate> candidates;  // presses not yet given out, until no open run can overlap them
    uint64_t lastPressFrame[KEYS] = {};  // per key, one past the last frame of its latest press given (0: none)
    std::vector<Q24Press> completed;
    std::vector<Q24FrameVerdict>* frameLog = nullptr;
    std::vector<Q24RunVerdict>* runLog = nullptr;
};

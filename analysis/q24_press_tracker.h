#pragma once
// Q24PressTracker: turns the detector's verdicts on consecutive analysis frames
// (a key or none, one per hop) into key presses with a first and a last frame.
//
// A run of frames of one key becomes a press once it holds MIN_FRAMES frames of
// that key; frames without it in between are a dropout, and a dropout of up to
// MAX_DROPOUT frames is bridged (counted in neither the press nor its end). The
// press ends at its last frame of the key once MAX_DROPOUT + 1 frames without it
// have followed, or as soon as another key has MIN_FRAMES frames of its own (that
// key's press then starts at its own first frame), or at finish(). Before a run
// is a press, a frame of another key starts a new run in its place.
//
// With the detector's hop of 5 ms and frames of 20 ms that need about two thirds
// of their length in tone, a tone of T ms gives (T - 6)/5 + 1 frames, give or
// take one: 40 ms gives 7 or 8 (a press), 20 ms 3 or 4 (none); a pause of P ms
// gives about (P + 6)/5 frames without the key: 40 ms gives at least 9 (two
// presses), a break of 10 ms inside a tone at most 4 (bridged). Five frames and
// not four: voiced speech that passes as a key seldom holds it for 30 ms.
//
// A lost packet of a network call, played as silence, cuts a tone in two: a 20 ms
// loss inside a 50 ms tone leaves pieces that give four frames or fewer. So a
// run whose bridged dropout held a frame of digital silence (the detector's
// "silent" frames) is a press from MIN_FRAMES - 1 frames of its key: a tone of 20 ms
// or less still gives none, and neither speech nor music falls silent within a key.
#include <cstdint>

// What a frame of a key measured, summed over a run's frames so that the press
// can be judged on the means (see Q24Detector).
struct Q24FrameScore {
    double share = 0;   // of the frame's energy in the two tones
    double guard = 0;   // the guard bins' power over the tones' mean power
    double rival = 0;   // the strongest other tone of a group over its group's tone
    // Each tone's frequency offset as a fraction of nominal, and its square: a
    // key's tones hold their frequency over the press, a voice's harmonics move.
    double offset[2] = {0, 0};
    double offsetSquared[2] = {0, 0};
    double voiced = 0;  // neighbouring harmonics' power over the weaker tone's (Q24Detector::voicing)
    double voicedFrames = 0;  // 1 where voiced was measured
    double own = 0;  // 1 where the key was the frame's strongest pair (the steady press takes weaker ones too)

    // The mean voicing over the frames it was measured on (0 where none was).
    double meanVoicing() const { return voicedFrames > 0 ? voiced / voicedFrames : 0; }

    void add(const Q24FrameScore& s) {
        share += s.share;
        guard += s.guard;
        rival += s.rival;
        voiced += s.voiced;
        voicedFrames += s.voicedFrames;
        own += s.own;
        for (int g = 0; g < 2; ++g) {
            offset[g] += s.offset[g];
            offsetSquared[g] += s.offsetSquared[g];
        }
    }
};

struct Q24FrameRun {
    char key;
    uint64_t firstFrame;
    uint64_t lastFrame;  // the last frame of the key, inclusive
    uint32_t frames;     // frames of the key in the run
    Q24FrameScore total;
};

class Q24PressTracker {
public:
    enum { MIN_FRAMES = 5, MAX_DROPOUT = 6 };

    // The verdict on the next frame: a key (with what it measured), or 0 for
    // none. Returns true and fills ended when a press ended with this frame.
    // silent: the frame holds a stretch of digital silence (a packet lost).
    bool frame(char key, const Q24FrameScore& score, Q24FrameRun& ended, bool silent = false);
    bool frame(char key, Q24FrameRun& ended, bool silent = false) { return frame(key, Q24FrameScore(), ended, silent); }
    // The end of the signal: returns true and fills ended when a press was open.
    bool finish(Q24FrameRun& ended);
    void reset();
    // No run under way: a frame without a key only moves the count of frames on.
    bool idle() const { return current.key == 0 && other.key == 0; }
    void skipFrame() { ++next; }
    // The first frame of the earliest run under way (that may yet be or become a
    // press), or the next frame's index when none is.
    uint64_t earliestOpenFrame() const {
        uint64_t first = next;
        if (current.key != 0 && current.first < first) first = current.first;
        if (other.key != 0 && other.first < first) first = other.first;
        return first;
    }

private:
    struct Run {
        char key = 0;  // 0: no run
        uint64_t first = 0;
        uint64_t last = 0;
        uint32_t count = 0;
        bool bridgesLoss = false;  // a silent frame lies between two of its frames
        Q24FrameScore total;
    };

    void start(Run& run, char key, const Q24FrameScore& score) const;
    void extend(Run& run, const Q24FrameScore& score) const;
    static bool isPress(const Run& run) {
        return run.key != 0 && (run.count >= MIN_FRAMES || (run.bridgesLoss && run.count + 1 >= MIN_FRAMES));
    }
    static Q24FrameRun ending(const Run& run) { return {run.key, run.first, run.last, run.count, run.total}; }

    Run current;  // the press, or the run that may become one
    Run other;    // while a press is open: a run of another key that may end it
    uint64_t next = 0;  // index of the next frame
    uint64_t lastSilent = 0;  // one past the latest silent frame's index (0: none yet)
};

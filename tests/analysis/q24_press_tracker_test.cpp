/*
 * Feeds the press tracker one key decision per frame and checks which runs it reports as presses.
 * A press comes out either from frame(), once later frames have ended it, or from finish(), which
 * closes one still open. The table covers the shortest press, dropouts, competing keys and silent
 * frames; a second test checks the summed scores.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/q24_press_tracker.h"

namespace {

// Frames as characters ('.' for none, '_' for none and silent) and the presses
// they make as "KEY first-last", the last frame inclusive.
std::vector<std::string> track(const std::string& frames) {
    Q24PressTracker tracker;
    std::vector<std::string> presses;
    Q24FrameRun run;
    // Turns the run into text at once, because the same run object is handed to the tracker again
    // for the next frame. The third number counts the key's own frames, not the span: "5 1-11 5"
    // covers eleven frames, five of them the key's.
    auto note = [&presses](const Q24FrameRun& r) {
        presses.push_back(std::string(1, r.key) + " " + std::to_string(r.firstFrame) + "-" + std::to_string(r.lastFrame) +
                          " " + std::to_string(r.frames));
    };
    // Both '.' and '_' pass key 0; only '_' also sets the silent flag.
    for (char c : frames)
        if (tracker.frame(c == '.' || c == '_' ? 0 : c, run, c == '_')) note(run);
    // Without this a press that reaches the last frame, as in "..55555", would be lost.
    if (tracker.finish(run)) note(run);
    return presses;
}

struct TrackCase {
    const char* name;
    const char* frames;
    std::vector<std::string> presses;
};

// Five frames make a press, and a gap of up to six frames is bridged. In "55555AAA1AA5555" the gap
// is frames 5 to 10, so the press goes on with 5 + 4 = 9 frames.
const TrackCase trackCases[] = {
    {"four frames are too few", "..5555.........", {}},
    {"five make a press", "..55555........", {"5 2-6 5"}},
    {"open at the end", "..55555", {"5 2-6 5"}},
    {"a dropout of six is bridged", ".555......55.........", {"5 1-11 5"}},
    {"a dropout of seven ends it", "55555.......55555", {"5 0-4 5", "5 12-16 5"}},
    {"bridged before it is a press", "555......55", {"5 0-10 5"}},
    {"another key restarts a run that is no press yet", "5555AAAAA.......", {"A 4-8 5"}},
    {"another key's five frames end a press", "5555555AAAAA", {"5 0-6 7", "A 7-11 5"}},
    {"another key's frames may have dropouts too", "55555.A.A.A.A.A.......", {"5 0-4 5", "A 6-14 5"}},
    {"a stray frame of another key is a dropout", "55555A5555", {"5 0-9 9"}},
    {"a third key breaks the other run", "55555AAA1AA5555", {"5 0-14 9"}},
    {"and the dropout still ends the press", "55555AAAA1AAA55555", {"5 0-4 5", "5 13-17 5"}},
    // A lost packet played as silence inside a tone: four frames bridging it are a press.
    {"four frames across a silent dropout", "..555._.5.......", {"5 2-8 4"}},
    {"three are still too few", "..55._.5.......", {}},
    {"silence before the run does not count", "_.5555.......", {}},
    {"nor silence after it", "5555_........", {}},
    {"silence inside a dropout that ends the press", "55555.._....55555", {"5 0-4 5", "5 12-16 5"}},
};

TEST(Q24PressTracker, Runs) {
    for (const TrackCase& c : trackCases) EXPECT_EQ(track(c.frames), c.presses) << c.name << ": " << c.frames;
}

// Each press carries the sum of its frames' measures.
TEST(Q24PressTracker, ScoresAddUp) {
    Q24PressTracker tracker;
    Q24FrameRun run;
    Q24FrameScore score;
    score.share = 0.5;
    score.guard = 0.25;
    score.rival = 0.125;
    // Six frames of 0.5, 0.25 and 0.125 add up to 3.0, 1.5 and 0.75. No call returns true while
    // the press is still open.
    for (int k = 0; k < 6; ++k) EXPECT_FALSE(tracker.frame('D', score, run));
    EXPECT_FALSE(tracker.frame(0, run));
    ASSERT_TRUE(tracker.finish(run));
    EXPECT_EQ(run.frames, 6u);
    EXPECT_DOUBLE_EQ(run.total.share, 3.0);
    EXPECT_DOUBLE_EQ(run.total.guard, 1.5);
    EXPECT_DOUBLE_EQ(run.total.rival, 0.75);
    EXPECT_FALSE(tracker.finish(run)) << "finish closes it";
}

}  // namespace

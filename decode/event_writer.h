#pragma once
// EventWriter: one line per press, written and flushed as the press ends, for
// scripts that act on each key as it comes (--events).
//
//   text  [FILE<TAB>][CHANNEL<TAB>]START<TAB>END<TAB>KEY, times in seconds
//   json  {"file":…,"channel":N,"key":"5","start":…,"end":…} (JSON Lines)
// The file's column comes with several inputs; the channel's (from 1) where each
// channel is decoded on its own. In the stream of --clip each JSON object begins
// with "event":"press", beside the messages' "event":"clip" (clip_report.h).
#include <string>

class EventWriter {
public:
    EventWriter(bool json, bool severalFiles, bool tagged) : json(json), severalFiles(severalFiles), tagged(tagged) {}

    // name: the input as the output spells it (UTF-8); channel from 0, or -1 when
    // the channels are not decoded each on its own.
    void begin(const std::string& name, int channel);
    void press(char key, double start, double end);

private:
    bool json, severalFiles, tagged;
    std::string lead;  // what every line of this input begins with
};

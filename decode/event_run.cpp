/*
 * Writes presses, and caller-ID messages when asked, to one stream as they end. decodeEvents takes
 * the inputs in order and, within each, the channels that channelsOf lists, so with all channels
 * asked for a two-channel file is decoded twice from its start. decodeEventsOf picks one of three
 * decoders and turns its presses into times for a writer shared by the whole run.
 */
#include "decode/event_run.h"

#include "decode/arguments.h"
#include "decode/clip_report.h"
#include "decode/decode_run.h"
#include "decode/event_writer.h"
#include "decode/output.h"
#include "library/press_grouper.h"
#include "library/standard_input.h"

namespace {

// The channels to decode each on its own: all of a file's (when it opens), else the one asked for.
std::vector<uint32_t> channelsOf(const std::string& input, const InputKind& kind, bool all) {
    if (!all || isStandardInput(input) || kind.live) return {kind.channel};
    PieceReader probe;
    // This open just counts channels. When it fails, one channel is still returned, so that
    // decodeEventsOf tries the file again and reports the failure.
    if (probe.open(platformPath(input).c_str(), kind, false) != WAV_OK) return {kind.channel};
    std::vector<uint32_t> channels;
    for (uint32_t c = 0; c < probe.channelCount(); ++c) channels.push_back(c);
    return channels;
}

// One input's presses (and with --clip its messages) as they end.
bool decodeEventsOf(const std::string& input, const InputKind& kind, const EventSettings& settings, int shown,
                    EventWriter& writer, ClipReport& clipReport, Progress& progress) {
    // Sets the writer's line start at once and returns the callback for the presses. rate is a
    // double, so sample 4000 at 8000 a second gives 0.5, and it is copied because the callback
    // outlives this call.
    auto begin = [&](const PieceReader& reader, const std::string& name) {
        writer.begin(name, shown);
        double rate = reader.sampleRate();
        return [&writer, rate](const Q24Press& p) { writer.press(p.key, p.startSample / rate, p.endSample / rate); };
    };
    // With clip set, settings.detector is not looked at: the presses come from the ClipInput too.
    if (settings.clip) {
        static ClipInput decoder;
        return decodeOpened(input, kind, decoder, progress, [&](ClipInput& opened, const std::string& name) {
            auto press = begin(opened.reader, name);
            clipReport.setEvents(shown);
            opened.decodeRest(
                [&](const CallerIdMessage& message) {
                    clipReport.message(name, message);
                    flushOutput();
                },
                NoPiece(), press);
        });
    }
    if (settings.detector == DETECTOR_Q24) {
        static Q24Input decoder;
        return decodeOpened(input, kind, decoder, progress, [&](Q24Input& opened, const std::string& name) {
            opened.decodeRest(begin(opened.reader, name));
        });
    }
    static GridInput decoder;
    return decodeOpened(input, kind, decoder, progress, [&](GridInput& opened, const std::string& name) {
        writer.begin(name, shown);
        PressGrouper grouper;
        Press ended;
        const BlockTiming& timing = opened.decoder.timing();
        auto write = [&](const Press& press) {
            // The end is the start of the block after the last: with blocks of 256 samples at 8000
            // a second, first block 10 and count 3 give 0.32 to 0.416.
            writer.press(press.key, timing.blockStart(press.firstBlock),
                         timing.blockStart(press.firstBlock + press.blockCount));
        };
        opened.decodeRest([&](const BlockResult& block) {
            if (grouper.add(block.key, ended)) write(ended);
        });
        // A press still open when the input ends has no later block to end it, so finish hands it
        // over.
        if (grouper.finish(ended)) write(ended);
    });
}

}  // namespace

bool decodeEvents(const std::vector<std::string>& inputs, const InputKind& kind, const EventSettings& settings,
                  Progress& progress) {
    EventWriter writer(settings.json, settings.severalFiles, settings.clip);
    ClipReport clipReport(settings.json, settings.severalFiles);
    bool allDecoded = true;
    for (const std::string& input : inputs) {
        for (uint32_t channel : channelsOf(input, kind, settings.allChannels)) {
            InputKind one = kind;
            one.channel = channel;
            // -1 keeps the channel out of the lines, even where kind.channel picks one.
            int shown = settings.allChannels ? int(channel) : -1;
            allDecoded = decodeEventsOf(input, one, settings, shown, writer, clipReport, progress) && allDecoded;
        }
    }
    progress.clear();
    return allDecoded;
}

#include "decode/event_run.h"

#include "decode/arguments.h"
#include "decode/clip_decoder.h"
#include "decode/clip_report.h"
#include "decode/decode_run.h"
#include "decode/event_writer.h"
#include "decode/output.h"
#include "decode/press_grouper.h"
#include "decode/standard_input.h"

namespace {

// The channels to decode each on its own: all of a file's (when it opens), else the one asked for.
std::vector<uint32_t> channelsOf(const std::string& input, const InputKind& kind, bool all) {
    if (!all || isStandardInput(input) || kind.live) return {kind.channel};
    FileDecoder probe;
    if (probe.open(platformPath(input).c_str(), kind) != WAV_OK) return {kind.channel};
    std::vector<uint32_t> channels;
    for (uint32_t c = 0; c < probe.channelCount(); ++c) channels.push_back(c);
    return channels;
}

void gridEvents(FileDecoder& decoder, EventWriter& writer) {
    PressGrouper grouper;
    Press ended;
    const BlockTiming& timing = decoder.blockTiming();
    auto write = [&](const Press& press) {
        writer.press(press.key, timing.blockStart(press.firstBlock), timing.blockStart(press.firstBlock + press.blockCount));
    };
    decoder.decodeRest([&](const BlockResult& block) {
        if (grouper.add(block.key, ended)) write(ended);
    });
    if (grouper.finish(ended)) write(ended);
}

}  // namespace

bool decodeEvents(const std::vector<std::string>& inputs, const InputKind& kind, const EventSettings& settings,
                  Progress& progress) {
    EventWriter writer(settings.json, settings.severalFiles, settings.clip);
    ClipReport clipReport(settings.json, settings.severalFiles);
    DetectorKind detector = settings.clip ? DETECTOR_Q24 : settings.detector;
    bool allDecoded = true;
    for (const std::string& input : inputs) {
        for (uint32_t channel : channelsOf(input, kind, settings.allChannels)) {
            InputKind one = kind;
            one.channel = channel;
            int shown = settings.allChannels ? int(channel) : -1;
            bool decoded = decodeEachInput({input}, one, detector, progress, [&](FileDecoder& decoder,
                                                                                 const std::string& name) {
                writer.begin(name, shown);
                double rate = decoder.sampleRate();
                auto press = [&](const Q24Press& p) { writer.press(p.key, p.startSample / rate, p.endSample / rate); };
                if (settings.clip) {
                    clipReport.setEvents(shown);
                    ClipDecoder clip;
                    clip.decodeRest(
                        decoder,
                        [&](const CallerIdMessage& message) {
                            clipReport.message(name, message);
                            flushOutput();
                        },
                        NoPiece(), press);
                } else if (detector == DETECTOR_Q24) {
                    decoder.decodeRestPresses(press);
                } else {
                    gridEvents(decoder, writer);
                }
            });
            allDecoded = decoded && allDecoded;
        }
    }
    return allDecoded;
}

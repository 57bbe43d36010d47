#include "decode/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <utility>

#include "audio/sample_layout.h"
#include "decode/arguments.h"

namespace {

bool looksLikeOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// "all", or a channel number from 1 (kept from 0).
bool parseChannel(const std::string& text, Options& options) {
    if (text == "all") {
        options.allChannels = true;
        return true;
    }
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    unsigned long number = std::stoul(text);
    if (number < 1 || number > 65535) return false;
    options.channel = uint32_t(number - 1);
    return true;
}

// The parser's own help and errors are not used: the texts users see are ours.
std::string parse(CLI::App& app, std::vector<std::string> arguments) {
    std::reverse(arguments.begin(), arguments.end());  // the parser takes them last first
    // The parser reports by exception; this file is built with them, and none leaves it.
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& error) {
        return error.what();
    }
    // The parser keeps the "--" that ended the options among what it did not take.
    for (const std::string& extra : app.remaining())
        if (looksLikeOption(extra) && extra != "--") return "unknown option '" + extra + "'";
    return "";
}

// A whole number from low to high, in decimal digits only. The parser's own range
// check calls a word "not in range"; this says what is wrong with it.
CLI::Validator wholeNumber(unsigned long long low, unsigned long long high) {
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
            if (!digits) return "'" + text + "' is not a number";
            std::string significant = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
            std::string largest = std::to_string(high);
            bool above = significant.size() > largest.size() ||
                         (significant.size() == largest.size() && significant > largest);
            if (above || std::stoull(significant) < low)
                return "'" + text + "' is not in range " + std::to_string(low) + " to " + largest;
            return "";
        },
        "");
}

// Making the parser's options costs far more than matching them (each new one is
// checked against every other), so a long option is made only where an argument
// names it, as NAME or NAME=VALUE: one that none names parses the same absent or
// present. The short ones can come together ("-qj4") and are always made.
bool named(const std::vector<std::string>& arguments, const std::string& name) {
    for (const std::string& argument : arguments)
        if (argument.compare(0, name.size(), name) == 0 && (argument.size() == name.size() || argument[name.size()] == '='))
            return true;
    return false;
}

bool given(const CLI::Option* option) { return option && option->count(); }

}  // namespace

Options parseOptions(int argc, PathChar** argv) {
    Options options;
    bool blocks = false, json = false;
    std::string detector = "grid";
    std::vector<std::string> arguments = argumentTexts(argc, argv);
    CLI::App app("zerbafon-decode");
    app.set_help_flag();
    app.allow_extras();
    app.allow_windows_style_options(false);  // "/path" is a file, also on Windows
    auto flag = [&](const char* name, bool& value) {
        if (named(arguments, name)) app.add_flag(name, value);
    };
    auto option = [&](const char* name, auto& value) -> CLI::Option* {
        return named(arguments, name) ? app.add_option(name, value) : nullptr;
    };
    flag("--blocks", blocks);
    flag("--json", json);
    option("--detector", detector);
    flag("--clip", options.clip);
    app.add_flag("-h,--help", options.help);
    flag("--version", options.version);
    app.add_option("-j,--jobs", options.jobs)->check(wholeNumber(1, 1024));
    option("--files-from", options.filesFrom);
    app.add_flag("-q,--quiet", options.quiet);
    flag("--raw", options.raw);
    CLI::Option* rate = option("--rate", options.rawRate);
    if (rate) rate->check(wholeNumber(1, 0xFFFFFFFFu));
    CLI::Option* encoding = option("--encoding", options.rawEncoding);
    if (encoding) encoding->check(CLI::IsMember({"u8", "s8", "s16le", "s16be", "mulaw", "alaw", "f32le"}));
    CLI::Option* channels = option("--channels", options.rawChannels);
    if (channels) channels->check(wholeNumber(1, 65535));
    std::string channel;
    option("--channel", channel);
    option("--ext", options.extensions);
    flag("--events", options.events);
    flag("--live", options.live);
    CLI::Option* device = option("--device", options.device);
    app.add_option("files", options.files);

    options.error = parse(app, std::move(arguments));
    if (!options.error.empty()) return options;
    if (blocks && json) options.error = "--blocks and --json cannot be combined";
    if (detector != "grid" && detector != "q24") options.error = "unknown detector '" + detector + "' (grid or q24)";
    options.detector = detector == "q24" ? DETECTOR_Q24 : DETECTOR_GRID;
    // The blocks are the grid detector's; the q24 detector has none to show.
    if (blocks && options.detector == DETECTOR_Q24) options.error = "--blocks shows the grid detector's blocks only";
    if (blocks && options.clip) options.error = "--blocks and --clip cannot be combined";
    options.format = blocks ? FORMAT_BLOCKS : json ? FORMAT_JSON : FORMAT_KEYS;
    if (!channel.empty() && !parseChannel(channel, options)) options.error = "--channel takes a number from 1 or 'all'";
    bool layoutGiven = given(rate) || given(encoding) || given(channels);
    if (options.live) {
        options.events = true;  // a live input has no end to wait for
        if (given(rate)) options.liveRate = options.rawRate;
        if (given(encoding) || given(channels) || options.raw) options.error = "--live reads 16-bit mono samples";
        if (!options.files.empty() || !options.filesFrom.empty()) options.error = "--live takes no input files";
        if (options.format == FORMAT_BLOCKS) options.error = "--blocks and --live cannot be combined";
    } else if (given(device)) {
        options.error = "--device names the input of --live";
    } else if (options.raw && !(given(rate) && given(encoding))) {
        options.error = "--raw needs --rate and --encoding";
    } else if (!options.raw && layoutGiven) {
        options.error = "--rate, --encoding and --channels describe --raw input";
    }
    uint32_t maxChannels = 0, maxRate = 0;
    if (options.error.empty() && options.raw &&
        rawSampleLimits(options.rawEncoding.c_str(), options.rawChannels, maxChannels, maxRate)) {
        if (options.rawChannels > maxChannels)
            options.error = "--channels " + std::to_string(options.rawChannels) + " is too many for " +
                            options.rawEncoding + " (at most " + std::to_string(maxChannels) + ")";
        else if (options.rawRate > maxRate)
            options.error = "--rate " + std::to_string(options.rawRate) + " is too high for " + options.rawEncoding +
                            " with " + std::to_string(options.rawChannels) +
                            (options.rawChannels == 1 ? " channel" : " channels") + " (at most " +
                            std::to_string(maxRate) + ")";
    }
    if (options.events && options.format == FORMAT_BLOCKS) options.error = "--blocks and --events cannot be combined";
    if (options.allChannels && !options.events) options.error = "--channel all needs --events";
    if (options.error.empty() && !options.help && !options.version && !options.live && options.files.empty() &&
        options.filesFrom.empty())
        options.error = "no input files";
    return options;
}

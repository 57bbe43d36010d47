#include "decode/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "decode/arguments.h"

namespace {

bool looksLikeOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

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

}  // namespace

Options parseOptions(int argc, PathChar** argv) {
    Options options;
    bool blocks = false, json = false;
    CLI::App app("zerbafon-decode");
    app.set_help_flag();
    app.allow_extras();
    app.allow_windows_style_options(false);  // "/path" is a file, also on Windows
    app.add_flag("--blocks", blocks);
    app.add_flag("--json", json);
    app.add_flag("-h,--help", options.help);
    app.add_flag("--version", options.version);
    app.add_option("files", options.files);

    options.error = parse(app, argumentTexts(argc, argv));
    if (!options.error.empty()) return options;
    if (blocks && json) options.error = "--blocks and --json cannot be combined";
    options.format = blocks ? FORMAT_BLOCKS : json ? FORMAT_JSON : FORMAT_KEYS;
    if (options.error.empty() && !options.help && !options.version && options.files.empty())
        options.error = "no input files";
    return options;
}

#include "options.h"

#include "path_text.h"

// Arguments are wide on Windows; the option names are ASCII either way.
static bool is(const PathChar* argument, const char* name) {
    for (; *name; ++argument, ++name)
        if (*argument != PathChar(*name)) return false;
    return *argument == 0;
}

static void chooseFormat(Options& options, OutputFormat format) {
    if (options.format != FORMAT_KEYS && options.format != format)
        options.error = "--blocks and --json cannot be combined";
    options.format = format;
}

Options parseOptions(int argc, PathChar** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const PathChar* argument = argv[i];
        bool looksLikeOption = argument[0] == '-' && argument[1] != 0;
        if (optionsEnded || !looksLikeOption) options.files.push_back(argument);
        else if (is(argument, "--")) optionsEnded = true;
        else if (is(argument, "--blocks")) chooseFormat(options, FORMAT_BLOCKS);
        else if (is(argument, "--json")) chooseFormat(options, FORMAT_JSON);
        else if (is(argument, "-h") || is(argument, "--help")) options.help = true;
        else if (is(argument, "--version")) options.version = true;
        else if (options.error.empty()) options.error = "unknown option '" + pathText(argument) + "'";
    }
    if (options.error.empty() && !options.help && !options.version && options.files.empty())
        options.error = "no input files";
    return options;
}

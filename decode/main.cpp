// zerbafon-decode: the keys in WAV files, found block by block exactly as the
// zerbafon window finds them when it plays the file.
#include <cstdio>

#include "decode/arguments.h"
#include "decode/file_decoder.h"
#include "decode/options.h"
#include "decode/path_text.h"
#include "decode/report.h"
#include "decode/wav_error_text.h"

static const char PROGRAM[] = "zerbafon-decode";
static const char VERSION[] = "1.0";

static const char USAGE[] =
    "usage: zerbafon-decode [--blocks | --json] FILE...\n"
    "Finds the DTMF keys in WAV files, block by block as the zerbafon window does.\n"
    "\n"
    "  (no option)  the keys of each file; with several files FILE<TAB>KEYS per line\n"
    "  --blocks     a header, then one line per 256-sample block: index, start time\n"
    "               in seconds, the energies at 697 770 852 941 1209 1336 1477 Hz,\n"
    "               the block's power, the key or '-'\n"
    "  --json       one JSON object per file and line: file, sampleRate, presses\n"
    "               (key, firstBlock, blockCount, start, end in seconds), blockCount\n"
    "  -h, --help   this text\n"
    "  --version    the version\n"
    "\n"
    "Exit status: 0 when every file was decoded, 1 when any could not be, 2 for bad usage.\n";

// Decodes one file into the report; false (with the message on standard error) when it cannot be opened.
static bool decode(const std::string& argument, FileDecoder& decoder, Report& report) {
    PathString path = platformPath(argument);
    std::string name = pathText(path.c_str());
    int result = decoder.open(path.c_str());
    if (result != WAV_OK) {
        std::fflush(stdout);  // keeps the message after the lines of the files before it
        std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, name.c_str(), wavErrorText(result));
        return false;
    }
    report.beginFile(name, decoder.blockTiming(), decoder.isStream());
    decoder.decodeRest([&](const BlockResult& block) { report.block(block); });
    report.endFile();
    decoder.close();
    return true;
}

static int run(int argc, PathChar** argv) {
    Options options = parseOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", PROGRAM, options.error.c_str(), PROGRAM);
        return 2;
    }
    if (options.help) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (options.version) {
        std::printf("%s %s\n", PROGRAM, VERSION);
        return 0;
    }
    static FileDecoder decoder;
    Report report(options.format, options.files.size() > 1);
    bool allDecoded = true;
    for (const std::string& file : options.files) allDecoded = decode(file, decoder, report) && allDecoded;
    if (std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: cannot write the output\n", PROGRAM);
        return 1;
    }
    return allDecoded ? 0 : 1;
}

#ifdef _WIN32
// Wide arguments: the paths are wchar_t there, and any name the file system holds must open.
int wmain(int argc, wchar_t** argv) { return run(argc, argv); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif

// zerbafon-decode: the keys in WAV files, found block by block exactly as the
// zerbafon window finds them when it plays the file; or their caller ID.
#include <cstdio>

#include "version.h"

#include "decode/arguments.h"
#include "decode/clip_decoder.h"
#include "decode/clip_report.h"
#include "decode/file_decoder.h"
#include "decode/options.h"
#include "decode/path_text.h"
#include "decode/report.h"
#include "decode/wav_error_text.h"

static const char PROGRAM[] = "zerbafon-decode";

static const char USAGE[] =
    "usage: zerbafon-decode [--detector grid|q24] [--blocks | --json] FILE...\n"
    "       zerbafon-decode --clip [--json] FILE...\n"
    "Finds the DTMF keys in WAV files, block by block as the zerbafon window does,\n"
    "or as a telephone receiver does with --detector q24; or their caller ID.\n"
    "\n"
    "  (no option)  the keys of each file; with several files FILE<TAB>KEYS per line\n"
    "  --detector grid  the window's detector, 256-sample blocks, keys 0-9 * # (default)\n"
    "  --detector q24   the telephone-grade detector: keys 0-9 * # A-D, timing,\n"
    "               tolerance and twist checked, speech rejected\n"
    "  --blocks     a header, then one line per 256-sample block: index, start time\n"
    "               in seconds, the energies at 697 770 852 941 1209 1336 1477 Hz,\n"
    "               the block's power, the key or '-' (grid only)\n"
    "  --json       one JSON object per file and line: file, sampleRate, presses\n"
    "               (key, firstBlock, blockCount, start, end in seconds), blockCount;\n"
    "               with q24: \"detector\":\"q24\" and presses of key, start, end\n"
    "  --clip       one line per caller-ID message (FSK Bell 202 or V.23, or DTMF\n"
    "               through the q24 detector): start in seconds, standard, type,\n"
    "               checksum, time, number, name; with --json one object per message\n"
    "  -h, --help   this text\n"
    "  --version    the version\n"
    "\n"
    "Exit status: 0 when every file was decoded, 1 when any could not be, 2 for bad usage.\n";

// Opens one file; false (with the message on standard error) when it cannot be opened.
static bool open(const std::string& argument, DetectorKind detector, FileDecoder& decoder, std::string& name) {
    PathString path = platformPath(argument);
    name = pathText(path.c_str());
    int result = decoder.open(path.c_str(), detector);
    if (result == WAV_OK) return true;
    std::fflush(stdout);  // keeps the message after the lines of the files before it
    std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, name.c_str(), wavErrorText(result));
    return false;
}

// Decodes one file into the report; false when it cannot be opened.
static bool decode(const std::string& argument, DetectorKind detector, FileDecoder& decoder, Report& report) {
    std::string name;
    if (!open(argument, detector, decoder, name)) return false;
    report.beginFile(name, decoder);
    if (detector == DETECTOR_Q24)
        decoder.decodeRestPresses([&](const Q24Press& press) { report.press(press); });
    else
        decoder.decodeRest([&](const BlockResult& block) { report.block(block); });
    report.endFile();
    decoder.close();
    return true;
}

// The caller-ID messages of one file; false when it cannot be opened. The
// q24 detector gives the DTMF keys, its floats the FSK.
static bool decodeClip(const std::string& argument, FileDecoder& decoder, ClipReport& report) {
    static ClipDecoder clip;
    std::string name;
    if (!open(argument, DETECTOR_Q24, decoder, name)) return false;
    clip.decodeRest(decoder, [&](const CallerIdMessage& message) { report.message(name, message); });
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
        std::printf("%s %s\n", PROGRAM, ZERBAFON_VERSION);
        return 0;
    }
    static FileDecoder decoder;
    bool severalFiles = options.files.size() > 1;
    Report report(options.format, severalFiles, options.detector);
    ClipReport clipReport(options.format == FORMAT_JSON, severalFiles);
    bool allDecoded = true;
    for (const std::string& file : options.files) {
        bool decoded = options.clip ? decodeClip(file, decoder, clipReport)
                                    : decode(file, options.detector, decoder, report);
        allDecoded = decoded && allDecoded;
    }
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

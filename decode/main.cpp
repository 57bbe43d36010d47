// zerbafon-decode: the keys in WAV files, found block by block exactly as the
// zerbafon window finds them when it plays the file; or their caller ID.
#include <cstdio>
#include <string>
#include <thread>

#include "generated/version.h"

#include "decode/arguments.h"
#include "decode/clip_report.h"
#include "decode/decode_run.h"
#include "decode/input_list.h"
#include "decode/options.h"
#include "decode/output.h"
#include "decode/path_text.h"
#include "decode/progress.h"
#include "decode/report.h"

static const char PROGRAM[] = "zerbafon-decode";

static const char USAGE[] =
    "usage: zerbafon-decode [--detector grid|q24] [--blocks | --json] [OPTION...] FILE|FOLDER|-...\n"
    "       zerbafon-decode --clip [--json] [OPTION...] FILE|FOLDER|-...\n"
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
    "               through the q24 detector), after a header line: start in seconds,\n"
    "               standard, type, typeName, startKey, checksum, time, number, name;\n"
    "               with --json one object per message (also month, day, hour, minute;\n"
    "               a file without one: {\"file\":...,\"messages\":[]})\n"
    "  -j, --jobs N decode on N threads (default: one per core); the output is the same\n"
    "               (the grid detector; q24 and --clip decode one input after another)\n"
    "  --files-from LIST  also the paths in LIST, one a line ('-': standard input)\n"
    "  -q, --quiet  no progress line on a terminal\n"
    "  --raw --rate R --encoding E [--channels N]\n"
    "               headerless samples, E one of u8 s8 s16le s16be mulaw alaw f32le\n"
    "  -h, --help   this text\n"
    "  --version    the version\n"
    "\n"
    "A FOLDER stands for every regular .wav file in it and below, in sorted order;\n"
    "'-' reads standard input (a WAV stream, or raw samples with --raw), once, as\n"
    "does a FIFO or device named, and keys are printed as soon as each press ends.\n"
    "Times are in seconds, six decimals. A name with a control character is written\n"
    "in double quotes with C escapes (\"a\\tb\").\n"
    "Exit status: 0 when every file was decoded; 1 when any could not be, a folder\n"
    "held no .wav file or could not be read, or the output could not be written;\n"
    "2 for bad usage.\n";

static int usageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", PROGRAM, message.c_str(), PROGRAM);
    return 2;
}

static int run(int argc, PathChar** argv) {
    Options options = parseOptions(argc, argv);
    if (!options.error.empty()) return usageError(options.error);
    if (options.help || options.version) {
        if (options.help) outputText("%s", USAGE);
        else outputText("%s %s\n", PROGRAM, ZERBAFON_VERSION);
        finishOutput();
        return 0;
    }
    InputList inputs;
    std::string listError;
    if (!listInputs(options.files, options.filesFrom, inputs, listError)) return usageError(listError);
    for (const std::string& message : inputs.unreadable) std::fprintf(stderr, "%s: %s\n", PROGRAM, message.c_str());
    // A folder without input is not an error of usage, but a run that decoded
    // nothing of it must not look like one that decoded it.
    for (const std::string& folder : inputs.emptyFolders)
        std::fprintf(stderr, "%s: %s: no .wav file in this folder\n", PROGRAM,
                     pathText(platformPath(folder).c_str()).c_str());
    InputKind kind;
    kind.raw = options.raw;
    kind.encoding = options.rawEncoding;
    kind.rate = options.rawRate;
    kind.channels = options.rawChannels;
    unsigned threads = options.jobs;
    if (threads == 0) threads = std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1;

    bool severalFiles = inputs.paths.size() > 1 || inputs.fromFolderOrList;
    Progress progress(!options.quiet && standardErrorIsTerminal(), inputs.paths);
    beforeOutputFailure([&] { progress.clear(); });
    bool allDecoded;
    if (options.clip) {
        ClipReport clipReport(options.format == FORMAT_JSON, severalFiles);
        allDecoded = decodeCallerId(inputs.paths, kind, clipReport, progress);
    } else {
        Report report(options.format, severalFiles, options.detector);
        allDecoded = options.detector == DETECTOR_Q24 ? decodePresses(inputs.paths, kind, report, progress)
                                                      : decodeInputs(inputs.paths, kind, threads, report, progress);
    }
    finishOutput();
    return allDecoded && inputs.emptyFolders.empty() && inputs.unreadable.empty() ? 0 : 1;
}

#ifdef _WIN32
// Wide arguments: the paths are wchar_t there, and any name the file system holds must open.
int wmain(int argc, wchar_t** argv) { return run(argc, argv); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif

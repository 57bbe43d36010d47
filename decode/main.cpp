// zerbafon-decode: the keys in WAV files, found block by block exactly as the
// zerbafon window finds them when it plays the file; or their caller ID.
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>

#include "generated/version.h"

#include "decode/arguments.h"
#include "audio/audio_input.h"
#include "decode/audio_extensions.h"
#include "decode/clip_report.h"
#include "decode/column_text.h"
#include "decode/decode_run.h"
#include "decode/event_run.h"
#include "decode/stop_signals.h"
#include "decode/input_list.h"
#include "decode/options.h"
#include "decode/output.h"
#include "decode/path_text.h"
#include "decode/progress.h"
#include "decode/report.h"

// Turns a command line into one decoding run and an exit status. The options are parsed first,
// then the inputs are expanded into a flat list of paths, and one of four decoding calls works
// through that list and returns whether all of it was decoded. Results go to standard output
// through the functions of output.h, while complaints about usage and folders go to standard
// error. Status 2 comes back before any decoding starts; 0 or 1 is settled only after the output
// has been flushed.
static const char PROGRAM[] = "zerbafon-decode";

// Repeats facts that the code holds elsewhere, so a change there needs one here: the detector
// names, encodings and 8000 Hz default of options.cpp and options.h, and the exit statuses
// returned below.
static const char USAGE[] =
    "usage: zerbafon-decode [--detector grid|q24] [--blocks | --json] [OPTION...] FILE|FOLDER|-...\n"
    "       zerbafon-decode --clip [--json] [OPTION...] FILE|FOLDER|-...\n"
    "       zerbafon-decode --live [--device NAME] [--rate R] [--detector grid|q24 | --clip] [--json]\n"
    "Finds the DTMF keys in audio files or live, block by block as the zerbafon window\n"
    "does, or as a telephone receiver does with --detector q24; or their caller ID.\n"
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
    "  -j, --jobs N decode on N threads (default: one per core), every detector and\n"
    "               --clip: several files at once, a long file in pieces; the output\n"
    "               is that of -j 1\n"
    "  --files-from LIST  also the paths in LIST, one a line ('-': standard input)\n"
    "  -q, --quiet  no progress line on a terminal\n"
    "  --raw --rate R --encoding E [--channels N]\n"
    "               headerless samples, E one of u8 s8 s16le s16be mulaw alaw f32le\n"
    "  --channel N|all  decode channel N (from 1) in place of the first; all: each\n"
    "               channel on its own, each press with its channel (with --events)\n"
    "  --ext LIST   the extensions a folder stands for, as wav,flac,mp3\n"
    "  --events     one line per press as soon as it ends: START END KEY (the file\n"
    "               first with several); with --json {\"file\",\"key\",\"start\",\"end\"}\n"
    "               per line; with --clip the messages in the same stream\n"
    "  --live       the sound card's input until Ctrl-C, 16-bit mono at 8000 Hz or\n"
    "               --rate R, one event per press; --device NAME: that input\n"
    "  -h, --help   this text\n"
    "  --version    the version and the formats this build reads\n"
    "\n"
    "Every audio format of FFmpeg's libraries is read on Linux (WAV by our own reader);\n"
    "the Windows builds read WAV and raw samples. A FOLDER stands for every regular\n"
    "audio file in it and below (.wav .flac .ogg .opus .mp3 .m4a .aac .amr .gsm .au\n"
    ".aiff .caf .wma .mka .webm .mp4; .wav on Windows), in sorted order; '-' reads\n"
    "standard input (a WAV stream, or raw samples with --raw), once, as does a FIFO or\n"
    "device named, and keys are printed as soon as each press ends.\n"
    "Times are in seconds, six decimals. A name with a control character is written\n"
    "in double quotes with C escapes (\"a\\tb\").\n"
    "Exit status: 0 when every file was decoded; 1 when any could not be or was\n"
    "damaged, a folder held no audio file or could not be read, the live input failed\n"
    "or the output could not be written; 2 for bad usage.\n";

// The result is the exit status, so a caller in run() returns it directly and nothing is decoded.
static int usageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", PROGRAM, message.c_str(), PROGRAM);
    return 2;
}

static int run(int argc, PathChar** argv) {
    Options options = parseOptions(argc, argv);
    // Comes before the help test, so a command line that is wrong in another way ends with status
    // 2 even when it has --help.
    if (!options.error.empty()) return usageError(options.error);
    if (options.help || options.version) {
        // The text is passed as an argument to "%s", not as the format, so a percent sign added to
        // it later would print as it is. With both options given, help wins.
        if (options.help) outputText("%s", USAGE);
        else outputText("%s %s\nreads %s\n", PROGRAM, ZERBAFON_VERSION, AudioInput::formats());
        finishOutput();
        return 0;
    }
    InputList inputs;
    // parseOptions refuses files and --files-from together with --live, so this stays the only
    // path and listInputs below adds nothing to it.
    if (options.live) inputs.paths.push_back(options.device.empty() ? "default" : options.device);
    // Must come before listInputs, which walks the folders with these extensions. Without --ext
    // the list keeps its defaults.
    if (!options.extensions.empty() && !parseExtensions(options.extensions, inputs.extensions))
        return usageError("--ext takes extensions separated by commas, as wav,flac");
    std::string listError;
    if (!listInputs(options.files, options.filesFrom, inputs, listError)) return usageError(listError);
    // The run goes on with the inputs that were found; these folders count again in the exit
    // status at the end.
    for (const std::string& message : inputs.unreadable) std::fprintf(stderr, "%s: %s\n", PROGRAM, message.c_str());
    // A folder without input is not an error of usage, but a run that decoded
    // nothing of it must not look like one that decoded it.
    for (const std::string& folder : inputs.emptyFolders)
        std::fprintf(stderr, "%s: %s: no audio file in this folder\n", PROGRAM,
                     columnText(pathText(platformPath(folder).c_str())).c_str());
    InputKind kind;
    kind.raw = options.raw;
    kind.encoding = options.rawEncoding;
    kind.rate = options.rawRate;
    // Counts channels, whereas the next field picks one from 0: --channel 2 arrives here as 1.
    kind.channels = options.rawChannels;
    kind.channel = options.channel;
    if (options.live) {
        kind.live = true;
        kind.device = options.device;
        // Replaces the raw rate set above, which is 0 when --rate is absent; liveRate is then
        // 8000. With --rate 16000 both hold 16000.
        kind.rate = options.liveRate;
        stopOnSignals();
    }
    unsigned threads = options.jobs;
    // 0 means that -j was not given, as the parser accepts only 1 to 1024. The library may also
    // report 0 when it cannot tell the number of cores, hence the lower bound of 1.
    if (threads == 0) threads = std::max(std::thread::hardware_concurrency(), 1u);  // each call reads /sys

    // A folder or a list counts as several even if it yields a single path, so the shape of the
    // output does not depend on how many files a folder happens to hold.
    bool severalFiles = inputs.paths.size() > 1 || inputs.fromFolderOrList;
    Progress progress(!options.quiet && !options.live && standardErrorIsTerminal(), inputs.paths);
    // Set before the first result is written, so that a failed write clears the progress line
    // ahead of its message. The lambda refers to the local progress object, so nothing may be
    // written through output.h once run() has returned.
    beforeOutputFailure([&] { progress.clear(); });
    bool allDecoded;
    // Tested before clip, because --events with --clip also belongs here and passes clip on as a
    // setting. Live input always takes this branch, since parseOptions turns events on for it. The
    // thread count is not used here.
    if (options.events) {
        EventSettings settings;
        settings.detector = options.detector;
        settings.clip = options.clip;
        settings.json = options.format == FORMAT_JSON;
        settings.severalFiles = severalFiles;
        settings.allChannels = options.allChannels;
        allDecoded = decodeEvents(inputs.paths, kind, settings, progress);
    } else if (options.clip) {
        ClipReport clipReport(options.format == FORMAT_JSON, severalFiles);
        allDecoded = decodeCallerId(inputs.paths, kind, threads, clipReport, progress);
    } else {
        Report report(options.format, severalFiles, options.detector);
        allDecoded = options.detector == DETECTOR_Q24 ? decodePresses(inputs.paths, kind, threads, report, progress)
                                                      : decodeInputs(inputs.paths, kind, threads, report, progress);
    }
    // Has to precede the return: a write error that shows only at the flush ends the process here
    // with status 1, where returning first could report success.
    finishOutput();
    // One failure is enough for 1: ten files decoded and one empty folder give 1, not 0.
    return allDecoded && inputs.emptyFolders.empty() && inputs.unreadable.empty() ? 0 : 1;
}

#ifdef _WIN32
// Wide arguments: the paths are wchar_t there, and any name the file system holds must open.
int wmain(int argc, wchar_t** argv) { return run(argc, argv); }
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif

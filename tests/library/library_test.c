/* libzerbafon from C: receivers against the file decode, any buffer lengths,
 * int16 and float, many threads at once, and misuse.
 *
 * usage: library_test KEYS.wav CLIP.wav
 *        library_test --print DETECTOR PATH [ENCODING RATE CHANNELS CHANNEL]   (ENCODING -: NULL)
 *        library_test --read-failure DETECTOR WHOLE CUT
 *        library_test --damaged DETECTOR PATH
 * KEYS and CLIP are 16-bit mono files (tonegen --bits 16): keys, and caller-ID
 * messages. --print writes the records of a file (headerless with an encoding)
 * as the lines library_test.sh makes of zerbafon-decode --json, and the message
 * of a failure. --read-failure runs under the read failure shim, which fails the
 * reads of CUT (a copy of WHOLE) at a point between two records. --damaged checks
 * the status and texts of a file FFmpeg's reader finds damaged, and writes the
 * records decoded as --print does. */
#include <errno.h>
#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zerbafon.h"

static int failures = 0;

/* A failed check prints its place and message, adds to failures and lets the test go on; the exit
   status comes from that count at the end. The do/while makes the macro a single statement, so it
   can stand in an unbraced if. */
#define CHECK(condition, ...)                         \
    do {                                              \
        if (!(condition)) {                           \
            printf("FAIL %s:%d: ", __FILE__, __LINE__); \
            printf(__VA_ARGS__);                      \
            printf("\n");                             \
            ++failures;                               \
        }                                             \
    } while (0)

/* What a decode found: presses and messages, as text, one per line. */
typedef struct {
    /* Always ends in a zero byte once cleared with memset, so two results can be compared with
       strcmp. */
    char text[16384];
    size_t length;
} found;

static void add(found *f, const char *line) {
    size_t n = strlen(line);
    /* The strict comparison leaves room for the terminator: with length 16380 and a line of 3,
       16383 is below 16384 and the 4 bytes copied end exactly at the array's end. A line that
       doesn't fit is left out whole. */
    if (f->length + n < sizeof f->text) {
        memcpy(f->text + f->length, line, n + 1);
        f->length += n;
    }
}

/* The key has to stay the first character of the line, as same_records() reads the keys from
   there. Nine decimals make the text comparison strict about times too. */
static void on_press(void *user, const zerbafon_press *p) {
    char line[128];
    snprintf(line, sizeof line, "%c %.9f %.9f %llu %llu\n", p->key, p->start, p->end,
             (unsigned long long)p->first_block, (unsigned long long)p->block_count);
    add(user, line);
}

/* Turns a counted field, which need not end in a zero byte, into a string. A NULL field becomes
   "-", so it differs in the text from a field that is there but empty. */
static void field(char *out, size_t size, const char *bytes, size_t length) {
    if (!bytes) {
        snprintf(out, size, "-");
        return;
    }
    snprintf(out, size, "%.*s", (int)length, bytes);
}

/* The line begins with the standard's number, which same_records() picks up just as it does a
   press's key. The two absent flags go in as well, so a difference in them alone fails the
   comparison. */
static void on_message(void *user, const zerbafon_message *m) {
    char time[64], number[64], name[64], line[512];
    field(time, sizeof time, m->time, m->time_length);
    field(number, sizeof number, m->number, m->number_length);
    field(name, sizeof name, m->name, m->name_length);
    snprintf(line, sizeof line, "%d %.9f %d %d %s %s %s %d %d\n", m->standard, m->start, m->type, m->checksum, time,
             number, name, m->number_absent, m->name_absent);
    add(user, line);
}

/* The first channel of a 16-bit WAV file's data. */
static int16_t *read_wav(const char *path, size_t *count, uint32_t *rate) {
    FILE *file = fopen(path, "rb");
    unsigned char head[12], chunk[8];
    int16_t *samples = NULL;
    *count = 0;
    /* The 12 bytes are "RIFF", the size and "WAVE"; the chunks start right after them. */
    if (!file || fread(head, 1, 12, file) != 12) return NULL;
    while (fread(chunk, 1, 8, file) == 8) {
        /* Chunk sizes are little-endian: the bytes 40 1F 00 00 give 0x1F40, or 8000. The top byte
           is cast first because shifting it as an int could run into the sign bit. */
        uint32_t size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 | (uint32_t)chunk[7] << 24;
        if (!memcmp(chunk, "fmt ", 4)) {
            unsigned char format[16];
            if (fread(format, 1, 16, file) != 16) break;
            *rate = format[4] | format[5] << 8 | format[6] << 16 | (uint32_t)format[7] << 24;
            /* Skips what is left of the chunk after the 16 bytes read, plus the pad byte that
               follows an odd size. A chunk of 18 skips 2 more bytes, one of 16 skips none. */
            fseek(file, (long)(size - 16 + (size & 1)), SEEK_CUR);
        } else if (!memcmp(chunk, "data", 4)) {
            /* The 2 extra bytes keep the request above zero for an empty data chunk, so NULL
               doesn't come to mean "no samples" here. The samples are read straight into int16_t,
               which needs a little-endian host. */
            samples = malloc(size + 2);
            *count = fread(samples, 2, size / 2, file);
            /* Nothing after the data is needed. The rate must therefore have been set by a format
               chunk before it, which is the order WAV files keep. */
            break;
        } else {
            /* Other chunks may stand before the data; each is passed over with its pad byte, so a
               size of 5 moves on by 6. */
            fseek(file, (long)(size + (size & 1)), SEEK_CUR);
        }
    }
    fclose(file);
    return samples;
}

/* The signal under test, set by load() and only read by the tests. The worker threads share it
   without a lock, so it must not be reloaded while they run. */
static const int16_t *signal_samples;
static size_t signal_count;
static uint32_t signal_rate;
static const char *signal_path;

/* Feeds the signal in pieces of `piece` samples (0: pieces of random length),
 * as int16 or as float, taking records by callback or by polling. */
static void receive(const char *detector, size_t piece, int as_float, int poll, unsigned seed, found *out) {
    zerbafon_callbacks callbacks = {on_press, on_message, out};
    zerbafon_receiver *r = NULL;
    /* Cleared on each call, so a result that is used again holds just the latest run. */
    memset(out, 0, sizeof *out);
    /* Without callbacks the receiver keeps its records until they are asked for, which is what the
       polling runs test. */
    int status = zerbafon_open(detector, signal_rate, poll ? NULL : &callbacks, &r);
    CHECK(status == ZERBAFON_OK && r, "open %s: %s", detector, zerbafon_strerror(status));
    if (!r) return;
    float *floats = as_float ? malloc(signal_count * sizeof *floats) : NULL;
    /* Dividing by 32768 loses nothing, as an int16 fits a float's 24-bit significand: -32768
       becomes -1.0 and 16384 becomes 0.5. The float runs can therefore be held to the same text as
       the int16 ones. */
    for (size_t k = 0; as_float && k < signal_count; ++k) floats[k] = signal_samples[k] / 32768.0f;
    for (size_t at = 0; at < signal_count;) {
        /* Random pieces are 1 to 3000 samples long. rand_r keeps its state in this call's own
           seed, so threads don't disturb each other and the same seed cuts the signal the same way
           again. */
        size_t n = piece ? piece : 1 + (size_t)(rand_r(&seed) % 3000);
        /* The last piece is cut to what remains: 10000 samples in pieces of 4096 go in as 4096,
           4096 and 1808. */
        if (n > signal_count - at) n = signal_count - at;
        status = as_float ? zerbafon_feed_float(r, floats + at, n) : zerbafon_feed_int16(r, signal_samples + at, n);
        CHECK(status == ZERBAFON_OK, "feed: %s", zerbafon_strerror(status));
        at += n;
        zerbafon_press press;
        zerbafon_message message;
        while (poll && zerbafon_next_press(r, &press) == 1) on_press(out, &press);
        while (poll && zerbafon_next_message(r, &message) == 1) on_message(out, &message);
    }
    /* A record still open at the end of the signal can only come out now, so the comparison with
       the file decode has to wait for this call. */
    CHECK(zerbafon_finish(r) == ZERBAFON_OK, "finish");
    /* This last drain runs in callback mode too. A record that was both called back and queued
       would then be added twice and show up as a difference. */
    zerbafon_press press;
    zerbafon_message message;
    while (zerbafon_next_press(r, &press) == 1) on_press(out, &press);
    while (zerbafon_next_message(r, &message) == 1) on_message(out, &message);
    /* Takes the pointer's address so that it can set it to NULL; misuse() relies on this to try
       calls after the close. */
    zerbafon_close(&r);
    CHECK(r == NULL, "close leaves the pointer NULL");
    free(floats);
}

static void decode_file(const char *detector, found *out) {
    /* The same two callbacks as in receive(), so both ways of decoding write their records in the
       same format and the texts can be compared byte for byte. */
    zerbafon_callbacks callbacks = {on_press, on_message, out};
    zerbafon_file_info info;
    memset(out, 0, sizeof *out);
    int status = zerbafon_decode_file(signal_path, detector, &callbacks, &info);
    CHECK(status == ZERBAFON_OK, "decode %s %s: %s", signal_path, detector, zerbafon_strerror(status));
    CHECK(info.sample_rate == signal_rate, "sample rate %u", info.sample_rate);
}

/* Every way of feeding gives what the file decode gives. */
static void same_records(const char *detector, const char *keys) {
    /* The file decode is the reference; each way of feeding is then held against its text. */
    found file, fed;
    decode_file(detector, &file);
    CHECK(file.length > 0, "%s: %s has records", detector, signal_path);
    {
        char got[64] = "";
        size_t n = 0;
        /* Collects the first character of each line, so lines starting "1 " and "2 " give "12".
           Each record ends in a newline, which strchr needs to find; the bound keeps the last
           element of got for the terminator. */
        for (const char *line = file.text; *line && n + 1 < sizeof got; line = strchr(line, '\n') + 1)
            got[n++] = line[0];
        got[n] = 0;
        CHECK(strcmp(got, keys) == 0, "%s: keys %s, not %s", detector, got, keys);
    }
    /* Columns are the piece length, float or int16, and polling or callbacks. The lengths are the
       whole signal at once, single samples, random pieces (0), and 4096 and 4097, which put the
       cuts in different places. Results must not depend on where a cut falls. */
    const struct {
        size_t piece;
        int as_float, poll;
    } ways[] = {{signal_count, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 0}, {4096, 1, 1}, {4097, 0, 0}};
    for (size_t w = 0; w < sizeof ways / sizeof ways[0]; ++w) {
        /* The row's index is also the seed, so a failure with random pieces comes back the same on
           the next run. */
        receive(detector, ways[w].piece, ways[w].as_float, ways[w].poll, (unsigned)w, &fed);
        CHECK(strcmp(fed.text, file.text) == 0, "%s, pieces of %zu%s%s:\n%s\nnot as the file:\n%s", detector,
              ways[w].piece, ways[w].as_float ? ", float" : "", ways[w].poll ? ", polled" : "", fed.text, file.text);
    }
}

enum { THREADS = 12 };

typedef struct {
    const char *detector;
    unsigned seed;
    found result;
} work;

static void *run_work(void *arg) {
    work *w = arg;
    /* Opens, feeds and closes a receiver three times, so some start and end while others are in
       mid-signal. Bit 0 of the seed picks float and bit 1 polling. receive() clears the result
       each time, so threads() compares what the last round left. */
    for (int round = 0; round < 3; ++round) receive(w->detector, 0, (int)(w->seed & 1), (int)(w->seed & 2), w->seed, &w->result);
    return NULL;
}

/* One receiver per thread, all at once, each as on one thread. */
static void threads(const char *detector) {
    found single;
    /* The reference is made before any thread starts: the whole signal in one piece, as int16,
       with callbacks. */
    receive(detector, signal_count, 0, 0, 0, &single);
    /* Twelve results of over 16 KB each come to nearly 200 KB, held here in static storage instead
       of on the stack. */
    static work works[THREADS];
    pthread_t ids[THREADS];
    for (int t = 0; t < THREADS; ++t) {
        works[t].detector = detector;
        /* Seeds run from 1 to 12, so each of the four mixes of float or int16 with polling or
           callbacks falls to three threads. Seed 1 is float with callbacks, 2 is int16 polled, 3
           is float polled and 4 is int16 with callbacks. */
        works[t].seed = (unsigned)t + 1;
        CHECK(pthread_create(&ids[t], NULL, run_work, &works[t]) == 0, "thread %d", t);
    }
    for (int t = 0; t < THREADS; ++t) {
        /* A result may be read only once its thread has ended, so the join comes before the
           comparison. */
        pthread_join(ids[t], NULL);
        CHECK(strcmp(works[t].result.text, single.text) == 0, "%s on thread %d:\n%s\nnot\n%s", detector, t,
              works[t].result.text, single.text);
    }
}

static void misuse(void) {
    zerbafon_receiver *r = (zerbafon_receiver *)&failures; /* overwritten with NULL on failure */
    int16_t sample = 0;
    float value = 0;
    zerbafon_press press;
    zerbafon_message message;
    /* Names are matched exactly, so "Q24" is refused although "q24" is a detector. Rates are
       refused at both ends, and how low a rate may go differs by detector, hence the separate
       rows. */
    const struct {
        const char *detector;
        uint32_t rate;
        int status;
    } opens[] = {
        {NULL, 8000, ZERBAFON_ERROR_DETECTOR},   {"", 8000, ZERBAFON_ERROR_DETECTOR},
        {"Q24", 8000, ZERBAFON_ERROR_DETECTOR},  {"grid", 0, ZERBAFON_ERROR_RATE},
        {"q24", 0, ZERBAFON_ERROR_RATE},         {"clip", 0, ZERBAFON_ERROR_RATE},
        {"q24", 3999, ZERBAFON_ERROR_RATE},      {"clip", 5999, ZERBAFON_ERROR_RATE},
        {"grid", 0xFFFFFFFFu, ZERBAFON_ERROR_RATE}, {"q24", 0xFFFFFFFFu, ZERBAFON_ERROR_RATE},
        {"clip", 0x80000000u, ZERBAFON_ERROR_RATE},
    };
    for (size_t k = 0; k < sizeof opens / sizeof opens[0]; ++k) {
        /* Set to a non-NULL address before each open, so a NULL afterwards must come from this
           very call. The address is never used as a receiver. */
        r = (zerbafon_receiver *)&failures;
        int status = zerbafon_open(opens[k].detector, opens[k].rate, NULL, &r);
        CHECK(status == opens[k].status && r == NULL, "open %s at %u: %d", opens[k].detector ? opens[k].detector : "NULL",
              opens[k].rate, status);
    }
    CHECK(zerbafon_open("q24", 8000, NULL, NULL) == ZERBAFON_ERROR_ARGUMENT, "open into NULL");
    CHECK(zerbafon_feed_int16(NULL, &sample, 1) == ZERBAFON_ERROR_ARGUMENT, "feed NULL");
    CHECK(zerbafon_feed_float(NULL, &value, 1) == ZERBAFON_ERROR_ARGUMENT, "feed NULL");
    CHECK(zerbafon_finish(NULL) == ZERBAFON_ERROR_ARGUMENT, "finish NULL");
    CHECK(zerbafon_next_press(NULL, &press) == ZERBAFON_ERROR_ARGUMENT, "next press NULL");
    CHECK(zerbafon_next_message(NULL, &message) == ZERBAFON_ERROR_ARGUMENT, "next message NULL");
    /* There is no status to check; getting past this line is the test. */
    zerbafon_close(NULL);

    const char *detectors[] = {"grid", "q24", "clip"};
    for (int d = 0; d < 3; ++d) {
        CHECK(zerbafon_open(detectors[d], 8000, NULL, &r) == ZERBAFON_OK, "open %s", detectors[d]);
        CHECK(zerbafon_feed_int16(r, NULL, 1) == ZERBAFON_ERROR_ARGUMENT, "feed NULL samples");
        /* A NULL sample pointer is an error only when there are samples to read, so a count of 0
           passes where the count of 1 above does not. */
        CHECK(zerbafon_feed_float(r, NULL, 0) == ZERBAFON_OK, "feed nothing");
        CHECK(zerbafon_next_press(r, NULL) == ZERBAFON_ERROR_ARGUMENT, "next press into NULL");
        /* Polling has three kinds of result: 1 with a record, 0 when there is none yet, and an
           error for a bad argument. A loop that polls should therefore test for 1, as receive()
           does. */
        CHECK(zerbafon_next_press(r, &press) == 0, "no press yet");
        CHECK(zerbafon_next_message(r, &message) == 0, "no message yet");
        /* A second finish is accepted and must not report an error, while feeding after it has a
           status of its own. */
        CHECK(zerbafon_finish(r) == ZERBAFON_OK && zerbafon_finish(r) == ZERBAFON_OK, "finish twice");
        CHECK(zerbafon_feed_int16(r, &sample, 1) == ZERBAFON_ERROR_FINISHED, "feed after finish");
        CHECK(zerbafon_feed_float(r, &value, 1) == ZERBAFON_ERROR_FINISHED, "feed after finish");
        zerbafon_close(&r);
        CHECK(r == NULL, "closed");
        /* The close set r to NULL, so these calls test the NULL check and touch no freed receiver. */
        CHECK(zerbafon_feed_int16(r, &sample, 1) == ZERBAFON_ERROR_ARGUMENT, "feed after close");
        CHECK(zerbafon_finish(r) == ZERBAFON_ERROR_ARGUMENT, "finish after close");
        /* Closing again through a pointer that is already NULL must do nothing. */
        zerbafon_close(&r);
    }

    /* Floats that are not samples are taken as the reader takes them. */
    CHECK(zerbafon_open("q24", 8000, NULL, &r) == ZERBAFON_OK, "open");
    /* Not-a-number, the infinities and values far outside -1 to 1 must all be accepted; only the
       status is checked. The count of 7 in the call has to follow this array's length. */
    float odd[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 1.0f, -1.0f};
    CHECK(zerbafon_feed_float(r, odd, 7) == ZERBAFON_OK, "odd floats");
    zerbafon_close(&r);

    /* A directory counts as a file that cannot be opened. The rows with /etc/hostname need a
       machine where that file exists and holds plain text, as do the message checks further down. */
    const struct {
        const char *path, *detector;
        int status;
    } files[] = {
        {NULL, "q24", ZERBAFON_ERROR_ARGUMENT},
        {"/nonexistent/x.wav", "q24", ZERBAFON_ERROR_CANNOT_OPEN},
        {"/", "grid", ZERBAFON_ERROR_CANNOT_OPEN},
        {"/etc/hostname", "clip", ZERBAFON_ERROR_NO_RIFF},
        {signal_path, "dtmf", ZERBAFON_ERROR_DETECTOR},
        {signal_path, NULL, ZERBAFON_ERROR_DETECTOR},
    };
    for (size_t k = 0; k < sizeof files / sizeof files[0]; ++k) {
        int status = zerbafon_decode_file(files[k].path, files[k].detector, NULL, NULL);
        CHECK(status == files[k].status, "decode %s: %d", files[k].path ? files[k].path : "NULL", status);
    }
    /* Both the callbacks and the info may be NULL; the status alone then tells how the decode
       went. */
    CHECK(zerbafon_decode_file(signal_path, "q24", NULL, NULL) == ZERBAFON_OK, "decode without callbacks");

    /* The command line's messages, with and without the name. */
    zerbafon_file_info info;
    char said[256];
    int status = zerbafon_decode_file("/nonexistent/x.wav", "q24", NULL, &info);
    /* The length returned leaves out the terminator, as strlen does. */
    size_t length = zerbafon_file_message("/nonexistent/x.wav", status, &info, said, sizeof said);
    CHECK(strcmp(said, "/nonexistent/x.wav: Cannot open WAV file: No such file or directory") == 0 &&
              length == strlen(said), "%s", said);
    status = zerbafon_decode_file("/etc/hostname", "grid", NULL, &info);
    CHECK(info.format && strcmp(info.format, "text") == 0, "the format found");
    /* Without a name the message starts at its own first word. The format found is part of this
       text, so info has to come from the decode that gave the status. */
    zerbafon_file_message(NULL, status, &info, said, sizeof said);
    CHECK(strcmp(said, "is a text file, not WAV") == 0, "%s", said);
    /* Works like snprintf: the return is the full length, 25 here, even when the buffer is too
       small. A size of 4 holds "x i" and the terminator. */
    CHECK(zerbafon_file_message("x", status, &info, said, 4) == strlen("x is a text file, not WAV") &&
              strcmp(said, "x i") == 0, "cut to the buffer: %s", said);
    /* With no buffer the call only measures, so a caller can allocate the length plus 1 and call
       again. */
    CHECK(zerbafon_file_message("x", status, &info, NULL, 0) > 0, "the length alone");
    /* Info may be NULL as well when the status alone settles the text. */
    zerbafon_file_message(NULL, ZERBAFON_ERROR_NO_DATA, NULL, said, sizeof said);
    CHECK(strcmp(said, "Cannot find data chunk") == 0, "%s", said);
    CHECK(strcmp(zerbafon_strerror(ZERBAFON_ERROR_NO_RIFF), "Cannot find RIFF chunk") == 0, "the reader's text");
    CHECK(strcmp(zerbafon_strerror(12345), "Unknown error") == 0, "unknown");
    /* Compares the version compiled in from the header with the one the library reports, so a
       header and library that don't match are noticed. */
    CHECK(strcmp(zerbafon_version(), ZERBAFON_VERSION_STRING) == 0, "version");
}

/* zerbafon_decode_file_with's own errors, and those of the file it is given. */
static void file_options_misuse(void) {
    /* Two limits meet here: a frame of at most 65535 bytes and 134217728 bytes (128 MiB) a second.
       2048 frames of 65534 bytes make 134213632, which passes, and 2049 make 134279166, which
       doesn't. For f32le, 33554432 times 4 is exactly the limit and passes. Channels count from 0,
       so a two-channel input has 0 and 1. */
    const struct {
        const char *encoding;
        uint32_t rate, channels, channel;
        const char *path;
        int status;
    } cases[] = {
        {"s24le", 8000, 1, 0, signal_path, ZERBAFON_ERROR_LAYOUT},
        {"S16LE", 8000, 1, 0, signal_path, ZERBAFON_ERROR_LAYOUT},
        {"s16le", 0, 1, 0, signal_path, ZERBAFON_ERROR_LAYOUT},
        {"s16le", 8000, 32768, 0, signal_path, ZERBAFON_ERROR_LAYOUT}, /* a frame of more than 65535 bytes */
        {"s16le", 2048, 32767, 0, signal_path, ZERBAFON_OK},           /* 65534-byte frames: 2048 a second at most */
        {"s16le", 2049, 32767, 0, signal_path, ZERBAFON_ERROR_LAYOUT},
        {"f32le", 33554433, 1, 0, signal_path, ZERBAFON_ERROR_LAYOUT}, /* beyond 128 MiB a second */
        {"f32le", 33554432, 1, 0, signal_path, ZERBAFON_OK},
        {"u8", 67108865, 2, 0, signal_path, ZERBAFON_ERROR_LAYOUT}, /* 2-byte frames: 64 Mi a second at most */
        {NULL, 8000, 0, 0, signal_path, ZERBAFON_ERROR_LAYOUT},         /* a rate without an encoding */
        {NULL, 0, 2, 0, signal_path, ZERBAFON_ERROR_LAYOUT},
        {NULL, 0, 1, 0, signal_path, ZERBAFON_OK},
        {"s16le", 8000, 0, 0, signal_path, ZERBAFON_OK},                /* channels 0 as 1 */
        {NULL, 0, 0, 1, signal_path, ZERBAFON_ERROR_CHANNEL},           /* the WAV file is mono */
        {"s16le", 8000, 2, 2, signal_path, ZERBAFON_ERROR_CHANNEL},
        {"s16le", 8000, 2, 1, signal_path, ZERBAFON_OK},
        {"u8", 8000, 1, 0, "/nonexistent/x.raw", ZERBAFON_ERROR_CANNOT_OPEN},
        {"u8", 8000, 1, 5, "/nonexistent/x.raw", ZERBAFON_ERROR_CANNOT_OPEN}, /* opened first, as the command line does */
        {"u8", 8000, 1, 0, NULL, ZERBAFON_ERROR_ARGUMENT},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        /* Filled by position, so the order must stay encoding, rate, channels, channel as the
           structure declares them. */
        zerbafon_file_options options = {cases[k].encoding, cases[k].rate, cases[k].channels, cases[k].channel};
        int status = zerbafon_decode_file_with(cases[k].path, "q24", &options, NULL, NULL);
        CHECK(status == cases[k].status, "case %zu (%s at %u, %u channels, channel %u): %d, not %d", k,
              cases[k].encoding ? cases[k].encoding : "NULL", cases[k].rate, cases[k].channels, cases[k].channel,
              status, cases[k].status);
    }
    /* Asks for the second channel of a mono file, to get the channel error's text. */
    zerbafon_file_options second = {NULL, 0, 0, 1};
    zerbafon_file_info info;
    char said[256];
    int status = zerbafon_decode_file_with(signal_path, "clip", &second, NULL, &info);
    zerbafon_file_message("x.wav", status, &info, said, sizeof said);
    CHECK(strcmp(said, "x.wav: No such channel in the input") == 0, "%s", said);
    CHECK(strcmp(zerbafon_strerror(ZERBAFON_ERROR_LAYOUT), "Unknown encoding, or a rate or channel count it cannot have") == 0,
          "%s", zerbafon_strerror(ZERBAFON_ERROR_LAYOUT));
    /* The detector name and the channel are both wrong here, and the status shows that the name is
       checked first. */
    CHECK(zerbafon_decode_file_with(signal_path, "dtmf", &second, NULL, NULL) == ZERBAFON_ERROR_DETECTOR, "detector first");
}

/* A line for each record, as library_test.sh writes zerbafon-decode --json's. */
static void print_press(void *user, const zerbafon_press *p) {
    (void)user;
    /* Six decimals, not the nine of on_press(), because these lines are compared with those the
       script makes from the command line's JSON. A change of format has to be made in both places. */
    printf("%c %.6f %.6f %llu %llu\n", p->key, p->start, p->end, (unsigned long long)p->first_block,
           (unsigned long long)p->block_count);
}

static void print_message(void *user, const zerbafon_message *m) {
    char time[64], number[64], name[64];
    (void)user;
    field(time, sizeof time, m->time, m->time_length);
    field(number, sizeof number, m->number, m->number_length);
    field(name, sizeof name, m->name, m->name_length);
    /* Leaves out the two absent flags that on_message() writes; a missing field still shows as
       "-". */
    printf("%d %.6f %d %d %s %s %s\n", m->standard, m->start, m->type, m->checksum, time, number, name);
}

static int print_records(int argc, char **argv) {
    /* All zero and NULL means a file with its own header, first channel, which is what the short
       form of --print uses. */
    zerbafon_file_options options = {NULL, 0, 0, 0};
    if (argc == 8) {
        /* "-" passes no encoding, so a file with a header can still have a channel chosen: "- 0 0
           1" decodes its second channel. */
        options.encoding = strcmp(argv[4], "-") == 0 ? NULL : argv[4];
        options.rate = (uint32_t)strtoul(argv[5], NULL, 10);
        options.channels = (uint32_t)strtoul(argv[6], NULL, 10);
        options.channel = (uint32_t)strtoul(argv[7], NULL, 10);
    }
    zerbafon_callbacks callbacks = {print_press, print_message, NULL};
    zerbafon_file_info info;
    int status = zerbafon_decode_file_with(argv[3], argv[2], &options, &callbacks, &info);
    if (status != ZERBAFON_OK) {
        char said[512];
        zerbafon_file_message(argv[3], status, &info, said, sizeof said);
        /* The records decoded before the failure are already printed, so this line comes after
           them. */
        printf("error: %s\n", said);
    }
    /* Success even when the decode failed: the failure is part of the output, for the script to
       compare. */
    return 0;
}

/* A read that fails: ZERBAFON_ERROR_READ, its texts, and the records before it. */
static int read_failure(const char *detector, const char *whole, const char *cut) {
    found all, before;
    /* Two sets of callbacks that differ only in where they write, so the whole file's records and
       the cut one's stay apart. */
    zerbafon_callbacks into_all = {on_press, on_message, &all}, into_before = {on_press, on_message, &before};
    zerbafon_file_info info;
    memset(&all, 0, sizeof all);
    memset(&before, 0, sizeof before);
    CHECK(zerbafon_decode_file(whole, detector, &into_all, NULL) == ZERBAFON_OK, "%s decodes", whole);
    int status = zerbafon_decode_file(cut, detector, &into_before, &info);
    CHECK(status == ZERBAFON_ERROR_READ, "%s %s: %d", cut, detector, status);
    /* The system's error number is handed through, and the rate is known because the header was
       read before the failure. */
    CHECK(info.system_error == EIO && info.sample_rate > 0, "error %d, rate %u", info.system_error, info.sample_rate);
    CHECK(strcmp(zerbafon_strerror(status), "Cannot read the input") == 0, "%s", zerbafon_strerror(status));
    char said[512], wanted[512];
    zerbafon_file_message(cut, status, &info, said, sizeof said);
    /* The system's own wording follows the library's text after a colon, as it does for a file
       that cannot be opened. */
    snprintf(wanted, sizeof wanted, "%s: Cannot read the input: Input/output error", cut);
    CHECK(strcmp(said, wanted) == 0, "%s", said);
    /* The records up to the failure, each whole: the whole file's first ones. */
    CHECK(before.length > 0 && before.length < all.length && memcmp(before.text, all.text, before.length) == 0,
          "%s: before the failure\n%s\nnot the first of\n%s", detector, before.text, all.text);
    printf("%s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}

/* A file FFmpeg decodes part way: ZERBAFON_ERROR_DAMAGED, its texts, and the
 * records decoded (printed, for library_test.sh to hold against the command line's). */
static int damaged(const char *detector, const char *path) {
    zerbafon_callbacks callbacks = {print_press, print_message, NULL};
    zerbafon_file_info info;
    int status = zerbafon_decode_file(path, detector, &callbacks, &info);
    CHECK(status == ZERBAFON_ERROR_DAMAGED, "%s %s: %d, %s", path, detector, status, zerbafon_strerror(status));
    /* The fault lies in the data and not in a system call, so the error number is 0 and the
       message below ends without a system reason. */
    CHECK(info.system_error == 0 && info.sample_rate > 0, "error %d, rate %u", info.system_error, info.sample_rate);
    CHECK(strcmp(zerbafon_strerror(ZERBAFON_ERROR_DAMAGED), "The input is damaged") == 0, "%s",
          zerbafon_strerror(ZERBAFON_ERROR_DAMAGED));
    char said[512], wanted[512];
    size_t length = zerbafon_file_message(path, status, &info, said, sizeof said);
    snprintf(wanted, sizeof wanted, "%s: The input is damaged", path);
    CHECK(strcmp(said, wanted) == 0 && length == strlen(said), "%s", said);
    zerbafon_file_message(NULL, status, &info, said, sizeof said);
    CHECK(strcmp(said, "The input is damaged") == 0, "without the name: %s", said);
    /* No "passed" line is printed here: while the checks hold, the output is the records alone,
       which the script can compare as they are. */
    return failures ? 1 : 0;
}

static int load(const char *path) {
    static int16_t *held;
    /* Frees the previous file's samples, so signal_samples is valid only until the next load. The
       first time held is NULL, which free accepts. */
    free(held);
    held = read_wav(path, &signal_count, &signal_rate);
    signal_samples = held;
    signal_path = path;
    CHECK(held && signal_count > 0, "cannot read %s", path);
    /* On 0 main() skips this file's tests; the failed check above has already been counted, so the
       run still ends as failed. */
    return held != NULL;
}

int main(int argc, char **argv) {
    /* The modes with an option are told apart before the plain form, whose argument count is
       tested last. */
    if (argc >= 4 && strcmp(argv[1], "--print") == 0 && (argc == 4 || argc == 8)) return print_records(argc, argv);
    if (argc == 5 && strcmp(argv[1], "--read-failure") == 0) return read_failure(argv[2], argv[3], argv[4]);
    if (argc == 4 && strcmp(argv[1], "--damaged") == 0) return damaged(argv[2], argv[3]);
    if (argc != 3) {
        fprintf(stderr, "usage: library_test KEYS.wav CLIP.wav\n"
                        "       library_test --print DETECTOR PATH [ENCODING RATE CHANNELS CHANNEL]\n"
                        "       library_test --read-failure DETECTOR WHOLE CUT\n"
                        "       library_test --damaged DETECTOR PATH\n");
        /* 2 marks a wrong call, apart from the 1 of failed checks. */
        return 2;
    }
    if (load(argv[1])) {
        /* The expected keys in the order they are pressed in KEYS.wav. The two detectors differ on
           the same file: grid is not expected to report A to D. */
        same_records("grid", "123456789*0#");
        same_records("q24", "123456789*0#ABCD");
        threads("grid");
        threads("q24");
    }
    if (load(argv[2])) {
        /* Each digit is one message's standard, the first character of its line, in the order the
           messages stand in CLIP.wav. */
        same_records("clip", "201"); /* DTMF, Bell 202, V.23 */
        threads("clip");
        /* Run while CLIP.wav is loaded, as both misuse tests decode signal_path and count on a
           mono file there. */
        misuse();
        file_options_misuse();
    }
    printf("%s\n", failures ? "FAILED" : "passed");
    return failures ? 1 : 0;
}

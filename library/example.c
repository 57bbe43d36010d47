/* Prints the key presses of a WAV file, or of 8 kHz 16-bit samples on standard input. */
#include <stdio.h>
#include <zerbafon.h>

static void on_press(void *user, const zerbafon_press *press) {
    (void)user;
    /* The format takes the key as one character and both times to three decimals. */
    printf("%c %.3f %.3f\n", press->key, press->start, press->end);
}

int main(int argc, char **argv) {
    zerbafon_callbacks callbacks = {on_press, NULL, NULL};
    if (argc > 1) {
        int status = zerbafon_decode_file(argv[1], "q24", &callbacks, NULL);
        if (status != ZERBAFON_OK) fprintf(stderr, "%s: %s\n", argv[1], zerbafon_strerror(status));
        return status == ZERBAFON_OK ? 0 : 1;
    }
    zerbafon_receiver *receiver;
    int status = zerbafon_open("q24", 8000, &callbacks, &receiver);
    /* At 8000 samples a second, 800 samples are a tenth of a second. */
    int16_t samples[800];
    size_t count;
    /* The status is tested before reading, so a failed feed consumes no more input. A short last
       read is fed with its own count. */
    while (status == ZERBAFON_OK && (count = fread(samples, 2, 800, stdin)) > 0)
        status = zerbafon_feed_int16(receiver, samples, count);
    /* Reached only when each feed succeeded; otherwise the first error is kept for the message and
       exit code below. */
    if (status == ZERBAFON_OK) status = zerbafon_finish(receiver);
    if (status != ZERBAFON_OK) fprintf(stderr, "%s\n", zerbafon_strerror(status));
    zerbafon_close(&receiver);
    return status == ZERBAFON_OK ? 0 : 1;
}

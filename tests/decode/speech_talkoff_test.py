#!/usr/bin/env python3
"""Talk-off: speech must give no key press.

Speech is made here with espeak-ng from texts of our own, in several voices and
languages at several pitches and speeds, joined with pauses into one WAV file of
more than ten minutes (espeak-ng writes 22050 Hz 16-bit mono), and decoded with
the q24 detector; any press fails the test.

usage: speech_talkoff_test.py --decoder EXE --work DIR [--emulator CMD] [--minutes N]
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
import wave

TEXTS = {
    "en": (
        "The engineer checked the line twice before she called the exchange again. "
        "Nobody answered, so she wrote down the time, the number and the weather outside. "
        "On Tuesday morning the old cable under the bridge was finally replaced, and the noise went away. "
        "Please leave your message after the signal; we will call you back as soon as we can. "
        "Seven boats sailed past the harbour wall while the children counted the seagulls. "
        "My grandmother kept her recipes in a tin box, and every card smelled of cinnamon and smoke. "
        "If the recording starts too late, the first words are lost and nobody can repeat them. "
        "Oh, really? I thought you said nine, not five. Well, never mind, we can fix it tomorrow. "
        "Humming a long, slow tune, the baker rolled the dough and waited for the oven to warm up. "
        "Eeee, ooooh, aaaah, mmmm: singers warm their voices like this before the concert begins."
    ),
    "de": (
        "Der Techniker prüfte die Leitung noch einmal, bevor er die Zentrale anrief. "
        "Am Montag regnete es den ganzen Tag, und der Zug nach Hamburg hatte eine Stunde Verspätung. "
        "Bitte sprechen Sie nach dem Signalton; wir rufen so bald wie möglich zurück. "
        "Die Kinder sangen ein langes Lied, und die Großmutter summte leise mit. "
        "Wer zu spät kommt, findet keinen Platz mehr im Saal und muss draußen warten. "
        "Neunundneunzig Luftballons stiegen über dem Marktplatz in den blauen Himmel."
    ),
    "fr": (
        "Le technicien a vérifié la ligne avant d'appeler le central une deuxième fois. "
        "Il pleuvait sur la ville, et les passants couraient sous les arcades du vieux marché. "
        "Veuillez laisser votre message après le signal sonore, nous vous rappellerons bientôt. "
        "La boulangère chantait doucement en rangeant les croissants dans la vitrine. "
        "Au bord du lac, trois pêcheurs attendaient patiemment que le soleil se lève."
    ),
    "es": (
        "El técnico revisó la línea antes de llamar otra vez a la central telefónica. "
        "Por la tarde el viento movía las palmeras y las olas golpeaban el muelle. "
        "Deje su mensaje después de la señal y le devolveremos la llamada lo antes posible. "
        "Mi abuela cantaba canciones antiguas mientras preparaba la cena para todos. "
        "Ocho gatos dormían al sol en el tejado de la vieja estación de tren."
    ),
    "it": (
        "Il tecnico ha controllato la linea prima di richiamare la centrale. "
        "La mattina il mercato era pieno di voci, di colori e di profumo di pane. "
        "Lasciate un messaggio dopo il segnale, vi richiameremo al più presto. "
        "Il nonno fischiettava una vecchia canzone mentre riparava la bicicletta."
    ),
    "nl": (
        "De monteur controleerde de lijn voordat hij de centrale opnieuw belde. "
        "Op zaterdag fietsten we langs de dijk, en de wind blies hard uit het westen. "
        "Spreek uw bericht in na de toon, dan bellen wij u zo snel mogelijk terug."
    ),
}

# voice, text, pitch (0-99), words per minute
READINGS = [
    ("en+m3", "en", 40, 160), ("en-us+f2", "en", 70, 150), ("en+m7", "en", 20, 140), ("en+f4", "en", 90, 175),
    ("de+m1", "de", 45, 150), ("de+f3", "de", 75, 165), ("fr+m2", "fr", 35, 155), ("fr+f1", "fr", 80, 145),
    ("es+m5", "es", 50, 160), ("es+f2", "es", 65, 170), ("it+m4", "it", 30, 150), ("it+f5", "it", 85, 160),
    ("nl+m6", "nl", 55, 140), ("nl+f3", "nl", 60, 155), ("en+klatt", "en", 50, 130), ("de+klatt2", "de", 40, 150),
]


def speak(voice, text, pitch, speed, path):
    result = subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", path, text],
                            capture_output=True)
    if result.returncode != 0:
        sys.exit("espeak-ng failed for %s: %r" % (voice, result.stderr))
    with wave.open(path, "rb") as w:
        return w.getframerate(), w.getsampwidth(), w.readframes(w.getnframes())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--decoder", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--minutes", type=float, default=10.0)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    pieces = []
    rate = None
    for index, (voice, language, pitch, speed) in enumerate(READINGS):
        # Sentence by sentence, each followed by a pause of 0.3 to 1.5 s.
        for number, sentence in enumerate(TEXTS[language].split(". ")):
            part = os.path.join(args.work, "part.wav")
            r, width, frames = speak(voice, sentence, pitch, speed, part)
            if rate is None:
                rate = r
            if r != rate or width != 2:
                sys.exit("espeak-ng gave %d Hz, %d bytes per sample" % (r, width))
            pieces.append(frames)
            pause = 0.3 + ((index * 7 + number * 3) % 13) / 10
            pieces.append(b"\0\0" * int(pause * rate))
    speech = b"".join(pieces)
    seconds = len(speech) / 2 / rate
    if seconds < args.minutes * 60:
        sys.exit("only %.0f s of speech" % seconds)
    path = os.path.join(args.work, "speech.wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(speech)

    command = shlex.split(args.emulator) + [args.decoder, "--detector", "q24", "--json", path]
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("decoder failed (%d): %s" % (result.returncode, result.stderr))
    presses = json.loads(result.stdout.splitlines()[0])["presses"]
    print("%.0f s of speech in %d readings: %d presses" % (seconds, len(READINGS), len(presses)))
    for press in presses:
        print("  %s at %.3f to %.3f s" % (press["key"], press["start"], press["end"]))
    return 1 if presses else 0


if __name__ == "__main__":
    sys.exit(main())

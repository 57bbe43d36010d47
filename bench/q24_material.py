#!/usr/bin/python3
"""Material for the q24 receiver's study, made here at run time (no audio is kept
in the project): speech from Festival's voices and espeak-ng, music from the
game-music packages, keys added to both at set speech-to-tone ratios, and tone
sets through speech codecs and frame loss.

Everything goes to DIR as 16-bit mono WAV files, with DIR/manifest.json:
  {"speech": [...], "music": [...], "keys": [...], "level_keys": [...], "codec": [...]}
each entry {"file", "rate", "half" ("tune" or "held"), "source", ...}; "keys",
"level_keys" and "codec" entries carry "expected": [[key, start, end, ratio_db],
...] in samples. The halves split by voice and by track, so that a figure on the
held half is not a threshold fitted to it.

Two sets of keys under speech and music:
  keys        40-100 ms, each where the carrier is active, at speech-to-tone ratios
              drawn from -10 to +10 dB (the harder set: half its keys are under
              speech stronger than the tones)
  level_keys  100 ms, each tone at -20 dBFS, added to the carrier at its own level
              anywhere along it, pauses included, one every 0.35-0.9 s; the ratio
              is then whatever the carrier's power over the key's span is (-99 dB
              for digital silence)

usage: q24_material.py DIR [--sample] [--music-only] [--jobs N]
       q24_material.py DIR --level-keys-from speech=FOLDER music=FOLDER [--jobs N]
       q24_material.py DIR --codec-seeds FIRST-LAST [--jobs N]
  --sample           a few minutes of each kind, for the test command
  --music-only       the music alone (manifest with music entries only)
  --level-keys-from  only the level_keys set, added to the speech of one material
                     folder and the music of another (read, never written);
                     each entry's "carrier" names the file it was made from
  --codec-seeds      only the codec set, its tone sets drawn with these seeds (odd
                     seeds tune, even held, as in the full material)
"""
import argparse
import glob
import hashlib
import json
import os
import random
import subprocess
import sys
import wave
import zipfile
from concurrent.futures import ThreadPoolExecutor

import numpy as np

KEYS = "123456789*0#ABCD"
LOW = [697, 770, 852, 941]
HIGH = [1209, 1336, 1477, 1633]
KEYPAD = "123A456B789C*0#D"  # rows by low tone, columns by high tone

TEXTS = {
    "en": [
        "The engineer checked the line twice before she called the exchange again.",
        "Nobody answered, so she wrote down the time, the number and the weather outside.",
        "Please call me back on oh one six two, five five nine, four eight seven three.",
        "Seven, seventeen, seventy, seven hundred and seventy seven.",
        "Margaret, Jonathan, Elizabeth and Oliver met Rosalind at the station in Aberdeen.",
        "Ooooh, aaaah, eeeee, mmmmm: the choir held the long vowels until the end.",
        "La la la, laaa, la la, sing along with me, la la laaa, oh oh oh.",
        "Humming a slow tune, the baker rolled the dough and waited for the oven.",
        "If the recording starts too late, the first words are lost for ever.",
        "Nine, five, one, three, zero, eight, two, four, six, hash, star.",
        "Row, row, row your boat, gently down the stream, merrily, merrily.",
        "Good evening, this is the night desk; the line to Dublin is busy again.",
    ],
    "it": [
        "Il tecnico ha controllato la linea prima di richiamare la centrale.",
        "Uno, due, tre, quattro, cinque, sei, sette, otto, nove, zero.",
        "Giovanni, Francesca, Lorenzo e Beatrice cantavano la canzone del mare.",
        "O sole mio, sta nfronte a te, laaa, laaa, oooh.",
        "La mattina il mercato era pieno di voci, di colori e di profumo di pane.",
        "Lasciate un messaggio dopo il segnale, vi richiameremo al piu presto.",
    ],
    "fi": [
        "Insinoori tarkisti linjan kahdesti ennen kuin soitti keskukseen.",
        "Yksi, kaksi, kolme, nelja, viisi, kuusi, seitseman, kahdeksan, yhdeksan.",
        "Aaaa, oooo, uuuu, laulu soi pitkaan jarven rannalla illalla.",
        "Matti, Liisa, Pekka ja Aino lahtivat junalla Helsinkiin.",
    ],
    "cs": [
        "Technik dvakrat zkontroloval linku a potom zavolal na ustrednu.",
        "Jedna, dva, tri, ctyri, pet, sest, sedm, osm, devet, nula.",
        "Jana, Petr, Marie a Tomas zpivali dlouhou pisen u reky.",
        "Aaaa, oooo, eeee, zpivame spolu az do rana.",
    ],
    "ca": [
        "El tecnic va revisar la linia abans de trucar una altra vegada.",
        "U, dos, tres, quatre, cinc, sis, set, vuit, nou, zero.",
        "La Maria, en Jordi i la Nuria cantaven una canco llarga.",
        "Aaaa, oooo, cantem junts fins que surti el sol.",
    ],
    "de": [
        "Der Techniker pruefte die Leitung noch einmal, bevor er die Zentrale anrief.",
        "Eins, zwei, drei, vier, fuenf, sechs, sieben, acht, neun, null.",
        "Die Kinder sangen ein langes Lied, und die Grossmutter summte leise mit.",
        "Aaaah, ooooh, la la la, so singen wir den ganzen Abend.",
    ],
    "fr": [
        "Le technicien a verifie la ligne avant d'appeler le central une deuxieme fois.",
        "Un, deux, trois, quatre, cinq, six, sept, huit, neuf, zero.",
        "La boulangere chantait doucement en rangeant les croissants dans la vitrine.",
        "Ooooh, aaaah, la la la, chantons ensemble jusqu'au matin.",
    ],
    "es": [
        "El tecnico reviso la linea antes de llamar otra vez a la central.",
        "Uno, dos, tres, cuatro, cinco, seis, siete, ocho, nueve, cero.",
        "Mi abuela cantaba canciones antiguas mientras preparaba la cena.",
        "Aaaay, ooooh, la la la, cantemos hasta el amanecer.",
    ],
}

# Festival voice, language of its text, half. Each is read as it is and shifted
# by sox in pitch and tempo, so that one voice gives several speakers.
FESTIVAL = [
    ("kal_diphone", "en", "tune"), ("ked_diphone", "en", "held"), ("cmu_us_slt_arctic_hts", "en", "held"),
    ("lp_diphone", "it", "tune"), ("pc_diphone", "it", "held"), ("suo_fi_lj_diphone", "fi", "tune"),
    ("hy_fi_mv_diphone", "fi", "held"), ("czech_dita", "cs", "held"), ("upc_ca_ona_hts", "ca", "tune"),
]
SHIFTS = [(0, 1.0), (-500, 0.9), (-250, 1.1), (250, 0.95), (500, 1.05), (800, 1.0), (-800, 0.85), (1200, 1.0)]
# espeak-ng voice, language, pitches, speeds, half.
ESPEAK = [
    ("en+m3", "en", "tune"), ("en-us+f2", "en", "held"), ("de+m1", "de", "tune"), ("de+f3", "de", "held"),
    ("fr+m2", "fr", "held"), ("fr+f1", "fr", "tune"), ("es+m5", "es", "held"), ("es+f2", "es", "tune"),
    ("it+m4", "it", "held"), ("en+klatt", "en", "held"), ("en+f4", "en", "tune"), ("en+m7", "en", "held"),
]
ESPEAK_READINGS = [(20, 130), (45, 160), (70, 150), (95, 175), (60, 110)]

MUSIC_GLOBS = ["/usr/share/games/frozen-bubble/snd/*.xm", "/usr/share/planetblupi/music/*.ogg",
               "/usr/share/hyperrogue/music/*.ogg", "/usr/share/scummvm/drascula/audio/*.ogg",
               "/usr/share/games/singularity/music/**/*.ogg", "/usr/share/games/warzone2100/music/**/*.ogg",
               "/usr/share/games/wesnoth/*/data/core/music/*.ogg"]
# Games that keep their music in a zip archive (.pk3): its .ogg members.
MUSIC_ARCHIVES = ["/usr/share/games/nexuiz/data/music.pk3", "/usr/share/games/ufoai/base/0music.pk3"]


def half_of(name):
    return "tune" if hashlib.sha1(name.encode()).digest()[0] % 2 == 0 else "held"


def run(command, **kw):
    result = subprocess.run(command, capture_output=True, **kw)
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (command[0], result.stderr.decode(errors="replace")[-400:]))
    return result


def read_wav(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getnchannels() == 1, path
        return w.getframerate(), np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768


def write_wav(path, rate, x):
    codes = np.clip(np.round(x * 32768), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(codes.tobytes())


def resample(src, dst, rate, pitch=0, tempo=1.0):
    command = ["sox", "-V1", src, "-r", str(rate), "-c", "1", "-b", "16", dst]
    if pitch:
        command += ["pitch", str(pitch)]
    if tempo != 1.0:
        command += ["tempo", "-s", str(tempo)]
    run(command)


def festival_voice(work, voice, language, sample):
    text = os.path.join(work, voice + ".txt")
    sentences = TEXTS[language][:3] if sample else TEXTS[language] * 3
    with open(text, "w") as f:
        f.write(" ".join(sentences) + "\n")
    path = os.path.join(work, voice + ".raw.wav")
    run(["text2wave", "-o", path, text, "-eval", "(voice_%s)" % voice])
    return path


def espeak_voice(work, voice, language, pitch, speed, sample):
    path = os.path.join(work, "%s_%d_%d.raw.wav" % (voice.replace("+", "_"), pitch, speed))
    sentences = TEXTS[language][:2] if sample else TEXTS[language] * 2
    run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", path, " ".join(sentences)])
    return path


def make_speech(out, pool, sample):
    work = os.path.join(out, "src")
    os.makedirs(work, exist_ok=True)
    jobs = []
    for voice, language, half in (FESTIVAL[:3] if sample else FESTIVAL):
        jobs.append((pool.submit(festival_voice, work, voice, language, sample), voice, half,
                     SHIFTS[:2] if sample else SHIFTS))
    for voice, language, half in (ESPEAK[:2] if sample else ESPEAK):
        for pitch, speed in (ESPEAK_READINGS[:1] if sample else ESPEAK_READINGS):
            jobs.append((pool.submit(espeak_voice, work, voice, language, pitch, speed, sample),
                         "%s_p%d_s%d" % (voice, pitch, speed), half, [(0, 1.0)]))
    entries = []
    conversions = []
    for future, name, half, shifts in jobs:
        try:
            src = future.result()
        except RuntimeError as e:
            print("skipped %s: %s" % (name, e), file=sys.stderr)
            continue
        for pitch, tempo in shifts:
            for rate in (8000, 44100):
                base = "speech_%s_%+d_%.2f_%d.wav" % (name.replace("+", "_"), pitch, tempo, rate)
                dst = os.path.join(out, base)
                conversions.append(pool.submit(resample, src, dst, rate, pitch, tempo))
                entries.append({"file": base, "rate": rate, "half": half, "source": name,
                                "shift": [pitch, tempo]})
    for c in conversions:
        c.result()
    return entries


def music_files(work):
    """(name, path) of each track, the name under /usr/share; archives' members are unpacked into work."""
    found = {os.path.relpath(path, "/usr/share"): path
             for pattern in MUSIC_GLOBS for path in glob.glob(pattern, recursive=True)}
    for archive in MUSIC_ARCHIVES:
        if not os.path.exists(archive):
            continue
        with zipfile.ZipFile(archive) as z:
            for member in z.namelist():
                if member.endswith(".ogg"):
                    name = os.path.join(os.path.relpath(archive, "/usr/share"), member)
                    found[name] = z.extract(member, os.path.join(work, "music", os.path.basename(archive)))
    return sorted(found.items())


def decode_music(src, dst, rate):
    run(["ffmpeg", "-v", "error", "-y", "-i", src, "-ac", "1", "-ar", str(rate), "-t", "240",
         "-c:a", "pcm_s16le", dst])


def make_music(out, pool, sample):
    tracks = music_files(os.path.join(out, "src"))
    if sample:
        tracks = tracks[::max(1, len(tracks) // 4)][:4]
    entries, jobs = [], []
    for k, (name, src) in enumerate(tracks):
        name = name.replace("/", "_")
        for rate in (8000, 44100):
            base = "music_%03d_%d.wav" % (k, rate)
            jobs.append(pool.submit(decode_music, src, os.path.join(out, base), rate))
            entries.append({"file": base, "rate": rate, "half": half_of(name), "source": name})
    kept = []
    for job, entry in zip(jobs, entries):
        try:
            job.result()
            kept.append(entry)
        except RuntimeError as e:
            print("skipped %s: %s" % (entry["source"], e), file=sys.stderr)
    return kept


def key_tone(key, n, rate, amplitude, phase_seed):
    row, column = divmod(KEYPAD.index(key), 4)
    t = np.arange(n) / rate
    rng = random.Random(phase_seed)
    return amplitude * (np.sin(2 * np.pi * LOW[row] * t + rng.uniform(0, 6.3)) +
                        np.sin(2 * np.pi * HIGH[column] * t + rng.uniform(0, 6.3)))


def add_keys(out, entry, seed):
    """Keys of 40 to 100 ms at speech-to-tone ratios of -10 to +10 dB, each where
    the carrier is active; the ratio is the carrier's power over the key's span
    over the two tones' power."""
    rate, x = read_wav(os.path.join(out, entry["file"]))
    rng = random.Random(seed)
    y = x.copy()
    expected = []
    position = int(0.3 * rate)
    while position < len(x) - rate:
        length = int(rng.uniform(0.040, 0.100) * rate)
        span = x[position:position + length]
        power = float(np.mean(span ** 2))
        if power < 10 ** (-50 / 10):
            position += int(0.05 * rate)
            continue
        ratio = rng.uniform(-10, 10)
        tone_power = power / 10 ** (ratio / 10)
        amplitude = np.sqrt(tone_power)  # each tone A^2/2, both together A^2
        if amplitude > 0.45:
            position += int(0.05 * rate)
            continue
        key = rng.choice(KEYS)
        y[position:position + length] += key_tone(key, length, rate, amplitude, rng.random())
        expected.append([key, position, position + length, round(ratio, 2)])
        position += length + int(rng.uniform(0.25, 0.6) * rate)
    base = "keys_" + entry["file"]
    write_wav(os.path.join(out, base), rate, y)
    return dict(entry, file=base, expected=expected)


LEVEL_KEY_DBFS = -20
LEVEL_KEY_SECONDS = 0.100
SILENCE_DB = -99.0


def add_level_keys(out, entry, seed, carrier_dir=None):
    """Keys of 100 ms, each tone at -20 dBFS, at random places along the whole
    carrier at its own level; each key's ratio is the carrier's power over its
    span against the two tones' power, as add_keys defines it."""
    carrier = os.path.join(carrier_dir or out, entry["file"])
    rate, x = read_wav(carrier)
    rng = random.Random(seed)
    amplitude = 10 ** (LEVEL_KEY_DBFS / 20)
    tone_power = amplitude ** 2  # each tone A^2/2
    length = int(LEVEL_KEY_SECONDS * rate)
    y = x.copy()
    expected = []
    position = int(rng.uniform(0.1, 0.5) * rate)
    while position + length < len(x) - int(0.1 * rate):
        power = float(np.mean(x[position:position + length] ** 2))
        ratio = 10 * np.log10(power / tone_power) if power > 0 else SILENCE_DB
        key = rng.choice(KEYS)
        y[position:position + length] += key_tone(key, length, rate, amplitude, rng.random())
        expected.append([key, position, position + length, round(max(ratio, SILENCE_DB), 2)])
        position += int(rng.uniform(0.35, 0.9) * rate)
    base = "level_keys_" + entry["file"]
    write_wav(os.path.join(out, base), rate, y)
    made = dict(entry, file=base, expected=expected)
    if carrier_dir:
        made["carrier"] = os.path.abspath(carrier)
    return made


def level_keys_from(out, pool, sources):
    """The level_keys set over the carriers of other material folders, each
    source "KIND=FOLDER" (KIND speech or music: that folder's entries of it)."""
    folders = {}
    for source in sources:
        kind, _, folder = source.partition("=")
        if kind not in ("speech", "music") or not folder or kind in folders:
            sys.exit("q24_material.py: --level-keys-from takes speech=FOLDER and music=FOLDER, each once")
        folders[kind] = folder
    jobs = []
    for kind, folder in folders.items():
        with open(os.path.join(folder, "manifest.json")) as f:
            entries = json.load(f).get(kind, [])
        for entry in entries:
            seed = int.from_bytes(hashlib.sha1(entry["file"].encode()).digest()[:4], "little")
            jobs.append(pool.submit(add_level_keys, out, entry, seed, folder))
    return [job.result() for job in jobs]


def tone_set(rate, level_dbfs, tone_ms, pause_ms, repeats, seed):
    rng = random.Random(seed)
    amplitude = 10 ** (level_dbfs / 20)
    tone, pause = int(tone_ms * rate / 1000), int(pause_ms * rate / 1000)
    pieces, expected, at = [np.zeros(int(0.2 * rate))], [], int(0.2 * rate)
    keys = list(KEYS) * repeats
    rng.shuffle(keys)
    for key in keys:
        pieces.append(key_tone(key, tone, rate, amplitude, rng.random()))
        expected.append([key, at, at + tone, 0])
        pieces.append(np.zeros(pause))
        at += tone + pause
    pieces.append(np.zeros(int(0.3 * rate)))
    return np.concatenate(pieces), expected


# name, command from the 8 kHz WAV to the decoded 8 kHz WAV ({i}, {o}, {t} a temporary file).
CODECS = [
    ("gsm", [["sox", "-V1", "{i}", "-r", "8000", "{t}.gsm"], ["sox", "-V1", "{t}.gsm", "-b", "16", "{o}"]]),
    ("amr-nb-4.75", [["sox", "-V1", "{i}", "-C", "0", "{t}.amr-nb"], ["sox", "-V1", "{t}.amr-nb", "-b", "16", "{o}"]]),
    ("amr-nb-12.2", [["sox", "-V1", "{i}", "-C", "7", "{t}.amr-nb"], ["sox", "-V1", "{t}.amr-nb", "-b", "16", "{o}"]]),
    ("opus-8", [["ffmpeg", "-v", "error", "-y", "-i", "{i}", "-c:a", "libopus", "-b:a", "8k", "{t}.opus"],
                ["ffmpeg", "-v", "error", "-y", "-i", "{t}.opus", "-ar", "8000", "-c:a", "pcm_s16le", "{o}"]]),
    ("opus-12", [["ffmpeg", "-v", "error", "-y", "-i", "{i}", "-c:a", "libopus", "-b:a", "12k", "{t}.opus"],
                 ["ffmpeg", "-v", "error", "-y", "-i", "{t}.opus", "-ar", "8000", "-c:a", "pcm_s16le", "{o}"]]),
    ("g726-16", [["ffmpeg", "-v", "error", "-y", "-i", "{i}", "-c:a", "adpcm_g726", "-b:a", "16k", "-f", "g726",
                  "{t}.g726"],
                 ["ffmpeg", "-v", "error", "-y", "-f", "g726", "-code_size", "2", "-sample_rate", "8000", "-i",
                  "{t}.g726", "-c:a", "pcm_s16le", "{o}"]]),
    ("speex-8", [["ffmpeg", "-v", "error", "-y", "-i", "{i}", "-c:a", "libspeex", "-b:a", "8k", "{t}.spx"],
                 ["ffmpeg", "-v", "error", "-y", "-i", "{t}.spx", "-ar", "8000", "-c:a", "pcm_s16le", "{o}"]]),
    ("mp3-16", [["ffmpeg", "-v", "error", "-y", "-i", "{i}", "-c:a", "libmp3lame", "-b:a", "16k", "{t}.mp3"],
                ["ffmpeg", "-v", "error", "-y", "-i", "{t}.mp3", "-ar", "8000", "-c:a", "pcm_s16le", "{o}"]]),
    ("mulaw-loss-5", lambda x, rate, seed: mulaw_with_loss(x, rate, seed)),
    ("mulaw-loss-5-concealed", lambda x, rate, seed: mulaw_with_loss(x, rate, seed, conceal=True)),
]


def mulaw_with_loss(x, rate, seed, conceal=False):
    """G.711 µ-law, then 5 % of its 20 ms frames lost: silence in their place, or
    with conceal, what a receiver's concealment plays there (conceal_losses)."""
    mu = 255
    y = np.sign(x) * np.log1p(mu * np.abs(np.clip(x, -1, 1))) / np.log1p(mu)
    y = np.round(y * 127) / 127
    y = np.sign(y) * np.expm1(np.abs(y) * np.log1p(mu)) / mu
    frame = rate // 50
    rng = random.Random(seed)
    lost = [start for start in range(0, len(y), frame) if rng.random() < 0.05]
    if conceal:
        return conceal_losses(y, lost, frame, rate)
    for start in lost:
        y[start:start + frame] = 0
    return y


def conceal_losses(y, lost, frame, rate):
    """Lost frames filled as G.711's packet loss concealment (Appendix I) does it:
    the last pitch period found in what was received (by autocorrelation, 5 to
    15 ms) repeated, one period for the first 10 ms of a loss, two for the next,
    then three; from 10 ms on the level falls by a fifth every 10 ms (silence
    after 60 ms); a quarter period overlapped and added where the loss starts,
    and where speech comes back a quarter period plus 4 ms for every 10 ms lost
    after the first (10 ms at most)."""
    out = y.copy()
    ms = rate // 1000
    lost = set(lost)
    start = 0
    while start < len(out):
        if start not in lost:
            start += frame
            continue
        end = start
        while end in lost:
            end += frame
        end = min(end, len(out))
        history = out[max(0, start - 48 * ms):start]
        if len(history) < 35 * ms:
            out[start:end] = 0
            start = end
            continue
        window = history[-20 * ms:]
        best, period = -np.inf, 5 * ms
        for lag in range(5 * ms, 15 * ms + 1):
            earlier = history[-20 * ms - lag:-lag]
            score = np.dot(window, earlier) / np.sqrt(np.dot(earlier, earlier) + 1e-12)
            if score > best:
                best, period = score, lag
        overlap = period // 4
        length = end - start
        tail = 10 * ms
        synthetic = np.zeros(length + overlap + tail)
        for n in range(len(synthetic)):
            t = n - overlap  # from the loss's start
            periods = 1 if t < 10 * ms else 2 if t < 20 * ms else 3
            buffer = history[-periods * period:]
            synthetic[n] = buffer[t % len(buffer)]
        gain = np.clip(1 - 0.2 * (np.arange(-overlap, length + tail) - 10 * ms) / (10 * ms), 0, 1)
        gain[np.arange(-overlap, length + tail) < 10 * ms] = 1
        synthetic *= gain
        ramp = np.linspace(0, 1, overlap, endpoint=False)
        if overlap:
            out[start - overlap:start] = out[start - overlap:start] * (1 - ramp) + synthetic[:overlap] * ramp
        out[start:end] = synthetic[overlap:overlap + length]
        back = min(overlap + 4 * ms * max(0, length // (10 * ms) - 1), 10 * ms, len(out) - end)
        if back > 0:
            ramp = np.linspace(0, 1, back, endpoint=False)
            out[end:end + back] = synthetic[overlap + length:overlap + length + back] * (1 - ramp) + out[end:end + back] * ramp
        start = end
    return out


def make_codec(out, name, steps, level, tone_ms, seed, half):
    rate = 8000
    x, expected = tone_set(rate, level, tone_ms, tone_ms, 6, seed)
    base = "codec_%s_%d_%d_%d.wav" % (name, -level, tone_ms, seed)
    src = os.path.join(out, "src", base)
    dst = os.path.join(out, base)
    if callable(steps):
        write_wav(dst, rate, steps(x, rate, seed))
    else:
        write_wav(src, rate, x)
        for step in steps:
            run([a.format(i=src, o=dst, t=src + ".c") for a in step])
        # A codec's own delay shows as an offset the study allows for.
    return {"file": base, "rate": rate, "half": half, "source": name, "level": level, "tone_ms": tone_ms,
            "expected": expected}


def make_codecs(out, pool, seeds):
    jobs = []
    for name, steps in CODECS:
        for level in (-10, -25):
            for tone_ms in (50, 100):
                for seed in seeds:
                    half = "tune" if seed % 2 else "held"
                    jobs.append(pool.submit(make_codec, out, name, steps, level, tone_ms, seed, half))
    codec = []
    for job in jobs:
        try:
            codec.append(job.result())
        except RuntimeError as e:
            print("skipped a codec case: %s" % e, file=sys.stderr)
    return codec


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("dir")
    parser.add_argument("--sample", action="store_true")
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--music-only", action="store_true")
    parser.add_argument("--level-keys-from", nargs="+", metavar="KIND=FOLDER")
    parser.add_argument("--codec-seeds", metavar="FIRST-LAST")
    args = parser.parse_args()
    os.makedirs(os.path.join(args.dir, "src"), exist_ok=True)
    with ThreadPoolExecutor(args.jobs) as pool:
        if args.level_keys_from:
            write_manifest(args.dir, {"level_keys": level_keys_from(args.dir, pool, args.level_keys_from)})
            return
        if args.codec_seeds:
            first, last = (int(n) for n in args.codec_seeds.split("-"))
            write_manifest(args.dir, {"codec": make_codecs(args.dir, pool, range(first, last + 1))})
            return
        music = make_music(args.dir, pool, args.sample)
        if args.music_only:
            write_manifest(args.dir, {"music": music})
            return
        speech = make_speech(args.dir, pool, args.sample)
        carriers = [e for e in speech + music if e["rate"] == 8000 or not args.sample]
        if args.sample:
            carriers = carriers[::2]
        keys = list(pool.map(lambda ie: add_keys(args.dir, ie[1], ie[0]), enumerate(carriers)))
        level_keys = list(pool.map(lambda ie: add_level_keys(args.dir, ie[1], 1000 + ie[0]), enumerate(carriers)))
        codec = make_codecs(args.dir, pool, [1, 2] if args.sample else [1, 2, 3, 4])
    write_manifest(args.dir, {"speech": speech, "music": music, "keys": keys, "level_keys": level_keys,
                              "codec": codec})


def write_manifest(out, manifest):
    with open(os.path.join(out, "manifest.json"), "w") as f:
        json.dump(manifest, f)
    for kind, entries in manifest.items():
        seconds = 0.0
        for e in entries:
            with wave.open(os.path.join(out, e["file"]), "rb") as w:
                seconds += w.getnframes() / w.getframerate()
        print("%-6s %4d files, %7.1f min" % (kind, len(entries), seconds / 60))


if __name__ == "__main__":
    main()

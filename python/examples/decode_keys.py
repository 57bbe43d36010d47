import sys
import wave

import numpy as np
import zerbafon

path = sys.argv[1] if len(sys.argv) > 1 else "samples/twelve-keys.wav"
print("".join(p["key"] for p in zerbafon.decode(path)))      # the q24 presses of a file
with wave.open(path) as w:                                     # or samples as they come
    samples = np.frombuffer(w.readframes(w.getnframes()), dtype=np.uint8)
receiver = zerbafon.Receiver(w.getframerate(), detector="q24")
presses = receiver.feed((samples.astype(np.float32) - 128) / 128) + receiver.finish()
print(" ".join("%s@%.3f" % (p["key"], p["start"]) for p in presses))

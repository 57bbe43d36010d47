"""DTMF key presses and caller-ID messages in audio.

    import zerbafon
    zerbafon.decode("call.wav")                     # [{"key": "5", "start": ..., "end": ...}, ...]
    zerbafon.decode("call.wav", detector="clip")    # the caller-ID messages
    receiver = zerbafon.Receiver(8000, detector="q24")
    presses = receiver.feed(samples)                # numpy int16, float32 or float64
    presses += receiver.finish()

Records are dicts with the field names of zerbafon-decode --json. A file that
cannot be decoded raises zerbafon.Error with the command line's text.
"""
from ._zerbafon import Error, Receiver, __version__, decode

__all__ = ["Error", "Receiver", "decode", "__version__"]

"""DTMF key presses and caller-ID messages in audio.

    import zerbafon
    zerbafon.decode("call.wav")                     # [{"key": "5", "start": ..., "end": ...}, ...]
    zerbafon.decode("call.wav", detector="clip")    # the caller-ID messages
    zerbafon.decode_file("call.wav")                # {"sampleRate": 8000, "detector": "q24", "presses": [...]}
    zerbafon.decode("call.ul", encoding="mulaw", rate=8000, channels=2, channel=1)  # headerless, as --raw
    receiver = zerbafon.Receiver(8000, detector="q24")
    presses = receiver.feed(samples)                # numpy int16, float32 or float64
    presses += receiver.finish()

Records are dicts with the field names of zerbafon-decode --json. A file that
cannot be decoded raises zerbafon.Error with the command line's message
("a.wav: Cannot find RIFF chunk"; the part after the name in .text, the file in
.path), a file FFmpeg decodes only in part too ("a.flac: The input is damaged");
a bad rate, detector or headerless layout raises ValueError.
"""
from ._zerbafon import Error, Receiver, __version__, decode, decode_file

__all__ = ["Error", "Receiver", "decode", "decode_file", "__version__"]

"""RIFF chunks as bytes, for the test scripts that craft WAV files."""
import struct


def chunk(tag, body):
    """A chunk: tag, size, body and the pad byte after an odd-sized body."""
    pad = b"\0" if len(body) % 2 else b""
    return tag + struct.pack("<I", len(body)) + body + pad


def riff(form, *chunks):
    """A RIFF chunk of the form type holding the chunks."""
    body = form + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body

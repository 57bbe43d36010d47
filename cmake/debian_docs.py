#!/usr/bin/env python3
"""The files Debian's policy asks of the .deb, made from the project's own:

  changelog.gz          CHANGELOG.md in the Debian changelog format
  copyright             LICENSE as a machine-readable copyright file
  zerbafon-decode.1.gz  the man page, compressed

usage: debian_docs.py --source DIR --out DIR --version V --maintainer "NAME <ADDRESS>" --date YYYY-MM-DD

CHANGELOG.md's sections are "## VERSION (YYYY-MM-DD)", or "## Unreleased", which
becomes VERSION+next dated --date. A section's text is a paragraph and "- " items
(continued by indented lines), each written as one changelog bullet."""
import argparse
import datetime
import email.utils
import gzip
import os
import re
import sys
import textwrap


def gzipped(data):
    # Highest compression and no time stamp or name in the header, as dh_compress writes.
    return gzip.compress(data, compresslevel=9, mtime=0)


def sections(changelog):
    """(heading, [entry]) for each '## ' section; an entry is an item or a paragraph, as one line."""
    result = []
    open_entry = False  # whether the next line of text continues the last entry
    for line in changelog.splitlines():
        if line.startswith("## "):
            result.append((line[3:].strip(), []))
            open_entry = False
        elif not result:
            continue
        elif not line.strip():
            open_entry = False
        elif line.startswith("- ") or not open_entry:
            result[-1][1].append(line[2:].strip() if line.startswith("- ") else line.strip())
            open_entry = True
        else:
            result[-1][1][-1] += " " + line.strip()
    return result


def debian_changelog(changelog, version, maintainer, date):
    out = []
    for heading, entries in sections(changelog):
        match = re.fullmatch(r"(\S+) \((\d{4}-\d{2}-\d{2})\)", heading)
        if heading == "Unreleased":
            entry_version, entry_date = version + "+next", date
        elif match:
            entry_version, entry_date = match.group(1), match.group(2)
        else:
            sys.exit("debian_docs.py: a section of CHANGELOG.md is neither 'VERSION (YYYY-MM-DD)' nor "
                     "'Unreleased': %r" % heading)
        day = datetime.datetime.strptime(entry_date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
        out.append("zerbafon (%s) unstable; urgency=medium\n\n" % entry_version)
        for text in entries:
            out.append(textwrap.fill(text, width=79, initial_indent="  * ", subsequent_indent="    ",
                                     break_on_hyphens=False) + "\n")
        out.append("\n -- %s  %s\n\n" % (maintainer, email.utils.format_datetime(day)))
    return "".join(out).rstrip("\n") + "\n"


def copyright_file(licence):
    """The MIT licence in the machine-readable format (Debian calls it Expat)."""
    lines = licence.strip("\n").splitlines()
    holder = next(line for line in lines if line.startswith("Copyright"))
    holder = re.sub(r"^Copyright (\(c\) )?", "", holder)
    body = lines[lines.index(next(line for line in lines if line.startswith("Permission"))):]
    text = "\n".join(" " + line if line.strip() else " ." for line in body)
    return ("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            "Upstream-Name: zerbafon\n\n"
            "Files: *\nCopyright: %s\nLicense: Expat\n%s\n" % (holder, text))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--source", "--out", "--version", "--maintainer", "--date"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    def read(name):
        with open(os.path.join(args.source, name), encoding="utf-8") as f:
            return f.read()

    def write(name, data):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)

    write("changelog.gz", gzipped(debian_changelog(read("CHANGELOG.md"), args.version, args.maintainer,
                                                   args.date).encode()))
    write("copyright", copyright_file(read("LICENSE")).encode())
    write("zerbafon-decode.1.gz", gzipped(read("docs/zerbafon-decode.1").encode()))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""What a user downloads and runs first: both Windows archives, the .debs, the
man page and the run command.

usage: check_release.py --source DIR --version V --win64 ZIP --win32 ZIP --deb DEB... --run-build DIR
       check_release.py commands SOURCE build/NAME

The first checks (--run-build is the x86_64 build that the run command uses);
the second prints the README's release commands for that build folder, which the
test command runs as written.

Each download is one test, failed when any of its checks fails; prints a line per
failed check and ends with "N passed, N failed"."""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def run_test(name, test, *arguments):
    """One download's checks; True when all of them passed."""
    before = len(failures)
    test(*arguments)
    passed = len(failures) == before
    print("%s %s" % ("ok  " if passed else "FAIL", name))
    return passed


def pe_machine(data):
    """The machine field of a PE image: 0x8664 for x86_64, 0x14c for i686; None if it is none."""
    if len(data) < 64 or data[:2] != b"MZ":
        return None
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return None
    return struct.unpack_from("<H", data, offset + 4)[0]


def check_zip(path, machine, source, version):
    stem = "zerbafon-%s-%s" % (version, "win64" if machine == 0x8664 else "win32")
    check(os.path.basename(path) == stem + ".zip", "%s is not named %s.zip" % (path, stem))
    check(os.path.isfile(path), "%s is there" % path)
    if not os.path.isfile(path):
        return
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        # One folder named after the archive, nothing beside it.
        loose = sorted(n for n in names if not n.startswith(stem + "/"))
        check(not loose, "%s: outside the folder %s/: %s" % (path, stem, loose))
        inside = {n[len(stem) + 1:] for n in names if n.startswith(stem + "/")} - {""}
        samples = sorted(n for n in os.listdir(os.path.join(source, "samples")) if n.endswith(".wav"))
        wanted = {"zerbafon.exe", "zerbafon-decode.exe", "README.txt", "LICENSE.txt", "CHANGELOG.txt"}
        wanted |= {"samples/" + n for n in samples}
        check(wanted <= inside, "%s lacks %s" % (path, sorted(wanted - inside)))

        def read(name):
            return z.read(stem + "/" + name) if name in inside else b""

        for exe in ("zerbafon.exe", "zerbafon-decode.exe"):
            if exe in inside:
                check(pe_machine(read(exe)) == machine, "%s: %s is not for machine 0x%x" % (path, exe, machine))
        for text in ("README.txt", "LICENSE.txt", "CHANGELOG.txt"):
            data = read(text)
            check(data.endswith(b"\r\n") and data.count(b"\n") == data.count(b"\r\n"),
                  "%s: %s has CR LF line ends only" % (path, text))
        # The README is the Windows user's: it names every file of the folder and
        # none of the developers' folders.
        readme = read("README.txt").decode("utf-8", "replace")
        for name in sorted(n for n in inside if not n.endswith("/")):
            check(os.path.basename(name) in readme, "%s: README.txt does not name %s" % (path, name))
        for developers in ("scripts/", "docs/", "cmake", "ctest", ".md"):
            check(developers not in readme, "%s: README.txt speaks of %s" % (path, developers))
        for n in samples:
            if "samples/" + n in inside:
                with open(os.path.join(source, "samples", n), "rb") as f:
                    check(read("samples/" + n) == f.read(), "%s: samples/%s is the sample" % (path, n))
        check_readme_example(source, path, z, stem, readme)


def check_readme_example(source, path, z, stem, readme):
    """README.txt's example, typed as written into a command prompt (Wine's cmd) in
    the unpacked folder, prints what README.txt says it prints."""
    lines = [line.strip() for line in readme.splitlines()]
    typed = [i for i, line in enumerate(lines) if line.startswith("zerbafon-decode samples\\")]
    check(typed, "%s: README.txt shows an example on a sample" % path)
    if not typed:
        return
    command = lines[typed[0]]
    shown = next(line for line in lines[typed[0] + 1:] if line and not line.endswith(":"))
    work = tempfile.mkdtemp(prefix="unzipped-", dir=os.path.dirname(os.path.abspath(path)))
    try:
        z.extractall(work)
        run = subprocess.run(
            ["bash", os.path.join(source, "scripts", "wine-session.sh"), "--timeout", "120", "--",
             "bash", "-c", 'cd "$1" && wine cmd /c "$2"', "example", os.path.join(work, stem), command],
            capture_output=True)
        out = run.stdout.decode("utf-8", "replace").replace("\r", "")
        check(run.returncode == 0 and out == shown + "\n",
              "%s: %r in the unpacked folder prints %r (%s), not %r" % (path, command, out, run.stderr[-500:], shown))
    finally:
        shutil.rmtree(work, ignore_errors=True)


# Debian's parts: each package's files (a path with * matches any one folder:
# the multiarch one), one for every package's copyright and changelog.
DEB_FILES = {
    "zerbafon": ["usr/bin/zerbafon-decode", "usr/share/man/man1/zerbafon-decode.1.gz", "usr/share/doc/zerbafon/README.md"],
    "libzerbafon1": ["usr/lib/*/libzerbafon.so.1"],
    "libzerbafon-dev": ["usr/include/zerbafon.h", "usr/lib/*/libzerbafon.so", "usr/lib/*/libzerbafon.a",
                        "usr/lib/*/pkgconfig/zerbafon.pc", "usr/lib/*/cmake/zerbafon/zerbafonConfig.cmake",
                        "usr/share/doc/libzerbafon-dev/libzerbafon.md"],
}


def deb_field(path, field):
    return subprocess.run(["dpkg-deb", "--field", path, field], capture_output=True, text=True).stdout.strip()


def check_debs(paths, source, version):
    """The three packages: each its own files and none of another's, versioned
    dependencies (the library's own exact), no lintian error or warning; unpacked
    together, library/example.c builds against them with pkg-config and runs."""
    packages = {}
    for path in paths:
        check(os.path.isfile(path), "%s is there" % path)
        if os.path.isfile(path):
            packages[deb_field(path, "Package")] = path
    check(sorted(packages) == sorted(DEB_FILES), "the packages are %s, not %s" % (sorted(DEB_FILES), sorted(packages)))
    root = tempfile.mkdtemp(prefix="debs-", dir=os.path.dirname(os.path.abspath(paths[0])))
    try:
        owner = {}
        for name, path in sorted(packages.items()):
            listing = subprocess.run(["dpkg-deb", "--contents", path], capture_output=True, text=True)
            check(listing.returncode == 0, "dpkg-deb --contents %s: %s" % (path, listing.stderr))
            files = [line.split()[5].removeprefix("./") for line in listing.stdout.splitlines()
                     if not line.startswith("d")]
            for f in files:
                check(f not in owner, "%s is in both %s and %s" % (f, owner.get(f), name))
                owner[f] = name
            wanted = DEB_FILES.get(name, []) + ["usr/share/doc/%s/%s" % (name, doc) for doc in ("changelog.gz", "copyright")]
            for pattern in wanted:
                check(any(re.fullmatch(re.escape(pattern).replace(r"\*", "[^/]+"), f) for f in files),
                      "%s lacks %s" % (path, pattern))
            depends = [d.strip() for d in deb_field(path, "Depends").split(",") if d.strip()]
            check(depends and all("(" in d for d in depends),
                  "%s: every dependency carries its version: %r" % (path, depends))
            subprocess.run(["dpkg-deb", "--extract", path, root], check=True)
            # Debian's own checker: no error and no warning (its information lines are no fault).
            lintian = subprocess.run(["lintian", "--fail-on", "error,warning", path], capture_output=True, text=True)
            tags = [line for line in lintian.stdout.splitlines() if line[:2] in ("E:", "W:")]
            check(lintian.returncode == 0 and not tags, "lintian %s: %s" % (path, lintian.stdout + lintian.stderr))
        library = "libzerbafon1 (= %s)" % version
        check(library in deb_field(packages.get("libzerbafon-dev", paths[0]), "Depends"),
              "libzerbafon-dev depends on %s" % library)
        # The command line depends on the library exactly when it is linked with it.
        program = os.path.join(root, "usr/bin/zerbafon-decode")
        if os.path.isfile(program) and "zerbafon" in packages:
            dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True).stdout
            linked = "[libzerbafon.so.1]" in dynamic
            check(linked == (library in deb_field(packages["zerbafon"], "Depends")),
                  "zerbafon depends on %s exactly when zerbafon-decode is linked with it (linked: %s)" % (library, linked))
        pc = [os.path.join(d, "zerbafon.pc") for d, _, names in os.walk(root) if "zerbafon.pc" in names]
        check(len(pc) == 1, "one zerbafon.pc in %s" % sorted(owner))
        if len(pc) == 1:
            libdir = os.path.dirname(os.path.dirname(pc[0]))

            def pkg_config(*options):
                return subprocess.run(["pkg-config", *options, "zerbafon"], capture_output=True, text=True,
                                      env=dict(os.environ, PKG_CONFIG_PATH=os.path.dirname(pc[0]))).stdout.split()

            # Shared, and static with the archive in place of -lzerbafon.
            archive = os.path.join(libdir, "libzerbafon.a")
            for linkage, flags in (("shared", pkg_config("--cflags", "--libs")),
                                   ("static", [archive if f == "-lzerbafon" else f
                                               for f in pkg_config("--cflags", "--static", "--libs")])):
                example = os.path.join(root, "example_" + linkage)
                built = subprocess.run(["cc", os.path.join(source, "library", "example.c"), *flags, "-o", example],
                                       capture_output=True, text=True)
                check(built.returncode == 0, "library/example.c against the packages, %s: %s" % (linkage, built.stderr))
                if built.returncode != 0:
                    continue
                run = subprocess.run([example, os.path.join(source, "samples", "twelve-keys.wav")], capture_output=True,
                                     text=True, env=dict(os.environ, LD_LIBRARY_PATH=libdir))
                keys = "".join(line[:1] for line in run.stdout.splitlines())
                check(run.returncode == 0 and keys == "123456789*0#",
                      "library/example.c against the packages, %s, prints the keys: %r %r" % (linkage, run.stdout,
                                                                                              run.stderr))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    check_readme_installs(source, packages)


def check_readme_installs(source, packages):
    """The README's install lines, as apt-get simulates them from the source folder:
    every package they name installs, its dependencies met."""
    lines = [line.strip() for line in readme_lines(source) if line.startswith("    sudo apt install ./")]
    check(lines, "README.md says how to install the .debs")
    named = set()
    for line in lines:
        files = line.split()[3:]
        run = subprocess.run(["apt-get", "install", "--simulate", *files], cwd=source, capture_output=True, text=True)
        names = [deb_field(os.path.join(source, f), "Package") for f in files]
        named |= set(names)
        check(run.returncode == 0 and all("Inst %s " % n in run.stdout for n in names),
              "README.md: %r, simulated: %s" % (line, run.stdout[-1000:] + run.stderr[-1000:]))
    check(named == set(packages), "README.md installs %s, not %s" % (sorted(named), sorted(packages)))


def check_run(source, build):
    """The run command, started from another folder with a sample path relative to
    it and no display: standard output is the screenshot's path and nothing else."""
    work = tempfile.mkdtemp(prefix="run-", dir=os.path.dirname(os.path.abspath(build)))
    try:
        os.makedirs(os.path.join(work, "mine"))
        shutil.copy(os.path.join(source, "samples", "phone-number.wav"), os.path.join(work, "mine", "my keys.wav"))
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["ZERBAFON_BUILD"] = os.path.abspath(build)
        run = subprocess.run(["bash", os.path.join(os.path.abspath(source), "scripts", "run.sh"),
                              os.path.join("mine", "my keys.wav")], cwd=work, env=env, capture_output=True)
        out = run.stdout.decode("utf-8", "replace")
        lines = out.splitlines()
        check(run.returncode == 0, "run.sh: exit %d: %s" % (run.returncode, run.stderr.decode()[-2000:]))
        check(len(lines) == 1 and out.endswith("\n"), "run.sh prints one line: %r" % out[-2000:])
        if len(lines) == 1:
            shot = lines[0]
            check(os.path.isabs(shot) and shot.endswith("/my keys.png") and os.path.isfile(shot),
                  "run.sh: the screenshot of the sample it was given: %r" % shot)
    finally:
        shutil.rmtree(work, ignore_errors=True)


RELEASE_MARKER = "<!-- release commands -->"


def indented_block(lines, start):
    """The code block (lines indented by four spaces) that begins at or after lines[start]."""
    while start < len(lines) and not lines[start].startswith("    "):
        start += 1
    block = []
    while start < len(lines) and lines[start].startswith("    "):
        block.append(lines[start][4:])
        start += 1
    return block


def readme_lines(source):
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        return f.read().splitlines()


def release_commands(source, build=None):
    """The README's release commands, or those of one build folder (build/NAME)."""
    lines = readme_lines(source)
    commands = indented_block(lines, lines.index(RELEASE_MARKER) + 1) if RELEASE_MARKER in lines else []
    if build is not None:
        commands = [c for c in commands if re.search(r"(^|\s)%s(\s|$)" % re.escape(build), c)]
    return commands


def check_readme(source, downloads):
    """The README's release commands configure every folder they build, and the
    downloads they name are those the test command was given."""
    commands = release_commands(source)
    check(commands, "README.md has its release commands after %s" % RELEASE_MARKER)
    configured = set()
    named = set()
    for command in commands:
        words = command.split("#")[0].split()
        if "-B" in words:
            configured.add(words[words.index("-B") + 1])
        if "--build" in words:
            folder = words[words.index("--build") + 1]
            check(folder in configured, "README.md: %r builds %s before any command configures it" % (command, folder))
        if "#" in command:
            # One download, or several: the others in the first one's folder.
            first, *others = command.split("#", 1)[1].split()
            named |= {first} | {os.path.join(os.path.dirname(first), other) for other in others}
    wanted = {os.path.relpath(d, source) for d in downloads}
    check(named == wanted, "README.md names the downloads %s, the build makes %s" % (sorted(named), sorted(wanted)))

    # The example on the first screen, with its output as the native build prints it.
    lines = readme_lines(source)
    examples = [i for i, line in enumerate(lines) if line.startswith("    $ ")]
    check(examples, "README.md shows an example")
    for i in examples:
        block = indented_block(lines, i)
        command, shown = block[0][2:], block[1:]
        if any(line.startswith("$ ") for line in shown):
            shown = shown[:next(k for k, line in enumerate(shown) if line.startswith("$ "))]
        run = subprocess.run(["bash", "-c", command], cwd=source, capture_output=True, text=True)
        check(run.returncode == 0 and run.stdout.splitlines() == shown,
              "README.md: %r prints %r, not %r" % (command, run.stdout + run.stderr, shown))


def check_man(path):
    """Well formed: neither groff nor man has anything to say about it."""
    groff = subprocess.run(["groff", "-man", "-ww", "-z", path], capture_output=True, text=True)
    check(groff.returncode == 0 and groff.stderr == "", "groff -man -ww -z %s: %s" % (path, groff.stderr))
    env = dict(os.environ, MANWIDTH="80")
    man = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True, env=env)
    check(man.returncode == 0 and man.stderr == "", "man --warnings -l %s: %s" % (path, man.stderr))
    for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "OUTPUT FORMATS", "EXIT STATUS", "EXAMPLES"):
        check(("\n%s\n" % section) in man.stdout, "the man page has no section %s" % section)


def main():
    if sys.argv[1:2] == ["commands"]:
        # check_release.py commands SOURCE BUILD: the README's release commands for that folder.
        print("\n".join(release_commands(sys.argv[2], sys.argv[3])))
        return 0
    parser = argparse.ArgumentParser()
    for option in ("--source", "--version", "--win64", "--win32", "--run-build"):
        parser.add_argument(option, required=True)
    parser.add_argument("--deb", required=True, nargs="+", help="the .debs")
    args = parser.parse_args()
    results = [
        run_test("zerbafon-%s-win64.zip" % args.version, check_zip, args.win64, 0x8664, args.source, args.version),
        run_test("zerbafon-%s-win32.zip" % args.version, check_zip, args.win32, 0x14C, args.source, args.version),
        run_test(" ".join(os.path.basename(d) for d in args.deb), check_debs, args.deb, args.source, args.version),
        run_test("zerbafon-decode(1)", check_man, os.path.join(args.source, "docs", "zerbafon-decode.1")),
        run_test("scripts/run.sh", check_run, args.source, args.run_build),
        run_test("README.md", check_readme, args.source, [args.win64, args.win32, *args.deb]),
    ]
    print("%d passed, %d failed" % (results.count(True), results.count(False)))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())

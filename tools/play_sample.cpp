// play_sample: plays one WAV file through zerbafon.exe as a user would, writes a
// screenshot of the window once the file has been decoded, and ends the program.
// The run script uses it where there is no display to watch.
//   play_sample ZERBAFON.EXE FILE.wav SCREENSHOT.bmp   (Windows paths)
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/driver/program_user.h"

static std::string narrow(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; *p; ++p) out += char(*p);
    return out;
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: play_sample ZERBAFON.EXE FILE.wav SCREENSHOT.bmp\n");
        return 2;
    }
    ProgramUser user;
    if (!user.start(argv[1])) {
        std::fprintf(stderr, "play_sample: no window titled zerbafon\n");
        return 1;
    }
    if (!user.load(argv[2])) {
        std::fprintf(stderr, "play_sample: the open-file dialog did not take the file\n");
        return 1;
    }
    std::wstring caption, text;
    if (user.readMessageBox(caption, text, 1000)) {
        std::fprintf(stderr, "play_sample: zerbafon says \"%s\"\n", narrow(text.c_str()).c_str());
        return 1;
    }
    if (!user.waitForProgressEnd(120000)) {
        std::fprintf(stderr, "play_sample: the file did not play to its end\n");
        return 1;
    }
    settle();
    bool written = user.screenshot(narrow(argv[3]));
    user.command(IDCANCEL);
    DWORD code = 1;
    user.waitForExit(code);
    if (!written) {
        std::fprintf(stderr, "play_sample: cannot write the screenshot\n");
        return 1;
    }
    return 0;
}

#include "tests/window/program_fixture.h"

#include <psapi.h>
#include <winternl.h>

#include "analysis/key_classifier.h"
#include "tools/tone_generator.h"
#include "tools/wav_bytes.h"

namespace {
const std::string FIXTURES = TEST_FIXTURE_DIR;  // Unix paths, from the build
}

const std::string SCREENSHOTS = TEST_SCREENSHOT_DIR;
const std::wstring PROGRAM = windowsPath(ZERBAFON_EXE);

std::wstring fixture(const char* name) { return windowsPath(FIXTURES + "/" + name); }

namespace {

// ---- fixtures, written once per run -------------------------------------------

void writeBytes(const char* name, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(writeFile(FIXTURES + "/" + name, bytes)) << name;
}

void writeKeys(const char* name, const char* keys, const WavLayout& layout, unsigned toneMs, unsigned gapMs,
               double noise = 0) {
    Signal signal(layout.sampleRate);
    for (const char* k = keys; *k; ++k) {
        signal.appendSilence(layout.sampleRate * gapMs / 1000);
        signal.appendKey(*k, layout.sampleRate * toneMs / 1000, 60.0);
    }
    signal.appendSilence(layout.sampleRate * gapMs / 1000);
    if (noise > 0) signal.addNoise(noise, 1);
    writeBytes(name, wavFileBytes(signal, layout));
}

class Fixtures : public ::testing::Environment {
public:
    void SetUp() override {
        CreateDirectoryW(windowsPath(FIXTURES).c_str(), nullptr);
        CreateDirectoryW(windowsPath(SCREENSHOTS).c_str(), nullptr);
        WavLayout phone;  // 8000 Hz, 8-bit mono
        writeKeys("twelve.wav", "123456789*0#", phone, 100, 100);
        WavLayout wide;
        wide.sampleRate = 16000;
        wide.bitsPerSample = 16;
        writeKeys("long.wav", "12345678", wide, 300, 250);  // about 290 blocks
        writeKeys("noise.wav", "0123", phone, 100, 100, 8.0);  // no cell is silent

        std::vector<uint8_t> pcm = plainFormat(1, 1, 8000, 8);
        std::vector<uint8_t> data(800, 0x80);
        writeBytes("not_riff.wav", std::vector<uint8_t>(64, 'x'));
        // Zeros are no chunks to be walked through: the WAVE form after them is not looked for.
        writeBytes("zeros_then_wave.wav", Bytes(4096, 0) + wave(chunk("fmt ", pcm) + chunk("data", data)));
        writeBytes("no_fmt.wav", wave(chunk("data", data)));
        writeBytes("short_fmt.wav", wave(chunk("fmt ", Bytes(pcm.begin(), pcm.begin() + 8)) + chunk("data", data)));
        writeBytes("no_data.wav", wave(chunk("fmt ", pcm) + chunk("LIST", Bytes(12, 'i'))));
        writeBytes("adpcm.wav", wave(chunk("fmt ", plainFormat(2, 1, 8000, 4)) + chunk("data", data)));
        writeKeys("locked.wav", "1", phone, 100, 100);
        writeBytes("empty.wav", {});
        writeBytes("empty_data.wav", wave(chunk("fmt ", pcm) + chunk("data", {})));
        writeBytes("half_frame.wav", wave(chunk("fmt ", plainFormat(1, 1, 8000, 16)) + chunk("data", {0x12})));
        writeKeys("keys.wav", "1590", phone, 100, 100);  // the head of the files beyond 2 GiB
    }
};
::testing::Environment* const fixtures = ::testing::AddGlobalTestEnvironment(new Fixtures);

}  // namespace

// One of the system's tables, in a buffer grown until it fits; empty on a failure.
static std::vector<uint8_t> systemTable(SYSTEM_INFORMATION_CLASS table) {
    std::vector<uint8_t> buffer(1 << 16);
    ULONG needed = 0;
    NTSTATUS status;
    while ((status = NtQuerySystemInformation(table, buffer.data(), ULONG(buffer.size()), &needed)) ==
           NTSTATUS(0xC0000004L))  // the buffer is too small
        buffer.resize(buffer.size() * 2);
    if (status < 0) buffer.clear();
    return buffer;
}

static DWORD threadCount(DWORD processId) {
    std::vector<uint8_t> table = systemTable(SystemProcessInformation);
    for (size_t offset = 0; offset < table.size();) {
        const SYSTEM_PROCESS_INFORMATION& record =
            *reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(table.data() + offset);
        if (DWORD(uintptr_t(record.UniqueProcessId)) == processId) return record.NumberOfThreads;
        if (record.NextEntryOffset == 0) break;
        offset += record.NextEntryOffset;
    }
    return 0;
}

// Whether a handle of the process is a registry key whose name ends so.
static bool isKeyNamed(HANDLE process, USHORT value, const wchar_t* ending) {
    HANDLE mine = nullptr;
    if (!DuplicateHandle(process, HANDLE(uintptr_t(value)), GetCurrentProcess(), &mine, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return false;
    // Only a key's name is asked for: naming other objects (pipes) can block.
    alignas(8) uint8_t buffer[2048];
    ULONG length = 0;
    bool named = false;
    if (NtQueryObject(mine, ObjectTypeInformation, buffer, sizeof buffer, &length) >= 0 &&
        std::wstring(reinterpret_cast<UNICODE_STRING*>(buffer)->Buffer,
                     reinterpret_cast<UNICODE_STRING*>(buffer)->Length / 2) == L"Key" &&
        NtQueryObject(mine, ObjectNameInformation, buffer, sizeof buffer, &length) >= 0) {
        const UNICODE_STRING& name = *reinterpret_cast<UNICODE_STRING*>(buffer);
        std::wstring text(name.Buffer, name.Length / 2), end(ending);
        named = text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    CloseHandle(mine);
    return named;
}

// Wine answers GetProcessHandleCount with 0 (and the process list with the size of
// the handle table, in steps of 64); its list of all handles is exact. Wine's
// open-file dialog leaves one key of its folder history open each time it is shown:
// those are counted apart.
static void countHandles(HANDLE process, ProcessUsage& usage) {
    std::vector<uint8_t> table = systemTable(SystemHandleInformation);
    if (table.empty()) {
        GetProcessHandleCount(process, &usage.handles);
        return;
    }
    const SYSTEM_HANDLE_INFORMATION& handles = *reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(table.data());
    DWORD processId = GetProcessId(process);
    for (ULONG i = 0; i < handles.Count; ++i) {
        if (handles.Handle[i].OwnerPid != processId) continue;
        ++usage.handles;
        if (isKeyNamed(process, handles.Handle[i].HandleValue, L"\\ComDlg32\\LastVisitedMRU")) ++usage.dialogHistoryKeys;
    }
}

ProcessUsage usageOf(HANDLE process) {
    ProcessUsage usage;
    countHandles(process, usage);
    usage.threads = threadCount(GetProcessId(process));
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters)) {
        // The two are the same figure, the process's commit charge; Wine fills only
        // the second for another process.
        usage.privateBytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
        usage.peakWorkingSet = counters.PeakWorkingSetSize;
    }
    return usage;
}

bool writeSparse(const std::wstring& path, const std::vector<uint8_t>& head, uint64_t size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, head.data(), DWORD(head.size()), &written, nullptr) && written == head.size();
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    ok = ok && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

int drawnCells(const Pixels& grid) {
    int drawn = 0;
    for (int cell = 0; cell < FIRST_PAGE_CELLS; ++cell)
        if (readCell(grid, 0, 0, cell % 20, cell / 20, FIRST_GREY).backgroundOnly) ++drawn;
    return drawn;
}

void expectCell(const Pixels& grid, int cell, const Energies& energies, uint32_t grey) {
    CellReading reading = readCell(grid, 0, 0, cell % 20, cell / 20, grey);
    EXPECT_TRUE(reading.backgroundOnly) << "cell " << cell << " background";
    for (int j = 0; j < 8; ++j) {
        double expected = expectedBarLength(energies[j]);
        if (reading.barEndCovered[j] && reading.barLength[j] < expected) continue;  // under the key
        EXPECT_NEAR(reading.barLength[j], expected, 1.0) << "cell " << cell << " bar " << j;
    }
    if (classifyKey(toToneEnergies(energies))) {
        EXPECT_GT(reading.glyphPixels + reading.otherPixels, 10) << "cell " << cell << " has no key";
    } else {
        EXPECT_EQ(reading.glyphPixels + reading.otherPixels, 0) << "cell " << cell << " has a key";
    }
}

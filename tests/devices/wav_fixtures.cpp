#include "tests/devices/wav_fixtures.h"

#include <windows.h>

#include <cwchar>

#include "audio/file_name.h"

namespace {
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }
}  // namespace

std::vector<uint8_t> formatChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    uint32_t frame = channels * ((bits + 7u) / 8u);
    std::vector<uint8_t> out;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * frame);
    put16(out, frame);
    put16(out, bits);
    return out;
}

std::vector<uint8_t> wavBytes(const std::vector<uint8_t>& format, const std::vector<uint8_t>& data, uint32_t declaredSize) {
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    uint64_t riffSize = 4 + 8 + format.size() + 8 + uint64_t(declaredSize);
    put32(out, riffSize > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(riffSize));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, uint32_t(format.size()));
    out.insert(out.end(), format.begin(), format.end());
    putTag(out, "data");
    put32(out, declaredSize);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() == declaredSize && (declaredSize & 1)) out.push_back(0);
    return out;
}

std::vector<uint8_t> wavBytes(const std::vector<uint8_t>& format, const std::vector<uint8_t>& data) {
    return wavBytes(format, data, uint32_t(data.size()));
}

std::wstring useFile(const std::vector<uint8_t>& bytes, const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    wcsncpy(fileName, path.c_str(), PATH_CAPACITY - 1);
    fileName[PATH_CAPACITY - 1] = 0;
    return path;
}

/*
 * Puts a crafted file on disk and makes it the current one by setting the shared fileName.
 */
#include "tests/devices/wav_fixtures.h"

#include <windows.h>

#include <cwchar>

#include "audio/file_name.h"

std::wstring useFile(const std::vector<uint8_t>& bytes, const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // wcsncpy writes no terminator when the path fills the whole count, so the last element is set
    // by hand.
    wcsncpy(fileName, path.c_str(), PATH_CAPACITY - 1);
    fileName[PATH_CAPACITY - 1] = 0;
    return path;
}

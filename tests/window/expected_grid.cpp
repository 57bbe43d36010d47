/*
 * Runs the decoder with its standard output in a pipe, collects the whole text and only then
 * parses it into cells. The result is true only if the program starts, exits with 0, and prints
 * the expected heading and rows whose index counts up from 0. The caller's cells are cleared once
 * the heading is accepted, so a bad row later leaves the rows before it in place.
 */
#include "tests/window/expected_grid.h"

#include <windows.h>

#include <cstdio>
#include <sstream>

#include "tools/driver/program_user.h"

namespace {

// Standard output of a console program, or false when it cannot run or fails.
bool runAndRead(std::wstring commandLine, std::string& output) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into the command line, so it gets the function's own copy.
    bool started = CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                  nullptr, &startup, &process);
    // The pipe ends only when every write handle is closed. With this copy open, the read loop
    // would never finish.
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD got;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
        // Waiting comes after reading, since a child facing a full pipe would block. After a
        // timeout the exit code is STILL_ACTIVE, not 0, so the run counts as failed.
        WaitForSingleObject(process.hProcess, 60000);
    }
    DWORD exitCode = 1;
    if (started) {
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    return started && exitCode == 0;
}

}  // namespace

bool expectedCells(const std::wstring& path, std::vector<Energies>& cells) {
    std::string output;
    std::wstring decoder = windowsPath(ZERBAFON_DECODE_EXE);
    if (!runAndRead(L"\"" + decoder + L"\" --blocks \"" + path + L"\"", output)) return false;
    std::istringstream lines(output);
    std::string line;
    if (!std::getline(lines, line) || line.rfind("block\ttime\t697", 0) != 0) return false;
    cells.clear();
    while (std::getline(lines, line)) {
        // block, time, the eight entries, key
        unsigned long index;
        double time;
        unsigned entries[8];
        if (std::sscanf(line.c_str(), "%lu\t%lf\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u", &index, &time, &entries[0],
                        &entries[1], &entries[2], &entries[3], &entries[4], &entries[5], &entries[6],
                        &entries[7]) != 10 ||
            index != cells.size())
            return false;
        Energies cell;
        for (int i = 0; i < 8; ++i) cell[i] = uint16_t(entries[i]);
        cells.push_back(cell);
    }
    return true;
}

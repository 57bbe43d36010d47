#include "decode/stop_signals.h"

#include "audio/live_input.h"

#ifdef _WIN32
#include <windows.h>

static BOOL WINAPI onConsoleEvent(DWORD) {
    stopLiveInputs();
    return TRUE;  // handled: the decode ends by itself
}

void stopOnSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }
#else
#include <signal.h>

static void onSignal(int) { stopLiveInputs(); }

void stopOnSignals() {
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for the sound server ends
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
#endif

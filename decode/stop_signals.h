#pragma once
// Ctrl-C and SIGTERM (on Windows Ctrl-C, Ctrl-Break and closing the console) end
// a live decode cleanly: the recording stops (live_input.h), the press in
// progress is closed and written, and the program ends as after the end of a file.
void stopOnSignals();

#pragma once
// The reader's results as the window's message boxes word them.
const char* wavErrorText(int result);

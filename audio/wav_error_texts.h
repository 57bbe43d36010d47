#pragma once
// What each of the reader's failures says, in the window's message boxes and on
// the command line alike. Plain macros, so that the resource script can use them.
#define TEXT_CANNOT_OPEN_WAV "Cannot open WAV file"
#define TEXT_NO_RIFF "Cannot find RIFF chunk"
#define TEXT_NO_FMT "Cannot find fmt chunk"
#define TEXT_BAD_FMT "Cannot read fmt chunk"
#define TEXT_NO_DATA "Cannot find data chunk"
#define TEXT_UNSUPPORTED "Unsupported sample format"

#pragma once
// A whole file through the command line's own input decoders (input_decoders.h),
// every record into the sink, as zerbafon-decode reads that file.
#include <string>

#include "library/piece_reader.h"
#include "library/records.h"

// ZERBAFON_OK, or the file's error as a zerbafon_status; read as input says.
int decodeFile(const char* path, DetectorKind kind, RecordSink& sink, zerbafon_file_info& info,
               const InputKind& input = InputKind());
// What zerbafon-decode makes of --raw, --encoding, --rate, --channels and --channel:
// ZERBAFON_OK with input set (options NULL: a file with a header), or ZERBAFON_ERROR_LAYOUT.
int inputKindFor(const zerbafon_file_options* options, InputKind& input);
// The command line's text for a file's error status; null for any other status.
const char* fileErrorText(int status);
// The command line's message for a file that failed (zerbafon_file_message).
std::string fileMessage(const char* path, int status, const zerbafon_file_info& info);

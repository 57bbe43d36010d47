#pragma once
// What the decoder prints per input: its keys, its blocks, or a JSON object (report.h).
enum OutputFormat { FORMAT_KEYS, FORMAT_BLOCKS, FORMAT_JSON };

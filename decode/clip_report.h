#pragma once
// ClipReport: the caller-ID messages on standard output, one line per message.
//
//   plain  a header line before the first message, then per message
//          START<TAB>STANDARD<TAB>TYPE<TAB>TYPENAME<TAB>STARTKEY<TAB>CHECKSUM<TAB>
//          TIME<TAB>NUMBER<TAB>NAME; with several files a first column names the
//          file (column_text.h). START in seconds (seconds_text.h); STANDARD
//          bell202, v23 or dtmf; TYPE the FSK message type as a number, TYPENAME
//          SDMF (4) or MDMF (128); STARTKEY the DTMF message's start key (A, B or
//          D); CHECKSUM ok, bad or '-' (DTMF); a field that was not sent or does
//          not apply is '-', a number or name withheld is "(private)" or
//          "(unavailable)". Bytes outside printable ASCII and '\' are written \xHH.
//   json   {"file", "standard", "start", "type", "typeName", "startKey",
//          "checksum", "time", "month", "day", "hour", "minute", "number",
//          "name", "numberAbsent", "nameAbsent"}: null for what was not sent or
//          does not apply; month to minute are the time's MMDDHHMM as numbers
//          (null where they are not two digits); in time, number and name every
//          byte outside printable ASCII is \u00XX (the byte's value), so every
//          line is printable ASCII. A file without a message has one record
//          {"file", "messages":[]}, so that every file decoded shows in the output.
#include <cstdint>
#include <string>

#include "analysis/caller_id_message.h"

class ClipReport {
public:
    ClipReport(bool json, bool severalFiles) : json(json), severalFiles(severalFiles) {}
    // file: the name as the output spells it (UTF-8).
    void message(const std::string& file, const CallerIdMessage& message);
    // The end of a file's messages: in JSON, a file that had none gets its record.
    void endFile(const std::string& file);
    // In the stream of --events: each JSON object begins with "event":"clip", and
    // with channel (from 0) not negative carries "channel" (from 1) after "file";
    // a plain line has the channel's column after the file's, and there is no header line.
    void setEvents(int channel) {
        events = true;
        eventChannel = channel;
    }

private:
    bool events = false;
    int eventChannel = -1;
    bool json;
    bool severalFiles;
    bool headerWritten = false;
    uint64_t messageCount = 0;  // of the file being decoded
};

/*
 * Prints each caller-ID message as one line, either a JSON object or tab-separated columns, and
 * flushes it at once. Message bytes may hold any value, so both forms escape whatever is not
 * printable ASCII. The message count links the two methods: endFile uses it to report a file
 * without messages and then clears it, so it has to follow that file's last message.
 */
#include "decode/clip_report.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "decode/column_text.h"
#include "decode/json_escape.h"
#include "decode/output.h"
#include "decode/seconds_text.h"
#include "library/message_fields.h"

namespace {

const char* standardName(CallerIdStandard standard) {
    switch (standard) {
    case STANDARD_BELL202: return "bell202";
    case STANDARD_V23: return "v23";
    case STANDARD_DTMF: return "dtmf";
    }
    return "";
}

const char* checksumName(ChecksumState checksum) {
    // Any other state gives null, which becomes JSON null or "-" in the columns.
    return checksum == CHECKSUM_OK ? "ok" : checksum == CHECKSUM_BAD ? "bad" : nullptr;
}

const char* absenceName(AbsenceReason reason) {
    return reason == ABSENCE_PRIVATE ? "private" : reason == ABSENCE_UNAVAILABLE ? "unavailable" : nullptr;
}

// Each byte as the code point of its value (U+0000 to U+00FF), UTF-8 encoded,
// so that the serialiser escapes exactly the bytes outside ASCII.
std::string byteCodePoints(const std::string& bytes) {
    std::string out;
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            out += char(byte);
        } else {
            out += char(0xC0 | byte >> 6);
            out += char(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// A JSON string with every byte outside 0x20..0x7E escaped, or null.
std::string jsonBytes(bool present, const std::string& bytes) {
    if (!present) return "null";
    std::string literal = nlohmann::json(byteCodePoints(bytes)).dump(-1, ' ', true);
    std::string out;
    for (char c : literal) {
        if (c == '\x7f') out += "\\u007f";  // the serialiser leaves DEL as it is
        else out += c;
    }
    return out;
}

// Adds quotes but escapes nothing, so it suits only names that need no escaping.
std::string jsonName(const char* name) { return name ? std::string("\"") + name + "\"" : "null"; }

std::string plainBytes(bool present, const std::string& bytes, AbsenceReason reason) {
    // A stated reason wins over the text, even if some is present: a withheld number prints as
    // "(private)".
    if (reason != ABSENCE_NONE) return std::string("(") + absenceName(reason) + ")";
    if (!present) return "-";
    std::string out;
    for (unsigned char byte : bytes) {
        // The backslash is escaped as well, as \x5C, so an escape in the output cannot be confused
        // with literal text. Tabs and line breaks become \x09 and \x0A and cannot split a column
        // or a row.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += char(byte);
        } else {
            // Room for the backslash, the x, two hex digits and the closing null.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    return out;
}

// A negative value stands for a field that is not there.
std::string jsonNumber(int value) { return value < 0 ? "null" : std::to_string(value); }

}  // namespace

void ClipReport::message(const std::string& file, const CallerIdMessage& m) {
    ++messageCount;
    std::string start = secondsText(m.start);
    bool dtmf = m.standard == STANDARD_DTMF;
    // One character for DTMF, otherwise an empty string.
    std::string startKey(dtmf ? 1 : 0, char(m.type));
    // A DTMF message's type is its start key, as it always was; startKey repeats it
    // under a field of its own.
    std::string type = dtmf ? startKey : std::to_string(m.type);
    if (json) {
        // A start key such as A or D is not a JSON number, so it needs quotes; the numeric types
        // of the FSK standards go out bare.
        if (dtmf) type = "\"" + startKey + "\"";
        std::string key = dtmf ? "\"" + startKey + "\"" : "null";
        // Channels count from 0 inside and from 1 in the output; a negative one leaves the field
        // out.
        std::string channel = eventChannel >= 0 ? "\"channel\":" + std::to_string(eventChannel + 1) + "," : "";
        outputText("{%s\"file\":%s,%s\"standard\":\"%s\",\"start\":%s,\"type\":%s,\"typeName\":%s,\"startKey\":%s,"
                   "\"checksum\":%s,\"time\":%s,\"month\":%s,\"day\":%s,\"hour\":%s,\"minute\":%s,"
                   "\"number\":%s,\"name\":%s,\"numberAbsent\":%s,\"nameAbsent\":%s}\n",
                   events ? "\"event\":\"clip\"," : "", jsonEscaped(file).c_str(), channel.c_str(),
                   standardName(m.standard), start.c_str(), type.c_str(),
                   jsonName(messageTypeName(m)).c_str(), key.c_str(), jsonName(checksumName(m.checksum)).c_str(),
                   jsonBytes(m.hasTime, m.time).c_str(), jsonNumber(messageTimeField(m, 0)).c_str(),
                   jsonNumber(messageTimeField(m, 1)).c_str(), jsonNumber(messageTimeField(m, 2)).c_str(),
                   jsonNumber(messageTimeField(m, 3)).c_str(), jsonBytes(m.hasNumber, m.number).c_str(),
                   jsonBytes(m.hasName, m.name).c_str(), jsonName(absenceName(m.numberAbsent)).c_str(),
                   jsonName(absenceName(m.nameAbsent)).c_str());
        flushOutput();  // a live input's message is out as soon as it has ended
        return;
    }
    if (!headerWritten && !events)  // the stream of --events mixes presses and messages: no header
        outputText("%sstart\tstandard\ttype\ttypeName\tstartKey\tchecksum\ttime\tnumber\tname\n",
                   severalFiles ? "file\t" : "");
    // endFile does not reset this, so several files share one header.
    headerWritten = true;
    if (severalFiles) outputText("%s\t", columnText(file).c_str());
    if (eventChannel >= 0) outputText("%d\t", eventChannel + 1);
    const char* checksum = checksumName(m.checksum);
    const char* name = messageTypeName(m);
    outputText("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", start.c_str(), standardName(m.standard),
               type.c_str(), name ? name : "-", dtmf ? startKey.c_str() : "-", checksum ? checksum : "-",
               plainBytes(m.hasTime, m.time, ABSENCE_NONE).c_str(),
               plainBytes(m.hasNumber, m.number, m.numberAbsent).c_str(),
               plainBytes(m.hasName, m.name, m.nameAbsent).c_str());
    flushOutput();
}

void ClipReport::endFile(const std::string& file) {
    // Only JSON marks a file without messages; the column form prints nothing for it.
    if (json && messageCount == 0) outputText("{\"file\":%s,\"messages\":[]}\n", jsonEscaped(file).c_str());
    messageCount = 0;
}

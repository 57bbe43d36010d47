/*
 * Builds the start of an input's lines once in begin and puts it before each press. begin must
 * therefore run before press, and again whenever the input or channel changes.
 */
#include "decode/event_writer.h"

#include "decode/column_text.h"
#include "decode/json_escape.h"
#include "decode/output.h"
#include "decode/seconds_text.h"

void EventWriter::begin(const std::string& name, int channel) {
    std::string number = channel >= 0 ? std::to_string(channel + 1) : std::string();
    if (json) {
        // Left open and ending in a comma, because press goes on with "key" and closes the object.
        lead = std::string("{") + (tagged ? "\"event\":\"press\"," : "") + "\"file\":" + jsonEscaped(name) + "," +
               (channel >= 0 ? "\"channel\":" + number + "," : "");
        return;
    }
    lead = severalFiles ? columnText(name) + "\t" : std::string();
    if (channel >= 0) lead += number + "\t";
}

void EventWriter::press(char key, double start, double end) {
    std::string from = secondsText(start), to = secondsText(end);
    if (json)
        outputText("%s\"key\":\"%c\",\"start\":%s,\"end\":%s}\n", lead.c_str(), key, from.c_str(), to.c_str());
    else
        outputText("%s%s\t%s\t%c\n", lead.c_str(), from.c_str(), to.c_str(), key);
    flushOutput();
}

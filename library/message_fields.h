#pragma once
// Fields of a caller-ID message as every output names them.
#include "analysis/caller_id_message.h"

// The FSK message type's name, where it has one (SDMF, MDMF); null for DTMF.
const char* messageTypeName(const CallerIdMessage& message);
// Field k (0 month, 1 day, 2 hour, 3 minute) of a time sent as MMDDHHMM, or -1
// when it was not sent or is not two digits there.
int messageTimeField(const CallerIdMessage& message, int k);

/*
 * Defines the storage for the shared path, zero-filled at program start.
 */
#include "audio/file_name.h"

PathChar fileName[PATH_CAPACITY];

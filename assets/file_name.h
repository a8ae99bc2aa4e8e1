// The loaders' file names and opens: the 512-byte name buffer, names too long for it, and what
// counts as a failed open. Both the picture and the sound loader follow these rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/platform.h"

constexpr size_t kNameBufferSize = 512;

// A name fits when it and its terminating zero fit the buffer: at most 511 characters. A longer
// name is never opened, neither whole nor cut short, since a shortened name could open some other
// file: the name mappers leave their output empty, and each loader fails as it does for a file
// that does not open.
inline bool NameFits(const char* name) { return name != nullptr && std::strlen(name) < kNameBufferSize; }

// An open that returns 0 or HFILE_ERROR has failed.
inline bool OpenFailed(intptr_t file) { return file == 0 || file == platform::HFILE_ERROR; }

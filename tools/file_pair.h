// Two files of one folder replaced as one step: after a failure, a kill or a power loss at any
// point, a reader finds either both old files or both new ones, never one of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The names the step uses beside each file NAME of the pair (first, second):
//   .NAME.new      the new contents, written and made durable before anything else moves;
//   .NAME.old      the old file, moved aside while the step runs;
//   .FIRST.step    the step's record, naming the old files that were there when it began.
// While the record is there, the step is unfinished and undone by RecoverFilePair; removing it
// finishes the step. Everything else left beside the pair is removed by RecoverFilePair.
struct FilePair {
    std::string folder;
    std::string names[2];
};

// Puts `contents[i]` at `pair.names[i]` in the folder for both files at once: an unfinished
// step of an earlier run is undone first, and the two new files, the folder's names and the
// record are made durable in an order that lets RecoverFilePair always find the old pair or the
// new one. False with `error` set when the step did not happen; then both old files are there
// as they were (when even undoing failed, RecoverFilePair at the next start undoes it).
bool ReplaceFilePair(const FilePair& pair, const std::vector<uint8_t> contents[2], std::string* error);

// Undoes a step that a kill or a power loss interrupted (the old pair comes back) and removes
// what any step left beside the pair. Readers of the pair call it before they read. True when
// nothing is left to undo or remove; false with `error` set when the folder cannot be changed.
bool RecoverFilePair(const FilePair& pair, std::string* error);

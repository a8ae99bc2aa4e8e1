// The pattern tables kept in a file of their own: read and checked, or built and written.
#pragma once

#include <string>

#include "solver/pattern_tables.h"

namespace solver {

enum class TableSource { Read, Built, BuiltNotWritten };

// Reads the tables from `path`; when the file is missing, of the wrong size, foreign or damaged,
// builds them and writes them there (through a file beside it, renamed over it once complete).
// An empty path only builds.
TableSource LoadOrBuildTables(const std::string& path, PatternTables* out);

}  // namespace solver

// Reading and writing the tables' file with the standard library's streams.
#include "solver/table_file.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

namespace solver {
namespace {

bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    // A file much larger than the tables is not read at all.
    if (size < 0 || static_cast<size_t>(size) > TableFileSize() + 1) return false;
    out->resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out->data()), size));
}

bool WriteReplacing(const std::string& path, const std::vector<uint8_t>& bytes) {
    // A name of its own, as other programs may be writing the same file at the same time.
    const std::string part = path + ".part" + std::to_string(std::random_device{}());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace

TableSource LoadOrBuildTables(const std::string& path, PatternTables* out) {
    if (!path.empty()) {
        std::vector<uint8_t> bytes;
        if (ReadWhole(path, &bytes) && ParsePatternTables(std::move(bytes), out) == TableFileError::None)
            return TableSource::Read;
    }
    BuildPatternTables(out);
    if (path.empty() || !WriteReplacing(path, out->file)) return TableSource::BuiltNotWritten;
    return TableSource::Built;
}

}  // namespace solver

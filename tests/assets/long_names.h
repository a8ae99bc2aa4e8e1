// A path of exactly a given length inside a test folder, for the loaders' name-length rule.
#pragma once

#include <filesystem>
#include <string>

namespace assets_test {

// Makes folders of 200 characters under `folder` as needed and returns a path of exactly `length`
// characters ending in `extension` (the file itself is not made).
inline std::string PathOfLength(std::string folder, size_t length, const std::string& extension) {
    while (folder.size() + 1 + 200 + 1 + 20 < length) {
        folder += "/" + std::string(200, 'd');
        std::filesystem::create_directory(folder);
    }
    return folder + "/" + std::string(length - folder.size() - 1 - extension.size(), 'n') + extension;
}

}  // namespace assets_test

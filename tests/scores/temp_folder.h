// A fresh empty folder for a test that touches real files, removed afterwards.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace plimbo::testing {

// Makes a uniquely named folder on construction and deletes it with all its contents on
// destruction, so it must outlive whatever uses its Path.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plimbo-scores-XXXXXX");
        // mkdtemp overwrites the X characters in the string itself, so the real name is known only
        // after the call.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Path = pattern;
    }
    ~TempFolder() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return Path / name; }

    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Path / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path / name, std::ios::binary);
        // A file that cannot be opened gives an empty string, just like an empty file.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path / name); }

    std::filesystem::path Path;
};

}  // namespace plimbo::testing

#pragma once
// A directory of one test's own for the files it writes, removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace tarno::test {

class ScratchDirectory {
public:
    // A fresh directory in the temporary folder, named by mkdtemp so that
    // parallel tests never share one. Test names are kept out of the path:
    // a parametrised test's name holds a '/', and paths that TARNO shows on
    // its screen or keeps in its name field are best short.
    explicit ScratchDirectory(std::string_view prefix) : path_(make(prefix)) {}
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes the text byte for byte and gives the file's path.
    std::string write(const std::string& name, const std::string& text) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    std::string string() const { return path_.string(); }

private:
    static std::filesystem::path make(std::string_view prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch directory " << pattern;
        }
        return pattern;
    }

    std::filesystem::path path_;
};

}  // namespace tarno::test

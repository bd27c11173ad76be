#pragma once
// Writes the files of one loose pack and lists them in its "files.dat".
#include <string>

#include "fixtures/FilesDatWriter.h"

namespace sample {

struct Files {
    std::string pack;
    std::string root;  // <out>/Data/<pack>/
    FilesDatWriter list;
    bool ok = true;

    void save(const std::string& path, const std::string& bytes);
    void add(const std::string& path);
};

}  // namespace sample

// The sample data made by the program of the build folder, as a user's
// ./run.sh makes it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixtures/BuildPath.h"
#include "foundation/PackIndex.h"

// Runs make_sample_data into the folder with the sound device silenced and
// starts the pack index afresh; true when the tool succeeded, with what it
// printed in `printed`.
inline bool makeSampleWithTool(const std::string& folder, std::string* printed) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string command = "'" + buildPath("tools/make_sample_data") + "' '" + folder + "' 2>&1";
    FILE* tool = popen(command.c_str(), "r");
    if (!tool) return false;
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), tool)) printed->append(buffer);
    const bool made = pclose(tool) == 0;
    resetPackIndex();
    return made;
}

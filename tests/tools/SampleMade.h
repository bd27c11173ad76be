// The sample data made quietly into a scratch folder, as the tests of the
// sample line start from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/PackIndex.h"
#include "tools/sample/SampleData.h"

// Makes the data (the large line too when given), silences the sound device
// and starts the pack index afresh; true when the maker succeeded, with what
// it printed in `printed` when asked for.
inline bool makeSample(const std::string& folder, const sample::LargeLine* large = nullptr,
                       std::string* printed = nullptr) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    testing::internal::CaptureStdout();
    const int made = sample::makeSampleData(folder, large);
    const std::string text = testing::internal::GetCapturedStdout();
    if (printed) *printed = text;
    resetPackIndex();
    return made == 0;
}

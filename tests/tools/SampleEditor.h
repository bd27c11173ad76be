#pragma once
// The route editor on a fresh copy of the sample data (its pack folder
// "Data/Sample", listed as "sample"), on the recording device, with a user's
// hands on it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "SampleMade.h"
#include "fixtures/EditorHands.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "game/MapFile.h"
#include "platform/window/MessageBox.h"

class SampleEditor : public ::testing::Test, public fixtures::EditorHands {
protected:
    TempDir dir;
    std::string work;      // the folder that holds "Data"
    std::string pristine;  // "Sample Line.map" as the sample data has it

    void SetUp() override {
        Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
        Platform::clearShownMessages();
        work = dir.path() + "/work";
        ASSERT_TRUE(makeSample(work));
        pristine = readFile(mapPath());
        ASSERT_FALSE(pristine.empty());
        startGame();
    }
    void TearDown() override { endGame(); }

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::string mapPath(const char* file = "Sample Line.map") const { return work + "/Data/Sample/Maps/" + file; }

    // The editor on "Sample Line" as the main menu opens it, in a cleared
    // world; what it printed.
    std::string openSampleLine() { return openMap("sample", "Sample Line.map"); }
    // The same from the map as the sample data has it.
    std::string openPristine() {
        std::ofstream(mapPath(), std::ios::binary | std::ios::trunc) << pristine;
        return openSampleLine();
    }
    // The saved "Sample Line" loaded through `map` into its world.
    struct SavedLoad {
        bool opened = false, loaded = false;
        std::string printed;
    };
    static SavedLoad loadSaved(MapFile& map) {
        SavedLoad result;
        std::unique_ptr<FileStream> in(openDataFile("sample", "Maps/Sample Line.map"));
        result.opened = in != nullptr;
        if (!in) return result;
        testing::internal::CaptureStdout();
        result.loaded = map.load(*in);
        result.printed = testing::internal::GetCapturedStdout();
        return result;
    }
};

// The same with "Sample Line" open from the start, loaded without a word
// about anything missing.
class SampleLineEditor : public SampleEditor {
protected:
    void SetUp() override {
        SampleEditor::SetUp();
        if (HasFatalFailure()) return;
        const std::string opened = openSampleLine();
        ASSERT_EQ(opened.find("Cannot"), std::string::npos) << opened;
    }
};

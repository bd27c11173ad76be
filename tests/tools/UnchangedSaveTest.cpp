// Saves of the sample line with nothing changed: the running editor (lamps,
// signals, frames of different lengths) and Map > Load leave the file as it
// was. Only the header's revision counts the saves.
#include <gtest/gtest.h>

#include <string>

#include "SampleEditor.h"
#include "hud/HUDList.h"

namespace {

// The offset of the header's revision: magic, version, then name, creator
// and description each up to its zero byte, then the two version bytes.
size_t revisionAt(const std::string& map) {
    size_t at = 8;
    for (int text = 0; text < 3 && at < map.size(); ++text) at = map.find('\0', at) + 1;
    return at + 2;
}

std::string withRevision(std::string map, uint16_t revision) {
    const size_t at = revisionAt(map);
    if (at + 2 <= map.size()) {
        map[at] = char(revision & 0xFF);
        map[at + 1] = char(revision >> 8);
    }
    return map;
}

uint16_t revisionOf(const std::string& map) {
    const size_t at = revisionAt(map);
    return at + 2 <= map.size() ? uint16_t(uint8_t(map[at]) | uint8_t(map[at + 1]) << 8) : 0;
}

// Where two files first differ, for the message.
std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
           std::to_string(at);
}

class UnchangedSave : public SampleLineEditor {
protected:
    // The editor and its world running for ten frames of the given length
    // (the screen's frames differ in length).
    void run(float frameSeconds) {
        for (int i = 0; i < 10; ++i) {
            editor->update(frameSeconds);
            world().update(frameSeconds);
        }
    }
    std::string saved() {
        save();
        return readFile(mapPath());
    }
    // Map > Load of "Sample Line" through the dialog.
    void loadAgain() {
        editor->onCommand(102);
        auto* packs = control<Scene::HUDList>("loader_pack");
        auto* files = control<Scene::HUDList>("loader_file");
        ASSERT_TRUE(packs && files);
        auto rowOf = [](Scene::HUDList* list, const char* text) {
            for (uint32_t i = 0; i < list->size(); ++i)
                if (list->item(i).text == text) return int(i);
            return -1;
        };
        ASSERT_GE(rowOf(packs, "sample"), 0);
        packs->setSelected(rowOf(packs, "sample"), true);
        editor->onLoaderPackSelected(0, rowOf(packs, "sample"));
        ASSERT_GE(rowOf(files, "Sample Line.map"), 0);
        files->setSelected(rowOf(files, "Sample Line.map"), true);
        testing::internal::CaptureStdout();
        editor->onLoaderLoad(0);
        testing::internal::GetCapturedStdout();
    }
};

TEST_F(UnchangedSave, RunningAndLoadingLeaveTheFileAsItWas) {
    run(0.023f);
    const std::string first = saved();
    EXPECT_TRUE(first == pristine) << "saved as the sample wrote it: " << firstDifference(first, pristine);

    run(0.063f);
    const std::string second = saved();
    EXPECT_EQ(revisionOf(second), revisionOf(first) + 1) << "each save counts";
    EXPECT_TRUE(withRevision(second, revisionOf(first)) == first)
        << "saved twice: " << firstDifference(second, first);

    // Map > Load of what was saved, then saved: the same file again.
    loadAgain();
    run(0.041f);
    const std::string again = saved();
    EXPECT_TRUE(again == second) << "loaded and saved: " << firstDifference(again, second);

    // The map as the main menu opens it.
    openSampleLine();
    run(0.017f);
    const std::string reopened = saved();
    EXPECT_TRUE(reopened == again) << "reopened and saved: " << firstDifference(reopened, again);
}

}  // namespace

// The traffic-control file tool: the attached list, the pack and file lists,
// attaching and detaching files, refusing a file attached already.
#include "ToolFixture.h"

#include <algorithm>
#include <memory>

#include "editor/ControlEditor.h"
#include "foundation/FileKey.h"
#include "hud/HUDButton.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "scene/ControlFile.h"

using namespace editortest;

namespace {

// Runs the traffic-control file tool on the HUD of an open editor and works it as a user would, by
// setting list selections and calling the callbacks it put on the lists, buttons and frame.
// Results are read from two places that have to agree: the world's map of control files and the
// texts in the tool's lists. The order matters: open() makes the editor that start() dereferences,
// and files a test wants listed at the start are added to the world between the two.
class ControlToolTest : public ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        dir.writeFile("Data/metro/Control/north.ctr", "");
        dir.writeFile("Data/metro/Control/south.ctr", "");
        // In the same folder as the .ctr files, so a file list without a filter on the extension
        // would show it.
        dir.writeFile("Data/metro/Control/notes.txt", "");
        // Gives the tram pack a folder, and so a row in the pack list, but no control file to
        // offer.
        dir.writeFile("Data/tram/readme.txt", "");
    }
    // The caller owns the tool, so a test decides when it is destroyed. The editor must be open
    // already, because its HUD root is read here.
    std::unique_ptr<ControlEditor> start() {
        return std::unique_ptr<ControlEditor>(new ControlEditor(editor.get(), editor->hudRoot, 14));
    }
    Scene::HUDList* list(const char* name) { return control<Scene::HUDList>(name); }
    static std::vector<std::string> texts(Scene::HUDList* l) {
        std::vector<std::string> out;
        for (auto& item : l->items) out.push_back(item.text.c_str());
        return out;
    }
    // Returns the first match, or -1 when no row has the text, which callers check with ASSERT_GE.
    int row(Scene::HUDList* l, const char* text) {
        for (uint32_t i = 0; i < l->size(); ++i)
            if (l->items[i].text == text) return int(i);
        return -1;
    }
    // The selection is set before the callback runs, so a handler that reads the list sees the new
    // row. A failed ASSERT_GE leaves only this helper; the calling test goes on.
    void choose(Scene::HUDList* l, const char* text) {
        const int r = row(l, text);
        ASSERT_GE(r, 0) << text;
        l->setSelected(r, true);
        l->selectCallback(l->id, r);
    }
    void click(const char* button) {
        auto* b = control<Scene::HUDButton>(button);
        b->clickCallback(b->id);
    }
};

TEST_F(ControlToolTest, OpensWithTheAttachedFilesAndTheMapPacksFiles) {
    open();
    const uint32_t a = world()->addControlFile("metro", "south.ctr");
    const uint32_t b = world()->addControlFile("tram", "line.ctr");
    auto tool = start();
    EXPECT_TRUE(control<Scene::HUDFrame>("controls")->visible);
    // Rows follow ascending keys, and the keys are hashes, so which file comes first is worked out
    // from a and b instead of being assumed.
    std::vector<std::string> attached = a < b ? std::vector<std::string>{"metro.south.ctr", "tram.line.ctr"}
                                              : std::vector<std::string>{"tram.line.ctr", "metro.south.ctr"};
    EXPECT_EQ(texts(list("controls_list")), attached);
    // Each row carries its file's key in the world as item data; row 0 has the smaller one.
    EXPECT_EQ(list("controls_list")->itemData(0), uint64_t(a < b ? a : b));
    Scene::HUDList* packs = list("controls_packs");
    ASSERT_GE(row(packs, "metro"), 0);
    EXPECT_EQ(packs->selectedIndex(), row(packs, "metro"));
    auto files = texts(list("controls_files"));
    // Sorted because the order of the file list is not part of what is tested. south.ctr is
    // expected although it is attached already.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"north.ctr", "south.ctr"}));

    choose(packs, "tram");
    // The attached tram.line.ctr does not count here: the list shows what lies in the pack's
    // folder, not what the map names.
    EXPECT_TRUE(texts(list("controls_files")).empty());
}

TEST_F(ControlToolTest, AddAndRemoveAttachAndDetach) {
    open();
    auto tool = start();
    click("controls_add");  // no file chosen
    EXPECT_TRUE(world()->controlFiles.empty());
    EXPECT_FALSE(editor->hasUnsavedEdits());

    choose(list("controls_files"), "north.ctr");
    click("controls_add");
    // The world's key is the hash of pack and file name joined by a dot.
    const uint32_t key = hashName("metro.north.ctr");
    ASSERT_EQ(world()->controlFiles.count(key), 1u);
    EXPECT_EQ(texts(list("controls_list")), std::vector<std::string>{"metro.north.ctr"});
    EXPECT_TRUE(editor->hasUnsavedEdits());

    testing::internal::CaptureStdout();
    editor->onCommand(103);  // saved: the removal is an edit of its own
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(editor->hasUnsavedEdits());
    // No list callback is called here, so the remove button has to read the selection from the
    // list itself.
    list("controls_list")->setSelected(0, true);
    click("controls_del");
    EXPECT_TRUE(world()->controlFiles.empty());
    EXPECT_EQ(list("controls_list")->size(), 0u);
    EXPECT_TRUE(editor->hasUnsavedEdits());
}

TEST_F(ControlToolTest, AFileAttachedAlreadyIsRefusedWithALine) {
    // The map names the pack as its author wrote it; the pack list has it in
    // lower case. Either way it is one file, attached once.
    const struct {
        const char* attachedPack;
        const char* message;
    } cases[] = {{"metro", "metro.north.ctr is already attached as metro.north.ctr"},
                 {"Metro", "metro.north.ctr is already attached as Metro.north.ctr"}};
    open();
    for (const auto& c : cases) {
        // Leaves exactly one attached file per case; the previous case's tool is already destroyed
        // at the end of its loop pass.
        world()->clear();
        world()->addControlFile(c.attachedPack, "north.ctr");
        auto tool = start();
        choose(list("controls_files"), "north.ctr");
        testing::internal::CaptureStdout();
        click("controls_add");
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(world()->controlFiles.size(), 1u) << c.attachedPack;
        // The refused file must not replace the attached entry either, so the row keeps the
        // spelling the map used.
        EXPECT_EQ(texts(list("controls_list")), std::vector<std::string>{std::string(c.attachedPack) + ".north.ctr"});
        EXPECT_EQ(printed, std::string(c.message) + "\n");
        EXPECT_EQ(editor->message, c.message);
    }
}

// A file of the map ("Metro", as its author wrote it) removed and added again
// from the lists is attached and listed under the names the lists show (the
// pack list has pack names in lower case), also when the tool was closed in
// between: the world finds it under either.
TEST_F(ControlToolTest, AFileAddedAgainTakesTheNamesTheListsShow) {
    open();
    world()->addControlFile("Metro", "North.ctr");
    // The world is not reset between passes: the first removes Metro.North.ctr, the second removes
    // the metro.north.ctr that the first one added.
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "tool closed in between" : "one tool");
        auto tool = start();
        ASSERT_EQ(world()->controlFiles.size(), 1u);
        list("controls_list")->setSelected(0, true);
        click("controls_del");
        ASSERT_TRUE(world()->controlFiles.empty());
        if (reopen) {
            // The old tool has to go first. Assigning alone would build the new tool on the same
            // controls and only then destroy the old one.
            tool.reset();
            tool = start();
        }
        choose(list("controls_files"), "north.ctr");
        click("controls_add");
        EXPECT_EQ(texts(list("controls_list")), std::vector<std::string>{"metro.north.ctr"});
        ASSERT_EQ(world()->controlFiles.size(), 1u);
        // Hashing the mixed-case name gives the key of the lower-case entry, so lookups do not
        // depend on case while the stored names below do.
        EXPECT_EQ(world()->controlFiles.begin()->first, hashName("Metro.North.ctr"));
        EXPECT_STREQ(world()->controlFiles.begin()->second->package.c_str(), "metro");
        EXPECT_STREQ(world()->controlFiles.begin()->second->fileName.c_str(), "north.ctr");
    }
}

TEST_F(ControlToolTest, ClosingEndsTheToolAndKeepsTheFiles) {
    open();
    world()->addControlFile("metro", "north.ctr");
    {
        auto tool = start();
        auto* frame = control<Scene::HUDFrame>("controls");
        frame->closeCallback(frame->id);
        // Closing only marks the tool as done; the object lives until its owner destroys it at the
        // end of this block.
        EXPECT_TRUE(tool->done);
    }
    EXPECT_FALSE(control<Scene::HUDFrame>("controls")->visible);
    // The controls outlive the tool, so a callback left set would call into a destroyed object.
    EXPECT_FALSE(control<Scene::HUDFrame>("controls")->closeCallback.isSet());
    EXPECT_FALSE(control<Scene::HUDButton>("controls_add")->clickCallback.isSet());
    EXPECT_EQ(world()->controlFiles.size(), 1u);
}

TEST_F(ControlToolTest, AMissingControlLeavesTheToolWithoutAWindow) {
    openWithout({"controls_del"});
    auto tool = start();
    EXPECT_FALSE(control<Scene::HUDFrame>("controls")->visible);
    // The pack list does exist in this layout, but it stays empty: one missing control is enough
    // for nothing to be filled or shown.
    EXPECT_EQ(list("controls_packs")->size(), 0u);
    EXPECT_FALSE(tool->done);
}

}  // namespace

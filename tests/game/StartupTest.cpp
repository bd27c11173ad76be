// The start-up decision around "render.cfg" and the settings dialog.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "fixtures/TempDir.h"
#include "foundation/FileKey.h"
#include "game/SettingsDialog.h"
#include "game/Startup.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/window/MessageBox.h"

namespace {

// Runs prepareSettings against a made-up adapter list, a recording GPU backend, recorded message
// boxes and a scripted dialog, then checks the returned answer, the global renderSettings and the
// file on disk. The replacements are process-wide hooks, so the StartupTest fixture installs them
// before a test and sets them again afterwards. The start-up tests pass their adapters through
// adapterSource, while DialogTest hands its list straight to a SettingsDialog. That second half
// calls open, select and command itself and sets up neither a file nor a GPU backend.
AdapterInfo adapter(const char* description, uint8_t shaderModel, uint8_t antialias = 4, uint8_t anisotropy = 16) {
    AdapterInfo a;
    a.description = description;
    a.signature = hashName(description);
    a.shaderModel = shaderModel;
    a.maxAntialias = antialias;
    a.maxAnisotropy = anisotropy;
    a.modes = {{800, 600}, {1024, 768}, {1280, 1024}};
    return a;
}

// Kept outside the fixture because giveTestAdapters takes no arguments; a test that assigns a new
// list after SetUp changes what the next query returns.
std::vector<AdapterInfo> testAdapters;
std::vector<AdapterInfo> giveTestAdapters() { return testAdapters; }

// Starts with a slash because it is appended directly to the temporary directory's path.
const std::string ConfigFile = "/home/.local/share/Orvane/render.cfg";

class StartupTest : public ::testing::Test {
protected:
    TempDir dir;
    // Counts how often the responder ran, so 0 proves that no dialog asked for an answer.
    int dialogAnswers = 0;

    void SetUp() override {
        gpu::selectBackend(gpu::Backend::Recording);  // one adapter: "Recording device"
        Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
        Platform::clearShownMessages();
        // The settings are global and would otherwise carry one test's values into the next.
        renderSettings = RenderSettings();
        // Named like the recording backend's device, so its hashed signature equals
        // recordingSignature().
        testAdapters = {adapter("Recording device", 3)};
        adapterSource = giveTestAdapters;
        // Ok is the standard answer; a test that needs another calls respond again, which replaces
        // this one.
        respond([](SettingsDialog& d) { d.command(SettingsDialog::OkButton); });
    }
    // The responder captures the fixture's this pointer, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override {
        SettingsDialog::responder = nullptr;
        adapterSource = enumerateAdapters;
        gpu::selectBackend(gpu::Backend::OpenGL);
    }
    // Wraps the test's answer so that each call is counted before f acts on the dialog; f is
    // captured by value and outlives this call.
    void respond(std::function<void(SettingsDialog&)> f) {
        SettingsDialog::responder = [this, f](SettingsDialog& d) {
            dialogAnswers++;
            f(d);
        };
    }
    // A stored record as RenderSettings::write makes it.
    void store(uint32_t version, int32_t adapterIndex, int32_t signature, uint16_t width = 1024) {
        // The version leads the record as four bytes in the machine's own byte order.
        std::string bytes(reinterpret_cast<const char*>(&version), 4);
        RenderSettings s;
        s.adapter = adapterIndex;
        s.adapterSignature = signature;
        // Fullscreen 0, objects 2 and the default width 1024 differ from the 1, 4 and 1280 that
        // accepting an untouched dialog gives, so a test can tell loaded values from chosen ones.
        s.fullscreen = 0;
        s.width = width;
        s.height = 768;
        s.objects = 2;
        // Appends one field at a time, which keeps the struct's padding out of the record: 4
        // version bytes, then 4 + 4 + 1 + 2 + 2 + 8, give 25 bytes.
        auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
        put(&s.adapter, 4);
        put(&s.adapterSignature, 4);
        put(&s.fullscreen, 1);
        put(&s.width, 2);
        put(&s.height, 2);
        for (uint8_t v : {s.anisotropy, s.antialiasing, s.normal, s.shadow, s.reflection, s.objects, s.textures,
                          s.terrain})
            put(&v, 1);
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // prepareSettings reads them. It creates no directories: the caller must have made the
        // path, or nothing is written.
        std::ofstream(dir.path() + ConfigFile, std::ios::binary) << bytes;
    }
    // Tests only that the file can be opened; an empty one would count as existing too.
    bool configExists() { return std::ifstream(dir.path() + ConfigFile).good(); }
    int32_t recordingSignature() { return int32_t(hashName("Recording device")); }
};

}  // namespace

TEST(StartupCommandLine, OnlyTheTrimmedWordSetupAsksForTheDialog) {
    // White space around the word is dropped, but the rest must match exactly: upper case, a
    // further word, an inner blank or a leading character each make it an ordinary command line.
    struct Case {
        const char* line;
        bool setup;
    } cases[] = {{"/setup", true},  {"  /setup", true},   {"\t/setup\r\n", true}, {"/SETUP", false},
                 {"/setup now", false}, {"", false}, {"/set up", false}, {"x/setup", false}};
    // The brackets make blanks and line ends visible in a failure message.
    for (const Case& c : cases) EXPECT_EQ(isSetupCommand(c.line), c.setup) << "[" << c.line << "]";
}

TEST_F(StartupTest, ValidStoredSettingsStartWithoutTheDialog) {
    std::filesystem::create_directories(dir.path() + "/home/.local/share/Orvane");
    store(560, 0, recordingSignature());
    // Starts as true so that the check below passes only if prepareSettings itself writes false.
    bool shown = true;
    EXPECT_TRUE(prepareSettings("", &shown));
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialogAnswers, 0);
    EXPECT_EQ(renderSettings.width, 1024);
    EXPECT_EQ(renderSettings.objects, 2);
    EXPECT_EQ(renderSettings.fullscreen, 0);
}

TEST_F(StartupTest, UnusableStoredSettingsOrSetupShowTheDialog) {
    std::filesystem::create_directories(dir.path() + "/home/.local/share/Orvane");
    // Each row spoils one condition of the valid start tested above and leaves the others intact,
    // so a failure points to a single cause.
    struct Case {
        const char* what;
        int version;  // 0: no file
        int32_t adapter;
        bool rightSignature;
        const char* commandLine;
    } cases[] = {{"no file", 0, 0, true, ""},
                 {"other version", 559, 0, true, ""},
                 {"adapter gone", 560, 1, true, ""},
                 {"adapter changed", 560, 0, false, ""},
                 {"asked for", 560, 0, true, " /setup "}};
    for (const Case& c : cases) {
        // Ok in the previous round wrote a valid file, which would make the "no file" state
        // impossible and hide the case under test.
        std::filesystem::remove(dir.path() + ConfigFile);
        // 12345 plays the signature of a different card at the same index.
        if (c.version) store(uint32_t(c.version), c.adapter, c.rightSignature ? recordingSignature() : 12345);
        renderSettings = RenderSettings();
        dialogAnswers = 0;
        bool shown = false;
        EXPECT_TRUE(prepareSettings(c.commandLine, &shown)) << c.what;
        EXPECT_TRUE(shown) << c.what;
        EXPECT_EQ(dialogAnswers, 1) << c.what;
        // Ok records the chosen adapter's signature and writes the file.
        EXPECT_EQ(renderSettings.adapter, 0) << c.what;
        // In the "adapter changed" case this shows that the stored 12345 was replaced.
        EXPECT_EQ(renderSettings.adapterSignature, recordingSignature()) << c.what;
        // Loading into a fresh object checks the file itself and not the global settings already
        // in memory.
        RenderSettings written;
        ASSERT_TRUE(written.load()) << c.what;
        EXPECT_EQ(written.adapterSignature, recordingSignature()) << c.what;
    }
}

TEST_F(StartupTest, CancelEndsWithoutWritingTheFile) {
    respond([](SettingsDialog& d) { d.command(SettingsDialog::CancelButton); });
    EXPECT_FALSE(prepareSettings(""));
    EXPECT_EQ(settingsUsable, 0);
    EXPECT_FALSE(configExists());
    // Closing the window must count as a refusal just like the Cancel button.
    respond([](SettingsDialog& d) { d.close(); });
    EXPECT_FALSE(prepareSettings(""));
}

TEST_F(StartupTest, WithoutAShaderModel3AdapterTheProgramApologises) {
    // Having no adapter and having only one of shader model 2 must end the same way.
    for (auto adapters : {std::vector<AdapterInfo>{}, std::vector<AdapterInfo>{adapter("Old card", 2)}}) {
        testAdapters = adapters;
        // Without this the second round would find two messages and fail the count.
        Platform::clearShownMessages();
        EXPECT_FALSE(prepareSettings(""));
        // The refusal comes before any dialog is opened, although the responder is ready to answer
        // Ok.
        EXPECT_EQ(dialogAnswers, 0);
        // An ASSERT, since the next lines index the first message and must not run on an empty
        // list.
        ASSERT_EQ(Platform::shownMessages().size(), 1u);
        EXPECT_EQ(Platform::shownMessages()[0].text, "Sorry, the videocard does not meet the minimum requirements");
        EXPECT_EQ(Platform::shownMessages()[0].caption, "Orvane");
        EXPECT_FALSE(configExists());
    }
}

TEST_F(StartupTest, FailedAdapterCheckAfterOkWritesNothing) {
    // The second adapter is chosen, but the system has only one.
    testAdapters = {adapter("Old card", 2), adapter("Recording device", 3)};
    EXPECT_FALSE(prepareSettings(""));
    // The dialog offers only the second card, yet stores its index in the full list, 1 and not row
    // 0. The choice stays in memory even though the start fails.
    EXPECT_EQ(renderSettings.adapter, 1);
    EXPECT_FALSE(configExists());
}

TEST_F(StartupTest, WithoutAResponderHeadlessRunsAcceptTheDefaults) {
    SettingsDialog::responder = nullptr;  // message boxes record: answered with Ok
    EXPECT_TRUE(prepareSettings(""));
    EXPECT_TRUE(configExists());
    EXPECT_EQ(renderSettings.fullscreen, 1);
    // The size is the last of the three modes given by adapter(), and the two levels below are its
    // default maxima, 4 and 16.
    EXPECT_EQ(renderSettings.width, 1280);
    EXPECT_EQ(renderSettings.height, 1024);
    EXPECT_EQ(renderSettings.antialiasing, 4);
    EXPECT_EQ(renderSettings.anisotropy, 16);
}

// ------------------------------------------------------------------ the dialog

class DialogTest : public ::testing::Test {
protected:
    RenderSettings settings;
    std::vector<AdapterInfo> adapters{adapter("Card", 3)};
    std::vector<std::pair<uint16_t, uint16_t>> resolutions;
    // Must be declared last: members are built in order, and the dialog works on the three above.
    // It sees changes made to them after construction, so tests can adjust them until open().
    SettingsDialog dialog{settings, adapters, resolutions};

    void SetUp() override {
        Platform::setMessageBoxMode(Platform::MessageBoxMode::Record);
        Platform::clearShownMessages();
    }
    // Copies the row texts into plain strings, so a whole list can be compared at once.
    std::vector<std::string> rows(int id) {
        std::vector<std::string> r;
        for (const auto& row : dialog.list(id).rows) r.push_back(row.text.c_str());
        return r;
    }
};

TEST_F(DialogTest, ListsAreFilledFromTheFirstAdapterAndTheSettings) {
    // The detail levels count from 1 while rows count from 0, so 3 selects row 2.
    settings.objects = 3;
    settings.antialiasing = 4;
    settings.anisotropy = 255;
    dialog.open();
    EXPECT_EQ(rows(SettingsDialog::ResolutionList), (std::vector<std::string>{"800 x 600", "1024 x 768", "1280 x 1024"}));
    EXPECT_EQ(resolutions.size(), 3u);
    EXPECT_EQ(dialog.list(SettingsDialog::ResolutionList).selected, 2) << "0 x 0 selects the last row";
    EXPECT_EQ(rows(SettingsDialog::AntialiasList), (std::vector<std::string>{"2x AA", "4x AA"}));
    EXPECT_EQ(dialog.list(SettingsDialog::AntialiasList).selected, 1);
    EXPECT_EQ(rows(SettingsDialog::AnisotropyList), (std::vector<std::string>{"2X AF", "4X AF", "8X AF", "16X AF"}));
    EXPECT_EQ(dialog.list(SettingsDialog::AnisotropyList).selected, 3) << "255 selects the highest";
    EXPECT_EQ(dialog.list(SettingsDialog::ObjectsList).selected, 2);
    EXPECT_EQ(rows(SettingsDialog::ObjectsList).back(), "Very high");
    EXPECT_FALSE(dialog.list(SettingsDialog::ShadowList).enabled);
    EXPECT_FALSE(dialog.windowed);
}

TEST_F(DialogTest, OkStoresTheChosenRows) {
    // Only "New" reaches the adapter list, so its row 0 has to be stored as index 1.
    adapters = {adapter("Old", 2, 0, 8), adapter("New", 3)};
    settings.antialiasing = 3;  // matches no row
    settings.width = 1024;
    settings.height = 768;
    dialog.open();
    EXPECT_EQ(rows(SettingsDialog::AdapterList), std::vector<std::string>{"New"});
    EXPECT_EQ(dialog.list(SettingsDialog::ResolutionList).selected, 1);
    EXPECT_TRUE(rows(SettingsDialog::AntialiasList).empty()) << "the first adapter has no antialiasing";
    // Row 1 is "4X AF"; the stored value is the factor 4, not the row number.
    dialog.select(SettingsDialog::AnisotropyList, 1);
    dialog.select(SettingsDialog::TerrainList, 0);
    dialog.command(SettingsDialog::OkButton);
    EXPECT_TRUE(dialog.ended);
    EXPECT_TRUE(dialog.accepted);
    EXPECT_EQ(settings.adapter, 1);
    // The dialog alone leaves -1 here; the real signature is present only after prepareSettings,
    // as the start-up tests check.
    EXPECT_EQ(settings.adapterSignature, -1);
    EXPECT_EQ(settings.fullscreen, 1);
    EXPECT_EQ(settings.width, 1024);
    // The empty list has no row to read, so 255 replaces the 3 set above.
    EXPECT_EQ(settings.antialiasing, 255);
    EXPECT_EQ(settings.anisotropy, 4);
    EXPECT_EQ(settings.terrain, 1);
    EXPECT_EQ(settings.objects, 4);
}

TEST_F(DialogTest, WindowedKeepsTheStoredSize) {
    dialog.open();
    dialog.windowed = true;
    // Without a selected resolution Ok is still accepted, because a window does not need one; the
    // size of 0 x 0 is left as it was.
    dialog.select(SettingsDialog::ResolutionList, -1);
    dialog.command(SettingsDialog::OkButton);
    EXPECT_TRUE(dialog.accepted);
    EXPECT_EQ(settings.fullscreen, 0);
    EXPECT_EQ(settings.width, 0);
    EXPECT_EQ(settings.height, 0);
}

TEST_F(DialogTest, FullScreenWithoutResolutionKeepsTheDialogOpen) {
    dialog.open();
    dialog.select(SettingsDialog::ResolutionList, -1);
    dialog.command(SettingsDialog::OkButton);
    EXPECT_FALSE(dialog.ended);
    ASSERT_EQ(Platform::shownMessages().size(), 1u);
    EXPECT_EQ(Platform::shownMessages()[0].text, "Invalid resolution settings");
    // A successful Ok would have put -1 here, so the 0 shows that the check comes before any
    // storing.
    EXPECT_EQ(settings.adapterSignature, 0) << "nothing stored";
    // Enter and Escape send other commands, which do nothing.
    dialog.command(1);
    dialog.command(2);
    EXPECT_FALSE(dialog.ended);
    dialog.command(SettingsDialog::CancelButton);
    EXPECT_TRUE(dialog.ended);
    EXPECT_FALSE(dialog.accepted);
}

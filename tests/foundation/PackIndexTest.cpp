/*
 * Checks which of several copies of a data file gets opened, and where new files are written.
 * PackWorld lays out archives, loose packs, user packs and configuration files in a temporary
 * folder, and each file's text names its origin, so comparing contents shows which place won. The
 * pack index is shared by the whole process and is built from what is on disk after a reset, so
 * each test resets it before its first lookup and again when done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "fixtures/FilesDatWriter.h"
#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/DataFiles.h"
#include "foundation/PackIndex.h"

namespace fs = std::filesystem;

namespace {

// Everything a stream holds, or "<null>" when there is none.
std::string contents(FileStream* stream) {
    // Takes ownership of the stream and deletes it. A missing file becomes a visible text, so it
    // can stand in the tables beside real contents.
    if (!stream) return "<null>";
    std::unique_ptr<FileStream> owned(stream);
    std::string out((size_t)stream->size(), '\0');
    // Cut to the number of bytes really read, so a short read shows up as a shorter text and not
    // as trailing zero bytes.
    out.resize(stream->read(&out[0], 1, (unsigned)out.size()));
    return out;
}

TEST(FileKey, HashGoldenValues) {
    EXPECT_EQ(hashName(""), 0x811C9DC5u);
    EXPECT_EQ(hashName("a"), 0xE40C292Cu);
    EXPECT_EQ(hashName("abc"), hashName("ABC"));
    EXPECT_EQ(hashName("\xE9"), 0xEBF38B44u);  // the byte counts as 0xFFFFFFE9
    EXPECT_EQ(hashName("\xC9"), hashName("\xC9"));
    EXPECT_NE(hashName("\xC9"), hashName("\xE9"));  // only A-Z are folded
    // The pack's hash fills the upper 32 bits and the path's hash the lower 32, so keys of one
    // pack share their upper half. The cast has to come before the shift, because a 32-bit value
    // cannot be shifted by 32. The path begins with a slash.
    EXPECT_EQ(hashPackFile("Global", "/Meshes/System/DummyWire.msh"),
              ((FileKey)hashName("global") << 32) | hashName("/meshes/system/dummywire.msh"));
}

// A working folder with two archives (one of each header version), loose
// packs, user packs and configuration files.
class PackWorld : public testing::Test {
protected:
    TempDir dir;
    std::string work, documents, appData;

    void SetUp() override {
        // An index left by an earlier test would describe a folder that is gone. The files below
        // are written after this call, so the index must not be built before the first lookup.
        resetPackIndex();
        work = dir.path() + "/work/";
        documents = dir.path() + "/home/Documents/Orvane/";
        appData = dir.path() + "/home/.local/share/Orvane/";

        PackageWriter alpha(2, 3);
        // One archive may hold members of several packs; the pack is part of each member's key and
        // does not come from the archive's file name.
        alpha.add("Alpha", "/Maps/one.map", "ALPHA-ONE-MAP")
            .add("shared", "/Textures/t.dds", "REV3")
            .add("Global", "/Meshes/g.msh", "GLOBAL-MESH");
        // The same key is listed twice to show that duplicates are kept. The vehicle and activity
        // keys below have no member in the archive, so these lists are returned as written and not
        // checked against it.
        alpha.maps = {hashPackFile("alpha", "/Maps/one.map"), hashPackFile("alpha", "/Maps/one.map")};
        alpha.vehicles = {hashPackFile("alpha", "/Vehicles/car.xml")};
        alpha.activities = {hashPackFile("alpha", "/Activities/a.xml"), hashPackFile("alpha", "/Activities/b.xml")};
        alpha.save(work + "Alpha.000");

        PackageWriter shared(1);  // no revision field: revision 0
        shared.add("shared", "/Textures/t.dds", "REV0").add("shared", "/Maps/s.map", "SHARED-MAP");
        shared.maps = {hashPackFile("shared", "/Maps/s.map")};
        shared.save(work + "shared.000");

        // one.map is left out of this list although its loose file exists. Paths in a list under
        // Data/ start with the pack's folder, while those in the user's lists below are relative
        // to the pack folder itself.
        FilesDatWriter()
            .add("/maps/two.map", "Alpha/Maps/two.map")
            .add("/maps/loose.map", "Alpha/Maps/loose.map")
            .save(work + "Data/Alpha/files.dat");
        saveFixtureFile(work + "Data/Alpha/Maps/one.map", "LOOSE-ONE");
        saveFixtureFile(work + "Data/Alpha/Maps/two.map", "LOOSE-TWO");
        saveFixtureFile(work + "Data/Alpha/Maps/loose.map", "LOOSE");
        // Custom has no files.dat here or in the user's folder, so its files can be found by name
        // but not by key.
        saveFixtureFile(work + "Data/Custom/Maps/c.map", "CUSTOM");
        saveFixtureFile(work + "Data/Global/Config/Defaults.control", "GLOBAL-DEFAULTS");
        saveFixtureFile(work + "Data/Global/Config/render.cfg", "GLOBAL-RENDER");

        FilesDatWriter().add("/Maps/u.map", "Maps/u.map").save(documents + "UserPack/files.dat");
        saveFixtureFile(documents + "UserPack/Maps/u.map", "USER-U");
        FilesDatWriter().add("/Maps/two.map", "Maps/two.map").save(documents + "Alpha/files.dat");
        saveFixtureFile(documents + "Alpha/Maps/two.map", "USER-TWO");
        // Not named in the files.dat next to it, so only a lookup by name can reach it.
        saveFixtureFile(documents + "Alpha/Maps/only-user.map", "USER-ONLY-MAP");
        saveFixtureFile(documents + "Custom/Maps/uc.map", "USER-CUSTOM");

        saveFixtureFile(work + "Config/Explore.control", "WORK-EXPLORE");
        saveFixtureFile(work + "Config/WorkOnly.control", "WORK-ONLY");
        // render.cfg exists in the working, Global and user folders, so a test can tell which of
        // the three is used.
        saveFixtureFile(work + "Config/render.cfg", "WORK-RENDER");
        saveFixtureFile(appData + "Explore.control", "USER-EXPLORE");
        saveFixtureFile(appData + "Only.control", "USER-ONLY");
        saveFixtureFile(appData + "render.cfg", "USER-RENDER");
    }
    void TearDown() override { resetPackIndex(); }
};

TEST_F(PackWorld, ListsPacksInHashOrder) {
    // The old entry must be gone afterwards: listPacks() replaces the contents of the vector.
    std::vector<String> names = {"stale"};
    listPacks(names);
    std::vector<std::string> got;
    for (const String& n : names) got.push_back(n.c_str());
    // Names come back in lower case and sorted by their hash, which is why the order is not
    // alphabetical. Alpha appears once although it has an archive, a loose folder and a user
    // folder.
    EXPECT_EQ(got, (std::vector<std::string>{"global", "custom", "userpack", "alpha", "shared"}));
}

TEST_F(PackWorld, PackKeyLists) {
    const FileKey one = hashPackFile("alpha", "/Maps/one.map");
    EXPECT_EQ(packMapList("ALPHA"), (std::vector<FileKey>{one, one}));
    EXPECT_EQ(packVehicleList("Alpha"), (std::vector<FileKey>{hashPackFile("alpha", "/Vehicles/car.xml")}));
    EXPECT_EQ(packActivityList("Alpha").size(), 2u);
    EXPECT_EQ(packMapList("shared"), (std::vector<FileKey>{hashPackFile("shared", "/Maps/s.map")}));
    EXPECT_TRUE(packMapList("Global").empty());  // its member lives in Alpha.000
    EXPECT_TRUE(packMapList("nothing").empty());
    // Compares addresses: both calls return a reference to the same empty list when the pack is
    // unknown.
    EXPECT_EQ(&packMapList("nothing"), &packVehicleList("other"));
    // Reads the index directly, so it depends on the calls above having built it. The copy with
    // revision 3 has displaced the one with revision 0 from shared.000.
    EXPECT_EQ(packageEntries.at(hashPackFile("shared", "/Textures/t.dds")).revision, 3u);
}

struct ByName {
    const char* pack;
    const char* file;
    // Left null in the table of refused names, where it is not read.
    const char* expected;
};

TEST_F(PackWorld, OpenByNameTriesPlacesInOrder) {
    // File names are given here without the leading slash that the keys have, so "Maps/one.map"
    // has to find the member added as "/Maps/one.map".
    const ByName cases[] = {
        {"Alpha", "Maps/one.map", "ALPHA-ONE-MAP"},      // archive before the loose copy
        {"alpha", "maps/ONE.map", "ALPHA-ONE-MAP"},      // names are matched by hash
        {"shared", "Textures/t.dds", "REV3"},            // highest revision
        {"Global", "Meshes/g.msh", "GLOBAL-MESH"},       // member of another pack's archive
        {"shared", "Maps/s.map", "SHARED-MAP"},          // version 1 archive
        {"Alpha", "Maps/two.map", "LOOSE-TWO"},          // working directory before the user's copy
        {"Alpha", "Maps/only-user.map", "USER-ONLY-MAP"},
        {"Custom", "Maps/c.map", "CUSTOM"},
        {"Custom", "Maps/uc.map", "USER-CUSTOM"},
        {"Config", "Explore.control", "USER-EXPLORE"},   // user folder first for the pack Config
        {"Config", "WorkOnly.control", "WORK-ONLY"},
        {"config", "Explore.control", "<null>"},         // not the pack Config
        {"Alpha", "Maps/none.map", "<null>"},
    };
    for (const ByName& c : cases) EXPECT_EQ(contents(openDataFile(c.pack, c.file)), c.expected) << c.pack << "::" << c.file;
}

TEST_F(PackWorld, MemberStreamIsTheMemberOnly) {
    std::unique_ptr<FileStream> s(openDataFile("Alpha", "Maps/one.map"));
    ASSERT_TRUE(s);
    // The length of "ALPHA-ONE-MAP". Size and position count from the start of the member, not of
    // the archive.
    EXPECT_EQ(s->size(), 13);
    EXPECT_EQ(s->tell(), 0);
    // Five bytes are read into six zeroed ones, so the text stays terminated.
    char first[6] = {};
    s->read(first, 1, 5);
    EXPECT_STREQ(first, "ALPHA");
    // Seeking to the end is enough for eof() to report true, with no read past it, unlike feof()
    // in C.
    s->seek(13, 0);
    EXPECT_TRUE(s->eof());  // the archive goes on after the member
}

TEST_F(PackWorld, OpenByKeyUsesArchivesThenFileLists) {
    struct Case {
        FileKey key;
        const char* expected;
    } cases[] = {
        {hashPackFile("Alpha", "/Maps/one.map"), "ALPHA-ONE-MAP"},
        {hashPackFile("Alpha", "/Maps/two.map"), "USER-TWO"},  // the user's list replaces the loose one
        {hashPackFile("Alpha", "/Maps/loose.map"), "LOOSE"},
        {hashPackFile("UserPack", "/Maps/u.map"), "USER-U"},
        {hashPackFile("Custom", "/Maps/c.map"), "<null>"},      // not in any list
        {hashPackFile("Alpha", "/Maps/none.map"), "<null>"},
    };
    for (const Case& c : cases) EXPECT_EQ(contents(openDataFile(c.key)), c.expected) << std::hex << c.key;
    EXPECT_EQ(std::string(dataFilePath(hashPackFile("Alpha", "/Maps/loose.map")).c_str()),
              work + "Data/Alpha/Maps/loose.map");
    EXPECT_TRUE(dataFilePath(hashPackFile("Alpha", "/nothing")).empty());
    EXPECT_TRUE(dataFilePath(hashPackFile("nopack", "/nothing")).empty());
}

TEST_F(PackWorld, ConfigurationLookupOrder) {
    // Opened through openDataFile() with the pack Config, the same name gives the user's copy.
    // Here a .control file is looked for in the working Config folder, then the user's folder,
    // then the Global pack.
    EXPECT_EQ(contents(openConfigFile("Explore.control")), "WORK-EXPLORE");
    EXPECT_EQ(contents(openConfigFile("Only.control")), "USER-ONLY");
    EXPECT_EQ(contents(openConfigFile("Defaults.control")), "GLOBAL-DEFAULTS");
    EXPECT_EQ(contents(openConfigFile("render.cfg")), "USER-RENDER");
    // Removed after lookups have already been made, so the file's presence has to be checked on
    // each call.
    fs::remove(appData + "render.cfg");
    EXPECT_EQ(contents(openConfigFile("render.cfg")), "<null>");  // never the working or Global copy
}

TEST_F(PackWorld, ListsOnlyOneFolderOfAPack) {
    std::list<DirectoryEntry> entries;
    ASSERT_TRUE(listDataFiles("Alpha", "Maps", entries, "*.map"));
    std::vector<std::string> names;
    for (const DirectoryEntry& e : entries) names.push_back(e.name.c_str());
    // only-user.map is missing because the loose folder is listed alone and not merged with the
    // user's folder of the same pack.
    EXPECT_EQ(names, (std::vector<std::string>{"loose.map", "one.map", "two.map"}));
    // The list still holds three entries from the call before; one entry afterwards shows that a
    // successful call replaces them.
    ASSERT_TRUE(listDataFiles("UserPack", "Maps", entries, "*"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_STREQ(entries.front().name.c_str(), "u.map");
    EXPECT_FALSE(listDataFiles("shared", "Maps", entries, "*"));  // archive only
    EXPECT_EQ(entries.size(), 1u);                                // left as it was
}

TEST_F(PackWorld, RefusesNamesThatLeaveThePackFolders) {
    // The table covers pack names that are paths, drives or wildcards, and file names that are
    // absolute or climb with "..", with both kinds of slash. Names are judged the same way on
    // every platform.
    const ByName cases[] = {
        {"../work", "Maps/x.map", nullptr}, {"a/b", "x", nullptr},   {"a\\b", "x", nullptr},
        {"c:", "x", nullptr},               {"*", "x", nullptr},     {"p?", "x", nullptr},
        {"..", "x", nullptr},               {"Alpha", "/etc/passwd", nullptr},
        {"Alpha", "../escape.txt", nullptr}, {"Alpha", "Maps/../../escape.txt", nullptr},
        {"Alpha", "Maps\\..\\..\\escape.txt", nullptr}, {"Alpha", "C:\\escape.txt", nullptr},
        {"Alpha", "\\escape.txt", nullptr}, {"Config", "../escape.txt", nullptr},
    };
    for (const ByName& c : cases) {
        // Started anew for each name and ended by GetCapturedStdout(), so each refusal has to
        // print its own message.
        testing::internal::CaptureStdout();
        EXPECT_EQ(contents(openDataFile(c.pack, c.file)), "<null>") << c.pack << "::" << c.file;
        EXPECT_EQ(createDataFile(c.pack, c.file), nullptr) << c.pack << "::" << c.file;
        std::list<DirectoryEntry> entries;
        // Here the file name is passed as the folder to list, so the same check has to guard that
        // argument too.
        EXPECT_FALSE(listDataFiles(c.pack, c.file, entries, "*")) << c.pack << "::" << c.file;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("Refused data file name"), std::string::npos) << out;
    }
    // These are places where a name that slipped through would have left a file.
    for (const char* p : {"Data/escape.txt", "escape.txt", "../escape.txt"})
        EXPECT_FALSE(fs::exists(work + p)) << p;
    std::list<DirectoryEntry> entries;
    EXPECT_FALSE(listDataFiles("Alpha", "Maps", entries, "../*"));
}

TEST(PackRevisions, HighestRevisionThenLaterArchiveWins) {
    struct Case {
        uint32_t firstVersion, firstRevision, secondVersion, secondRevision;
        const char* expected;
    } cases[] = {
        {2, 3, 2, 2, "FIRST"},
        {2, 2, 2, 3, "SECOND"},
        {2, 2, 2, 2, "SECOND"},
        {1, 0, 2, 0, "SECOND"},
        {2, 1, 0, 0, "FIRST"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Needed on every pass, or the second case would still be answered from the first case's
        // archives.
        resetPackIndex();
        // Saved under relative names, so the temporary working folder has to be the current
        // directory for the index to find both archives.
        PackageWriter(c.firstVersion, c.firstRevision).add("p", "/f", "FIRST").save("a.000");
        PackageWriter(c.secondVersion, c.secondRevision).add("p", "/f", "SECOND").save("b.000");
        EXPECT_EQ(contents(openDataFile("p", "f")), c.expected) << c.firstRevision << " " << c.secondRevision;
    }
    resetPackIndex();
}

TEST(DataFileCreation, PlacesForNewFiles) {
    TempDir dir;
    resetPackIndex();
    const std::string work = dir.path() + "/work/";
    const std::string appData = dir.path() + "/home/.local/share/Orvane/";
    auto create = [](FileStream* s, const char* text) {
        if (!s) return false;
        s->write(text, 1, (unsigned)strlen(text));
        // Deleting the stream closes the file, so its text is on disk before the test reads it
        // back.
        delete s;
        return true;
    };
    // Without a "Config/" folder configuration goes to the user's folder, which is created.
    ASSERT_FALSE(fs::exists(appData));
    EXPECT_TRUE(create(createConfigFile("Explore.control"), "A"));
    EXPECT_TRUE(fs::exists(appData + "Explore.control"));
    fs::create_directories(work + "Config");
    EXPECT_TRUE(create(createConfigFile("Explore.control"), "B"));
    EXPECT_EQ(dir.readFile("Config/Explore.control"), "B");
    // The extension decides: even with a Config folder present, a .cfg file goes to the user's
    // folder, while the .control file above went to the working one.
    EXPECT_TRUE(create(createConfigFile("render.cfg"), "R"));
    EXPECT_FALSE(fs::exists(work + "Config/render.cfg"));
    EXPECT_TRUE(fs::exists(appData + "render.cfg"));

    // Data files: the user's folder of a pack without a loose folder, made as
    // named; once the pack has a loose folder (matched without regard to
    // case), that folder, with missing sub-folders made.
    EXPECT_TRUE(create(createDataFile("P", "Maps/x.map"), "U"));
    // Paths given to readFile() are relative to the working folder, so the user's folders are
    // reached through "../home".
    EXPECT_EQ(dir.readFile("../home/Documents/Orvane/P/Maps/x.map"), "U");
    // Made without resetting the index, so createDataFile() has to notice a folder that appears
    // after earlier calls.
    fs::create_directories(work + "Data/p");
    EXPECT_TRUE(create(createDataFile("P", "Maps/x.map"), "W"));
    EXPECT_EQ(dir.readFile("Data/p/Maps/x.map"), "W");
    EXPECT_TRUE(create(createDataFile("P", "MAPS/X.MAP"), "V"));  // the same file
    EXPECT_EQ(dir.readFile("Data/p/Maps/x.map"), "V");
    EXPECT_FALSE(fs::exists(work + "Data/p/MAPS"));
    // Parts that exist take their spelling from the disk, so "maps" becomes "Maps", while the new
    // file name keeps the spelling it was given.
    EXPECT_STREQ(dataWritePath("P", "maps/New.map").c_str(), (work + "Data/p/Maps/New.map").c_str());
    // The same place looked up without making anything.
    EXPECT_STREQ(dataWritePlace("P", "MAPS/X.MAP").c_str(), (work + "Data/p/Maps/x.map").c_str());
    EXPECT_STREQ(dataWritePlace("P", "Sub/Folder/y.map").c_str(), (work + "Data/p/Sub/Folder/y.map").c_str());
    EXPECT_FALSE(fs::exists(work + "Data/p/Sub"));
    // A folder cannot be made where a file stands: the loose folder cannot
    // take the file, so it goes to the user's folder of the pack.
    dir.writeFile("Data/p/Blocked", "file");
    EXPECT_TRUE(create(createDataFile("P", "Blocked/x.map"), "X"));
    EXPECT_EQ(dir.readFile("../home/Documents/Orvane/P/Blocked/x.map"), "X");
    EXPECT_EQ(dir.readFile("Data/p/Blocked"), "file");
    // dataWritePath() answers for the loose folder only and returns an empty path, where
    // createDataFile() goes on to the user's folder.
    EXPECT_TRUE(dataWritePath("P", "Blocked/x.map").empty());
    dir.writeFile("../home/Documents/Orvane/P/Blocked2", "file");
    dir.writeFile("Data/p/Blocked2", "file");
    // The captured output is thrown away; capturing only keeps a failure message out of the test
    // log.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(create(createDataFile("P", "Blocked2/x.map"), "Y")) << "neither place can take it";
    testing::internal::GetCapturedStdout();
    // Through the pack Config the user's folder comes first although Config/ exists by now, the
    // opposite of createConfigFile() with a .control file.
    EXPECT_TRUE(create(createDataFile("Config", "c.cfg"), "C"));  // user folder first
    EXPECT_TRUE(fs::exists(appData + "c.cfg"));
    EXPECT_FALSE(fs::exists(work + "Config/c.cfg"));
    // When the user's folder cannot take it, the start folder's "Config/".
    dir.writeFile("../home/.local/share/Orvane/sub", "file");
    // The file named sub blocks the folder of that name in the user's place, so Config/sub is made
    // in the working folder instead.
    EXPECT_TRUE(create(createDataFile("Config", "sub/c.cfg"), "D"));
    EXPECT_EQ(dir.readFile("Config/sub/c.cfg"), "D");
    resetPackIndex();
}

}  // namespace

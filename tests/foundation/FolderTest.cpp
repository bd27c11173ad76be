/*
 * Checks where the program's folders are, how directories are listed and how paths are found when
 * their case differs from the disk. The tests begin with a TempDir, which provides the working
 * folder for relative paths and the home folder for the user's ones. Files are then created as
 * needed and the answers compared with the real tree. Listing, existence test and path resolution
 * all ignore case, even on a file system that does not.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fixtures/TempDir.h"
#include "foundation/Folders.h"
#include "foundation/ProductName.h"
#include "platform/sys/Path.h"

namespace fs = std::filesystem;

namespace {

// Turns the entries into plain strings with a slash after folders, so a single comparison checks
// names, kinds and order.
std::vector<std::string> listed(const String& folder, const String& pattern) {
    std::vector<std::string> out;
    for (const DirectoryEntry& e : listDirectory(folder, pattern))
        out.push_back(std::string(e.name.c_str()) + (e.isDirectory ? "/" : ""));
    return out;
}

} // namespace

TEST(Folders, ProductFolders) {
    TempDir dir;
    EXPECT_EQ(productName, "Orvane");
    // The folder functions return a closing slash, so that a name can be appended directly, as in
    // programFolder() + "pack/".
    EXPECT_EQ(std::string(programFolder().c_str()), fs::current_path().string() + "/");
    EXPECT_EQ(std::string(userDocumentsFolder().c_str()), dir.path() + "/home/Documents/Orvane/");
    // Asking for the documents folder without an argument must not create the product folder in
    // it.
    EXPECT_FALSE(fs::exists(dir.path() + "/home/Documents/Orvane"));

    String appData = userAppDataFolder(true);
    EXPECT_EQ(std::string(appData.c_str()), dir.path() + "/home/.local/share/Orvane/");
    EXPECT_TRUE(fs::is_directory(dir.path() + "/home/.local/share/Orvane"));
    // A second call finds the folder already there and must return the same path, not fail.
    EXPECT_EQ(userAppDataFolder(true), appData);
    EXPECT_EQ(userAppDataFolder(false), appData);
}

TEST(Folders, FallBackToHomeWithoutXdgVariables) {
    TempDir dir;
    // Without these two variables the paths are built from the home folder.
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(dir.path() + "/home/Documents");
    EXPECT_EQ(std::string(userDocumentsFolder(false).c_str()), dir.path() + "/home/Documents/Orvane/");
    EXPECT_FALSE(fs::exists(dir.path() + "/home/Documents"));
    userDocumentsFolder(true); // creates the documents folder, not the product folder
    EXPECT_TRUE(fs::is_directory(dir.path() + "/home/Documents"));
    EXPECT_FALSE(fs::exists(dir.path() + "/home/Documents/Orvane"));
    // Removes the whole branch, so the creating call below has to make several levels and not just
    // the last one.
    fs::remove_all(dir.path() + "/home/.local");
    EXPECT_EQ(std::string(userAppDataFolder(false).c_str()), dir.path() + "/home/.local/share/Orvane/");
    EXPECT_FALSE(fs::exists(dir.path() + "/home/.local"));
    userAppDataFolder(true); // a fresh account has no ~/.local/share yet
    EXPECT_TRUE(fs::is_directory(dir.path() + "/home/.local/share/Orvane"));
}

TEST(Folders, ListDirectoryIsSortedAndSkipsControlFolders) {
    TempDir dir;
    dir.writeFile("pack/.svn/entries", "");
    dir.writeFile("pack/.SVN/entries", "");
    dir.writeFile("pack/maps/a.map", "");
    dir.writeFile("pack/files.dat", "");
    dir.writeFile("pack/b.000", "");
    dir.writeFile("pack/A.000", "");
    dir.writeFile("pack/c.0001", "");
    dir.writeFile("pack/.svn.txt", "");

    using V = std::vector<std::string>;
    // Just the folder spelled exactly .svn is left out. .SVN and .svn.txt stay in the list.
    EXPECT_EQ(listed("pack", "*"), (V{".SVN/", ".svn.txt", "A.000", "b.000", "c.0001", "files.dat", "maps/"}));
    // A pattern must cover the whole name, so c.0001 does not match here, while the open end of
    // ?.0* below lets it in.
    EXPECT_EQ(listed("pack", "*.000"), (V{"A.000", "b.000"}));
    EXPECT_EQ(listed("pack", "?.0*"), (V{"A.000", "b.000", "c.0001"}));
    EXPECT_EQ(listed("PACK", "FILES.DAT"), (V{"files.dat"})); // as on the system the data came from
    EXPECT_EQ(listed("pack/maps", "*.map"), (V{"a.map"}));
    // A missing folder gives an empty list, the same as a folder without matches.
    EXPECT_EQ(listed("missing", "*"), V{});
    EXPECT_EQ(listed("pack", "*.xml"), V{});
    EXPECT_EQ(listed(programFolder() + "pack/", "*.000"), (V{"A.000", "b.000"}));
}

TEST(Folders, FileExists) {
    TempDir dir;
    dir.writeFile("Data/Pack/files.dat", "");
    EXPECT_TRUE(fileExists("Data/Pack"));
    EXPECT_TRUE(fileExists("Data/Pack/"));
    EXPECT_TRUE(fileExists(programFolder() + "data/pack"));
    // The last part may be a wildcard, which then asks whether at least one entry matches.
    EXPECT_TRUE(fileExists("Data/Pack/*.dat"));
    EXPECT_FALSE(fileExists("Data/Pack/*.xml"));
    EXPECT_FALSE(fileExists("Data/Other"));
    EXPECT_FALSE(fileExists(""));
}

TEST(Paths, ResolveEachComponentIgnoringCase) {
    TempDir dir;
    dir.writeFile("Data/Metro/Meshes/Car.msh", "m");
    struct Case { const char* given; const char* expected; };
    // Backslashes become slashes, while dots and doubled slashes stay as given. From the first
    // part that is not found, the rest is kept, so a new file lands in the existing folder:
    // data/metro/new/x.bin becomes Data/Metro/new/x.bin.
    const Case cases[] = {
        {"Data/Metro/Meshes/Car.msh", "Data/Metro/Meshes/Car.msh"},
        {"data\\metro\\MESHES\\car.MSH", "Data/Metro/Meshes/Car.msh"},
        {"./DATA//metro/meshes/car.msh", "./Data//Metro/Meshes/Car.msh"},
        {"data/metro/new/x.bin", "Data/Metro/new/x.bin"}, // the missing rest is kept as written
        {"data/metro/../METRO/meshes", "Data/Metro/../Metro/Meshes"},
    };
    for (const Case& c : cases) EXPECT_EQ(sys::resolvePath(c.given), c.expected) << c.given;

    std::string absolute = fs::current_path().string() + "/DATA/metro/meshes/CAR.msh";
    EXPECT_EQ(sys::resolvePath(absolute.c_str()), fs::current_path().string() + "/Data/Metro/Meshes/Car.msh");
}

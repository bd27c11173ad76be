// The file-list export of the loaded meshes, mesh trees and textures.
#include <fstream>
#include <sstream>

#include "EditorScene.h"
#include "editor/FileListExport.h"
#include "fixtures/FilesDatWriter.h"
#include "game/MapFile.h"

namespace {

// Checks the XML list that exportFileList writes for files held in the engine's caches: one hash
// line per key, with a path where the pack index knows one. The fixture writes a files.dat for the
// pack "pk", resets the index afterwards so that the new entries count, and builds the MapFile
// over the test world. The tests then fill or alter the caches, run the export, and compare the
// written file or the message printed on a refusal.
class FileListExportTest : public editortest::EditorScene {
protected:
    std::unique_ptr<MapFile> map;

    void SetUp() override {
        EditorScene::SetUp();
        FilesDatWriter list;
        list.add("/Meshes/b.msh", "pk/Meshes/b.msh");
        list.add("/Meshes/a.msh", "pk/Meshes/a.msh");
        list.add("/Trees/a.tree", "pk/Trees/a & <b>.tree");
        list.add("/Textures/t.png", "pk/Textures/t.png");
        list.save(dir.path() + "/work/Data/pk/files.dat");
        resetPackIndex();
        map.reset(new MapFile(world.get(), nullptr));
    }
    void TearDown() override {
        // The map was built over the world, so it goes before the base class takes the scene down.
        map.reset();
        EditorScene::TearDown();
    }
    std::string exported() const { return dir.readFile("export.xml"); }
    // Builds one expected line. Both hashes are padded to eight hex digits, so the head takes 38
    // characters and fits the buffer. The path is appended as given, so the caller must pass it
    // already escaped.
    static std::string line(FileKey key, const std::string& path) {
        char head[64];
        std::snprintf(head, sizeof head, "<hash pack=\"%.8x\" file=\"%.8x\">", packHashOf(key), fileHashOf(key));
        return head + path + "</hash>\n";
    }
};

}  // namespace

TEST_F(FileListExportTest, EmptyCachesGiveTheTwoTags) {
    ASSERT_TRUE(exportFileList("export", map.get()));
    EXPECT_EQ(exported(), "<script>\n</script>\n");
}

TEST_F(FileListExportTest, ListsEveryLoadedFileOnceInKeyOrder) {
    const FileKey a = hashPackFile("pk", "/Meshes/a.msh"), b = hashPackFile("pk", "/Meshes/b.msh");
    const FileKey tree = hashPackFile("pk", "/Trees/a.tree"), texture = hashPackFile("pk", "/Textures/t.png");
    const FileKey unknown = hashPackFile("other", "/Meshes/x.msh");
    mesh(a, tree);
    mesh(b, tree);  // the same tree twice: one line
    mesh(unknown);
    engine->getTexture(texture);
    mesh(texture & 0xFFFFFFFF00000000ull);  // a pack-hash-only key, sorting first in its pack

    ASSERT_TRUE(exportFileList("export", map.get()));
    // The set sorts the keys and drops duplicates, which yields the order the export must follow.
    std::set<FileKey> keys = {a, b, tree, texture, unknown, texture & 0xFFFFFFFF00000000ull};
    const std::string prefix = dataFilePath(a).substr(0, dataFilePath(a).length - 15).c_str();  // minus "pk/Meshes/a.msh"
    std::string expected = "<script>\n";
    for (FileKey key : keys) {
        // A key without an entry in files.dat keeps its line, but with an empty path.
        std::string path = key == a ? "pk/Meshes/a.msh" : key == b ? "pk/Meshes/b.msh"
                           : key == tree ? "pk/Trees/a &amp; &lt;b&gt;.tree"
                           : key == texture ? "pk/Textures/t.png" : "";
        if (!path.empty()) path = prefix + path;
        expected += line(key, path);
    }
    expected += "</script>\n";
    EXPECT_EQ(exported(), expected);

    // A second run replaces the file and includes what was loaded since.
    delete engine->meshCache[unknown];
    // The mesh was deleted just above, so its entry must go too, or the cache would keep a
    // dangling pointer.
    engine->meshCache.erase(unknown);
    const FileKey later = hashPackFile("pk", "/Meshes/later.msh");
    mesh(later);
    ASSERT_TRUE(exportFileList("export", map.get()));
    // No files.dat entry names later.msh, hence the empty path.
    EXPECT_NE(exported().find(line(later, "")), std::string::npos);
    EXPECT_EQ(exported().find(line(unknown, "")), std::string::npos);
}

TEST_F(FileListExportTest, WritesOnlyIntoTheWorkingDirectory) {
    dir.writeFile("sub/keep.txt", "x");
    for (const char* name : {"", "../export", "sub/export", "/tmp/export", "..", "a\\b"}) {
        testing::internal::CaptureStdout();
        EXPECT_FALSE(exportFileList(name, map.get())) << name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("Refused file list name"), std::string::npos) << name;
    }
    // One level above the working directory, where "../export" would land.
    std::ifstream outside(dir.path() + "/export.xml");
    EXPECT_FALSE(outside.good());
}

TEST_F(FileListExportTest, UnwritableTargetIsReportedNotFatal) {
    dir.writeFile("blocked.xml/inside", "x");  // a folder where the file should go
    testing::internal::CaptureStdout();
    EXPECT_FALSE(exportFileList("blocked", map.get()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot write blocked.xml"), std::string::npos);
}

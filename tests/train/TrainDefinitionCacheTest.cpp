// The program-wide cache of vehicle definitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "fixtures/PackageWriter.h"
#include "fixtures/TempDir.h"
#include "foundation/PackIndex.h"
#include "train/Train.h"
#include "train/TrainXML.h"

namespace {

// Vehicles in a package archive of the working folder. Every test uses keys
// of its own: the cache lives as long as the program.
class DefinitionCache : public testing::Test {
protected:
    TempDir dir;
    void publish(PackageWriter& package) {
        package.save("vehicles.000");
        resetPackIndex();
    }
    void TearDown() override { resetPackIndex(); }
};

std::string capture(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(DefinitionCache, ReadsEachFileOnce) {
    PackageWriter package;
    package.add("Cache1", "/Vehicles/a.xml",
                "<train name=\"A\"><vehicle length=\"21.5\"><friction/><resistance/></vehicle></train>");
    publish(package);
    const FileKey key = hashPackFile("Cache1", "/Vehicles/a.xml");
    const TrainXML* first = Train::getDefinition(key);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name.c_str(), "A");
    EXPECT_EQ(first->key, key);

    // With the file gone the cached record still answers.
    std::remove("vehicles.000");
    resetPackIndex();
    EXPECT_EQ(Train::getDefinition(key), first);
    EXPECT_EQ(Train::getDefinitionLength(key), 21.5f);
}

TEST_F(DefinitionCache, MissingFileFailsOnEveryRequestUntilItExists) {
    const FileKey key = hashPackFile("Cache2", "/Vehicles/late.xml");
    for (int attempt = 0; attempt < 2; ++attempt) {
        int thrown = 0;
        std::string printed = capture([&] {
            try {
                Train::getDefinitionLength(key);
            } catch (int code) {
                thrown = code;
            }
        });
        EXPECT_EQ(thrown, 1);
        // Tried and named on every request, with the name the key was made from.
        char line[96];
        std::snprintf(line, sizeof line, "Could not open TrainXML %.8x %.8x (Cache2::Vehicles/late.xml)\n",
                      packHashOf(key), fileHashOf(key));
        EXPECT_EQ(printed, line) << "request " << attempt + 1;
    }
    PackageWriter package;
    package.add("Cache2", "/Vehicles/late.xml", "<train><vehicle length=\"9\"/></train>");
    publish(package);
    float length = 0;
    capture([&] { length = Train::getDefinitionLength(key); });  // reports the missing friction
    EXPECT_EQ(length, 9.0f);
}

TEST_F(DefinitionCache, BrokenFileIsCachedAsRead) {
    PackageWriter package;
    package.add("Cache3", "/Vehicles/broken.xml", "<train name=\"B\"><vehicle length=\"5\"/> > </train>");
    publish(package);
    const FileKey key = hashPackFile("Cache3", "/Vehicles/broken.xml");
    const TrainXML* definition = nullptr;
    std::string printed = capture([&] { definition = Train::getDefinition(key); });
    EXPECT_EQ(printed.rfind("XML parse error at line ", 0), 0u) << printed;
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->length, 0.0f);
    EXPECT_EQ(Train::getDefinition(key), definition);
}

// Binding files read once while a cache lives: every set still gets its own
// bindings, a missing file is not looked up again, and the file is read anew
// once the cache is gone.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "fixtures/TempDir.h"
#include "foundation/InputControl.h"

namespace {

// Controls "HORN" (0) and "DOORS" (1); counts the unknown names it was asked for.
class Controls : public InputControl {
public:
    int unknown = 0;
    int controlIndex(const String& name) override {
        if (name == "HORN") return 0;
        if (name == "DOORS") return 1;
        ++unknown;
        return -1;
    }
};

TEST(BindingFileCache, ReadsEachFileOnceWhileItLives) {
    TempDir dir;
    dir.writeFile("Config/Cab.control",
                  "<controls><event name=\"HORN\" key=\"48\" alwaysavailable=\"true\"/>"
                  "<event name=\"BELL\" key=\"49\"/><event name=\"DOORS\" mouse=\"2\" shift=\"on\"/></controls>");
    Controls first, second, third, late;
    {
        InputControl::BindingFileCache cache;
        first.loadBindings("Cab.control");
        // Changed files are not seen while the cache lives.
        dir.writeFile("Config/Cab.control", "<controls><event name=\"DOORS\" key=\"50\"/></controls>");
        {
            InputControl::BindingFileCache nested;
            second.loadBindings("Cab.control");
        }
        third.loadBindings("Cab.control");
    }
    for (Controls* c : {&first, &second, &third}) {
        ASSERT_EQ(c->bindings.size(), 2u);
        EXPECT_EQ(c->bindings[0]->controlIndex, 0);
        EXPECT_EQ(c->bindings[0]->key, 0x48);
        EXPECT_EQ(c->bindings[0]->flags, ControlBinding::HasKey);
        ASSERT_EQ(c->alwaysAvailable.size(), 1u);
        EXPECT_EQ(c->alwaysAvailable[0], c->bindings[0]);
        EXPECT_EQ(c->bindings[1]->controlIndex, 1);
        EXPECT_EQ(c->bindings[1]->mouseButton, 2);
        EXPECT_EQ(c->bindings[1]->flags, ControlBinding::HasMouse);
        EXPECT_EQ(c->bindings[1]->shiftMode, 1);
        EXPECT_EQ(c->unknown, 1) << "each set is asked for every name";
    }
    EXPECT_NE(first.bindings[0], second.bindings[0]) << "each set owns its bindings";

    late.loadBindings("Cab.control");
    ASSERT_EQ(late.bindings.size(), 1u);
    EXPECT_EQ(late.bindings[0]->key, 0x50);
}

TEST(BindingFileCache, RemembersAMissingFileOnlyWhileItLives) {
    TempDir dir;
    Controls before, after;
    {
        InputControl::BindingFileCache cache;
        before.loadBindings("Late.control");
        dir.writeFile("Config/Late.control", "<controls><event name=\"HORN\" key=\"48\"/></controls>");
        Controls again;
        again.loadBindings("Late.control");
        EXPECT_TRUE(again.bindings.empty());
    }
    EXPECT_TRUE(before.bindings.empty());
    after.loadBindings("Late.control");
    EXPECT_EQ(after.bindings.size(), 1u);
}

}  // namespace

// A binding file cut inside an event tag keeps the bindings before the cut
// and names the file; the event that was cut is lost.
TEST(BindingFileCache, FileCutShortIsNamed) {
    TempDir dir;
    dir.writeFile("Config/Cut.control",
                  "<controls><event name=\"HORN\" key=\"48\"/><event name=\"DOORS\" key=\"4");
    Controls controls;
    testing::internal::CaptureStdout();
    controls.loadBindings("Cut.control");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Config/Cut.control ended inside an open element: it is cut short, only the part before "
                       "the cut was read\n");
    ASSERT_EQ(controls.bindings.size(), 1u);
    EXPECT_EQ(controls.bindings[0]->controlIndex, 0);
}

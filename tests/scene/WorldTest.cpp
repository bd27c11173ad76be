// The scene world: id counters, attached control files, the update pass and
// its order, tiles, clearing.
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "fixtures/TempDir.h"
#include "hud/HUDControl.h"
#include "scene/ControlFile.h"
#include "scene/SoundManager.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/Track.h"
#include "track/TrackJoint.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"
#include "SceneTestObjects.h"

namespace {

// A widget that runs a callback in its update.
class ProbeWidget : public Scene::HUDControl {
public:
    // Left empty, the widget behaves as a plain HUDControl.
    std::function<void()> onUpdate;
    ProbeWidget(Scene::HUDControl* parent) : Scene::HUDControl(nullptr, parent) {}
    // The callback runs before the base update, so it sees the state as the widget pass reaches
    // this widget.
    void update(float dt) override {
        if (onUpdate) onUpdate();
        Scene::HUDControl::update(dt);
    }
};

// Gives every test its own world, built without the two objects its constructor can take, so a
// test relies only on what it adds itself.
class WorldTest : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Scene::World> world;
    void SetUp() override {
        // Set before the world is built: OpenAL Soft reads this variable when it starts up, and
        // its null driver lets the tests run on a machine without an audio device.
        setenv("ALSOFT_DRIVERS", "null", 1);
        world.reset(new Scene::World(nullptr, nullptr));
    }
};

TEST_F(WorldTest, IdCounters) {
    EXPECT_EQ(world->newObjectId(), 1u);
    EXPECT_EQ(world->newTrackId(), 1u);
    EXPECT_EQ(world->newJointId(), 1u);

    // The three calls above moved the counters on; clearing starts them again, so the numbers
    // below depend only on the ids registered from here.
    world->clear();
    // Constructing the object is enough to register its id. The lower id 3 comes second to show
    // that the counter keeps the maximum and does not follow the latest id.
    PlainObject* seven = new PlainObject(7, world.get());
    PlainObject* three = new PlainObject(3, world.get());
    EXPECT_EQ(world->lastObjectId, 7u);
    EXPECT_EQ(world->newObjectId(), 8u);

    // Track and joint counters hold one past the highest id registered.
    TrackFrame a, b;
    b.position = Vector3D(0, 0, 10);
    Scene::ObjectHandle noOwner;
    // The last argument is the id, which is why findTrack(7) finds it below.
    Scene::Track track(&noOwner, 6, &a, &b, 7);
    world->addTrack(&track);
    // Registering 7 moves the counter to 8, and a new id is the counter plus one: 9, so 8 is
    // skipped. For the joint, 5 gives 6 and then 7.
    EXPECT_EQ(world->newTrackId(), 9u);
    Scene::TrackJoint joint(5, 0);
    world->addJoint(&joint);
    EXPECT_EQ(world->newJointId(), 7u);
    EXPECT_EQ(world->findTrack(7), &track);
    EXPECT_EQ(world->findJoint(5), &joint);
    EXPECT_EQ(world->findJoint(6), nullptr);
    // The track and the joint live on the stack and the world outlives this function, so both are
    // taken out before they go.
    world->removeTrack(&track);
    world->removeJoint(&joint);
    EXPECT_EQ(world->findTrack(7), nullptr);
    EXPECT_EQ(world->findJoint(5), nullptr);
    seven->destroy();
    three->destroy();
}

TEST_F(WorldTest, ControlFilesAttachOncePerNameAndAreFreedWhenUnused) {
    dir.writeFile("Data/Lines/Control/North.ctl", std::string(16, '\0'));
    const uint32_t key = world->addControlFile("Lines", "North.ctl");
    EXPECT_NE(key, 0u);
    // Names are matched without regard to case, and 0 reports that the file was already attached.
    EXPECT_EQ(world->addControlFile("LINES", "north.CTL"), 0u);
    EXPECT_NE(world->addControlFile("Lines", "Missing.ctl"), 0u); // attached, empty
    std::vector<std::shared_ptr<Control>> systems = world->controls();
    ASSERT_EQ(systems.size(), 2u);
    EXPECT_EQ(systems[0]->clock, 43200u);

    // A detached system lives until the world is cleared: what ran on it
    // (vehicles placed in the editor) may still point into it.
    std::weak_ptr<Control> north = world->controlFiles.at(key)->system;
    // These shared pointers would keep the system alive by themselves; with them dropped, the weak
    // pointer tells whether the world still holds it.
    systems.clear();
    world->removeControlFile("lines", "NORTH.ctl");
    EXPECT_EQ(world->controls().size(), 1u);
    EXPECT_FALSE(north.expired());

    // The returned vector ends with this statement, so no strong reference stays here.
    std::weak_ptr<Control> missing = world->controls()[0];
    world->clear();
    EXPECT_TRUE(missing.expired());
    EXPECT_TRUE(north.expired());
    EXPECT_TRUE(world->controlFiles.empty());
}

TEST_F(WorldTest, ControlsComeInKeyOrder) {
    std::vector<uint32_t> keys;
    for (const char* name : {"a.ctl", "b.ctl", "c.ctl", "d.ctl"}) keys.push_back(world->addControlFile("P", name));
    // The keys were collected in the order of attaching; the world lists its systems by ascending
    // key.
    std::sort(keys.begin(), keys.end());
    std::vector<std::shared_ptr<Control>> systems = world->controls();
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(systems[i], world->controlFiles.at(keys[i])->system);
}

TEST_F(WorldTest, ObjectsAddedDuringAnUpdateAreUpdatedInThatPass) {
    MovingObject* parent = new MovingObject(0, world.get());
    world->addObject(parent);
    MovingObject* child = nullptr;
    parent->onUpdate = [&](MovingObject* self) {
        // Only the first call creates a child. The pointer stays set after the child is destroyed,
        // so the second update adds no other.
        if (child) return;
        child = new MovingObject(world->newObjectId(), world.get());
        world->addObject(child);
    };
    world->update(0.02f);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(parent->updates, 1);

    // Registering again does not add a second list entry.
    world->addObject(child);
    EXPECT_EQ(world->updateList.size(), 2u);
    EXPECT_EQ(world->renderList.size(), 2u);

    // A destroyed object stays as a dead entry and is skipped.
    const uint32_t id = child->id;
    child->destroy();
    world->update(0.02f);
    EXPECT_EQ(parent->updates, 2);
    EXPECT_EQ(world->updateList.size(), 2u);
    EXPECT_FALSE(world->findObject(id).isAlive());
    parent->destroy();
}

TEST_F(WorldTest, UpdateOrderObjectsSystemsWidgetsSound) {
    world->addControlFile("P", "a.ctl");
    world->addControlFile("P", "b.ctl");
    std::vector<std::string> seen;
    // Puts every system's clock in one string, so a single comparison shows whether the systems
    // have already run.
    auto clocks = [&]() {
        std::string s;
        for (auto& c : world->controls()) s += std::to_string(c->clock) + " ";
        return s;
    };
    Sound::Listener* listener = world->sound->getListener();

    MovingObject* object = new MovingObject(0, world.get());
    world->addObject(object);
    object->onUpdate = [&](MovingObject*) {
        seen.push_back("object " + clocks());
        // A marker position: the widget finds it unchanged only if the sound step has not run yet.
        listener->position = Vector3D(5, 5, 5);
    };
    ProbeWidget* widget = new ProbeWidget(world->hudRoot);
    world->hudRoot->children.push_back(widget);
    widget->onUpdate = [&]() {
        seen.push_back("widget " + clocks() + (listener->position == Vector3D(5, 5, 5) ? "old listener" : "new"));
    };

    // One second moves each clock from 43200 to 43201, so the object must see the old values and
    // the widget the new ones.
    world->update(1.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"object 43200 43200 ", "widget 43201 43201 old listener"}));
    EXPECT_EQ(listener->position, Vector3D()); // set from the (absent) camera after the widgets
    object->destroy();
}

TEST_F(WorldTest, TilesAreFoundByGridAndPoint) {
    const int16_t origin[2] = {0, 0}, east[2] = {1, 0}, north[2] = {0, 1};
    Scene::TerrainTile* a = world->getTile(origin);
    Scene::TerrainTile* b = world->getTile(east);
    Scene::TerrainTile* c = world->getTile(north);
    // Asking again for the same grid cell returns the existing tile, so three tiles remain after
    // four calls.
    EXPECT_EQ(world->getTile(origin), a);
    EXPECT_EQ(world->tiles.size(), 3u);
    EXPECT_EQ(a->east, b);
    EXPECT_EQ(b->west, a);
    EXPECT_EQ(a->north, c);
    EXPECT_EQ(c->south, a);

    // The shared edge x = 128 belongs to the tile created first.
    EXPECT_EQ(world->tileAt(Vector3D(128, 0, 10)), a);
    EXPECT_EQ(world->tileAt(Vector3D(128.5f, 0, 10)), b);
    // A lookup by point does not create a tile where none exists, unlike getTile.
    EXPECT_EQ(world->tileAt(Vector3D(-0.5f, 0, 10)), nullptr);

    world->removeTile(b);
    EXPECT_EQ(world->tiles.size(), 2u);
    // Removal only takes the tile out of the world; deleting it is left to the caller. Afterwards
    // the neighbour must not point to it any more.
    delete b;
    EXPECT_EQ(a->east, nullptr);
}

TEST_F(WorldTest, ClearKeepsWidgetsSoundAndSettings) {
    const int16_t grid[2] = {2, 3};
    world->getTile(grid);
    PlainObject* object = new PlainObject(12, world.get());
    world->addControlFile("P", "a.ctl");
    world->timeMultiplier = 8;
    world->showDummies = 1;
    Scene::HUDControl* root = world->hudRoot;
    Sound::SoundManager* sound = world->sound;
    // Taken before the clearing, which empties the object table; the handle then still tells
    // whether the object itself lives.
    Scene::ObjectHandle handle = world->findObject(12);

    world->clear();
    EXPECT_TRUE(world->tiles.empty());
    EXPECT_TRUE(world->objects.empty());
    EXPECT_TRUE(world->controlFiles.empty());
    // Object 12 was registered, yet numbering starts again at 1.
    EXPECT_EQ(world->newObjectId(), 1u);
    EXPECT_EQ(world->timeMultiplier, 8u);
    EXPECT_EQ(world->showDummies, 1);
    EXPECT_EQ(world->hudRoot, root);
    EXPECT_EQ(world->sound, sound);
    EXPECT_TRUE(handle.isAlive()); // clearing drops entries, it does not delete objects off the tiles
    // The object survived the clearing, so the test has to end it.
    object->destroy();
}

} // namespace

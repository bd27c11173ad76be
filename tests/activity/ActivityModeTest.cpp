// The activity mode: loading into the mode, the frame (sequences and the
// systems' messages), commands and the debug window, key routing, the status
// bar and the camera views.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "activity/Activity.h"
#include "activity/YardControlScreen.h"
#include "fixtures/FilesDatWriter.h"
#include "fixtures/TempDir.h"
#include "fixtures/TrackNetwork.h"
#include "foundation/DataFiles.h"
#include "foundation/FileStream.h"
#include "foundation/PackIndex.h"
#include "foundation/VariableValue.h"
#include "foundation/XMLNode.h"
#include "game/ActivityInputControl.h"
#include "game/Game.h"
#include "foundation/InputControl.h"
#include "game/MapFile.h"
#include "train/VehicleViews.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "render/RenderEngine.h"
#include "scene/TerrainTile.h"
#include "scene/World.h"
#include "track/TerrainTrackObject.h"
#include "track/TrackObjectKind.h"
#include "traffic/AiService.h"
#include "traffic/Block.h"
#include "traffic/BlockElement.h"
#include "traffic/Control.h"
#include "traffic/Message.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCoupler.h"
#include "train/TrainXML.h"

namespace {

using Entry = TrafficControl::MessageYardTrackReply::Entry;

// Takes the renderer's place and keeps every rectangle and text in the order it was drawn, so a
// test can check place, colour and what lies over what. Nothing here empties `items`: a test that
// wants the output of one drawOverlay() alone clears the list first.
class RecordingEngine : public Render::RenderEngine {
public:
    // The corners come straight from the draw call: `a` gives l and t, `b` gives r and b.
    // Rectangles carry an empty text and align 0, so those two fields mean something for kind 't'
    // only.
    struct Item {
        char kind;  // 'r' rectangle, 't' text
        float l, t, r, b;
        uint32_t colour;
        std::string text;
        int align;
    };
    std::vector<Item> items;

    // The window size is fixed because the expected places are worked out from it: the 300 px
    // panel starts at 900 - 300 = 600, and the status bar at 884 leaves 16 px below its top edge.
    RecordingEngine() : RenderEngine(NoWindow{}, nullptr) {
        settings.width = 1000;
        settings.height = 900;
    }
    void drawRect(const Vector2D& a, const Vector2D& b, const Color32& fill, const Color32&, Render::Texture*,
                  const Vector2D&, const Vector2D&) override {
        items.push_back({'r', a.x, a.y, b.x, b.y, fill.toARGB(), "", 0});
    }
    void drawText(const Vector2D& a, const Vector2D& b, const String& text, unsigned, const Color32& colour,
                  int8_t align) override {
        items.push_back({'t', a.x, a.y, b.x, b.y, colour.toARGB(), text.c_str(), align});
    }
    // Finds the first text that matches exactly, so "08:00:00" does not find "08:00:00 x4". The
    // pointer leads into `items` and is invalid once the list is cleared or grows, so read it
    // before drawing again.
    const Item* text(const std::string& t) const {
        for (const Item& i : items)
            if (i.kind == 't' && i.text == t) return &i;
        return nullptr;
    }
};

// A cab's control set with a status line.
class CabControls : public InputControl {
public:
    // Answers that no control name is known. The key routing tests read `keyStates`, which records
    // keys regardless of this answer.
    int controlIndex(const String&) override { return -1; }
    String getStatusText() override { return "Cab status"; }
};

// The smallest layout that serves the menu and the debug window. The frame starts hidden so that
// command 607 has something to show, and the debug window test looks the frame and its four lists
// up by these names.
const char* const MenuLayout =
    "<control><menubar name=\"menu\"><menu title=\"Game\"><item id=\"106\" title=\"Quit\"/></menu></menubar>"
    "<frame name=\"tcdbg\" title=\"Debug\" visible=\"false\">"
    "<list name=\"tcdbg_systems\"/><list name=\"tcdbg_timetables\"/><list name=\"tcdbg_trains\"/>"
    "<list name=\"tcdbg_duties\"/></frame></control>";

// Camera slots of every vehicle for the view tests: at (10, 0, 0), pitch 0.1,
// heading 0.5; the view's type and pitch limits come from the test.
VehicleCameraView testView;
// Ignores the train and the camera index, so the view test can follow a pointer that leads to no
// train. The view is copied from `testView` at each call, so a change to the type or the limits
// counts from the next call on.
bool testPose(Train*, int, Vector3D* position, Vector3D* angles, VehicleCameraView* view) {
    *position = Vector3D(10, 0, 0);
    *angles = Vector3D(0.1f, 0.5f, 0.0f);
    *view = testView;
    // The true result lets the caller use the three values filled in above.
    return true;
}

// Builds a world and a data directory for each test. The usual order in a test is attachSystems(),
// then writeActivity(), then start(), because the Activity constructor reads the world's systems
// and the file while it runs.
class ActivityModeTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordingEngine engine;
    Game game;
    // These three hooks are shared by the whole program. They are copied while the fixture is
    // constructed, before a test body can replace one, and TearDown() puts them back even when a
    // failed ASSERT leaves the body early.
    decltype(VehicleViews::cameraPose) savedPose = VehicleViews::cameraPose;
    decltype(VehicleViews::cameraCab) savedCab = VehicleViews::cameraCab;
    decltype(VehicleViews::cabControl) savedCabControl = VehicleViews::cabControl;

    void SetUp() override {
        // The pack index and the input focus outlast a single test, so both are reset here and
        // again in TearDown(). Otherwise a test could find files or a focused control set from the
        // test before it.
        resetPackIndex();
        InputControl::focused = nullptr;
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
        // The Activity constructor throws 1 when this layout is missing, so every test gets one by
        // default. A test that needs another layout overwrites or removes the file before it calls
        // start().
        dir.writeFile("Data/Global/Style/ActivityMenu.xml", MenuLayout);
    }
    void TearDown() override {
        VehicleViews::cameraPose = savedPose;
        VehicleViews::cameraCab = savedCab;
        VehicleViews::cabControl = savedCabControl;
        InputControl::focused = nullptr;
        resetPackIndex();
    }
    // Wraps the body in a header that names the same map as start() passes. The time 08:00:00 is
    // 28800 seconds, the base of the clock values the tests expect.
    void writeActivity(const std::string& body) {
        dir.writeFile("Data/test/Activities/a.xml", "<activity mappack=\"test\" mapfile=\"m.map\" name=\"Run\" "
                                                    "time=\"08:00:00\">" + body + "</activity>");
    }
    // Attaches n empty traffic-control systems to the world.
    void attachSystems(int n) {
        // The output is captured to keep the test log short and then thrown away. GoogleTest
        // allows one capture of stdout at a time, so neither this method nor start() may be called
        // while a test has a capture open.
        testing::internal::CaptureStdout();
        for (int i = 0; i < n; i++) game.world->addControlFile("test", ("s" + std::to_string(i) + ".ctl").c_str());
        testing::internal::GetCapturedStdout();
    }
    // Constructs the mode with all printed text captured. Pass `output` to examine the loader's
    // messages; without it they are dropped. The constructor runs the whole load, so files and
    // systems have to be in place before the call.
    std::unique_ptr<Activity> start(uint8_t aiMode = 0, std::string* output = nullptr) {
        testing::internal::CaptureStdout();
        std::unique_ptr<Activity> mode(new Activity(&game, "test", "a.xml", "test", "m.map", aiMode));
        std::string printed = testing::internal::GetCapturedStdout();
        if (output) *output = printed;
        return mode;
    }
};

}  // namespace

TEST_F(ActivityModeTest, MissingActivityOrMenuLayoutEndsWithOne) {
    testing::internal::CaptureStdout();
    // First case: the menu layout is present and only the activity file is missing. The
    // constructor must leave by throwing an int.
    EXPECT_THROW(new Activity(&game, "test", "none.xml", "test", "m.map", 0), int);
    writeActivity("");
    // The activity now exists and the layout is taken away, so the layout alone can cause the
    // throw below. The assertion on the result makes sure that the file was really there to be
    // removed.
    ASSERT_EQ(std::remove("Data/Global/Style/ActivityMenu.xml"), 0);
    try {
        new Activity(&game, "test", "a.xml", "test", "m.map", 0);
        ADD_FAILURE() << "no menu layout must end the program";
    } catch (int code) {
        EXPECT_EQ(code, 1);
    }
    testing::internal::GetCapturedStdout();
}

// Covers how `controldata` elements find their system and what they do to it. Two systems exist,
// so ids 0 and 1 are valid. Id 257 is 256 + 1 and reaches system 1, while id 2 has no system and
// its sequence is not kept.
TEST_F(ActivityModeTest, ControlDataTicksEachSystemAndKeepsSequences) {
    attachSystems(2);
    writeActivity(
        "<camera px=\"1\" py=\"2\" pz=\"3\" ry=\"0.5\"/>"
        "<controldata id=\"0\" pack=\"test\" file=\"missing.xml\"><command>P1 VVI</command></controldata>"
        "<controldata id=\"0\"/>"
        "<controldata id=\"257\"><sequence><trigger condition=\"BlockFull B\"><command>A VVI</command></trigger>"
        "<trigger/></sequence></controldata>"
        "<controldata id=\"2\"><sequence><trigger/></sequence></controldata>");
    std::string output;
    std::unique_ptr<Activity> mode = start(0, &output);
    ASSERT_EQ(mode->controls.size(), 2u);
    // 08:00:00 is 28800 s. System 0 is named by two elements, one of them with a missing file and
    // the other empty, and still advances once for each, to 28802. System 1 is named once and
    // stands at 28801.
    EXPECT_EQ(mode->controls[0]->clock, 8u * 3600 + 2) << "two elements force two ticks";
    EXPECT_EQ(mode->controls[1]->clock, 8u * 3600 + 1) << "id 257 is system 1";
    EXPECT_NE(output.find("Could not load ctd test::missing.xml"), std::string::npos);
    ASSERT_EQ(mode->sequences.size(), 1u) << "system 2 does not exist";
    EXPECT_EQ(mode->sequences[0].systemNumber, 1u);
    // The second trigger has neither condition nor command and must still be kept: a trigger does
    // not have to do anything to hold a place in its sequence.
    EXPECT_EQ(mode->sequences[0].triggers.size(), 2u);
    EXPECT_EQ(engine.cameraPosition.z, 3.0f);
    EXPECT_EQ(engine.yaw, 0.5f);
    ASSERT_NE(mode->panel, nullptr);
    // The window is 900 px high and the panel takes the lowest 300 px, so its top edge lies at
    // 600.
    EXPECT_EQ(mode->panel->topLeft.y, 600.0f);
    EXPECT_EQ(mode->panelShown, 0);
    EXPECT_EQ(mode->cameraMode, 9);
    EXPECT_EQ(mode->followedTrain, nullptr);
    EXPECT_EQ(mode->cabInput, nullptr);
    // No consist was loaded, so the position in the train list is the end iterator and must not be
    // dereferenced.
    EXPECT_TRUE(mode->trainPlace == mode->mapFile->trains.end());
    EXPECT_NE(mode->hudRoot, nullptr);
}

TEST_F(ActivityModeTest, BrokenActivityStillBuildsMenuAndPanel) {
    attachSystems(1);
    // The consist element is never closed, so parsing fails before a start time can be applied.
    // The menu and the panel must be built all the same.
    dir.writeFile("Data/test/Activities/a.xml", "<activity><consist></activity>");
    std::string output;
    std::unique_ptr<Activity> mode = start(0, &output);
    EXPECT_NE(output.find("XML Error"), std::string::npos);
    EXPECT_NE(mode->hudRoot, nullptr);
    EXPECT_NE(mode->panel, nullptr);
    // 43200 s is 12 * 3600, noon: the value the clock has when no activity sets it.
    EXPECT_EQ(mode->controls[0]->clock, 43200u) << "the clock is left alone";
}

TEST_F(ActivityModeTest, MainMenuReadsTheHeaderAndStartsTheMode) {
    writeActivity("");
    // The stream is opened and deleted by the test; readActivityHeader() only reads from it. The
    // header must give the same pack and map that the list entry below hands to makeActivity().
    FileStream* stream = openDataFile("test", "Activities/a.xml");
    ASSERT_NE(stream, nullptr);
    Game::ActivityHeader header = Game::readActivityHeader(stream);
    delete stream;
    EXPECT_TRUE(header.valid);
    EXPECT_EQ(header.mapPack, "test");
    EXPECT_EQ(header.mapFile, "m.map");
    EXPECT_EQ(header.name, "Run");

    ActivityListEntry entry;
    entry.pack = "test";
    entry.file = "a.xml";
    entry.mapPack = "test";
    entry.mapFile = "m.map";
    testing::internal::CaptureStdout();
    // makeActivity() returns the base type GameType, so the cast below is what shows that an
    // Activity was built. Stdout is captured here by hand because start() is not used.
    std::unique_ptr<GameType> mode(Game::makeActivity(&game, entry, 1));
    testing::internal::GetCapturedStdout();
    EXPECT_NE(dynamic_cast<Activity*>(mode.get()), nullptr) << "the menu starts the loose activity";
}

// Needs no fixture: conditionHolds() is static and works on a bare Control, without a mode, a
// world or files.
TEST(ActivityConditions, TokensAndKeywords) {
    Control system;
    auto* full = new TrafficControl::Block(&system, "B1");
    auto* empty = new TrafficControl::Block(&system, "B2");
    system.blocks["B1"] = full;
    system.blocks["B2"] = empty;
    // An axle count above zero is what makes B1 full; B2 keeps its initial count and reads as
    // empty. The train in the list of B1 is a separate fact, which TrainInBlock looks at.
    full->axleCount = 4;
    auto* record = new TrafficControl::TrainRecord(&system, full, "T1", 0, "");
    full->trains.push_back(record);
    // A condition is split at every single blank, so "BlockFull  B1" gives an empty operand before
    // B1, and a leading blank gives an empty keyword. TrainInBlock wants exactly two operands, so
    // a third makes it false, while TrainDoesNotExist looks at its first operand and ignores the
    // rest. Keywords are case-sensitive, and an empty condition holds.
    struct Case {
        const char* condition;
        bool holds;
    } cases[] = {
        {"", true},
        {"TrainInBlock T1 B1", true},
        {"TrainInBlock T2 B1", false},
        {"TrainInBlock T1 B2", false},
        {"TrainInBlock T1", false},             // one operand only
        {"TrainInBlock T1 B1 extra", false},
        {"TrainDoesNotExist T9", true},
        {"TrainDoesNotExist T1", false},
        {"TrainDoesNotExist T9 ignored", true},
        {"TrainDoesNotExist", false},           // no operand
        {"BlockFull B1", true},
        {"BlockFull B2", false},
        {"BlockFull B9", false},
        {"BlockFull", false},
        {"BlockFull  B1", false},               // two blanks: an empty operand
        {" BlockFull B1", false},               // an empty keyword
        {"blockfull B1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Activity::conditionHolds(system, c.condition), c.holds) << c.condition;
    Control none;
    EXPECT_TRUE(Activity::conditionHolds(none, "TrainDoesNotExist T1")) << "a system without trains";
    full->trains.clear();
}

TEST_F(ActivityModeTest, TriggersRunInTurnAndRetryRefusedCommands) {
    attachSystems(1);
    // Three sequences that run independently. The first stops at a refused command, the second
    // passes an empty trigger and then waits for a block that does not exist, and the third has a
    // condition with one operand missing.
    writeActivity("<controldata id=\"0\">"
                  "<sequence><trigger><command>P1 VVI</command><command>A B NOPE</command></trigger>"
                  "<trigger><command>P2 VVI</command></trigger></sequence>"
                  "<sequence><trigger/><trigger condition=\"BlockFull B\"/></sequence>"
                  "<sequence><trigger condition=\"TrainInBlock T1\"><command>P3 VVI</command></trigger></sequence>"
                  "</controldata>");
    std::unique_ptr<Activity> mode = start();
    ASSERT_EQ(mode->sequences.size(), 3u);
    // Two frames are needed. The first carries out P1 VVI and takes it off the list, leaving the
    // refused command at the front. The second shows that this command is tried again and kept,
    // rather than dropped or skipped in favour of P2 VVI.
    for (int frame = 0; frame < 2; frame++) {
        mode->update(0.02f);
        const SequenceTrigger& first = mode->sequences[0].triggers.front();
        ASSERT_EQ(first.commands.size(), 1u) << "frame " << frame;
        EXPECT_EQ(first.commands.front(), "A B NOPE") << "the refused command waits; the next trigger too";
        EXPECT_EQ(mode->sequences[0].triggers.size(), 2u);
    }
    // The size is asserted before front() is read, because an empty list has no front. After the
    // two frames the empty trigger is gone and the next one has become the first.
    ASSERT_EQ(mode->sequences[1].triggers.size(), 1u) << "a trigger without commands goes in its first frame";
    EXPECT_EQ(mode->sequences[1].triggers.front().condition, "BlockFull B");
    EXPECT_EQ(mode->sequences[2].triggers.front().commands.size(), 1u) << "its condition never holds";
}

TEST_F(ActivityModeTest, MessagesWithoutMarkersAreDropped) {
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    Control* system = mode->controls[0];
    // The service is created for this system and handed over with the order. When the order is
    // dropped nobody else holds the service, so the mode has to free it, which the last check
    // reads from `liveServices`.
    auto* service = new TrafficControl::AiService(0, "T1", "T1/0", system);
    system->outgoing.push_back(new TrafficControl::MessageAIOrder("nowhere", service));
    system->outgoing.push_back(new TrafficControl::MessageYardTrackQuery(nullptr, "Y1", "nowhere"));
    // A bare Message with an id of its own, belonging to neither of the two kinds above. It has to
    // leave the queue as well; a message that stayed would be met again in every frame.
    system->outgoing.push_back(new TrafficControl::Message(0x999));
    testing::internal::CaptureStdout();
    mode->update(0.02f);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("AI Marker nowhere not found"), std::string::npos);
    EXPECT_TRUE(system->outgoing.empty());
    EXPECT_TRUE(system->incoming.empty()) << "a query without marker gets no reply";
    EXPECT_TRUE(system->liveServices.empty()) << "the dropped order's service is freed";
}

namespace {

// A straight piece with an AI marker 10 m from its start (searching towards
// the far end within 100 m) and vehicles made of two bare couplers each.
struct YardScene {
    // `net` is declared before `piece` because members are initialised in the order of declaration
    // and the piece is taken from the network. The network is also destroyed after everything
    // below it.
    TrackNetwork net;
    Scene::Track* piece = net.straight(300.0f);
    // A world of the scene's own, apart from the one the mode runs in. The mode learns of the
    // scene only through the marker handle that a test puts into `aiMarkers`.
    std::unique_ptr<Scene::World> world{new Scene::World(nullptr, nullptr)};
    TrainXML definition;  // no cars: the vehicles get their couplers below
    std::vector<std::unique_ptr<Train>> vehicles;
    // Owns the couplers. The trains hold plain pointers to them, which the destructor takes away
    // first.
    std::vector<std::unique_ptr<TrainCoupler>> couplers;
    Scene::TerrainTrackObject* marker;

    // Metres from the start of the piece to the marker. vehicle() adds its distances to this
    // value.
    float markerAt;

    // The marker at `at` metres along the piece, its position facing
    // `direction`, turned by `heading`.
    explicit YardScene(float at = 10.0f, int8_t direction = 1, float heading = 0.0f) : markerAt(at) {
        const int16_t grid[2] = {0, 0};
        Scene::TerrainTile* tile = world->getTile(grid);
        TrackPosition position = TrackPosition::fromDistance(piece, at, direction);
        Vector3D zero, one(1, 1, 1), rotation(0, heading, 0);
        marker = new Scene::TerrainTrackObject(world->newObjectId(), world.get(), tile, nullptr, &position, &zero,
                                               &rotation, &one);
        // The marker is listed in its tile only, not among the objects of the track piece.
        tile->objects.push_back(marker);
        // The range is given as text, like a value read from a map. It limits the search to 100 m,
        // which is why the full replies in the yard query test add up to 100.
        marker->variable("range") = VariableValue(String("100"));
    }
    ~YardScene() {
        // The couplers belong to the `couplers` vector, so the trains let go of them before either
        // vector is cleared and no train is left pointing at a freed coupler. The world goes last
        // because trains, couplers and the marker were all made in it.
        for (auto& v : vehicles) v->couplers[0] = v->couplers[1] = nullptr;
        couplers.clear();
        vehicles.clear();
        world->clear();
    }
    // A vehicle numbered `number` from `from` to `to` metres beyond the marker
    // along the piece (negative: before it).
    Train* vehicle(uint16_t number, float from, float to) {
        // The train itself is placed at its near end; its two couplers give it its length. End 0
        // stands at `from` and end 1 at `to`, and negative distances put the vehicle before the
        // marker.
        vehicles.emplace_back(new Train(world->newObjectId(), world.get(), nullptr, &definition,
                                        TrackPosition::fromDistance(piece, markerAt + from, 1), number));
        Train* train = vehicles.back().get();
        for (int end = 0; end < 2; end++) {
            // A coupler takes its place as a fraction of the 300 m piece. With the marker at 10 m
            // and `from` 30, end 0 stands at 40 m, which is 40 / 300 = 0.133.
            couplers.emplace_back(
                new TrainCoupler(world.get(), piece, (markerAt + (end ? to : from)) / 300.0f, 1));
            couplers.back()->owner = train;
            // The coupler is entered on the track piece by hand here, and its owner and the
            // train's pointer to it are set by hand as well. All three links are needed to get
            // from the track to a coupler and on to its vehicle.
            piece->vehicleParts.push_back(couplers.back()->handle());
            train->couplers[end] = couplers.back().get();
        }
        return train;
    }
};

// Accepts every order without looking at its arguments. What remains under test is the mode's own
// choice of coupler, and a test may use a driver pointer that leads nowhere.
bool acceptOrder(TrainCoupler*, TrafficControl::AiService*) { return true; }

}  // namespace

TEST_F(ActivityModeTest, YardQueryAnswersVehiclesAndFreeTrack) {
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    Control* system = mode->controls[0];
    // A reply lists what lies beyond the marker from near to far, with -1 for free track. In the
    // second case vehicle 5 fills 0 to 20 m, then come 5 m free, vehicle 6 from 25 to 45 m and 55
    // m free: 20 + 5 + 20 + 55 = 100. A buffer stop at the near coupler removes the 30 m of free
    // track before it, so that reply adds up to only 70.
    struct Case {
        const char* name;
        std::vector<std::vector<float>> vehicles;  // number, from, to
        bool buffered;                             // the first vehicle's near coupler holds a buffer stop
        std::vector<Entry> reply;
    } cases[] = {
        {"empty track", {}, false, {{-1, 100}}},
        {"vehicle at the marker", {{5, 0.00005f, 20}, {6, 25, 45}}, false, {{5, 20}, {-1, 5}, {6, 20}, {-1, 55}}},
        {"gap before the first", {{5, 30, 50}}, false, {{-1, 30}, {5, 20}, {-1, 50}}},
        {"buffer before the first", {{5, 30, 50}}, true, {{5, 20}, {-1, 50}}},
        {"train fills the range", {{5, 0.00005f, 100}}, false, {{5, 100}}},
    };
    // Each case gets a new scene while the mode lives on. The reply and the marker handle are
    // therefore cleared at the end of each pass, before the scene they refer to is destroyed.
    for (const Case& c : cases) {
        YardScene scene;
        for (const auto& v : c.vehicles) scene.vehicle(uint16_t(v[0]), v[1], v[2]);
        // Any object can fill the coupler's attachment, so the marker's own handle serves as the
        // buffer stop.
        if (c.buffered) scene.vehicles[0]->couplers[0]->attachedObject = scene.marker->handle();
        mode->aiMarkers["Y"] = scene.marker->handle();
        system->outgoing.push_back(new TrafficControl::MessageYardTrackQuery(nullptr, "T1", "Y"));
        mode->update(0.02f);
        EXPECT_TRUE(system->outgoing.empty()) << c.name;
        ASSERT_EQ(system->incoming.size(), 1u) << c.name;
        auto* reply = dynamic_cast<TrafficControl::MessageYardTrackReply*>(system->incoming.front());
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->trackCode, "T1");
        ASSERT_EQ(reply->contents.size(), c.reply.size()) << c.name;
        for (size_t i = 0; i < c.reply.size(); i++) {
            EXPECT_EQ(reply->contents[i].vehicle, c.reply[i].vehicle) << c.name << " entry " << i;
            // The tolerance absorbs the rounding of places stored as fractions and the 0.00005 m
            // by which a vehicle at the marker stands beyond it.
            EXPECT_NEAR(reply->contents[i].length, c.reply[i].length, 1e-3f) << c.name << " entry " << i;
        }
        // The queue holds plain pointers, so clearing it frees nothing: the reply is deleted
        // first.
        delete reply;
        system->incoming.clear();
        mode->aiMarkers.clear();
    }
}

// A marker searches the way it faces: its track direction, turned back by an
// offset heading of half a turn (however that heading is written).
TEST_F(ActivityModeTest, MarkerSearchesTheWayItFaces) {
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    Control* system = mode->controls[0];
    // The fixture does not save this hook, so the test keeps the old value and puts it back at its
    // end.
    auto saved = Activity::couplerTakesOrder;
    Activity::couplerTakesOrder = acceptOrder;
    // No object lives at this address. The test needs a driver pointer that is not null, and
    // acceptOrder() does not follow it. It is taken off the couplers before the scene destroys
    // them.
    auto* someDriver = reinterpret_cast<TrainDriver*>(uintptr_t(64));
    // Half a turn swaps the side and a whole turn does not. Direction -1 with heading pi is turned
    // back twice and looks along the piece, so it finds vehicle 1. Headings pi and -pi give the
    // same answer, and with 2 pi the direction -1 still finds vehicle 2.
    struct Case {
        int8_t direction;
        float heading;
        uint16_t found;  // 1: the vehicle along the piece, 2: the one before the marker
    } cases[] = {
        {1, 0.0f, 1}, {-1, 0.0f, 2}, {1, 3.1415927f, 2}, {-1, 3.1415927f, 1}, {1, -3.1415927f, 2}, {-1, 6.2831855f, 2},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.direction) + " " + std::to_string(c.heading);
        // The marker stands in the middle of the 300 m piece, so the 100 m range, 50 m to 250 m,
        // fits on the piece to both sides.
        YardScene scene(150.0f, c.direction, c.heading);
        // The two vehicles mirror each other: one stands at 160 to 180 m, the other at 120 to 140
        // m. Either way the reply reads 10 m free, 20 m vehicle, 70 m free, so the vehicle's
        // number alone tells which side was searched.
        Train* along = scene.vehicle(1, 10, 30);
        Train* before = scene.vehicle(2, -30, -10);
        // Each vehicle's coupler nearer the marker drives.
        along->couplers[0]->driver = someDriver;
        before->couplers[1]->driver = someDriver;
        mode->aiMarkers["Y"] = scene.marker->handle();
        system->outgoing.push_back(new TrafficControl::MessageYardTrackQuery(nullptr, "T1", "Y"));
        mode->update(0.02f);
        ASSERT_EQ(system->incoming.size(), 1u) << name;
        auto* reply = dynamic_cast<TrafficControl::MessageYardTrackReply*>(system->incoming.front());
        ASSERT_NE(reply, nullptr);
        ASSERT_EQ(reply->contents.size(), 3u) << name;
        EXPECT_EQ(reply->contents[0].vehicle, -1) << name;
        EXPECT_NEAR(reply->contents[0].length, 10.0f, 1e-3f) << name;
        EXPECT_EQ(reply->contents[1].vehicle, c.found) << name;
        delete reply;
        system->incoming.clear();

        // The order goes to the train on that side only: turn the other away.
        (c.found == 1 ? along : before)->couplers[c.found == 1 ? 0 : 1]->driver = nullptr;
        // The train the marker faces has lost its driver while the one behind the marker still has
        // his. The order must stay in the queue; if it left, it went to the wrong side.
        system->outgoing.push_back(new TrafficControl::MessageAIOrder("Y", nullptr));
        mode->update(0.02f);
        EXPECT_FALSE(system->outgoing.empty()) << name << ": the order went to the train behind the marker";
        (c.found == 1 ? along : before)->couplers[c.found == 1 ? 0 : 1]->driver = someDriver;
        // No new order is sent. The one kept from the last frame is tried again and finds its
        // driver, which shows that undelivered orders are retried.
        mode->update(0.02f);
        EXPECT_TRUE(system->outgoing.empty()) << name;
        for (auto* m : system->outgoing) delete m;
        system->outgoing.clear();
        // Both drivers are removed before the scene is destroyed, since the address they hold
        // leads to no object.
        along->couplers[0]->driver = before->couplers[1]->driver = nullptr;
        mode->aiMarkers.clear();
    }
    Activity::couplerTakesOrder = saved;
}

TEST_F(ActivityModeTest, AIOrderWaitsForAFreeCouplerWithADriver) {
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    Control* system = mode->controls[0];
    auto saved = Activity::couplerTakesOrder;
    Activity::couplerTakesOrder = acceptOrder;
    auto* someDriver = reinterpret_cast<TrainDriver*>(uintptr_t(64));
    // Only the first case meets every requirement: a driver, nothing coupled, no buffer, within
    // range. Each other case breaks exactly one. At 150 m the coupler stands at 160 m of the 300 m
    // piece, so it is on the track and only the 100 m range rules it out.
    struct Case {
        const char* name;
        float at;          // near coupler beyond the marker, metres
        bool driver, coupled, buffered;
        bool delivered;
    } cases[] = {
        {"driver at a free coupler", 5, true, false, false, true},
        {"no driver", 5, false, false, false, false},
        {"coupled", 5, true, true, false, false},
        {"held at a buffer", 5, true, false, true, false},
        {"out of range", 150, true, false, false, false},
    };
    for (const Case& c : cases) {
        YardScene scene;
        Train* train = scene.vehicle(3, c.at, c.at + 20);
        TrainCoupler* near = train->couplers[0];
        if (c.driver) near->driver = someDriver;
        // Any vehicle makes the coupler count as occupied, so the train is coupled to itself to
        // save building a second one.
        if (c.coupled) near->coupledVehicle = train;
        if (c.buffered) near->attachedObject = scene.marker->handle();
        mode->aiMarkers["A"] = scene.marker->handle();
        system->outgoing.push_back(new TrafficControl::MessageAIOrder("A", nullptr));
        mode->update(0.02f);
        // An order that finds no taker stays in the queue for the next frame, unlike an order
        // whose marker is unknown, which is dropped.
        EXPECT_EQ(system->outgoing.empty(), c.delivered) << c.name;
        // These two pointers are taken back before the scene goes: the driver is no real object
        // and the coupled vehicle is the train itself.
        near->driver = nullptr;
        near->coupledVehicle = nullptr;
        for (auto* m : system->outgoing) delete m;
        system->outgoing.clear();
        mode->aiMarkers.clear();
    }
    Activity::couplerTakesOrder = saved;
}

// The game tells a platform to hold the train it numbered once that train,
// in the block it was numbered in, stands nearest the marker, or at once
// when it runs driven by hand or the map has no such marker. Another train
// standing nearer the marker in another block is not the one asked about;
// one in the same block the game cannot tell from it (the describer's
// records are not tied to vehicles): it answers, and the platform, which
// knows which train is first in the block, asks again (StationTest).
// (Vehicles without a cab: none runs under the automatic driver.)
TEST_F(ActivityModeTest, StandQueryAnswersForTheTrainAskedAbout) {
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    Control* system = mode->controls[0];
    // With the marker at 10 m, a joint 30 m beyond it lies at 40 m. The train asked about starts
    // at 50 m and is in block A, the other one stands at 15 to 35 m in block B. A joint 2 m beyond
    // the marker lies at 12 m, before both trains, so both are in A and the nearer one is taken
    // for the one asked about.
    const struct {
        const char* name;
        bool marker;
        bool otherNearer;  // another train stands between the marker and the one asked about
        float joint;       // metres beyond the marker: block B up to it, block A past it
        float speed;       // of the train asked about, which stands 40 m to 60 m beyond the marker
        bool answered;
    } cases[] = {
        {"stands at the marker", true, false, 30.0f, 0.0f, true},
        {"another train stands nearer in another block", true, true, 30.0f, 0.0f, false},
        {"another train stands nearer in the same block", true, true, 2.0f, 0.0f, true},
        {"runs in driven by hand", true, false, 30.0f, 5.0f, true},
        {"no such marker", false, false, 30.0f, 5.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YardScene scene;
        // The other train stands 5 m to 25 m beyond the marker.
        Control blocks;
        // These blocks belong to a Control of their own and not to the mode's system. The query
        // names its block by the code "A", and the joint below is what ties that code to the
        // track.
        TrafficControl::Block past(&blocks, "A"), before(&blocks, "B");
        past.elements.push_back(new TrafficControl::BlockElement(&past));
        const int16_t grid[2] = {0, 0};
        Scene::TerrainTile* tile = scene.world->getTile(grid);
        TrackPosition at = TrackPosition::fromDistance(scene.piece, scene.markerAt + c.joint, 1);
        Vector3D zero, one(1, 1, 1);
        auto* joint = new Scene::TerrainTrackObject(scene.world->newObjectId(), scene.world.get(), tile, nullptr, &at,
                                                    &zero, &zero, &one);
        tile->objects.push_back(joint);
        // Unlike the marker, the joint is listed on the track piece too, so it can be met on the
        // way along the track.
        scene.piece->objects.push_back(joint->handle());
        joint->setKind(Scene::TrackObjectKinds::BlockJoint);
        // The cursor gives the blocks on both sides of the joint: `past` lies beyond it, seen from
        // the marker, and `before` lies on the marker's side. The joint is placed with direction
        // 1, so the far side is the one along the piece.
        joint->controlCursor.place(past.elements[0], 0);
        joint->controlCursor.block = &past;
        joint->controlCursor.nextBlock = &before;

        // Speed is what separates a standing train from one still running in. No vehicle here has
        // a cab, so a moving one counts as driven by hand and gets its answer at once.
        scene.vehicle(1, 40, 60)->speed = c.speed;
        if (c.otherNearer) scene.vehicle(2, 5, 25);
        if (c.marker) mode->aiMarkers["W1"] = scene.marker->handle();
        system->outgoing.push_back(new TrafficControl::MessageStandQuery("W1", "P1", "100411", "A"));
        mode->update(0.02f);
        EXPECT_EQ(system->outgoing.empty(), c.answered);
        // An unanswered query stays in the queue and produces no reply, so the two lists always
        // show opposite results here.
        EXPECT_EQ(system->incoming.size(), c.answered ? 1u : 0u);
        if (c.answered && !system->incoming.empty()) {
            auto* reply = dynamic_cast<TrafficControl::MessageStandReply*>(system->incoming.front());
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(reply->platform, "P1");
            EXPECT_EQ(reply->train, "100411");
        }
        for (auto* m : system->outgoing) delete m;
        for (auto* m : system->incoming) delete m;
        system->outgoing.clear();
        system->incoming.clear();
        mode->aiMarkers.clear();
        // Takes the joint off the piece while the blocks its cursor points to still exist. They
        // are declared after the scene and so are destroyed before it.
        scene.piece->objects.clear();
    }
}

TEST_F(ActivityModeTest, ViewAndConsoleCommandsAndKeyRouting) {
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    CabControls cab;
    mode->cabInput = &cab;
    mode->onCommand(602);
    mode->onCommand(602);
    EXPECT_EQ(mode->panelShown, 0) << "602 twice leaves the panel as it was";

    // 603 does two things: it shows the panel if it was hidden and gives the keys to its command
    // field. From here on the cab must not see what is typed.
    mode->onCommand(603);
    EXPECT_EQ(mode->panelShown, 1);
    EXPECT_TRUE(mode->commandFieldActive());
    EXPECT_TRUE(mode->onKeyDown(0x41, false, false));
    EXPECT_TRUE(mode->inputControl->keyStates[0x41]) << "the mode's own set still sees keys";
    // count() is used because operator[] would insert the key into the map and so make an entry
    // that the test is meant to find missing.
    EXPECT_EQ(cab.keyStates.count(0x41), 0u) << "the cab does not";
    EXPECT_TRUE(mode->onKeyUp(0x41));
    EXPECT_TRUE(mode->onChar('x'));
    EXPECT_EQ(mode->panel->command, "x");

    // The second 603 only ends typing; the panel keeps its state. Keys go to the cab again, and
    // onKeyDown() returns false although the cab has recorded the key.
    mode->onCommand(603);
    EXPECT_FALSE(mode->commandFieldActive());
    EXPECT_EQ(mode->panelShown, 1) << "the panel stays shown";
    EXPECT_FALSE(mode->onKeyDown(0x42, false, false));
    EXPECT_TRUE(cab.keyStates[0x42]);
    // `cab` is declared after `mode` and is destroyed first, so the mode must not keep a pointer
    // to it. The other tests with a local control set do the same.
    mode->cabInput = nullptr;
}

// A key tapped between two frames still acts: F8 shows the panel.
TEST_F(ActivityModeTest, KeyTappedBetweenFramesActs) {
    // The key in this file is written in hexadecimal: 77 is the 0x77 sent below, the Windows code
    // of F8. The file must exist before start() creates the mode with its controls.
    dir.writeFile("Config/Explore.control", "<controls><event key=\"77\" name=\"CONTROL_CONTROL_VIEW\"/></controls>");
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    ASSERT_EQ(mode->panelShown, 0);
    // Press and release both arrive before update(), so the key is already up when the frame looks
    // at it. The press has to be remembered, or a quick tap would be lost.
    mode->onKeyDown(0x77, false, false);
    mode->onKeyUp(0x77);
    mode->update(0.02f);
    EXPECT_EQ(mode->panelShown, 1);
    // A frame without any key lies between the taps. It must neither toggle the panel again nor
    // hold on to the first press.
    mode->update(0.02f);
    mode->onKeyDown(0x77, false, false);
    mode->onKeyUp(0x77);
    mode->update(0.02f);
    EXPECT_EQ(mode->panelShown, 0) << "the second tap is a new press";
}

TEST_F(ActivityModeTest, WithoutSystemsThereIsNoPanel) {
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    CabControls cab;
    mode->cabInput = &cab;
    EXPECT_EQ(mode->panel, nullptr);
    // Typing needs a command field and so a panel, which needs a system; 603 therefore changes
    // nothing. 602 below still switches `panelShown`, and even then the keys go on to the cab
    // because no field can take them.
    mode->onCommand(603);
    EXPECT_EQ(mode->panelShown, 0);
    mode->onCommand(602);
    EXPECT_EQ(mode->panelShown, 1);
    EXPECT_FALSE(mode->commandFieldActive());
    EXPECT_FALSE(mode->onKeyDown(0x43, false, false));
    EXPECT_TRUE(cab.keyStates[0x43]);
    EXPECT_FALSE(mode->onChar('x'));
    // Drawing with `panelShown` set and no panel must work as well. The cab's status text appears,
    // but the clock is a system's clock and there is none to show.
    mode->drawOverlay();
    EXPECT_NE(engine.text("Cab status"), nullptr);
    EXPECT_EQ(engine.text("12:00:00"), nullptr) << "no clock without a system";
    mode->cabInput = nullptr;
}

TEST_F(ActivityModeTest, StatusBarWithCabAndClock) {
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    mode->drawOverlay();
    // The bar starts at 900 - 16 = 884, so nothing drawn at that height means that no bar was
    // drawn.
    for (const auto& item : engine.items) EXPECT_NE(item.t, 884.0f) << "no status bar without a cab";

    CabControls cab;
    mode->cabInput = &cab;
    game.world->timeMultiplier = 4;
    // The list is emptied so that its first item below is the first thing drawn now. The bar has
    // to come first, since its texts are drawn over it.
    engine.items.clear();
    mode->drawOverlay();
    ASSERT_FALSE(engine.items.empty());
    const auto& bar = engine.items.front();
    EXPECT_EQ(bar.kind, 'r');
    // In ARGB order this is black with an alpha of 0x40, about a quarter opaque, so the scene
    // shows through the bar.
    EXPECT_EQ(bar.colour, 0x40000000u);
    EXPECT_EQ(bar.t, 884.0f);
    EXPECT_EQ(bar.r, 1000.0f);
    const auto* status = engine.text("Cab status");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->align, -1);
    // The text joins the system's time with the world's time multiplier, here set to 4.
    const auto* clock = engine.text("08:00:00 x4");
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->align, 1);
    mode->cabInput = nullptr;
}

TEST_F(ActivityModeTest, DebugWindowListsSystemsTrainsAndDuties) {
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    Control* system = mode->controls[0];
    auto* timetable = new TrafficControl::Timetable(system, "TT");
    system->timetables["TT"] = timetable;
    timetable->entries.push_back(new TrafficControl::TimetableEntry(timetable, 0, "D0", "T1", nullptr, 0, 0xFFFFFFFF));
    timetable->entries.push_back(new TrafficControl::TimetableEntry(timetable, 1, "D1", "T2", nullptr, 0, 0xFFFFFFFF));
    // A record without a block still counts as a train of the system.
    auto* bound = new TrafficControl::TrainRecord(system, nullptr, "T2", 0, "");
    // The pointer is not kept because the record enters itself in the system when constructed: T3
    // turns up in the train list below without any further step.
    new TrafficControl::TrainRecord(system, nullptr, "T3", 0, "");
    // A train and its duty point at each other and both links are set by hand. The train list
    // reads the record's entry to print "TT / 1", and the duty list reads the entry's train to
    // print "<train T2>".
    bound->entry = timetable->entries[1];
    timetable->entries[1]->train = bound;

    // Both helpers look the list up again at each call, because the window's commands refill the
    // lists between the checks.
    auto list = [&](const char* name) { return mode->hudRoot->getControl<Scene::HUDList>(name); };
    auto texts = [&](const char* name) {
        std::vector<std::string> out;
        for (const HUDListItem& item : list(name)->items) out.push_back(item.text.c_str());
        return out;
    };
    mode->onCommand(607);
    auto* frame = mode->hudRoot->getControl<Scene::HUDFrame>("tcdbg");
    EXPECT_TRUE(frame->visible);
    ASSERT_EQ(texts("tcdbg_systems"), std::vector<std::string>{"s0.ctl"});
    // The system is selected first, since showDebugSystem() fills the lists for the selected row.
    // The handlers are called directly here instead of through mouse clicks.
    list("tcdbg_systems")->setSelected(0, true);
    mode->showDebugSystem(0, 0);
    EXPECT_EQ(texts("tcdbg_trains"), (std::vector<std::string>{"T2 < TT / 1 >", "T3 < no duty >"}));
    EXPECT_EQ(texts("tcdbg_timetables"), std::vector<std::string>{"TT"});
    mode->showDebugTimetable(0, 0);
    // The first entry is marked as the timetable's current one, and the second shows the train
    // bound to it.
    EXPECT_EQ(texts("tcdbg_duties"), (std::vector<std::string>{"0 D0 <cur>", "1 D1 <train T2>"}));

    mode->closeDebugWindow(0);
    EXPECT_FALSE(frame->visible);
    mode->onCommand(607);
    EXPECT_TRUE(frame->visible);
    EXPECT_EQ(texts("tcdbg_systems").size(), 1u);
    EXPECT_TRUE(texts("tcdbg_trains").empty()) << "reopening clears the other lists";
    EXPECT_TRUE(texts("tcdbg_duties").empty());
}

TEST_F(ActivityModeTest, DebugWindowMissingFromTheLayoutIsIgnored) {
    // Replaces the fixture's layout by one with a single list, without the frame and the other
    // three lists. The test has no expectations: it passes when the three calls return without
    // touching the controls that are not there.
    dir.writeFile("Data/Global/Style/ActivityMenu.xml", "<control><list name=\"tcdbg_systems\"/></control>");
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    mode->onCommand(607);
    mode->showDebugSystem(0, 0);
    mode->closeDebugWindow(0);
}

TEST_F(ActivityModeTest, VehicleViewsZoomAndLookLimits) {
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    VehicleViews::cameraPose = testPose;
    // The mode needs a followed train that is not null to use a vehicle view. testPose() does not
    // look at it, so the address need not belong to a train, and it is set back to null at the end
    // of the test.
    mode->followedTrain = reinterpret_cast<Train*>(uintptr_t(64));
    mode->cameraMode = 1;
    ActivityInputControl& controls = *mode->inputControl;

    // Zoom view: forward cannot make the distance negative, back grows it.
    testView = VehicleCameraView();
    testView.type = 1;
    // The distance starts at 0 and forward shortens it, so it has to stop at 0 and the camera sits
    // on the slot itself. Then back with 5 for 2 s gives 150 m, a rate of 15 m per second for each
    // unit of the axis.
    controls.longitudinalAxis = 5.0f;
    mode->postUpdate(1.0f);
    EXPECT_EQ(mode->orbitDistance, 0.0f);
    EXPECT_EQ(engine.cameraPosition.x, 10.0f);
    EXPECT_NEAR(engine.yaw, 0.5f + 3.14159265f, 1e-5f) << "looking back at the point";
    controls.longitudinalAxis = -5.0f;
    mode->postUpdate(2.0f);
    EXPECT_EQ(mode->orbitDistance, 150.0f);
    // The 150 m are laid out from the slot by pitch and heading. The level part is 150 * cos(0.1)
    // = 149.25, which heading 0.5 splits into 71.55 on x and 130.98 on z; the height is -14.98.
    // Since x starts at 10, the camera stands at about x = 81.55.
    EXPECT_NEAR(engine.cameraPosition.x, 10.0f + 150.0f * std::cos(0.1f) * std::sin(0.5f), 1e-3f);
    EXPECT_NEAR(engine.cameraPosition.y, -150.0f * std::sin(0.1f), 1e-3f);
    EXPECT_NEAR(engine.cameraPosition.z, 150.0f * std::cos(0.1f) * std::cos(0.5f), 1e-3f);

    // Fixed view whose maximum pitch lies below its minimum ends at the maximum.
    testView.type = 0;
    // The limits are crossed on purpose. The upper one is applied last, so the pitch ends at 0.1
    // whatever the lower one asks for.
    testView.minPitch = 0.2f;
    testView.maxPitch = 0.1f;
    testView.minHeading = -1.0f;
    testView.maxHeading = 1.0f;
    // The mouse moved by (30, 50) at 0.01 radians a pixel. The 30 gives a heading offset of 0.3,
    // inside its limits of -1 and 1, and the pitch offset is held at 0.1. Added to the slot's own
    // pitch of 0.1, it gives the 0.2 expected from the engine.
    EXPECT_FALSE(mode->onMouseMove(ScreenPoint(400, 300), ScreenPoint(30, 50), 4, false, false, 0));
    EXPECT_FLOAT_EQ(mode->lookOffset.x, 0.1f);
    EXPECT_FLOAT_EQ(mode->lookOffset.y, 0.3f);
    EXPECT_FLOAT_EQ(engine.pitch, 0.2f);

    // Without the right button, or in mode 8, nothing turns.
    const Vector3D before = mode->lookOffset;
    // Two separate cases: here the view would allow turning but the button state is 1 and not 4,
    // and below the button is right but the camera is in mode 8. The offset must stay as it was in
    // both.
    mode->onMouseMove(ScreenPoint(400, 300), ScreenPoint(30, 50), 1, false, false, 0);
    mode->cameraMode = 8;
    const float yaw = engine.yaw;
    mode->onMouseMove(ScreenPoint(400, 300), ScreenPoint(30, 50), 4, false, false, 0);
    mode->postUpdate(1.0f);
    EXPECT_EQ(mode->lookOffset.y, before.y);
    EXPECT_EQ(engine.yaw, yaw);

    // Free camera: moved by the axes, roll cleared.
    mode->cameraMode = 9;
    // Roll is set so that clearing it can be seen, and a yaw of 0 makes forward point along z.
    // Half a second at axis 1 then moves the camera 15 * 0.5 = 7.5 m on z alone.
    engine.roll = 0.3f;
    engine.yaw = 0.0f;
    const Vector3D start = engine.cameraPosition;
    controls.longitudinalAxis = 1.0f;
    controls.lateralAxis = 0.0f;
    controls.verticalAxis = 0.0f;
    mode->postUpdate(0.5f);
    EXPECT_NEAR(engine.cameraPosition.z - start.z, 7.5f, 1e-4f);
    EXPECT_EQ(engine.roll, 0.0f);
    mode->followedTrain = nullptr;
}

namespace {

// Start markers on a 300 m piece of the mode's world: "S1" 100 m from the
// start, "B1" a buffer stop at 250 m whose consists are laid reversed.
struct StartScene {
    // The scene has to be built before start(), because the loader looks for the markers while the
    // Activity is constructed. The markers stand in the mode's world, but the track belongs to
    // this struct and must outlive their use.
    TrackNetwork net;
    Scene::Track* piece = net.straight(300.0f);
    Scene::TerrainTrackObject* start;
    Scene::TerrainTrackObject* buffer;

    explicit StartScene(Scene::World* world) {
        const int16_t grid[2] = {0, 0};
        Scene::TerrainTile* tile = world->getTile(grid);
        start = marker(world, tile, 34, "S1", 100.0f);
        buffer = marker(world, tile, 82, "B1", 250.0f);
        // Given as text, as in a map file. This variable is what turns the consists at B1 round,
        // so it is set on the buffer and not on S1.
        buffer->variable("reverse") = VariableValue(String("1"));
    }
    // Makes a track object at `at` metres from the start of the piece. It is listed both in its
    // tile and on the piece, and its `code` is the name that a consist's start attribute refers
    // to.
    Scene::TerrainTrackObject* marker(Scene::World* world, Scene::TerrainTile* tile, uint16_t kind, const char* code,
                                      float at) {
        TrackPosition position = TrackPosition::fromDistance(piece, at, 1);
        Vector3D zero, one(1, 1, 1);
        auto* o = new Scene::TerrainTrackObject(world->newObjectId(), world, tile, nullptr, &position, &zero, &zero, &one);
        tile->objects.push_back(o);
        piece->objects.push_back(o->handle());
        o->variable("code") = VariableValue(String(code));
        o->setKind(kind);
        return o;
    }
};

// Gives metres from the start of the piece, so places from different vehicles can be compared
// directly.
float placeOf(const Train* train, int end) { return train->couplers[end]->trackPosition.distance; }

}  // namespace

TEST_F(ActivityModeTest, ConsistsStandAtTheirMarkersCoupledInOrder) {
    // Series "s.xml" has a definition for every number; "nodef.xml" has none.
    dir.writeFile("Data/test/Vehicles/s.xml",
                  "<serie name=\"S\" low=\"1\" high=\"9\"><default pack=\"test\" xml=\"/Trains/car.xml\"/></serie>");
    dir.writeFile("Data/test/Vehicles/nodef.xml", "<serie name=\"N\" low=\"1\" high=\"9\"/>");
    dir.writeFile("Data/test/Trains/car.xml",
                  "<train><vehicle length=\"20\"><friction/><resistance/></vehicle>"
                  "<car><coupler id=\"0\"/><coupler id=\"1\"/></car></train>");
    // The index ties the path used in the vehicle definition to the file on disk. It is written
    // after the fixture's reset, so the index is reset again below to make the loader read it.
    FilesDatWriter().add("/Trains/car.xml", "test/Trains/car.xml").save(dir.path() + "/work/Data/test/files.dat");
    // Six vehicles are asked for and four are expected: number 3 has no definition and number 6
    // has an unknown marker. The cab with id 3 does not exist in the car either, which is reported
    // while vehicle 1 is still placed.
    writeActivity(
        "<consist start=\"S1\" position=\"5\">"
        "<train pack=\"test\" file=\"s.xml\" number=\"1\"><cab id=\"3\" enabled=\"true\"/></train>"
        "<train pack=\"test\" file=\"nodef.xml\" number=\"3\"/>"
        "<train pack=\"test\" file=\"s.xml\" number=\"2\" reversed=\"true\" electric=\"false\"/></consist>"
        "<consist start=\"B1\"><train pack=\"test\" file=\"s.xml\" number=\"4\"/>"
        "<train pack=\"test\" file=\"s.xml\" number=\"5\"/></consist>"
        "<consist start=\"none\"><train pack=\"test\" file=\"s.xml\" number=\"6\"/></consist>");
    resetPackIndex();
    StartScene scene(game.world);
    std::string output;
    std::unique_ptr<Activity> mode = start(0, &output);
    EXPECT_NE(output.find("Cannot load vehicle 3 -  nodef.xml"), std::string::npos);
    EXPECT_NE(output.find("no cab 3"), std::string::npos);

    std::vector<Train*> trains;
    // The map's list keeps the order in which the vehicles were laid, so the indices below run 1
    // and 2 at S1, then 5 and 4 at the buffer stop.
    for (const auto& entry : mode->mapFile->trains) trains.push_back(entry.second);
    ASSERT_EQ(trains.size(), 4u) << "the unknown marker places nothing, the skipped vehicle leaves no gap";
    std::vector<int> numbers;
    for (Train* t : trains) numbers.push_back(t->number);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 5, 4})) << "the reversing marker lays the last vehicle first";

    // At S1 the consist runs away from the marker: 95 m, then the reversed
    // vehicle with its far end 20 m further on.
    EXPECT_NEAR(placeOf(trains[0], 0), 95.0f, 1e-3f);
    EXPECT_EQ(trains[0]->couplers[0]->trackPosition.direction, -1);
    // The marker is at 100 m and position 5 starts the consist at 95 m. Vehicle 1 covers 95 to 75
    // m and vehicle 2 covers 75 to 55 m. As vehicle 2 is reversed, its end 0 is the far one at 55
    // m and its end 1 meets end 1 of vehicle 1 at 75 m.
    EXPECT_NEAR(placeOf(trains[1], 0), 55.0f, 1e-3f);
    EXPECT_EQ(trains[1]->couplers[0]->trackPosition.direction, 1);
    EXPECT_EQ(trains[1]->couplers[1]->coupledVehicle, trains[0]) << "coupling end 1 of a reversed vehicle";
    EXPECT_EQ(trains[0]->couplers[1]->coupledVehicle, trains[1]);
    EXPECT_EQ(trains[1]->couplers[1]->electric, 0);

    // At the buffer stop every vehicle is flipped; the first holds the buffer.
    EXPECT_NEAR(placeOf(trains[2], 0), 230.0f, 1e-3f);
    EXPECT_EQ(trains[2]->couplers[1]->attachedObject.get(), scene.buffer);
    EXPECT_EQ(trains[3]->couplers[1]->coupledVehicle, trains[2]);

    EXPECT_EQ(mode->followedTrain, trains[0]) << "the first of the map's list by default";
    EXPECT_TRUE(mode->trainPlace == mode->mapFile->trains.begin());
    // The camera stays free although a train is followed, because no cab was found to sit in.
    EXPECT_EQ(mode->cameraMode, 9);
}

// The signalman's panel (300 px at the bottom of the 1000 x 900 window) and
// a yard board shown together: the board stands in the room above the panel,
// or, too tall for it, at the window's top drawn over the panel, where it takes
// the presses. F8 still shows and hides the panel while the board has the keys.
TEST_F(ActivityModeTest, YardBoardStandsAboveTheSignalmansPanel) {
    dir.writeFile("Config/Explore.control", "<controls><event key=\"77\" name=\"CONTROL_CONTROL_VIEW\"/></controls>");
    // Only the height differs: 500 px fits into the 600 px above the panel and 700 px does not.
    dir.writeFile("Data/test/Activities/short.xml", "<yardfile><skin><background size=\"400,500\"/></skin></yardfile>");
    dir.writeFile("Data/test/Activities/tall.xml", "<yardfile><skin><background size=\"400,700\"/></skin></yardfile>");
    attachSystems(1);
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    ASSERT_NE(mode->panel, nullptr);
    // The parsed element lives for one pass of the loop, while the board made from it stays in the
    // mode's list for the rest of the test.
    for (const char* file : {"short.xml", "tall.xml"}) {
        std::unique_ptr<XMLNode> element(
            XMLNode::fromText((std::string("<yard pack=\"test\" file=\"") + file + "\"/>").c_str(), false, 0));
        mode->yardBoards.push_back(
            new YardControlScreen(mode.get(), &engine, element->getChild("yard", "*", true), nullptr));
    }
    // Sends a full tap and then runs a frame, since the panel is switched in update() and not in
    // onKeyDown().
    auto f8 = [&] {
        EXPECT_TRUE(mode->onKeyDown(0x77, false, false));
        mode->onKeyUp(0x77);
        mode->update(0.02f);
    };
    mode->showYardBoard(0);
    const YardControlScreen& low = *mode->yardBoards[0];
    // (900 - 500) / 2 = 200 without the panel. Once F8 has shown it, the free height is 600 and
    // the top moves to (600 - 500) / 2 = 50, with the bottom at 550.
    EXPECT_FLOAT_EQ(low.top(), 200.0f) << "centred on the window";
    f8();
    ASSERT_EQ(mode->panelShown, 1) << "F8 reaches the panel while the board is shown";
    EXPECT_FLOAT_EQ(low.top(), 50.0f) << "centred in the 600 px above the panel";
    EXPECT_FLOAT_EQ(low.bottom(), 550.0f);
    EXPECT_TRUE(mode->onKeyDown(0x44, false, false));
    EXPECT_EQ(mode->inputControl->keyStates.count(0x44), 0u) << "other keys stay with the board";

    mode->showYardBoard(1);
    const YardControlScreen& tall = *mode->yardBoards[1];
    mode->update(0.02f);
    // Centring would put the top at (600 - 700) / 2 = -50, so it is held at 0 and the board
    // reaches 100 px down into the panel.
    EXPECT_FLOAT_EQ(tall.top(), 0.0f);
    engine.items.clear();
    mode->drawOverlay();
    // The size of the list means "not found", which the two assertions below check before the
    // positions are compared.
    size_t panelAt = engine.items.size(), boardAt = engine.items.size();
    for (size_t i = 0; i < engine.items.size(); ++i) {
        const auto& item = engine.items[i];
        if (item.kind != 'r') continue;
        // The panel's rectangle is matched once, at its first drawing, while the board's may be
        // matched again later. The board is 400 px wide and centred, which gives 300 to 700.
        if (item.l == 0 && item.t == 600 && item.r == 1000 && item.b == 900 && panelAt == engine.items.size())
            panelAt = i;
        if (item.l == 300 && item.t == 0 && item.r == 700 && item.b == 700) boardAt = i;
    }
    ASSERT_LT(panelAt, engine.items.size()) << "the panel is drawn";
    ASSERT_LT(boardAt, engine.items.size()) << "the board is drawn";
    EXPECT_GT(boardAt, panelAt) << "the board over the panel";
    // The point lies in the board, which ends at y 700, and in the panel, which starts at y 600.
    // Whatever is drawn on top must also get the press.
    const ScreenPoint overBoth{500, 650};
    ASSERT_TRUE(mode->panel->contains(overBoth));
    EXPECT_TRUE(mode->drawsOver(overBoth));
    const uint32_t clicks = mode->panel->clicks;
    EXPECT_TRUE(mode->onMouseDown(overBoth, 1, false, false, 0));
    EXPECT_EQ(mode->panel->clicks, clicks) << "the board took the press";
    // x 800 is to the right of the board, which ends at 700, so the same height now belongs to the
    // panel alone.
    EXPECT_TRUE(mode->onMouseDown(ScreenPoint{800, 650}, 1, false, false, 0));
    EXPECT_EQ(mode->panel->clicks, clicks + 1) << "beside the board the panel takes it";

    f8();
    EXPECT_EQ(mode->panelShown, 0);
    // (900 - 700) / 2 = 100: the board gets its place from the panel's present state and does not
    // keep the top edge it was held at.
    EXPECT_FLOAT_EQ(tall.top(), 100.0f) << "without the panel the board is centred again";
}

TEST_F(ActivityModeTest, ShownYardBoardTakesKeysAndCharacters) {
    writeActivity("");
    std::unique_ptr<Activity> mode = start();
    CabControls cab;
    mode->cabInput = &cab;
    // The named file does not exist. The board is created all the same, which is enough here
    // because only the routing of keys depends on it.
    std::unique_ptr<XMLNode> element(XMLNode::fromText("<yard pack=\"test\" file=\"none.xml\"/>", false, 0));
    testing::internal::CaptureStdout();
    mode->yardBoards.push_back(new YardControlScreen(mode.get(), &engine, element->getChild("yard", "*", true), nullptr));
    testing::internal::GetCapturedStdout();

    mode->showYardBoard(0);
    mode->showYardBoard(7);  // no such board: the shown one stays
    ASSERT_EQ(mode->shownYardBoard, mode->yardBoards[0]);
    EXPECT_TRUE(mode->onKeyDown(0x44, false, false));
    EXPECT_EQ(mode->inputControl->keyStates.count(0x44), 0u);
    EXPECT_EQ(cab.keyStates.count(0x44), 0u);
    EXPECT_TRUE(mode->onChar('7'));
    EXPECT_FALSE(mode->onKeyUp(0x44)) << "key-ups still reach the control sets";
    // The release made this entry, as the press was kept from the mode's set by the board. A key
    // pressed before the board appeared can so still be released.
    EXPECT_EQ(mode->inputControl->keyStates.count(0x44), 1u);

    mode->hideYardBoard();
    EXPECT_EQ(mode->shownYardBoard, nullptr);
    EXPECT_FALSE(mode->onKeyDown(0x44, false, false));
    EXPECT_TRUE(cab.keyStates[0x44]);
    mode->cabInput = nullptr;
}

namespace {

// Kept outside the test because the hook is a plain function pointer and has no other place for
// its results. Each case clears it first.
std::vector<std::pair<TrainCab*, std::string>> handedOrders;
bool recordOrder(TrainCab* cab, TrafficControl::AiService* service) {
    // The name is copied into a string of its own, since the service is freed soon after this
    // returns.
    handedOrders.emplace_back(cab, service->name.c_str());
    return false;  // refused: the loader frees the service
}

}  // namespace

TEST_F(ActivityModeTest, PlayerModeFocusesTheCabAndAIModeDrivesIt) {
    dir.writeFile("Data/test/Vehicles/s.xml",
                  "<serie name=\"S\" low=\"1\" high=\"9\"><default pack=\"test\" xml=\"/Trains/cab.xml\"/></serie>");
    dir.writeFile("Data/test/Trains/cab.xml",
                  "<train><vehicle length=\"20\"><friction/><resistance/></vehicle>"
                  "<car><coupler id=\"0\"/><coupler id=\"1\"/><cab/></car>"
                  "<camera id=\"1\" type=\"fixed\" cab=\"0\" cabview=\"true\"/></train>");
    dir.writeFile("Data/test/Activities/routes.xml", "<overlay><route code=\"R1\"/></overlay>");
    FilesDatWriter().add("/Trains/cab.xml", "test/Trains/cab.xml").save(dir.path() + "/work/Data/test/files.dat");
    attachSystems(1);
    // The cab names two trains of the control data: `ai` refers to OWN and `mycontrol` to PLAYER.
    // Both have one duty, so each can provide a service, and the test tells from the service's
    // name which one was used.
    writeActivity("<consist start=\"S1\"><train pack=\"test\" file=\"s.xml\" number=\"1\">"
                  "<cab id=\"0\" enabled=\"true\" ai=\"OWN\" mycontrol=\"PLAYER\"/></train></consist>"
                  "<controldata id=\"0\" pack=\"test\" file=\"routes.xml\">"
                  "<train code=\"OWN\"><duty code=\"d\" number=\"100411\" route=\"R1\" time=\"08:00:00\"/></train>"
                  "<train code=\"PLAYER\"><duty code=\"p\" number=\"100412\" route=\"R1\" time=\"08:00:00\"/></train>"
                  "</controldata>");
    resetPackIndex();
    auto saved = Activity::cabTakesOrder;
    Activity::cabTakesOrder = recordOrder;
    // With ai mode 0 the cab is handed the service of its `ai` train, the camera moves to mode 1
    // and a control set gets the focus. With ai mode 1 it is handed the `mycontrol` train's
    // service, the camera stays free and nothing is focused.
    struct Case {
        uint8_t aiMode;
        CameraMode camera;
        bool focused;
        const char* order;
    } cases[] = {{0, 1, true, "OWN/0"}, {1, 9, false, "PLAYER/0"}};
    for (const Case& c : cases) {
        handedOrders.clear();
        InputControl::focused = nullptr;
        // Clearing the world at the end of the first pass removes its systems, so the second pass
        // has to attach one again.
        if (game.world->controlFiles.empty()) attachSystems(1);
        StartScene scene(game.world);
        std::string output;
        std::unique_ptr<Activity> mode = start(c.aiMode, &output);
        ASSERT_EQ(mode->mapFile->trains.size(), 1u) << output;
        Train* train = mode->mapFile->trains.begin()->second;
        ASSERT_EQ(train->cabs.size(), 1u);
        TrainCab* cab = train->cabs[0];
        EXPECT_EQ(mode->followedTrain, train);
        EXPECT_EQ(mode->cameraMode, c.camera) << "ai mode " << int(c.aiMode);
        // The cab's control set is known to the mode in both cases; only the focus differs.
        EXPECT_EQ(mode->cabInput, static_cast<InputControl*>(train->getCabControl(0)));
        EXPECT_EQ(InputControl::focused != nullptr, c.focused);
        EXPECT_TRUE(cab->isSwitchedOn());
        ASSERT_EQ(handedOrders.size(), 1u) << output;
        EXPECT_EQ(handedOrders[0].first, cab);
        EXPECT_EQ(handedOrders[0].second, c.order);
        EXPECT_TRUE(mode->controls[0]->liveServices.empty()) << "a refused service is freed";
        // The order matters: the pointers to the cab's controls go first, then the mode, then the
        // contents of the world. The scene with its track is destroyed after that, at the end of
        // the pass.
        mode->cabInput = nullptr;
        InputControl::focused = nullptr;
        mode.reset();
        game.world->clear();
    }
    Activity::cabTakesOrder = saved;
}

// The consist list: sliding, which consist is shown, what the strip and its
// menus draw, the menu rows and the presses on buttons, icons and menus.
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <vector>
#include "PanelEngine.h"
#include "fixtures/TempDir.h"
#include "fixtures/TrackNetwork.h"
#include "game/ConsistListPanel.h"
#include "game/Game.h"
#include "game/GameType.h"
#include "render/Texture.h"
#include "scene/World.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainPantograph.h"
#include "train/TrainXML.h"

namespace {

// A mode that records the views the panel asks for.
class ViewMode : public GameType {
public:
    struct View {
        Train* vehicle;
        int view;
    };
    std::vector<View> views;
    explicit ViewMode(Game* g) : GameType(g, FileKey(0)) {}
    void postUpdate(float) override {}
    bool selectVehicleView(Train* vehicle, uint8_t view) override {
        views.push_back({vehicle, view});
        return true;
    }
};

struct TestCab : TrainCab {
    TrainCabDef def;
    bool on;
    TestCab(int8_t dir, bool on_) : on(on_) {
        def.dir = dir;
        definition = &def;
    }
    bool isSwitchedOn() const override { return on; }
    void sendCabActive() override {}
};

struct TestPantograph : TrainPantograph {};

// A world with one straight piece and vehicles of 20 m with couplers at both
// ends, each with an icon texture (64 pixels wide unless told otherwise).
class ConsistListTest : public ::testing::Test {
protected:
    TempDir dir;
    PanelEngine engine;
    Game game;
    TrackNetwork net;
    Scene::Track* track = net.straight(2000.0f);
    std::unique_ptr<ViewMode> mode;
    std::vector<std::unique_ptr<Render::Texture>> icons;
    std::vector<std::unique_ptr<TrainCab>> cabs;
    std::vector<std::unique_ptr<TestPantograph>> pantographs;
    std::vector<std::unique_ptr<TrainXML>> definitions;
    std::vector<std::unique_ptr<Train>> vehicles;
    ConsistListPanel* panel = nullptr;
    float H = 600;

    void SetUp() override {
        ASSERT_TRUE(Consist::all().empty());
        game.engine = &engine;
        game.world = new Scene::World(&engine, &game);
        mode.reset(new ViewMode(&game));
        panel = mode->consistList;
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override {
        vehicles.clear();
        mode.reset();
        game.world->clear();
    }

    Train* vehicle(float at, int iconWidth = 64, int16_t iconSize = 0, bool withIcon = true) {
        auto d = std::make_unique<TrainXML>();
        d->length = 20.0f;
        d->iconSize[0] = iconSize;
        TrainCarDef car;
        for (uint32_t id = 0; id < 2; ++id) {
            TrainCouplerDef c;
            c.id = id;
            c.signals = 0x1F;
            car.couplers.push_back(c);
        }
        d->cars.push_back(car);
        definitions.push_back(std::move(d));
        TrackPosition p = TrackPosition::fromDistance(track, at, 1);
        vehicles.emplace_back(new Train(game.world->newObjectId(), game.world, nullptr, definitions.back().get(), p, 1));
        Train* t = vehicles.back().get();
        t->iconTexture = nullptr;
        if (withIcon) {
            icons.emplace_back(new Render::Texture());
            icons.back()->width = uint16_t(iconWidth);
            t->iconTexture = icons.back().get();
        }
        return t;
    }
    TestCab* cab(Train* t, int8_t dir, bool on) {
        cabs.emplace_back(new TestCab(dir, on));
        TestCab* c = static_cast<TestCab*>(cabs.back().get());
        t->cabs.push_back(c);
        return c;
    }
    // Rebuilds the consist so that it collects the switched-on cabs.
    void rebuild(Train* t) { new Consist(game.world, t); }

    void move(int y) { panel->onMouseMove(ScreenPoint(400, int16_t(y)), ScreenPoint(), 0, false, false, 0); }
    bool press(float x, float y, uint16_t button = 1) {
        return panel->onMouseDown(ScreenPoint(int16_t(x), int16_t(y)), button, false, false, 0);
    }
    void draw() {
        engine.items.clear();
        panel->draw();
    }
};

bool near(const std::vector<float>& got, const std::vector<float>& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); i++)
        if (std::fabs(got[i] - want[i]) > 1e-3f) return false;
    return true;
}

}  // namespace

TEST_F(ConsistListTest, SlidesOutInAQuarterSecondFromTheBottomBand) {
    move(int(H) - 20);  // the closed zone is 20 pixels
    EXPECT_TRUE(panel->open);
    panel->update(0.1f);
    EXPECT_NEAR(panel->slide, 0.4f, 1e-6);
    panel->update(0.2f);
    EXPECT_EQ(panel->slide, 1.0f);

    // Zone height by slide: 20 pixels up to half out, then 48 x slide.
    struct Case {
        float slide;
        int y;
        bool inside;
    } cases[] = {{0, 580, true}, {0, 579, false}, {0.5f, 579, false}, {0.75f, 564, true},
                 {0.75f, 563, false}, {1, 552, true}, {1, 551, false}};
    for (const Case& c : cases) {
        panel->slide = c.slide;
        bool taken = panel->onMouseMove(ScreenPoint(10, int16_t(c.y)), ScreenPoint(), 0, false, false, 0);
        EXPECT_EQ(taken, c.inside) << c.slide << " " << c.y;
        EXPECT_EQ(panel->open, c.inside);
    }

    panel->open = false;
    panel->update(0.3f);
    EXPECT_EQ(panel->slide, 0.0f);

    // An open menu keeps the strip out when the cursor leaves.
    Train* t = vehicle(100);
    panel->open = true;
    panel->carMenu = t;
    move(100);
    EXPECT_TRUE(panel->open);
}

TEST_F(ConsistListTest, EmptyWorldDrawsOnlyTheStripAndSwallowsPresses) {
    draw();
    EXPECT_TRUE(engine.items.empty());  // hidden: nothing on the screen
    panel->slide = 0.5f;
    draw();
    ASSERT_EQ(engine.items.size(), 1u);
    EXPECT_TRUE(near(engine.items[0].points, {0, 576, 800, 600}));
    EXPECT_EQ(engine.items[0].fill, 0xFFC0C0C0u);
    EXPECT_EQ(engine.items[0].border, 0u);
    EXPECT_TRUE(press(300, H - 10));
    EXPECT_FALSE(press(300, H - 49));
}

TEST_F(ConsistListTest, DrawsIconsCabsStateIconsCouplersAndBuffers) {
    Train* a = vehicle(100);                 // 64 pixels from its texture
    Train* hidden = vehicle(121, 64, 0, false);
    Train* b = vehicle(142, 64, 40);         // icon size 40 wins over the texture
    a->coupleTo(1, hidden, 0, true);
    hidden->coupleTo(1, b, 0, true);
    Consist* consist = a->getConsist();
    ASSERT_EQ(consist->members.size(), 3u);
    ASSERT_EQ(consist->members.front()->vehicle, a);
    int8_t da = a->member->direction, db = b->member->direction;
    ASSERT_EQ(da, db);

    cab(a, da, true);       // at the consist's front: points left
    cab(b, int8_t(-db), true);  // points right
    cab(b, 1, false);       // switched off: not drawn
    rebuild(a);
    consist = a->getConsist();
    a->disabledEquipment = DisabledPantograph | DisabledDoors | DisabledBrakes;
    b->disabledEquipment = DisabledPower | DisabledTraction;
    // An open coupler at a's outer end (left) and at b's outer end (right).
    ConsistListPanel::sideCoupler(a, da, true)->faultFlags = 1;
    ConsistListPanel::sideCoupler(b, db, false)->faultFlags = 1;
    consist->heldAtBuffer = -1;

    panel->slide = 1;
    draw();
    float y = H - 48 + 16;

    auto rects = engine.ofKind('r');
    EXPECT_TRUE(near(rects.front().points, {0, 552, 800, 600}));
    auto buffers = engine.withTexture(panel->bufferIcon);
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_TRUE(near(buffers[0].points, {23, y, 55, y + 32}));
    EXPECT_EQ(buffers[0].fill, 0xFFFFFFFFu);
    auto iconA = engine.withTexture(a->iconTexture), iconB = engine.withTexture(b->iconTexture);
    ASSERT_EQ(iconA.size(), 1u);
    ASSERT_EQ(iconB.size(), 1u);
    EXPECT_TRUE(near(iconA[0].points, {55, y, 119, y + 32}));
    EXPECT_TRUE(near(iconB[0].points, {119, y, 159, y + 32}));
    ASSERT_EQ(hidden->iconTexture, nullptr);  // left out: b follows a without a gap

    // Cab triangles, then the three buttons.
    auto triangles = engine.ofKind('v');
    ASSERT_EQ(triangles.size(), 4u);
    EXPECT_TRUE(near(triangles[0].points, {55 + 16, y - 7, 55 + 24, y - 11, 55 + 24, y - 3}));
    EXPECT_TRUE(near(triangles[1].points, {119 + 30, y - 7, 119 + 22, y - 11, 119 + 22, y - 3}));
    EXPECT_EQ(triangles[0].fill, 0xFF808080u);
    EXPECT_EQ(triangles[0].border, 0xFF000000u);
    EXPECT_TRUE(near(triangles[2].points, {3, 573, 11, 565, 19, 573}));
    EXPECT_TRUE(near(triangles[3].points, {3, 588, 19, 588, 11, 596}));

    // State icons centred over each icon in a fixed order, then open couplers.
    auto cells = engine.withTexture(panel->stateIcons);
    struct Cell {
        float l, t, u0, v0;
    } want[] = {
        {87 - 24, y - 16, 0.75f, 0.5f},  // a: pantograph
        {87 - 8, y - 16, 0.5f, 0.5f},    // doors
        {87 + 8, y - 16, 0, 0.5f},       // brakes disabled
        {55, y + 16, 0.25f, 0},          // open coupler on the left
        {139 - 16, y - 16, 0.25f, 0.5f}, // b: power
        {139, y - 16, 0.5f, 0},          // traction
        {159 - 16, y + 16, 0.25f, 0},    // open coupler on the right
    };
    ASSERT_EQ(cells.size(), 7u);
    for (size_t i = 0; i < cells.size(); i++) {
        EXPECT_TRUE(near(cells[i].points, {want[i].l, want[i].t, want[i].l + 16, want[i].t + 16})) << i;
        EXPECT_TRUE(near({cells[i].uv[0], cells[i].uv[1], cells[i].uv[2] - cells[i].uv[0], cells[i].uv[3] - cells[i].uv[1]},
                         {want[i].u0, want[i].v0, 0.25f, 0.5f}))
            << i;
    }

    // Held at the far end: the buffer comes after the icons, mirrored.
    consist->heldAtBuffer = 1;
    draw();
    buffers = engine.withTexture(panel->bufferIcon);
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_TRUE(near(buffers[0].points, {127, y, 159, y + 32}));
    EXPECT_TRUE(near({buffers[0].uv[0], buffers[0].uv[1], buffers[0].uv[2], buffers[0].uv[3]}, {1, 0, 0, 1}));

    // The strip is drawn where it has slid to.
    panel->slide = 0.5f;
    draw();
    EXPECT_TRUE(near(engine.withTexture(a->iconTexture)[0].points, {23, 592, 87, 624}));
}

TEST_F(ConsistListTest, UncontrolledVehiclesShowWhetherTheyBrake) {
    Train* head = vehicle(100);
    Train* braking = vehicle(121);
    Train* released = vehicle(142);
    Train* cut = vehicle(163);
    head->coupleTo(1, braking, 0, true);
    braking->coupleTo(1, released, 0, true);
    released->coupleTo(1, cut, 0, true);
    TestCab* driving = cab(head, 1, true);
    rebuild(head);
    head->cabActive = 1;
    for (Train* t : {braking, released, cut}) {
        t->cabActive = 0;
        t->primaryBrakeDemand = t->secondaryBrakeDemand = t->pipeBrakeDemand = 0;
        t->emergency = 0;
    }
    braking->emergency = 1;
    cut->disabledEquipment = DisabledBrakes;
    panel->slide = 1;

    auto cellOf = [&](Train* t) -> std::vector<float> {
        float left = 23;
        for (ConsistMember* m : t->getConsist()->members) {
            if (m->vehicle == t) break;
            left += 64;
        }
        for (const PanelEngine::Item& i : engine.withTexture(panel->stateIcons))
            if (i.points[0] >= left && i.points[0] < left + 64) return {i.uv[0], i.uv[1]};
        return {};
    };
    draw();
    EXPECT_TRUE(cellOf(head).empty());
    EXPECT_TRUE(near(cellOf(braking), {0, 0}));
    EXPECT_TRUE(near(cellOf(released), {0, 0.5f}));
    EXPECT_TRUE(near(cellOf(cut), {0, 0.5f}));  // brakes disabled
    released->pipeBrakeDemand = 0.2f;
    draw();
    EXPECT_TRUE(near(cellOf(released), {0, 0}));

    // With a second switched-on cab no vehicle counts as uncontrolled.
    cab(cut, 1, true);
    rebuild(head);
    draw();
    EXPECT_TRUE(cellOf(braking).empty());
    EXPECT_TRUE(near(cellOf(cut), {0, 0.5f}));
    (void)driving;
}

TEST_F(ConsistListTest, CarMenuRowsChecksAndActions) {
    Train* t = vehicle(100);
    auto* d = const_cast<TrainXML*>(t->definition);

    // No equipment and no broken pantograph: no rows, a frame of no height.
    panel->carMenu = t;
    panel->menuX = 100;
    panel->menuY = 500;
    panel->slide = 1;
    draw();
    EXPECT_TRUE(engine.ofKind('t').empty());
    const PanelEngine::Item& frame = engine.items.back();
    EXPECT_TRUE(near(frame.points, {100, 500, 275, 500}));
    EXPECT_EQ(frame.fill, 0u);
    EXPECT_EQ(frame.border, 0xFF000000u);

    d->hasDoors = d->hasElectricPower = d->hasPantographs = d->hasEngine = d->hasBraking = 1;
    t->disabledEquipment = DisabledPower | DisabledBrakes;
    pantographs.emplace_back(new TestPantograph());
    TestPantograph* p = pantographs.back().get();
    p->broken = 1;
    p->locked = 0;
    p->raised = 1;
    t->pantographs.push_back(p);
    draw();
    std::vector<std::string> texts;
    for (const PanelEngine::Item& i : engine.ofKind('t')) texts.push_back(i.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Doors disabled", "Power disabled", "Pantograph disabled",
                                               "Traction disabled", "Brakes disabled", "",
                                               "Lock broken pantographs"}));
    auto t0 = engine.ofKind('t');
    EXPECT_TRUE(near(t0[1].points, {115, 468, 270, 484}));
    EXPECT_EQ(t0[1].height, 16u);
    EXPECT_EQ(t0[1].align, -1);
    // Check marks on rows 1 (power) and 4 (brakes).
    auto lines = engine.ofKind('l');
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(near(lines[0].points, {104, 484 - 9, 107, 484 - 6}));
    EXPECT_TRUE(near(lines[1].points, {107, 484 - 6, 112, 484 - 11}));
    EXPECT_EQ(lines[0].width, 2.0f);
    EXPECT_TRUE(near(lines[2].points, {104, 436 - 9, 107, 436 - 6}));
    EXPECT_TRUE(near(engine.items.back().points, {100, 388, 275, 500}));

    // Rows toggle bits; the empty row and rows past the end do nothing.
    struct Case {
        int row;
        bool result;
        uint8_t bits;
    } cases[] = {{0, true, DisabledPower | DisabledBrakes | DisabledDoors},
                 {3, true, DisabledPower | DisabledBrakes | DisabledDoors | DisabledTraction},
                 {1, true, DisabledBrakes | DisabledDoors | DisabledTraction},
                 {5, false, DisabledBrakes | DisabledDoors | DisabledTraction},
                 {7, false, DisabledBrakes | DisabledDoors | DisabledTraction},
                 {-1, false, DisabledBrakes | DisabledDoors | DisabledTraction}};
    for (const Case& c : cases) {
        EXPECT_EQ(panel->onCarMenuItem(t, c.row), c.result) << c.row;
        EXPECT_EQ(t->disabledEquipment, c.bits) << c.row;
    }
    EXPECT_TRUE(panel->onCarMenuItem(t, 6));
    EXPECT_EQ(p->raised, 0);
    EXPECT_TRUE(t->hasBrokenPantograph());  // lowered, not locked: the rows stay
}

TEST_F(ConsistListTest, CouplerMenuDecouplesStandingVehiclesAndTogglesTheElectricCoupling) {
    Train* a = vehicle(100);
    Train* b = vehicle(121);
    a->coupleTo(1, b, 0, true);
    TrainCoupler* joint = a->couplers[1];
    TrainCoupler* free = a->couplers[0];

    auto rows = ConsistListPanel::couplerMenuRows(joint);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].text.c_str(), "Decouple");
    rows = ConsistListPanel::couplerMenuRows(free);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].text.c_str(), "Electric disabled");
    EXPECT_FALSE(rows[0].checked);

    EXPECT_TRUE(panel->onCouplerMenuItem(free, 0));
    EXPECT_EQ(free->faultFlags, 1u);
    EXPECT_TRUE(ConsistListPanel::couplerMenuRows(free)[0].checked);
    EXPECT_FALSE(panel->onCouplerMenuItem(free, 1));
    EXPECT_TRUE(panel->onCouplerMenuItem(free, 0));
    EXPECT_EQ(free->faultFlags, 0u);

    a->speed = 0.5f;
    EXPECT_FALSE(panel->onCouplerMenuItem(joint, 0));
    EXPECT_EQ(a->getConsist(), b->getConsist());
    a->speed = b->speed = 0;
    EXPECT_FALSE(panel->onCouplerMenuItem(joint, 0));
    EXPECT_NE(a->getConsist(), b->getConsist());
}

TEST_F(ConsistListTest, ButtonsStepThroughTheConsistsAndShowTheFollowedOne) {
    Train* t[3] = {vehicle(100), vehicle(300), vehicle(500)};
    std::vector<Consist*> order(Consist::all().begin(), Consist::all().end());
    ASSERT_EQ(order.size(), 3u);
    panel->slide = 1;
    draw();
    EXPECT_EQ(panel->shownConsist, order[0]);  // nothing followed: the first of the set

    // Presses are tested against the fully open strip, whatever the slide.
    panel->slide = 0;
    const float up = H - 48 + 17, down = H - 48 + 40, square = H - 48 + 28;
    struct Case {
        float y;
        int shown;
    } cases[] = {{up, 2}, {up, 1}, {down, 2}, {down, 0}, {up, 2}};
    for (const Case& c : cases) {
        EXPECT_TRUE(press(10, c.y));
        EXPECT_EQ(panel->shownConsist, order[c.shown]);
        EXPECT_EQ(panel->shownVehicle, order[c.shown]->members.front()->vehicle);
    }
    // Boundaries of the button column and of a button change nothing.
    for (auto p : {std::pair<float, float>{3, up}, {19, up}, {10, H - 48 + 13}, {10, H - 48 + 21}}) {
        EXPECT_TRUE(press(p.first, p.second));
        EXPECT_EQ(panel->shownConsist, order[2]);
    }
    EXPECT_TRUE(mode->views.empty());  // the column never reaches an icon

    mode->followedTrain = t[1];
    EXPECT_TRUE(press(10, square, 2));
    EXPECT_EQ(panel->shownVehicle, t[1]);
    EXPECT_EQ(panel->shownConsist, t[1]->getConsist());
    mode->followedTrain = nullptr;
    EXPECT_FALSE(panel->showFollowedVehicle());
    EXPECT_EQ(panel->shownConsist, nullptr);
    EXPECT_EQ(panel->shownVehicle, nullptr);
    // Stepping needs a shown consist; the next draw picks one again.
    EXPECT_TRUE(press(10, up));
    EXPECT_EQ(panel->shownConsist, nullptr);
    draw();
    EXPECT_EQ(panel->shownConsist, order[0]);
}

TEST_F(ConsistListTest, ShownConsistFollowsItsVehicleWhenRebuilt) {
    Train* a = vehicle(100);
    Train* b = vehicle(121);
    Train* other = vehicle(400);
    mode->followedTrain = other;
    panel->shownVehicle = b;
    draw();
    EXPECT_EQ(panel->shownConsist, b->getConsist());
    a->coupleTo(1, b, 0, true);  // b's consist is rebuilt
    draw();
    EXPECT_EQ(panel->shownConsist, b->getConsist());
    EXPECT_EQ(panel->shownVehicle, b);
}

TEST_F(ConsistListTest, PressesOnIconsPickViewsAndOpenMenus) {
    Train* a = vehicle(100);
    Train* b = vehicle(121);
    a->coupleTo(1, b, 0, true);
    int8_t da = a->member->direction;
    bool forward = da > 0;
    panel->slide = 1;
    draw();
    ASSERT_EQ(panel->shownConsist, a->getConsist());
    const float y = H - 20;
    // a spans 23..87 (quarters at 39 and 71), b 87..151.
    struct Case {
        float x;
        uint16_t button;
        int view;       // 0 none
        char menu;      // 'c' car, 'L' left coupler, 'R' right coupler, 0 none
        Train* vehicle;
    } cases[] = {
        {30, 1, forward ? 2 : 1, 0, a}, {80, 1, forward ? 1 : 2, 0, a}, {50, 1, 0, 0, nullptr},
        {39, 1, 0, 0, nullptr},         {71, 4, 0, 0, nullptr},         {87, 1, 0, 0, nullptr},
        {90, 1, forward ? 2 : 1, 0, b}, {30, 4, 0, 'L', a},             {60, 4, 0, 'c', a},
        {140, 4, 0, 'R', b},            {60, 2, 0, 0, nullptr},         {200, 4, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        mode->views.clear();
        EXPECT_TRUE(press(c.x, y, c.button)) << c.x;
        if (c.view) {
            ASSERT_EQ(mode->views.size(), 1u) << c.x;
            EXPECT_EQ(mode->views[0].vehicle, c.vehicle);
            EXPECT_EQ(mode->views[0].view, c.view);
        } else {
            EXPECT_TRUE(mode->views.empty()) << c.x;
        }
        EXPECT_EQ(panel->carMenu, c.menu == 'c' ? c.vehicle : nullptr) << c.x;
        TrainCoupler* coupler = c.menu == 'L'   ? ConsistListPanel::sideCoupler(c.vehicle, da, true)
                                : c.menu == 'R' ? ConsistListPanel::sideCoupler(c.vehicle, da, false)
                                                : nullptr;
        EXPECT_EQ(panel->couplerMenu, coupler) << c.x;
    }
    EXPECT_EQ(ConsistListPanel::sideCoupler(a, 1, true), a->couplers[1]);
    EXPECT_EQ(ConsistListPanel::sideCoupler(a, -1, true), a->couplers[0]);

    // The menu goes above the press, kept on the screen.
    struct Place {
        float x, menuX;
    } places[] = {{60, 0}, {300, 212.5f}, {790, 625}};
    for (const Place& p : places) {
        press(p.x, y, 4);
        EXPECT_EQ(panel->menuX, p.menuX);
        EXPECT_EQ(panel->menuY, y - 16);
    }
}

TEST_F(ConsistListTest, LeftPressOnAMenuRowAppliesItAndKeepsTheMenu) {
    Train* t = vehicle(100);
    auto* d = const_cast<TrainXML*>(t->definition);
    d->hasDoors = d->hasBraking = 1;
    panel->slide = 1;
    draw();
    ASSERT_TRUE(press(60, H - 10, 4));
    ASSERT_EQ(panel->carMenu, t);
    float menuY = panel->menuY;  // 574: rows 558..574 (doors) and 542..558 (brakes)

    EXPECT_TRUE(press(60, menuY - 20));
    EXPECT_EQ(t->disabledEquipment, DisabledBrakes);
    EXPECT_EQ(panel->carMenu, t);
    EXPECT_TRUE(press(60, menuY - 1));
    EXPECT_EQ(t->disabledEquipment, DisabledBrakes | DisabledDoors);

    // A row past the end, the menu's edge or another button closes it.
    EXPECT_FALSE(press(60, menuY - 40));
    EXPECT_EQ(panel->carMenu, nullptr);
    ASSERT_TRUE(press(60, H - 10, 4));
    EXPECT_TRUE(press(panel->menuX, panel->menuY - 5));
    EXPECT_EQ(panel->carMenu, nullptr);
    ASSERT_TRUE(press(60, H - 10, 4));
    press(60, panel->menuY - 5, 4);
    EXPECT_EQ(t->disabledEquipment, DisabledBrakes | DisabledDoors);
}

// A coupler menu opened from an icon lies over the strip's band above the
// icons: a press on its row is the menu's, whether the row acts or not, and
// takes no camera of the icon under it.
TEST_F(ConsistListTest, PressOnAMenuRowOverTheStripStaysWithTheMenu) {
    struct Case {
        float speed;
        bool decoupled;
    } cases[] = {{0.5f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        vehicles.clear();
        Train* a = vehicle(100);
        Train* b = vehicle(121);
        a->coupleTo(1, b, 0, true);
        a->speed = b->speed = c.speed;
        panel->slide = 1;
        draw();
        ASSERT_EQ(panel->shownConsist, a->getConsist());
        // a spans 23..87; the quarter that shows its joint with b
        const bool jointLeft = ConsistListPanel::sideCoupler(a, a->member->direction, true) == a->couplers[1];
        const float x = jointLeft ? 30 : 80;
        ASSERT_TRUE(press(x, H - 10, 4));
        ASSERT_EQ(panel->couplerMenu, a->couplers[1]);
        ASSERT_EQ(panel->menuY, H - 26);  // "Decouple" from H - 42 to H - 26, over the band from H - 48

        mode->views.clear();
        EXPECT_TRUE(press(x, H - 40)) << c.speed;
        EXPECT_TRUE(mode->views.empty()) << c.speed;
        EXPECT_EQ(panel->couplerMenu, nullptr) << c.speed;
        EXPECT_EQ(a->getConsist() != b->getConsist(), c.decoupled) << c.speed;
    }
}

TEST_F(ConsistListTest, MenuOfAVehicleThatIsGoneCloses) {
    Train* a = vehicle(100);
    Train* b = vehicle(300);
    panel->slide = 1;
    panel->shownVehicle = a;
    panel->carMenu = b;
    panel->menuX = 10;
    panel->menuY = 500;
    vehicles.pop_back();  // b and its consist are deleted
    draw();
    EXPECT_EQ(panel->carMenu, nullptr);
    panel->couplerMenu = a->couplers[0];
    draw();
    EXPECT_EQ(panel->couplerMenu, a->couplers[0]);
    vehicles.clear();  // the coupler goes with its vehicle
    EXPECT_FALSE(press(10, 100));
    EXPECT_EQ(panel->couplerMenu, nullptr);
}

// The widget tree: order of children, searches, getControl's throws, focus,
// and callbacks reaching their listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud/HUDControl.h"

using Scene::HUDControl;

namespace {

// Filled by Pressable::draw and shared by the tests of this file, so a test clears it before the
// drawing it wants to check.
std::vector<std::string> drawLog;

// A widget with a hit area, like a button: children first, then its own test.
class Pressable : public HUDControl {
public:
    HUDCallback onPress;

    // Passing the parent does not enter the widget in the parent's children; add does that
    // separately.
    Pressable(HUDControl* parent) : HUDControl(nullptr, parent) {}

    void draw(float opacity) override {
        if (!visible) return;
        // The name is logged before the base class draws the children, so the log shows parents
        // ahead of their descendants. A hidden widget returns earlier and takes its whole subtree
        // out of the log.
        drawLog.push_back(std::string(name.c_str()));
        HUDControl::draw(opacity);
    }
    bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved) override {
        if (!visible) return false;
        if (HUDControl::onMouseDown(pos, button, shift, ctrl, reserved)) return true;
        if (!contains(position, size, pos)) return false;
        // The focus is set after the callback, so a listener used with this class must leave the
        // widget alive.
        onPress(id);
        setFocus();
        return true;
    }
    // Clears its own callback before handing on to the base class, which knows nothing of onPress.
    // Without this override, close would leave the listener connected.
    void clearCallbacks() override {
        onPress.clear();
        HUDControl::clearCallbacks();
    }
    // pos is relative to the parent but stored as an absolute position, so the parent must already
    // be in place. Inserting at the front makes the newest child index 0, the first one asked and
    // drawn.
    static Pressable* add(HUDControl* parent, const char* name, Vector2D pos, Vector2D size) {
        Pressable* p = new Pressable(parent);
        p->name = name;
        p->position = parent->position + pos;
        p->size = size;
        parent->children.insert(parent->children.begin(), p);
        return p;
    }
};

// Adds nothing but a distinct type, which gives getControl<Pressable> a control with the right
// name and the wrong type.
class Marker : public HUDControl {
public:
    using HUDControl::HUDControl;
};

class Base {
public:
    virtual ~Base() {}
    // Reading 7 here after a callback shows that the listener pointer was turned back into the
    // right object, although the listener is the second base.
    int baseField = 7;
};

// Listener as a second base, receiving through a virtual member.
class Receiver : public Base, public Scene::HUDListener {
public:
    std::vector<int> pressed;
    virtual void clicked(int32_t id) { pressed.push_back(id); }
};

class DerivedReceiver : public Receiver {
public:
    std::vector<int> overridden;
    void clicked(int32_t id) override { overridden.push_back(id); }
};

ScreenPoint at(int x, int y) { return ScreenPoint(int16_t(x), int16_t(y)); }

}  // namespace

TEST(HUDControl, NewestChildIsPressedFirstAndDrawnFirst) {
    HUDControl root(nullptr, nullptr);
    // Both widgets cover the same area, so only their order among the children decides which one
    // gets the press.
    Pressable* first = Pressable::add(&root, "first", {10, 10}, {20, 20});
    Pressable* second = Pressable::add(&root, "second", {10, 10}, {20, 20});
    ASSERT_EQ(root.children.front(), second);
    Receiver r;
    first->id = 1;
    second->id = 2;
    first->onPress.set(&r, &Receiver::clicked);
    second->onPress.set(&r, &Receiver::clicked);

    EXPECT_TRUE(root.onMouseDown(at(20, 20), 1, false, false, 0));
    EXPECT_EQ(r.pressed, std::vector<int>({2}));

    drawLog.clear();
    root.draw(1.0f);
    // Drawing walks the children in the same order as pressing, so "first" is painted last, over
    // "second".
    EXPECT_EQ(drawLog, std::vector<std::string>({"second", "first"}));
}

TEST(HUDControl, HitAreaIncludesBothEdgesAndHiddenWidgetsTakeNothing) {
    HUDControl root(nullptr, nullptr);
    HUDControl* container = root.addControl({100, 100}, {10, 10});
    Pressable* button = Pressable::add(container, "b", {0, 0}, {10, 10});
    EXPECT_EQ(button->position, Vector2D(100, 100));

    // The button spans 100 to 110 on both axes. 110 is 100 + 10 and still hits, while 111 and 99
    // miss.
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{100, 100, true}, {110, 110, true}, {111, 105, false}, {99, 105, false}, {105, 111, false}};
    for (const auto& c : cases) EXPECT_EQ(root.onMouseDown(at(c.x, c.y), 1, false, false, 0), c.hit) << c.x << "," << c.y;

    container->visible = false;  // a plain container still forwards
    EXPECT_TRUE(root.onMouseDown(at(105, 105), 1, false, false, 0));
    drawLog.clear();
    root.draw(1.0f);
    // Hiding a plain container stops the drawing of its children, even though presses still pass
    // through it.
    EXPECT_TRUE(drawLog.empty());

    button->visible = false;
    EXPECT_FALSE(root.onMouseDown(at(105, 105), 1, false, false, 0));
}

TEST(HUDControl, SearchesWalkInPreOrder) {
    HUDControl root(nullptr, nullptr);
    HUDControl* older = root.addControl({}, {});
    HUDControl* newer = root.addControl({}, {});  // index 0
    // The tree is now root, then newer with deep inside it, then older. A pre-order walk meets
    // deep before older, although older is nearer to the root; a level-by-level search would
    // return older.
    HUDControl* deep = newer->addControl({}, {});
    older->name = "twin";
    deep->name = "twin";
    older->id = 5;
    deep->id = 5;
    EXPECT_EQ(root.findByName("twin"), deep);
    EXPECT_EQ(root.findById(5), deep);
    // The search tests the control it starts from before it looks at the children.
    EXPECT_EQ(root.findByName(""), &root);
    EXPECT_EQ(root.findByName("none"), nullptr);
    EXPECT_EQ(root.findById(99), nullptr);
}

TEST(HUDControl, GetControlSkipsWrongTypesAndThrowsOneOrTwo) {
    HUDControl root(nullptr, nullptr);
    HUDControl* holder = root.addControl({}, {});
    Marker* label = new Marker(nullptr, holder);
    label->name = "ok";
    holder->children.insert(holder->children.begin(), label);

    // Returns the thrown int, or 0 when nothing was thrown, so both outcomes can be compared as
    // numbers.
    auto thrown = [](auto call) {
        try {
            call();
        } catch (int code) {
            return code;
        }
        return 0;
    };
    EXPECT_EQ(thrown([&] { root.getControl<Pressable>("ok"); }), 2);
    // Here the search starts at the label itself, which has the wrong type and no children, and
    // the code is 1. Searching in vain through the children of root gives 2.
    EXPECT_EQ(thrown([&] { label->getControl<Pressable>("ok"); }), 1);
    EXPECT_EQ(root.getControl<Marker>("ok"), label);

    // A later control of the right type with the same name is found past the wrong one.
    Pressable* older = Pressable::add(&root, "ok", {}, {});
    // add put the new control in front. Moving its pointer to the back makes the search meet the
    // Marker first; erase only removes the pointer and destroys nothing.
    root.children.erase(root.children.begin());
    root.children.push_back(older);
    EXPECT_EQ(root.getControl<Pressable>("ok"), older);
    EXPECT_EQ(thrown([&] { root.getControl<Pressable>("missing"); }), 2);
}

TEST(HUDControl, FocusFollowsPressesAndIsClearedOnDestruction) {
    HUDControl* root = new HUDControl(nullptr, nullptr);
    HUDControl* panel = root->addControl({}, {});
    Pressable* a = Pressable::add(panel, "a", {0, 0}, {10, 10});
    Pressable* b = Pressable::add(panel, "b", {50, 0}, {10, 10});

    EXPECT_TRUE(a->setFocus());
    EXPECT_EQ(HUDControl::focused(), a);
    // x = 55 lies inside b, which spans 50 to 60, and outside a, which ends at 10.
    root->onMouseDown(at(55, 5), 1, false, false, 0);
    EXPECT_EQ(HUDControl::focused(), b);
    b->visible = false;  // hiding keeps the focus
    EXPECT_EQ(HUDControl::focused(), b);

    // The destructor clears the focus and also takes the widget out of its parent's children, so
    // no stale pointer is left for panel to delete again.
    delete b;
    EXPECT_EQ(HUDControl::focused(), nullptr);
    EXPECT_EQ(panel->children.size(), 1u);

    a->setFocus();
    delete panel;  // destroying a parent clears its descendants' focus
    EXPECT_EQ(HUDControl::focused(), nullptr);
    EXPECT_TRUE(root->children.empty());
    delete root;
}

TEST(HUDControl, CallbacksReachListenersAndCloseSilencesThem) {
    HUDControl root(nullptr, nullptr);
    Pressable* button = Pressable::add(&root, "b", {0, 0}, {10, 10});
    button->id = 42;
    DerivedReceiver derived;
    // The object is a DerivedReceiver but the member is named through Receiver, so the call has to
    // go through virtual dispatch to reach the override.
    button->onPress.set<Receiver>(&derived, &Receiver::clicked);

    const uint16_t buttons[] = {1, 2, 4, 8, 16};  // every button and both wheel steps
    for (uint16_t code : buttons) EXPECT_TRUE(root.onMouseDown(at(5, 5), code, false, false, 0));
    EXPECT_EQ(derived.overridden, std::vector<int>(5, 42));  // virtual member dispatched
    EXPECT_EQ(derived.baseField, 7);

    // Closing hides only root itself but clears the callbacks of the whole subtree. The button
    // stays visible, so it still takes the press below, and calling its empty callback has to do
    // nothing.
    root.close();
    EXPECT_FALSE(root.visible);
    EXPECT_FALSE(button->onPress.isSet());
    EXPECT_TRUE(root.onMouseDown(at(5, 5), 1, false, false, 0));  // still takes the press, silently
    EXPECT_EQ(derived.overridden.size(), 5u);
}

TEST(HUDControl, MoveShiftsTheWholeSubtree) {
    HUDControl root(nullptr, nullptr);
    // Set before any child is added, because addControl works out absolute positions from the
    // parent's position at that moment: 10 + 5 + 1 = 16 and 20 + 5 + 2 = 27.
    root.position = {10, 20};
    HUDControl* child = root.addControl({5, 5}, {1, 1});
    HUDControl* grandchild = child->addControl({1, 2}, {1, 1});
    EXPECT_EQ(grandchild->position, Vector2D(16, 27));
    // The argument is an offset, not a target: child goes from (15, 25) to (115, 15), and its
    // parent stays where it was.
    child->move({100, -10});
    EXPECT_EQ(root.position, Vector2D(10, 20));
    EXPECT_EQ(child->position, Vector2D(115, 15));
    EXPECT_EQ(grandchild->position, Vector2D(116, 17));
}

#pragma once
// Base of every widget and the plain invisible container. Children are owned;
// index 0 is offered input first and drawn first, and factories insert new
// children at the front, so the newest sibling lies under its older ones.
#include <cstdint>
#include <vector>
#include "foundation/ScreenPoint.h"
#include "foundation/String.h"
#include "foundation/Vector2D.h"
#include "hud/HUDCallback.h"
#include "hud/HUDListener.h"

namespace Render {
class RenderEngine;
}
class Stream;
class XMLNode;

namespace Scene {

class HUDFrame;
class HUDLabel;
class HUDButton;
class HUDList;
class HUDText;
class HUDMenuBar;

class HUDControl {
public:
    Vector2D position;  // absolute top-left, pixels
    Vector2D size;
    String name;
    int32_t id = 0;
    uint32_t flags = 0;  // meaning defined by each subclass
    bool visible = true;
    Render::RenderEngine* engine;   // not owned
    std::vector<HUDControl*> children;  // owned
    HUDControl* parent;             // not owned; null for a root

    // Does not join parent's children; the factories do that.
    HUDControl(Render::RenderEngine* engine, HUDControl* parent);
    HUDControl(const HUDControl&) = delete;
    HUDControl& operator=(const HUDControl&) = delete;
    // Clears the focus if it is this control, destroys the children and leaves the parent.
    virtual ~HUDControl();

    virtual bool setFocus();
    virtual void update(float dt);
    virtual void draw(float opacity);
    virtual bool onMouseDown(const ScreenPoint& pos, uint16_t button, bool shift, bool ctrl, uint8_t reserved);
    virtual void onMouseMove(const ScreenPoint& pos, const ScreenPoint& delta, uint16_t buttonMask, bool shift,
                             bool ctrl, uint8_t reserved);
    virtual bool onChar(char c);
    // Silences the callbacks of the whole subtree; subclasses clear their own first.
    virtual void clearCallbacks();

    // Hides the control and silences its subtree.
    void close();
    // Pre-order search (this control, then each child's subtree in index order).
    HUDControl* findByName(const String& name);
    HUDControl* findById(int32_t id);
    // The control named name that is a T. Throws the int 1 when this control
    // has the name but is not a T, the int 2 when no child's subtree has it.
    template <class T>
    T* getControl(const String& name);
    // Moves this control and every descendant.
    void move(const Vector2D& delta);
    // New plain child at position + relPos, inserted at the front.
    HUDControl* addControl(const Vector2D& relPos, const Vector2D& size);
    // Factories of the widgets, each defined with its widget (HUDFrame.cpp, ...):
    // the same placement and insertion at the front as addControl.
    HUDFrame* addFrame(const Vector2D& relPos, const Vector2D& size, uint32_t flags, const String& title);
    HUDLabel* addLabel(const Vector2D& relPos, const Vector2D& size, const String& text);
    HUDButton* addButton(const Vector2D& relPos, const Vector2D& size, uint32_t flags, const String& title);
    HUDList* addList(const Vector2D& relPos, const Vector2D& size, uint32_t flags);
    HUDText* addText(const Vector2D& relPos, const Vector2D& size, uint32_t flags, const String& text);
    // At this control's own position, the screen width wide and 20 high.
    HUDMenuBar* addMenuBar();

    // Layout XML (HUDLayout.cpp). buildLayout makes the widget of one element
    // (and of its children for "control" and "frame") under this control and
    // returns it; null for any other node. loadLayout builds the first element
    // of the document read from the rest of stream; null, with a message on
    // the standard output, when the document is broken or holds no widget.
    // source, when given, names the file in that message. Positions and
    // sizes are held within 100000 pixels (absolute positions too); loadLayout
    // reports in one line how many were out of range.
    HUDControl* buildLayout(XMLNode* element);
    HUDControl* loadLayout(Stream& stream, const String& source = String());
    // A mode's menu layout: as loadLayout, but a broken document, one without
    // a menu bar "menu" or one whose bar has no item quitCommand still gives a
    // bar "menu" with Game > Quit (sending quitCommand), after one line naming
    // the file.
    HUDControl* loadMenuLayout(Stream& stream, const String& source, int quitCommand);

    // The control that receives typed characters; null when none.
    static HUDControl* focused() { return focusedControl; }

protected:
    // buildLayout counting the out-of-range values in *outOfRange (when not null).
    HUDControl* buildLayout(XMLNode* element, unsigned* outOfRange);
    // Inserts a constructed child at the front of the children and returns it.
    template <class T>
    T* adopt(T* child) {
        children.insert(children.begin(), child);
        return child;
    }
    // Hit test of the rectangle at position with extent: both edges inside.
    static bool contains(const Vector2D& topLeft, const Vector2D& extent, const ScreenPoint& pos);

    static HUDControl* focusedControl;
};

template <class T>
T* HUDControl::getControl(const String& name) {
    if (this->name == name) {
        if (T* typed = dynamic_cast<T*>(this)) return typed;
        throw 1;
    }
    for (HUDControl* child : children) {
        try {
            return child->getControl<T>(name);
        } catch (int) {
        }
    }
    throw 2;
}

// The control named name under root that is a T; null when there is no root,
// no control of that name or one of another kind.
template <class T>
T* findControl(HUDControl* root, const String& name) {
    return root ? dynamic_cast<T*>(root->findByName(name)) : nullptr;
}

}  // namespace Scene

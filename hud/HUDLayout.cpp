// Widget screens from layout XML: one element per widget, geometry relative
// to the parent widget, colours as 0xAARRGGBB hexadecimal.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Stream.h"
#include "foundation/XMLError.h"
#include "foundation/XMLNode.h"
#include "hud/HUDButton.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDLabel.h"
#include "hud/HUDList.h"
#include "hud/HUDMenu.h"
#include "hud/HUDMenuBar.h"
#include "hud/HUDText.h"
#include "render/RenderEngine.h"

namespace Scene {
namespace {

// The type is tested as well as the name, so text and comment nodes among the children never
// match.
bool isElement(const XMLNode* node, const char* name) {
    return node->type == XMLNODE_ELEMENT && node->qualifiedName == name;
}

// Positions (relative and absolute) and sizes are held within this many
// pixels, so that corners and their sums stay whole pixels the drawing can
// convert.
constexpr float kLimit = 100000.0f;

// Holds value within the limit; counts a change in *outOfRange.
float bounded(float value, unsigned* outOfRange) {
    // Both limits themselves pass unchanged and uncounted. NaN would fail this test and come out
    // as +kLimit, which is why number() filters it out beforehand.
    if (value >= -kLimit && value <= kLimit) return value;
    if (outOfRange) ++*outOfRange;
    return value < 0 ? -kLimit : kLimit;
}

// strtod of the attribute; missing or empty keeps fallback. NaN and the
// infinities read as 0, other values beyond the limit as the limit; both are
// counted.
float number(const XMLNode* node, const char* name, float fallback, unsigned* outOfRange) {
    const String& text = node->getAttribute(name);
    if (text.empty()) return fallback;
    // Text with no leading number, such as "wide", converts to 0 without being counted; trailing
    // characters are ignored, so "40px" is 40.
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value)) {
        if (outOfRange) ++*outOfRange;
        return 0.0f;
    }
    // The value is cut to a range that float can hold before the conversion, since converting a
    // larger double is undefined. So 1e300 becomes 1e30, then 100000 in bounded(), and is counted
    // once.
    return bounded(float(std::max(-1.0e30, std::min(1.0e30, value))), outOfRange);
}

// Sets field from a hexadecimal attribute when it is present and not empty.
void colour(const XMLNode* node, const char* name, uint32_t& field) {
    const String& text = node->getAttribute(name);
    // Base 16 accepts the digits with or without a leading 0x. The top byte is alpha: "80ff0000"
    // is red with alpha 0x80, while "ff0000" has alpha 0.
    if (!text.empty()) field = uint32_t(std::strtoul(text.c_str(), nullptr, 16));
}

// Elements called name below node, in document order (pre-order).
void collect(const XMLNode* node, const char* name, std::vector<const XMLNode*>& out) {
    for (const XMLNode* child : node->children) {
        // A match is stored before its descendants are searched, and the search goes on inside it,
        // so a menu nested in another follows it in the list. Wrapper elements in between make no
        // difference.
        if (isElement(child, name)) out.push_back(child);
        collect(child, name, out);
    }
}

}  // namespace

HUDControl* HUDControl::buildLayout(XMLNode* element) { return buildLayout(element, nullptr); }

// Builds one widget as a child of this control, then recurses with that widget as the parent,
// which makes the geometry relative at each level. The outOfRange pointer is handed down unchanged
// to give one total for the tree; null turns counting off. An unknown element returns null before
// anything is created or counted.
HUDControl* HUDControl::buildLayout(XMLNode* element, unsigned* outOfRange) {
    static const char* const kinds[] = {"control", "frame", "menubar", "label", "button", "list", "text"};
    int kind = -1;
    // The index found here picks the case in the switch below, so the order of kinds must match
    // the case numbers; "text" (6) falls to default.
    for (int i = 0; i < 7 && kind < 0; ++i)
        if (isElement(element, kinds[i])) kind = i;
    if (kind < 0) return nullptr;

    // A missing width or height defaults to the whole screen, not to the parent's size; without an
    // engine the default is 0.
    const float screenWidth = engine ? float(engine->settings.width) : 0.0f;
    const float screenHeight = engine ? float(engine->settings.height) : 0.0f;
    Vector2D pos(number(element, "left", 0, outOfRange), number(element, "top", 0, outOfRange));
    const Vector2D extent(number(element, "width", screenWidth, outOfRange),
                          number(element, "height", screenHeight, outOfRange));
    // However deep the nesting, the widget's own corner stays within the limit.
    pos.x = bounded(position.x + pos.x, outOfRange) - position.x;
    // The add functions add position again, so it is subtracted here. With the parent at 99990 and
    // top="50", the sum 100040 is held at 100000, pos.y becomes 10, and the widget lands on
    // 100000.
    pos.y = bounded(position.y + pos.y, outOfRange) - position.y;

    HUDControl* widget = nullptr;
    switch (kind) {
        case 0:
            widget = addControl(pos, extent);
            break;
        case 1: {
            const String& title = element->getAttribute("title");
            // A title adds bit 16 to the frame's flags.
            HUDFrame* frame = addFrame(pos, extent, title.empty() ? 0x1u : 0x10001u, title);
            colour(element, "backgroundColor", frame->backgroundColor);
            colour(element, "borderColor", frame->borderColor);
            colour(element, "titleColor", frame->titleColor);
            colour(element, "fontColor", frame->fontColor);
            // Exactly "false" hides the frame; another value or none leaves it as constructed.
            // Children of a hidden frame are still built.
            if (element->getAttribute("visible") == "false") frame->visible = false;
            widget = frame;
            break;
        }
        case 2: {
            // The bar takes no geometry from the XML: addMenuBar places it at this control's
            // corner, screen wide and 20 high.
            HUDMenuBar* bar = addMenuBar();
            colour(element, "backgroundColor", bar->backgroundColor);
            colour(element, "borderColor", bar->borderColor);
            // This has to precede the addMenu calls below, because addMenu copies the bar's
            // fontColor into the new title and a later change would not reach it.
            colour(element, "fontColor", bar->fontColor);
            std::vector<const XMLNode*> menus;
            collect(element, "menu", menus);
            for (const XMLNode* menu : menus) {
                HUDMenuBarEntry* entry = bar->addMenu(menu->getAttribute("title"));
                std::vector<const XMLNode*> items;
                collect(menu, "item", items);
                for (const XMLNode* item : items) {
                    // Going through unsigned keeps negative ids: "-1" wraps to the largest
                    // unsigned long, is cut to 0xffffffff and becomes -1. An id without digits
                    // gives 0.
                    const uint32_t itemId = uint32_t(std::strtoul(item->getAttribute("id").c_str(), nullptr, 10));
                    entry->addItem(int32_t(itemId), item->getAttribute("title"));
                }
            }
            widget = bar;
            break;
        }
        case 3: {
            HUDLabel* label = addLabel(pos, extent, element->getAttribute("title"));
            colour(element, "backgroundColor", label->backgroundColor);
            colour(element, "borderColor", label->borderColor);
            colour(element, "fontColor", label->fontColor);
            widget = label;
            break;
        }
        case 4: {
            HUDButton* button = addButton(pos, extent, 1, element->getAttribute("title"));
            colour(element, "backgroundColor", button->backgroundColor);
            colour(element, "borderColor", button->borderColor);
            colour(element, "fontColor", button->fontColor);
            widget = button;
            break;
        }
        case 5: {
            const bool multiple = element->getAttribute("multiselect") == "yes";
            // Both variants have the outline and the scroll column; the first adds
            // HUDList::MultiSelect (0x20000).
            HUDList* list = addList(pos, extent, multiple ? 0x30001u : 0x10001u);
            colour(element, "backgroundColor", list->backgroundColor);
            colour(element, "borderColor", list->borderColor);
            colour(element, "fontColor", list->fontColor);
            widget = list;
            break;
        }
        default: {
            HUDText* text = addText(pos, extent, 1, element->getAttribute("value"));
            colour(element, "backgroundColor", text->backgroundColor);
            colour(element, "borderColor", text->borderColor);
            colour(element, "fontColor", text->fontColor);
            colour(element, "backgroundColorFocus", text->focusedBackgroundColor);
            colour(element, "borderColorFocus", text->focusedBorderColor);
            colour(element, "fontColorFocus", text->focusedFontColor);
            widget = text;
            break;
        }
    }
    // The name is the handle for finding a widget later, as loadMenuLayout does with the bar
    // called "menu".
    widget->name = element->getAttribute("name");
    // Controls and frames can nest. The results are ignored, so text, comments and unknown
    // elements among the children are passed over silently, together with their contents.
    if (kind <= 1)
        for (XMLNode* child : element->children) widget->buildLayout(child, outOfRange);
    return widget;
}

// Builds the first element of the stream under this control and prints problems to standard
// output. Returns null when the stream cannot be read or parsed, holds no element, or begins with
// an unknown one; geometry beyond the limit is reported but the widgets are kept.
HUDControl* HUDControl::loadLayout(Stream& stream, const String& source) {
    const String in = source.empty() ? String() : " (" + source + ")";
    std::unique_ptr<XMLNode> document;
    try {
        document.reset(XMLNode::fromStream(stream, false, 0, "", source));
    } catch (const XMLError& error) {
        if (error.code == XMLERROR_DOCUMENTNOTFOUND)
            std::printf("Layout not found%s\n", in.c_str());
        else
            std::printf("Layout error at line %d, column %d%s\n", int(error.line), int(error.column), in.c_str());
        return nullptr;
    } catch (const StreamError& error) {
        std::printf("Layout cannot be read (stream error %d)%s\n", error.code, in.c_str());
        return nullptr;
    }
    // The declaration, comments and blank text before the root are skipped.
    XMLNode* root = nullptr;
    for (XMLNode* node : document->children)
        if (node->type == XMLNODE_ELEMENT) {
            root = node;
            break;
        }
    if (!root) {
        std::printf("Layout error: no element%s\n", in.c_str());
        return nullptr;
    }
    unsigned outOfRange = 0;
    // An unknown root returns before its geometry is read, so at most one of the two messages
    // below is printed.
    HUDControl* built = buildLayout(root, &outOfRange);
    if (!built) std::printf("Layout error: unknown element <%s>%s\n", root->qualifiedName.c_str(), in.c_str());
    if (outOfRange)
        std::printf("Layout error: %u positions or sizes beyond %d pixels, held at the limit%s\n", outOfRange,
                    int(kLimit), in.c_str());
    return built;
}

// Loads a layout and sees to it that a menu offers quitCommand. A bar without that id gets Game >
// Quit, a layout without a bar gets a fallback bar, and a failed load gets a fallback control
// holding such a bar.
HUDControl* HUDControl::loadMenuLayout(Stream& stream, const String& source, int quitCommand) {
    HUDControl* built = loadLayout(stream, source);
    // The cast also turns a widget named "menu" of another type into null, which then leads to the
    // fallback just as a missing bar does.
    auto* bar = built ? dynamic_cast<HUDMenuBar*>(built->findByName("menu")) : nullptr;
    if (bar) {
        for (HUDMenuBarEntry* entry : bar->entries)
            if (entry->menu)
                for (HUDMenuItem* item : entry->menu->items)
                    if (item->id == quitCommand) return built;
        // Enough to leave the mode: Game > Quit.
        std::printf("Layout offers no Quit; Game > Quit is added (%s)\n", source.c_str());
        bar->addMenu("Game")->addItem(quitCommand, "Quit");
        return built;
    }
    if (built) std::printf("Layout has no menu bar \"menu\" (%s)\n", source.c_str());
    // The fallback takes the same path as a loaded layout: command 7 is written as id="7" and read
    // back as 7 by buildLayout. Without geometry attributes the control gets offset 0, 0 and the
    // screen size.
    const std::string fallback = "<control><menubar name=\"menu\"><menu title=\"Game\"><item id=\"" +
                                 std::to_string(quitCommand) + "\" title=\"Quit\"/></menu></menubar></control>";
    std::unique_ptr<XMLNode> document(XMLNode::fromText(String(fallback.c_str()), false, 0));
    XMLNode* control = nullptr;
    for (XMLNode* node : document->children)
        if (isElement(node, "control")) control = node;
    if (!control) return built;
    if (!built) return buildLayout(control);
    // A root widget exists already, so the fallback's menu bar is built straight into it and the
    // enclosing control element is left out.
    for (XMLNode* child : control->children) built->buildLayout(child);
    return built;
}

}  // namespace Scene

/*
 * Shows one consist at a time as a row of vehicle icons and turns presses on them into view
 * changes, equipment switches and decoupling. Mouse moves set the open flag, update() moves slide
 * towards it, and draw() places the strip from slide. The panel keeps plain pointers to a consist,
 * a vehicle and a menu's target between frames, so they are looked up in Consist::all() before
 * use. Drawing and hit testing repeat the same layout arithmetic, so a change to one needs the
 * same change in the other.
 */
#include "game/ConsistListPanel.h"
#include <algorithm>
#include <cmath>
#include <iterator>
#include "foundation/Color32.h"
#include "foundation/FileKey.h"
#include "foundation/Vector2D.h"
#include "game/GameType.h"
#include "render/RenderEngine.h"
#include "render/Texture.h"
#include "train/Consist.h"
#include "train/Train.h"
#include "train/TrainCab.h"
#include "train/TrainCabDef.h"
#include "train/TrainCoupler.h"
#include "train/TrainXML.h"

namespace {

const uint32_t Grey = 0xFFC0C0C0;
const uint32_t ButtonGrey = 0xFF808080;
const uint32_t Black = 0xFF000000;
const uint32_t White = 0xFFFFFFFF;
const uint32_t MenuFill = 0xFFEEEEBB;
const int8_t AlignLeft = -1;

// Cells of the state-icon atlas (4 x 2), top-left and bottom-right.
struct Cell {
    float u0, v0, u1, v1;
};
const Cell UncontrolledBraking{0, 0, 0.25f, 0.5f};
const Cell BrakesOff{0, 0.5f, 0.25f, 1};  // also an uncontrolled vehicle that does not brake
const Cell OpenCoupler{0.25f, 0, 0.5f, 0.5f};
const Cell PowerOff{0.25f, 0.5f, 0.5f, 1};
const Cell TractionOff{0.5f, 0, 0.75f, 0.5f};
const Cell DoorsOff{0.5f, 0.5f, 0.75f, 1};
const Cell PantographOff{0.75f, 0.5f, 1, 1};

// Looks the pointer up without following it, so a consist that has been deleted can be asked
// about. The cast is needed only because the set's keys are non-const pointers.
bool exists(const Consist* consist) {
    return consist && Consist::all().count(const_cast<Consist*>(consist)) != 0;
}

// The consist that lists the vehicle; compares pointers only, so a vehicle
// that is gone is simply not found.
Consist* consistHolding(const Train* vehicle) {
    if (!vehicle) return nullptr;
    for (Consist* c : Consist::all())
        for (ConsistMember* m : c->members)
            if (m->vehicle == vehicle) return c;
    return nullptr;
}

bool brakes(const Train* t) {
    return t->primaryBrakeDemand > 0 || t->secondaryBrakeDemand > 0 || t->pipeBrakeDemand > 0 || t->emergency;
}

}  // namespace

float consistIconWidth(const Train* vehicle) {
    if (!vehicle || !vehicle->iconTexture) return 0;
    // A vehicle without a definition counts as size 0 and so takes the texture's width.
    int16_t size = vehicle->definition ? vehicle->definition->iconSize[0] : 0;
    return size != 0 ? float(size) : float(vehicle->iconTexture->width);
}

ConsistListPanel::ConsistListPanel(GameType* mode, Render::RenderEngine* e) : gameMode(mode), engine(e) {
    if (engine) {
        bufferIcon = engine->getTexture(hashPackFile("Global", "/Textures/BufferIcon.png"));
        stateIcons = engine->getTexture(hashPackFile("Global", "/Textures/ConsistListIcons.png"));
    }
}

float ConsistListPanel::screenWidth() const { return engine ? float(engine->settings.width) : 0; }
float ConsistListPanel::screenHeight() const { return engine ? float(engine->settings.height) : 0; }

void ConsistListPanel::update(float dt) {
    if (open && slide < 1) {
        // At 4 strip heights per second the full travel takes a quarter of a second; a step of 0.1
        // s adds 0.4, and the clamp stops it at exactly 1.
        slide = std::min(slide + SlideRate * dt, 1.0f);
    } else if (!open && slide > 0) {
        slide = std::max(slide - SlideRate * dt, 0.0f);
    }
}

bool ConsistListPanel::onMouseMove(const ScreenPoint& p, const ScreenPoint&, uint16_t, bool, bool, uint8_t) {
    if (!engine) return false;  // no screen to lie at the bottom of
    // Past halfway the zone is the visible part of the strip, 36 pixels at slide 0.75; up to
    // halfway it stays at 20, so a hidden strip can still be reached.
    float zone = slide > 0.5f ? StripHeight * slide : ClosedZone;
    if (float(p.y) >= screenHeight() - zone) {
        open = true;
        return true;
    }
    // An open menu holds the strip out, since its rows rise above the zone and moving to them
    // would otherwise close it.
    if (!carMenu && !couplerMenu) open = false;
    return false;
}

bool ConsistListPanel::showFollowedVehicle() {
    shownVehicle = gameMode ? gameMode->followedTrain : nullptr;
    shownConsist = consistHolding(shownVehicle);
    // With both cleared, the next chooseConsist() tries the followed vehicle again and then takes
    // the first consist in the set.
    if (!shownConsist) shownVehicle = nullptr;
    return shownConsist != nullptr;
}

// Keeps the shown consist while it exists. Otherwise it tries the consist now holding the
// remembered vehicle, then that of the followed vehicle, then the set's first, which is first by
// address and not by any meaningful order. With at least one consist in the set, shownConsist is
// valid afterwards.
void ConsistListPanel::chooseConsist() {
    std::set<Consist*>& all = Consist::all();
    if (all.empty() || exists(shownConsist)) return;
    if (Consist* c = consistHolding(shownVehicle)) {
        shownConsist = c;
        return;
    }
    shownVehicle = gameMode ? gameMode->followedTrain : nullptr;
    if (Consist* c = consistHolding(shownVehicle)) {
        shownConsist = c;
        return;
    }
    shownConsist = *all.begin();
    shownVehicle = shownConsist->members.empty() ? nullptr : shownConsist->members.front()->vehicle;
}

void ConsistListPanel::step(int by) {
    std::set<Consist*>& all = Consist::all();
    auto at = all.find(shownConsist);
    // A consist that is gone has no neighbours to step to; the next draw() chooses a new one.
    if (!shownConsist || at == all.end()) return;
    if (by > 0) {
        if (++at == all.end()) at = all.begin();
    } else {
        // Stepping back from the first wraps to the last; begin() itself must not be decremented,
        // so the iterator goes to end() first.
        if (at == all.begin()) at = all.end();
        --at;
    }
    shownConsist = *at;
    // The front vehicle is remembered so that chooseConsist() can find its consist again if this
    // one disappears.
    shownVehicle = shownConsist->members.empty() ? nullptr : shownConsist->members.front()->vehicle;
}

// Searches the consists' current members for the stored pointers instead of following them, as the
// vehicle or coupler may no longer exist. Call it before anything reads through carMenu or
// couplerMenu.
void ConsistListPanel::dropStaleMenus() {
    if (carMenu && !consistHolding(carMenu)) carMenu = nullptr;
    if (couplerMenu) {
        bool found = false;
        for (Consist* c : Consist::all())
            for (ConsistMember* m : c->members)
                if (m->vehicle->couplers[0] == couplerMenu || m->vehicle->couplers[1] == couplerMenu) found = true;
        if (!found) couplerMenu = nullptr;
    }
}

bool ConsistListPanel::isUncontrolled(const Train* vehicle, const Consist* consist) {
    // With no switched-on cab, or with two or more, no vehicle counts as uncontrolled.
    return consist && consist->countActiveCabs() == 1 && !vehicle->cabActive;
}

TrainCoupler* ConsistListPanel::sideCoupler(const Train* vehicle, int8_t direction, bool left) {
    bool forward = direction >= 0;
    // A forward vehicle has coupler 1 on the left and coupler 0 on the right; a reversed one has
    // them swapped. Direction 0 counts as forward.
    return vehicle->couplers[left == forward ? 1 : 0];
}

// Lists only equipment the definition has, so a row's index depends on the vehicle: with just
// doors and brakes, row 0 is the doors and row 1 the brakes. Without a definition only the
// pantograph rows can appear.
std::vector<ConsistListPanel::MenuRow> ConsistListPanel::carMenuRows(const Train* vehicle) {
    std::vector<MenuRow> rows;
    if (!vehicle) return rows;
    const TrainXML* d = vehicle->definition;
    struct Item {
        uint8_t has;
        const char* text;
        uint8_t bit;
    };
    const Item items[] = {{d ? d->hasDoors : uint8_t(0), "Doors disabled", DisabledDoors},
                          {d ? d->hasElectricPower : uint8_t(0), "Power disabled", DisabledPower},
                          {d ? d->hasPantographs : uint8_t(0), "Pantograph disabled", DisabledPantograph},
                          {d ? d->hasEngine : uint8_t(0), "Traction disabled", DisabledTraction},
                          {d ? d->hasBraking : uint8_t(0), "Brakes disabled", DisabledBrakes}};
    for (const Item& i : items)
        if (i.has) rows.push_back({MenuRow::Check, i.text, (vehicle->disabledEquipment & i.bit) != 0, i.bit});
    if (vehicle->hasBrokenPantograph()) {
        // A spacer between the check items and the action; pressing it changes nothing and closes
        // the menu.
        rows.push_back({MenuRow::Empty, "", false, 0});
        rows.push_back({MenuRow::LockPantographs, "Lock broken pantographs", false, 0});
    }
    return rows;
}

std::vector<ConsistListPanel::MenuRow> ConsistListPanel::couplerMenuRows(const TrainCoupler* coupler) {
    if (!coupler) return {};
    if (coupler->coupledVehicle || coupler->attachedObject.isAlive()) return {{MenuRow::Decouple, "Decouple", false, 0}};
    // The bit stays 0 because onCouplerMenuItem() switches the coupler's fault flag itself.
    return {{MenuRow::Check, "Electric disabled", (coupler->faultFlags & 1) != 0, 0}};
}

bool ConsistListPanel::onCarMenuItem(Train* vehicle, int row) {
    // Built afresh so that the index means the same row as in the drawn menu. A null vehicle gives
    // no rows and is turned away by the range test below.
    std::vector<MenuRow> rows = carMenuRows(vehicle);
    if (row < 0 || size_t(row) >= rows.size()) return false;
    switch (rows[row].kind) {
    // Flips just this item's bit: with 9 (pantograph and brakes) the brakes row, bit 8, leaves 1.
    case MenuRow::Check: vehicle->disabledEquipment ^= rows[row].bit; return true;
    case MenuRow::LockPantographs: vehicle->lowerBrokenPantographs(); return true;
    default: return false;
    }
}

bool ConsistListPanel::onCouplerMenuItem(TrainCoupler* coupler, int row) {
    if (!coupler || row != 0) return false;
    // Must be the same test as in couplerMenuRows(), or a press would do something other than what
    // the row says.
    if (coupler->coupledVehicle || coupler->attachedObject.isAlive()) {
        // Only a standing vehicle may be decoupled; the menu closes either way.
        if (coupler->owner && coupler->owner->speed == 0.0f) coupler->decouple();
        return false;
    }
    coupler->faultFlags ^= 1u;
    return true;
}

// Here y is the icon's top edge. Cab arrows and state icons go in the 16 pixels above it, and
// open-coupler marks on the icon's lower half.
void ConsistListPanel::drawVehicle(const Train* vehicle, int8_t direction, const Consist* consist, float x, float y,
                                   float w) {
    engine->drawRect(Vector2D(x, y), Vector2D(x + w, y + IconHeight), Color32(White), Color32(0u),
                     vehicle->iconTexture, Vector2D(0, 0), Vector2D(1, 1));

    for (TrainCab* cab : vehicle->cabs) {
        if (!cab || !cab->isSwitchedOn()) continue;
        int8_t dir = cab->definition ? cab->definition->dir : 0;
        // The product is 1 when the cab's direction and the vehicle's agree; the arrow then points
        // left from the first quarter of the icon. Every other case, also a cab without a
        // definition, points right at three quarters.
        if (dir * direction == 1) {
            float a = x + w / 4;
            engine->drawTriangle(Vector2D(a, y - 7), Vector2D(a + 8, y - 11), Vector2D(a + 8, y - 3),
                                 Color32(ButtonGrey), Color32(Black));
        } else {
            float a = x + 3 * w / 4;
            engine->drawTriangle(Vector2D(a, y - 7), Vector2D(a - 8, y - 11), Vector2D(a - 8, y - 3),
                                 Color32(ButtonGrey), Color32(Black));
        }
    }

    std::vector<const Cell*> cells;
    uint8_t off = vehicle->disabledEquipment;
    if (off & DisabledPantograph) cells.push_back(&PantographOff);
    if (off & DisabledPower) cells.push_back(&PowerOff);
    if (off & DisabledTraction) cells.push_back(&TractionOff);
    if (off & DisabledDoors) cells.push_back(&DoorsOff);
    // Disabled brakes take precedence, so a vehicle shows at most one brake icon and at most five
    // state icons in all.
    if (off & DisabledBrakes) cells.push_back(&BrakesOff);
    else if (isUncontrolled(vehicle, consist)) cells.push_back(brakes(vehicle) ? &UncontrolledBraking : &BrakesOff);
    // Centres the row, 8 being half an icon: two icons over a vehicle at x 23 and 100 wide start
    // at 23 + 50 - 16 = 57.
    float left = x + w / 2 - 8 * float(cells.size());
    for (const Cell* c : cells) {
        engine->drawRect(Vector2D(left, y - StateIconSize), Vector2D(left + StateIconSize, y), Color32(White),
                         Color32(0u), stateIcons, Vector2D(c->u0, c->v0), Vector2D(c->u1, c->v1));
        left += StateIconSize;
    }

    for (bool leftSide : {true, false}) {
        TrainCoupler* c = sideCoupler(vehicle, direction, leftSide);
        if (!c || c->isConnected()) continue;
        float cx = leftSide ? x : x + w - StateIconSize;
        engine->drawRect(Vector2D(cx, y + 16), Vector2D(cx + StateIconSize, y + 32), Color32(White), Color32(0u),
                         stateIcons, Vector2D(OpenCoupler.u0, OpenCoupler.v0),
                         Vector2D(OpenCoupler.u1, OpenCoupler.v1));
    }
}

void ConsistListPanel::drawMenu(const std::vector<MenuRow>& rows) {
    for (size_t i = 0; i < rows.size(); i++) {
        // Rows stack upwards from menuY: with menuY at 700, row 0 covers 684 to 700 and row 1
        // covers 668 to 684.
        float bottom = menuY - MenuRowHeight * float(i);
        float top = bottom - MenuRowHeight;
        engine->drawRect(Vector2D(menuX, top), Vector2D(menuX + MenuWidth, bottom), Color32(MenuFill), Color32(0u),
                         nullptr, Vector2D(0, 0), Vector2D(1, 1));
        engine->drawText(Vector2D(menuX + 15, top), Vector2D(menuX + 170, bottom), rows[i].text, 16, Color32(Black),
                         AlignLeft);
        if (rows[i].kind == MenuRow::Check && rows[i].checked) {
            engine->drawLine(Vector2D(menuX + 4, bottom - 9), Vector2D(menuX + 7, bottom - 6), Color32(Black), 2);
            engine->drawLine(Vector2D(menuX + 7, bottom - 6), Vector2D(menuX + 12, bottom - 11), Color32(Black), 2);
        }
    }
    float n = float(rows.size());
    // The frame comes after the rows so that their fill does not cover it.
    engine->drawRect(Vector2D(menuX, menuY - MenuRowHeight * n), Vector2D(menuX + MenuWidth, menuY), Color32(0u),
                     Color32(Black), nullptr, Vector2D(0, 0), Vector2D(1, 1));
}

void ConsistListPanel::draw() {
    if (!engine) return;
    if (slide <= 0 && !carMenu && !couplerMenu) {
        // Nothing would be on the screen; the shown consist is still chosen.
        if (!Consist::all().empty()) {
            dropStaleMenus();
            chooseConsist();
        }
        return;
    }
    float W = screenWidth(), H = screenHeight();
    // On a screen 768 high, slide 0.5 puts the top at 744, with the lower half of the strip's
    // content below the screen edge.
    float top = H - StripHeight * slide;
    engine->drawRect(Vector2D(0, top), Vector2D(W, H), Color32(Grey), Color32(0u), nullptr, Vector2D(0, 0),
                     Vector2D(1, 1));
    if (Consist::all().empty()) return;
    // Both calls must come before the drawing below, which follows shownConsist and the menu
    // pointers without further tests.
    dropStaleMenus();
    chooseConsist();

    const Consist* consist = shownConsist;
    float x = FirstIconX, y = top + 16;
    if (consist->heldAtBuffer == -1) {
        engine->drawRect(Vector2D(x, y), Vector2D(x + BufferWidth, y + IconHeight), Color32(White), Color32(0u),
                         bufferIcon, Vector2D(0, 0), Vector2D(1, 1));
        x += BufferWidth;
    }
    for (ConsistMember* m : consist->members) {
        // A vehicle without an icon takes up no width; onMouseDown() skips it too, which keeps the
        // press areas under the icons.
        if (!m->vehicle->iconTexture) continue;
        float w = consistIconWidth(m->vehicle);
        drawVehicle(m->vehicle, m->direction, consist, x, y, w);
        x += w;
    }
    // The right-hand buffer uses the same texture with its left and right coordinates swapped,
    // which mirrors it.
    if (consist->heldAtBuffer == 1)
        engine->drawRect(Vector2D(x, y), Vector2D(x + BufferWidth, y + IconHeight), Color32(White), Color32(0u),
                         bufferIcon, Vector2D(1, 0), Vector2D(0, 1));

    // Painted over the icons because a row of state icons can be wider than its vehicle: five
    // above a first icon 60 wide start at 23 + 30 - 40 = 13, inside the button column.
    engine->drawRect(Vector2D(0, top), Vector2D(FirstIconX, top + StripHeight), Color32(Grey), Color32(0u), nullptr,
                     Vector2D(0, 0), Vector2D(1, 1));
    engine->drawTriangle(Vector2D(3, top + 21), Vector2D(11, top + 13), Vector2D(19, top + 21), Color32(ButtonGrey),
                         Color32(Black));
    engine->drawRect(Vector2D(3, top + 24), Vector2D(19, top + 33), Color32(ButtonGrey), Color32(Black), nullptr,
                     Vector2D(0, 0), Vector2D(1, 1));
    engine->drawTriangle(Vector2D(3, top + 36), Vector2D(19, top + 36), Vector2D(11, top + 44), Color32(ButtonGrey),
                         Color32(Black));

    // Menus come last so that they lie over the strip.
    if (carMenu) drawMenu(carMenuRows(carMenu));
    else if (couplerMenu) drawMenu(couplerMenuRows(couplerMenu));
}

bool ConsistListPanel::onMouseDown(const ScreenPoint& p, uint16_t button, bool, bool, uint8_t) {
    if (!engine) return false;
    float W = screenWidth(), H = screenHeight();
    float x = p.x, y = p.y;
    // Comes first because the row builders and menu actions below read through these pointers.
    dropStaleMenus();

    if (button == 1 && (carMenu || couplerMenu) && menuX < x && x < menuX + MenuWidth && y < menuY) {
        // y is above menuY here, so the row is never negative: with menuY at 700, a press at 690
        // gives row 0 and one at 684 gives row 1.
        int row = int(std::floor((menuY - y) / MenuRowHeight));
        const size_t rows = carMenu ? carMenuRows(carMenu).size() : couplerMenuRows(couplerMenu).size();
        // A press on a row is the menu's, also where the row lies over the
        // strip: it acts, and the menu closes unless the row keeps it open.
        if (size_t(row) < rows) {
            if (!(carMenu ? onCarMenuItem(carMenu, row) : onCouplerMenuItem(couplerMenu, row))) {
                carMenu = nullptr;
                couplerMenu = nullptr;
            }
            return true;
        }
    }

    // A press that is not on a menu row closes the menu; the same press may open another further
    // down.
    carMenu = nullptr;
    couplerMenu = nullptr;
    // Centres the menu on the cursor and keeps it on the screen: at width 1024, a press at x 1000
    // gives 849 instead of 912.5, and one at x 50 gives 0 instead of -37.5.
    menuX = std::max(std::min(x - MenuWidth / 2, W - MenuWidth), 0.0f);
    menuY = y - MenuRowHeight;

    if (y < H - StripHeight) return false;
    if (Consist::all().empty()) return true;

    // These bands follow the three button shapes in draw(), and they respond to whichever mouse
    // button was pressed.
    if (3 < x && x <= 18) {
        float t = y - (H - StripHeight);
        if (13 < t && t <= 20) step(-1);
        else if (24 < t && t <= 32) showFollowedVehicle();
        else if (36 < t && t <= 43) step(1);
    }

    // The consist may have gone since the last draw(); the press still belongs to the strip.
    if (!exists(shownConsist)) return true;
    float v = shownConsist->heldAtBuffer == -1 ? FirstIconX + BufferWidth : FirstIconX;
    for (ConsistMember* m : shownConsist->members) {
        Train* vehicle = m->vehicle;
        if (!vehicle->iconTexture) continue;
        float w = consistIconWidth(vehicle);
        bool forward = m->direction >= 0;
        // Each icon has three parts: for one 100 wide at 23, the left end is 23 to 48, the middle
        // 48 to 98 and the right end 98 to 123. The borders themselves belong to no part, so a
        // press exactly there does nothing but is still taken.
        if (v < x && x < v + w / 4) {
            // A reversed vehicle swaps views 1 and 2, just as sideCoupler() swaps the couplers.
            if (button == 1 && gameMode) gameMode->selectVehicleView(vehicle, forward ? 2 : 1);
            else if (button == 4) couplerMenu = sideCoupler(vehicle, m->direction, true);
            return true;
        }
        if (v + w / 4 < x && x < v + 3 * w / 4) {
            // The menu's place was already set from this press above.
            if (button == 4) carMenu = vehicle;
            return true;
        }
        if (v + 3 * w / 4 < x && x < v + w) {
            if (button == 1 && gameMode) gameMode->selectVehicleView(vehicle, forward ? 1 : 2);
            else if (button == 4) couplerMenu = sideCoupler(vehicle, m->direction, false);
            return true;
        }
        v += w;
    }
    // Presses on empty parts of the strip are taken as well, so they do not reach what lies behind
    // it.
    return true;
}

// The settings dialog on screen: its own small window, laid out like the
// dialog template (dialog units doubled). Drop-down lists show their selected
// row between "<" and ">", which step through the rows.
#include <string>
#include "foundation/ProductName.h"
#include "game/SettingsDialog.h"
#include "platform/window/DialogSurface.h"

namespace {

// Every coordinate below is a template value times this, so the window measures 364 x 404 pixels;
// pixel literals in draw() such as the check box's 16 are not scaled.
const int Unit = 2;  // pixels per dialog unit

struct Item {
    int id;        // control id, 0 for a label
    const char* label;
    int y;         // dialog units
};

// Both draw() and click() walk this table, so a moved row moves its click area too. Rows start at
// least 15 units apart and are 13 high, so no two overlap. The check box has no label here because
// draw() writes its text beside the box.
const Item items[] = {
    {SettingsDialog::AdapterList, "Adapter", 5},       {SettingsDialog::WindowedCheck, nullptr, 20},
    {SettingsDialog::ResolutionList, "Resolution", 35}, {SettingsDialog::AntialiasList, "Antialias", 55},
    {SettingsDialog::AnisotropyList, "Anisotropic", 70}, {SettingsDialog::ObjectsList, "Objects", 90},
    {SettingsDialog::TexturesList, "Textures", 105},    {SettingsDialog::TerrainList, "Terrain", 120},
    {SettingsDialog::NormalList, "Normal", 135},        {SettingsDialog::ShadowList, "Shadow", 150},
    {SettingsDialog::ReflectionList, "Reflection", 165},
};

const int ListLeft = 60 * Unit, ListRight = 180 * Unit, RowHeight = 13 * Unit, Arrow = 12 * Unit;
const int OkLeft = 2 * Unit, OkRight = 27 * Unit, CancelLeft = 130 * Unit, CancelRight = 180 * Unit;
// The lowest row ends at pixel 356 and the buttons begin at 370, which lets click() test the
// button band first without hiding a row.
const int ButtonTop = 185 * Unit, ButtonBottom = 200 * Unit;

void draw(Platform::DialogSurface& s, SettingsDialog& d) {
    const uint32_t face = 0xFFECE9D8, black = 0xFF000000, grey = 0xFF808080, white = 0xFFFFFFFF;
    s.fill(0, 0, 182 * Unit, 202 * Unit, face);
    for (const Item& item : items) {
        int top = item.y * Unit, bottom = top + RowHeight;
        // Handled before the common path, which would read the null label and ask for a drop-down
        // list.
        if (item.id == SettingsDialog::WindowedCheck) {
            s.fill(ListLeft, top + 4, ListLeft + 16, top + 20, white);
            s.frame(ListLeft, top + 4, ListLeft + 16, top + 20, black);
            if (d.windowed) s.fill(ListLeft + 4, top + 8, ListLeft + 12, top + 16, black);
            s.text(ListLeft + 22, top, ListRight, bottom, "Windowed", black, -1);
            continue;
        }
        s.text(2 * Unit, top, 57 * Unit, bottom, item.label, black, -1);
        SettingsDialog::DropDown& list = d.list(item.id);
        uint32_t ink = list.enabled ? black : grey;
        s.fill(ListLeft, top, ListRight, bottom, list.enabled ? white : face);
        s.frame(ListLeft, top, ListRight, bottom, ink);
        s.text(ListLeft, top, ListLeft + Arrow, bottom, "<", ink, 0);
        s.text(ListRight - Arrow, top, ListRight, bottom, ">", ink, 0);
        // A negative selection means no row is chosen; it must be caught before the cast to size_t
        // would turn it into a huge index.
        std::string text = list.selected >= 0 ? list.rows[size_t(list.selected)].text.c_str() : "";
        s.text(ListLeft + Arrow, top, ListRight - Arrow, bottom, text, ink, 0);
    }
    for (int i = 0; i < 2; i++) {
        int left = i ? CancelLeft : OkLeft, right = i ? CancelRight : OkRight;
        s.fill(left, ButtonTop, right, ButtonBottom, face);
        s.frame(left, ButtonTop, right, ButtonBottom, black);
        s.text(left, ButtonTop, right, ButtonBottom, i ? "Cancel" : "Ok", black, 0);
    }
    s.present();
}

// Only changes the dialog's state; the repaint follows in runInteractive(), which marks the window
// as changed after each click.
void click(SettingsDialog& d, int x, int y) {
    if (y >= ButtonTop && y <= ButtonBottom) {
        if (x >= OkLeft && x <= OkRight) d.command(SettingsDialog::OkButton);
        if (x >= CancelLeft && x <= CancelRight) d.command(SettingsDialog::CancelButton);
        return;
    }
    if (x < ListLeft || x > ListRight) return;
    for (const Item& item : items) {
        int top = item.y * Unit;
        if (y < top || y > top + RowHeight) continue;
        if (item.id == SettingsDialog::WindowedCheck) {
            d.windowed = !d.windowed;
            return;
        }
        SettingsDialog::DropDown& list = d.list(item.id);
        int n = int(list.rows.size());
        // An empty list has to stop here, since the step below divides by n.
        if (!list.enabled || n == 0) return;
        // Only the 24 pixels under "<" step back; the text in the middle steps forward just as ">"
        // does.
        int step = x < ListLeft + Arrow ? -1 : 1;
        // Adding n keeps the remainder from going negative: with 4 rows, stepping back from row 0
        // gives (0 - 1 + 4) % 4 = 3. With nothing selected, forward starts at the first row and
        // back at the last.
        int row = list.selected < 0 ? (step > 0 ? 0 : n - 1) : (list.selected + step + n) % n;
        d.select(item.id, row);
        return;
    }
}

}  // namespace

// Returns false only when no surface could be created, and true once the dialog has ended, whether
// accepted or not.
bool SettingsDialog::runInteractive() {
    std::string title = std::string(productName.c_str()) + " 0.5";
    std::unique_ptr<Platform::DialogSurface> surface =
        Platform::DialogSurface::create(title.c_str(), 182 * Unit, 202 * Unit);
    if (!surface) return false;
    // Drawn at the start and again only after a click or when the window lost
    // its contents; in between the dialog sleeps until an event arrives.
    bool changed = true;
    while (!ended) {
        if (changed) draw(*surface, *this);
        Platform::DialogEvent e = surface->waitEvent(500);
        // Set before the event is handled, so the next pass draws the state the click left behind.
        // If the click ended the dialog, the loop stops without another repaint.
        changed = e.kind == Platform::DialogEvent::Click || e.kind == Platform::DialogEvent::Expose;
        if (e.kind == Platform::DialogEvent::Close) close();
        else if (e.kind == Platform::DialogEvent::Click) click(*this, e.x, e.y);
        // Keys (Enter and Escape among them) do nothing.
    }
    return true;
}

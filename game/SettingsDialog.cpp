/*
 * Turns render settings into drop-down lists, and the choices made there back into settings. open
 * has to run first, as it fills the lists and the resolutions that command reads. Choices change
 * only the dialog's state until Ok passes its check in command, which then writes them all. answer
 * has the dialog settled by a responder, by the user in a window, or by an automatic Ok.
 */
#include "game/SettingsDialog.h"
#include <cstdlib>
#include <cstring>
#include "foundation/ProductName.h"
#include "platform/window/MessageBox.h"

std::function<void(SettingsDialog&)> SettingsDialog::responder;

namespace {

// The ids have gaps, so they are mapped to places in the array. An id that is not a list gets the
// spare place 10, which keeps the index within bounds.
int slot(int id) {
    switch (id) {
    case SettingsDialog::AdapterList: return 0;
    case SettingsDialog::ResolutionList: return 1;
    case SettingsDialog::AntialiasList: return 2;
    case SettingsDialog::AnisotropyList: return 3;
    case SettingsDialog::ObjectsList: return 4;
    case SettingsDialog::TexturesList: return 5;
    case SettingsDialog::TerrainList: return 6;
    case SettingsDialog::NormalList: return 7;
    case SettingsDialog::ShadowList: return 8;
    case SettingsDialog::ReflectionList: return 9;
    default: return 10;
    }
}

void fillLevels(SettingsDialog::DropDown& list, std::initializer_list<const char*> names, int selected) {
    for (const char* n : names) list.rows.push_back({String(n), 0});
    // A stored level without a row leaves nothing selected, and Ok then keeps that level.
    list.selected = selected >= 0 && selected < int(list.rows.size()) ? selected : -1;
}

void fillSteps(SettingsDialog::DropDown& list, const char* format, uint8_t highest, uint8_t stored) {
    // A highest of 8 gives the rows 2, 4 and 8; below 2 there are none. n is an int so that
    // doubling 128 gives 256 and ends the loop, where a uint8_t would wrap to 0.
    for (int n = 2; n <= highest; n *= 2) {
        list.rows.push_back({String::format(format, n), n});
        if (n == stored) list.selected = int(list.rows.size()) - 1;
    }
    // A stored 255 selects the highest step on offer.
    if (stored == 255 && !list.rows.empty()) list.selected = int(list.rows.size()) - 1;
}

}  // namespace

SettingsDialog::SettingsDialog(RenderSettings& s, const std::vector<AdapterInfo>& a,
                               std::vector<std::pair<uint16_t, uint16_t>>& r)
    : settings(s), adapters(a), resolutions(r) {}

SettingsDialog::DropDown& SettingsDialog::list(int id) { return lists[slot(id)]; }

void SettingsDialog::select(int id, int row) {
    DropDown& l = list(id);
    // A row out of range clears the selection; it is not moved to the nearest row.
    l.selected = row >= 0 && row < int(l.rows.size()) ? row : -1;
}

void SettingsDialog::open() {
    // Fresh lists keep a second opening from adding its rows to the old ones.
    for (DropDown& l : lists) l = DropDown();
    DropDown& adapterList = list(AdapterList);
    for (size_t i = 0; i < adapters.size(); i++) {
        if (adapters[i].shaderModel < 3) continue;
        // Skipped adapters make row and adapter index differ, so the row carries the index: if
        // adapter 0 is skipped, row 0 holds 1.
        adapterList.rows.push_back({adapters[i].description, int32_t(i)});
        if (int32_t(i) == settings.adapter) adapterList.selected = int(adapterList.rows.size()) - 1;
    }
    if (adapterList.rows.empty()) {
        Platform::showMessageBox("Sorry, the videocard does not meet the minimum requirements", productName.c_str());
        ended = true;
        accepted = false;
        return;
    }
    if (adapterList.selected < 0) adapterList.selected = 0;
    windowed = settings.fullscreen == 0;

    // A row was added above, so adapters has at least one element here.
    const AdapterInfo& first = adapters[0];
    resolutions.clear();
    DropDown& resolutionList = list(ResolutionList);
    for (const auto& mode : first.modes) {
        // Each size is added together with its row, because command uses the selected row as an
        // index into resolutions.
        resolutions.push_back({uint16_t(mode.first), uint16_t(mode.second)});
        resolutionList.rows.push_back({String::format("%d x %d", mode.first, mode.second), 0});
        if (uint16_t(mode.first) == settings.width && uint16_t(mode.second) == settings.height)
            resolutionList.selected = int(resolutionList.rows.size()) - 1;
    }
    // A stored size of 0 by 0 selects the last mode of the list.
    if (settings.width == 0 && settings.height == 0 && !resolutionList.rows.empty())
        resolutionList.selected = int(resolutionList.rows.size()) - 1;

    fillSteps(list(AntialiasList), "%dx AA", first.maxAntialias, settings.antialiasing);
    fillSteps(list(AnisotropyList), "%dX AF", first.maxAnisotropy, settings.anisotropy);
    // Levels of these three lists start at 1 and rows at 0, so objects 3 selects row 2, "High".
    // The lists with "Off" start at 0 and need no shift.
    fillLevels(list(ObjectsList), {"Low", "Medium", "High", "Very high"}, settings.objects - 1);
    fillLevels(list(TexturesList), {"Low", "Medium", "High"}, settings.textures - 1);
    fillLevels(list(TerrainList), {"Low", "Medium", "High"}, settings.terrain - 1);
    fillLevels(list(NormalList), {"Off", "Low", "Medium", "High"}, settings.normal);
    fillLevels(list(ShadowList), {"Off", "Low", "Medium", "High"}, settings.shadow);
    fillLevels(list(ReflectionList), {"Off", "Low", "Medium", "High"}, settings.reflection);
    // Disabled lists keep their selection, so Ok writes the same levels back.
    list(NormalList).enabled = list(ShadowList).enabled = list(ReflectionList).enabled = false;
}

void SettingsDialog::close() {
    ended = true;
    accepted = false;
}

void SettingsDialog::command(int id) {
    // Once ended, the dialog takes no more commands, so an Ok after a refusal cannot change the
    // settings.
    if (ended) return;
    if (id == CancelButton) {
        close();
        return;
    }
    if (id != OkButton) return;
    const DropDown& resolutionList = list(ResolutionList);
    // A window needs no resolution row, and the stored width and height are then left alone. In
    // full screen the missing row would be used as an index below, so the dialog stays open
    // instead.
    if (!windowed && resolutionList.selected < 0) {
        Platform::showMessageBox("Invalid resolution settings", productName.c_str());
        return;
    }
    const DropDown& adapterList = list(AdapterList);
    settings.adapter = adapterList.rows[size_t(adapterList.selected < 0 ? 0 : adapterList.selected)].data;
    settings.adapterSignature = -1;
    if (windowed) {
        settings.fullscreen = 0;
    } else {
        settings.fullscreen = 1;
        settings.width = resolutions[size_t(resolutionList.selected)].first;
        settings.height = resolutions[size_t(resolutionList.selected)].second;
    }
    auto chosen = [this](int id) {
        const DropDown& l = list(id);
        // No selection is stored as 255, which fillSteps reads as the highest step at the next
        // opening.
        return l.selected < 0 ? uint8_t(255) : uint8_t(l.rows[size_t(l.selected)].data);
    };
    settings.antialiasing = chosen(AntialiasList);
    settings.anisotropy = chosen(AnisotropyList);
    // A detail list without a selection keeps the stored level.
    auto level = [this](int id, uint8_t& field, int offset) {
        // The offset undoes the shift made in open: row 2 of the objects list is stored as 3.
        if (list(id).selected >= 0) field = uint8_t(list(id).selected + offset);
    };
    level(ObjectsList, settings.objects, 1);
    level(TexturesList, settings.textures, 1);
    level(TerrainList, settings.terrain, 1);
    level(NormalList, settings.normal, 0);
    level(ShadowList, settings.shadow, 0);
    level(ReflectionList, settings.reflection, 0);
    ended = true;
    accepted = true;
}

void SettingsDialog::answer(SettingsDialog& dialog) {
    if (responder) {
        responder(dialog);
        return;
    }
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // These two SDL drivers show nothing on a screen, so no user could answer a window.
    bool headless = driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
    // The window is tried last, only when the other tests hold; if it cannot be shown, the
    // automatic answer below follows.
    if (Platform::messageBoxMode() == Platform::MessageBoxMode::Interactive && !headless && dialog.runInteractive())
        return;
    // Answered without a user: the defaults, in a window when the display
    // offers no full-screen mode.
    if (dialog.list(ResolutionList).rows.empty()) dialog.windowed = true;
    // Ok refuses full screen without a resolution, so windowed has to be set before this call.
    dialog.command(OkButton);
}

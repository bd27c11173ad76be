#pragma once
// The display settings dialog shown at start-up: adapter, windowed, resolution,
// antialiasing, anisotropy and the detail levels. The dialog's state and its
// commands are kept apart from the window that shows it, so the same dialog can
// be answered by the user or, in headless runs and tests, without a window.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include "foundation/String.h"
#include "render/RenderSettings.h"

class SettingsDialog {
public:
    enum ControlId {
        AdapterList = 401,
        ResolutionList = 402,
        WindowedCheck = 403,
        AntialiasList = 404,
        AnisotropyList = 405,
        ObjectsList = 410,
        TexturesList = 411,
        TerrainList = 412,
        NormalList = 413,
        ShadowList = 414,
        ReflectionList = 415,
        OkButton = 420,
        CancelButton = 421
    };

    struct Row {
        String text;
        int32_t data = 0;
    };
    struct DropDown {
        std::vector<Row> rows;
        int selected = -1;  // -1: no row selected
        bool enabled = true;
    };

    RenderSettings& settings;
    const std::vector<AdapterInfo>& adapters;
    std::vector<std::pair<uint16_t, uint16_t>>& resolutions;  // one per resolution row
    bool windowed = false;
    bool ended = false;
    bool accepted = false;  // settings usable after the dialog

    SettingsDialog(RenderSettings& settings, const std::vector<AdapterInfo>& adapters,
                   std::vector<std::pair<uint16_t, uint16_t>>& resolutionList);

    // Fills the lists from the settings. Without an adapter of vertex shader
    // 3.0 or later: the "Sorry, ..." message box, and the dialog ends refused.
    void open();
    // A command of a button (or any other id, which is ignored). Ok stores the
    // choices in the settings unless the resolution is missing.
    void command(int id);
    // The close box: ends the dialog refused, like Cancel.
    void close();

    DropDown& list(int id);
    // Selects row (clamped to the list; -1 clears).
    void select(int id, int row);

    // Lets the user answer in a window of its own; the dialog is ended when it
    // returns. False when no window could be shown (the dialog is left open).
    bool runInteractive();

    // How the start-up answers the dialog. Unset: in a window when message
    // boxes are interactive and a real display is used, else Ok at once.
    static std::function<void(SettingsDialog&)> responder;
    static void answer(SettingsDialog& dialog);

private:
    DropDown lists[11];
};

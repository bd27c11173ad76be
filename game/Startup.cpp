/*
 * Settles the display settings, then builds the engine and the game and runs them. Stored settings
 * are read and checked first; the dialog appears only if they fail or the command line asks for
 * it, and its result is checked again before being saved. The outcome is kept in globals, and the
 * engine receives a pointer to renderSettings, so prepareSettings() has to succeed before the
 * engine is created.
 */
#include "game/Startup.h"
#include <cstdio>
#include <string>
#include "foundation/DataFiles.h"
#include "game/Game.h"
#include "game/SettingsDialog.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/sys/TerminationSignal.h"
#include "platform/window/Window.h"
#include "render/DXRenderEngine.h"

RenderSettings renderSettings;
uint8_t settingsUsable = 0;
std::vector<AdapterInfo> adapterList;
std::vector<std::pair<uint16_t, uint16_t>> resolutionList;
std::vector<AdapterInfo> (*adapterSource)() = enumerateAdapters;

// Trims by moving two indexes inward: "  /setup\r\n" matches, while "/setup x" does not. Case
// matters.
bool isSetupCommand(const String& commandLine) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::string text(commandLine.c_str());
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) begin++;
    while (end > begin && blank(text[end - 1])) end--;
    return text.compare(begin, end - begin, "/setup") == 0 && end - begin == 6;
}

bool prepareSettings(const String& commandLine, bool* dialogShown) {
    if (dialogShown) *dialogShown = false;
    settingsUsable = 0;
    if (FileStream* stream = openConfigFile("render.cfg")) {
        try {
            settingsUsable = renderSettings.read(*stream);
        } catch (const StreamError&) {
            // A read that breaks off may leave renderSettings partly filled, so the flag is
            // cleared and the dialog is shown.
            settingsUsable = 0;
        }
        delete stream;
    }
    if (settingsUsable) settingsUsable = checkAdapter(renderSettings);
    if (!isSetupCommand(commandLine) && settingsUsable) return true;

    if (dialogShown) *dialogShown = true;
    // Filled only on the path that shows the dialog; after a start from stored settings the list
    // stays as it was.
    adapterList = adapterSource();
    SettingsDialog dialog(renderSettings, adapterList, resolutionList);
    dialog.open();
    // open() may already have ended the dialog, in which case nothing is asked. If answer()
    // returns with it still open, it is closed here, before accepted is read.
    if (!dialog.ended) SettingsDialog::answer(dialog);
    if (!dialog.ended) dialog.close();
    settingsUsable = dialog.accepted;
    if (!settingsUsable) return false;
    settingsUsable = checkAdapter(renderSettings);
    if (!settingsUsable) return false;
    if (FileStream* stream = createConfigFile("render.cfg")) {
        try {
            renderSettings.write(*stream);
        } catch (const StreamError&) {
            // A failed write is not fatal: the chosen settings are in memory and the function
            // still returns true.
            std::printf("render.cfg could not be written; the settings are used for this run only\n");
        }
        delete stream;
    }
    return true;
}

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand) {
    (void)previousInstance;
    (void)showCommand;
    // Without a display neither the dialog nor the window can be shown.
    std::string error;
    if (gpu::windowNeedsOpenGL() && !Platform::Window::initVideo(&error)) {
        std::fprintf(stderr,
                     "Orvane cannot open a display (%s). Set DISPLAY, or run it on a virtual display: "
                     "xvfb-run -a ./run.sh\n",
                     error.c_str());
        return 1;
    }
    // Declining the dialog ends the program with code 0, as does a choice that checkAdapter()
    // refuses.
    if (!prepareSettings(String(commandLine ? commandLine : ""))) return 0;
    try {
        // The second argument carries the previous instance, which is always none.
        Render::DXRenderEngine* engine = new Render::DXRenderEngine(instance, 0, &renderSettings);
        Game* game = new Game();
        engine->addChild(game);
        // Said from inside a box that cannot be closed on a signal.
        sys::setLastWords([](int signal, void* g) { static_cast<Game*>(g)->lastWords(signal); }, game);
        int code = engine->run();
        // The handler holds a raw pointer to the game, so it is removed before the game is
        // deleted.
        sys::setLastWords(nullptr, nullptr);
        delete engine;
        delete game;
        return code;
    } catch (int code) {
        return code;
    }
}

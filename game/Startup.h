#pragma once
// The program's start: whether the stored display settings can be used or the
// settings dialog must ask, "render.cfg", the engine with the one Game, the
// run loop and the exit code.
#include <cstdint>
#include <utility>
#include <vector>
#include "foundation/String.h"
#include "render/RenderSettings.h"

// The settings of this run (defaults until read or chosen).
extern RenderSettings renderSettings;
// 1 when renderSettings may be used to create the engine.
extern uint8_t settingsUsable;
extern std::vector<AdapterInfo> adapterList;
extern std::vector<std::pair<uint16_t, uint16_t>> resolutionList;

// Where the adapter list comes from (enumerateAdapters unless replaced in tests).
extern std::vector<AdapterInfo> (*adapterSource)();

// The command line, trimmed of spaces, tabs, CR and LF, is exactly "/setup".
bool isSetupCommand(const String& commandLine);

// Steps before the engine: reads "render.cfg", checks the adapter, shows the
// dialog when needed and writes the file. True when the settings are usable;
// dialogShown tells whether the dialog was shown.
bool prepareSettings(const String& commandLine, bool* dialogShown = nullptr);

// The whole start: settings, engine, Game, run loop; the exit code. An integer
// thrown by the engine or the game is the exit code (nothing is deleted then).
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

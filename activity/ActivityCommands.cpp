// The activity's commands, the screens' show and hide operations and the
// traffic-control debug window of the menu layout.
#include "activity/Activity.h"
#include "game/Game.h"
#include "foundation/InputControl.h"
#include "game/MapFile.h"
#include "train/VehicleViews.h"
#include "hud/HUDControl.h"
#include "hud/HUDFrame.h"
#include "hud/HUDList.h"
#include "scene/ControlFile.h"
#include "scene/World.h"
#include "traffic/Control.h"
#include "traffic/SchematicDisplay.h"
#include "traffic/Timetable.h"
#include "traffic/TimetableEntry.h"
#include "traffic/TrainRecord.h"

void Activity::onCommand(int command) {
    switch (command) {
    case CommandQuit:
        if (game) game->quit();
        break;
    case CommandControlView: panelShown = panelShown ? 0 : 1; break;
    // Closes the command tool only when it is both active and visible. If it is active on a hidden
    // panel, the command brings the panel up instead. Closing the tool leaves the panel itself
    // shown.
    case CommandConsole:
        if (!panel) break;
        if (panel->commandActive && panelShown) {
            panel->setTool(TrafficControl::Display::ToolNone);
        } else {
            panel->setTool(TrafficControl::Display::ToolCommand);
            panelShown = 1;
        }
        break;
    case CommandDebugWindow: {
        Scene::HUDList *systems, *timetables, *trains, *duties;
        // All lists and the frame are looked up before anything is changed, so a layout that lacks
        // one of them makes the command do nothing.
        if (!hudRoot || !debugLists(&systems, &timetables, &trains, &duties)) break;
        Scene::HUDFrame* frame = nullptr;
        try {
            frame = hudRoot->getControl<Scene::HUDFrame>("tcdbg");
        } catch (int) {
            break;
        }
        frame->visible = 1;
        frame->setCloseCallback(this, &Activity::closeDebugWindow);
        systems->setSelectCallback(this, &Activity::showDebugSystem);
        timetables->setSelectCallback(this, &Activity::showDebugTimetable);
        trains->setSelectCallback(this, &Activity::selectDebugTrain);
        duties->setSelectCallback(this, &Activity::selectDebugDuty);
        // Starts from empty lists and fills only the systems. Choosing a system fills timetables
        // and trains, and choosing a timetable then fills the duties.
        systems->clear();
        timetables->clear();
        trains->clear();
        duties->clear();
        // Each row stores its controlFiles key as item data, which debugSystem later uses to get
        // from the row back to the system.
        if (Scene::World* world = getWorld())
            for (const auto& file : world->controlFiles)
                systems->addItem(String::format("%s", file.second->fileName.c_str()), file.first, 0);
        break;
    }
    default: break;
    }
}

// Takes the index that was given to the tool dock when the screen was created. An index out of
// range is ignored and leaves the current screen showing.
void Activity::showTimetables(int32_t index) {
    if (index >= 0 && size_t(index) < timetablesScreens.size()) shownTimetables = timetablesScreens[index];
}

void Activity::hideTimetables() { shownTimetables = nullptr; }

void Activity::showYardBoard(int32_t index) {
    if (index >= 0 && size_t(index) < yardBoards.size()) shownYardBoard = yardBoards[index];
}

// Only drops the reference: the board stays in yardBoards with its state and can be shown again.
void Activity::hideYardBoard() { shownYardBoard = nullptr; }

// Does nothing while a vehicle is being followed or the map has none. It makes the same choice as
// the default at loading, the lowest id with its cab 0.
void Activity::followFirstVehicle() {
    std::map<uint32_t, Train*>& trains = mapFile->trains;
    if (trainPlace != trains.end() || trains.empty()) return;
    trainPlace = trains.begin();
    followedTrain = trainPlace->second;
    cabInput = VehicleViews::cabControl ? VehicleViews::cabControl(followedTrain, 0) : nullptr;
}

// A widget missing from the layout surfaces as a thrown integer and becomes false here. Some of
// the pointers may then be unset, so callers may use them only after true.
bool Activity::debugLists(Scene::HUDList** systems, Scene::HUDList** timetables, Scene::HUDList** trains,
                          Scene::HUDList** duties) {
    if (!hudRoot) return false;
    try {
        *systems = hudRoot->getControl<Scene::HUDList>("tcdbg_systems");
        *timetables = hudRoot->getControl<Scene::HUDList>("tcdbg_timetables");
        *trains = hudRoot->getControl<Scene::HUDList>("tcdbg_trains");
        *duties = hudRoot->getControl<Scene::HUDList>("tcdbg_duties");
    } catch (int) {
        return false;
    }
    return true;
}

// Null without a world, for an unknown key and for a file without a system. The system still
// belongs to its control file, so callers use the pointer at once and do not store it.
Control* Activity::debugSystem(uint32_t key) const {
    Scene::World* world = getWorld();
    if (!world) return nullptr;
    auto found = world->controlFiles.find(key);
    return found == world->controlFiles.end() || !found->second ? nullptr : found->second->system.get();
}

void Activity::closeDebugWindow(int32_t) {
    if (!hudRoot) return;
    // A widget of this name that is not a frame is left alone.
    if (Scene::HUDControl* frame = hudRoot->findByName("tcdbg"))
        if (dynamic_cast<Scene::HUDFrame*>(frame)) frame->close();
}

void Activity::showDebugSystem(int32_t, int32_t row) {
    Scene::HUDList *systems, *timetables, *trains, *duties;
    if (!debugLists(&systems, &timetables, &trains, &duties)) return;
    // Cleared before the row is checked, so that losing the selection empties the lists instead of
    // leaving the previous system's data in view.
    timetables->clear();
    trains->clear();
    duties->clear();
    if (row < 0) return;
    Control* system = debugSystem(uint32_t(systems->itemData(uint32_t(row))));
    if (!system) return;
    for (const TrafficControl::TrainRecord* record : system->trainRecords) {
        // A train without a timetable entry is still listed. Code 4711 on entry 2 of timetable S1
        // reads "4711 < S1 / 2 >", otherwise "4711 < no duty >".
        const TrafficControl::TimetableEntry* entry = record->entry;
        if (entry && entry->timetable)
            trains->addItem(record->code + " < " + entry->timetable->code + " / " +
                                String::format("%d", int(entry->index)) + " >",
                            0, 0);
        else
            trains->addItem(record->code + " < no duty >", 0, 0);
    }
    // The row text must be the bare map key, because showDebugTimetable looks the timetable up
    // again by that text.
    for (const auto& timetable : system->timetables) timetables->addItem(timetable.first, 0, 0);
}

void Activity::showDebugTimetable(int32_t, int32_t row) {
    Scene::HUDList *systems, *timetables, *trains, *duties;
    if (!debugLists(&systems, &timetables, &trains, &duties)) return;
    duties->clear();
    // A system must be chosen first.
    const int32_t systemRow = systems->selectedIndex();
    // The row is checked against the list size as well, since items is indexed directly with it
    // below.
    if (systemRow < 0 || row < 0 || uint32_t(row) >= timetables->size()) return;
    Control* system = debugSystem(uint32_t(systems->itemData(uint32_t(systemRow))));
    if (!system) return;
    auto found = system->timetables.find(timetables->items[size_t(row)].text);
    if (found == system->timetables.end() || !found->second) return;
    const TrafficControl::Timetable* timetable = found->second;
    for (size_t i = 0; i < timetable->entries.size(); i++) {
        const TrafficControl::TimetableEntry* entry = timetable->entries[i];
        String text = String::format("%d %s", int(i), entry->dutyCode.c_str());
        // Marks the entry the timetable is at. Entry 3 with duty D7 and train 4711 reads "3 D7
        // <cur, train 4711>" when current and "3 D7 <train 4711>" when not.
        if (i == timetable->currentIndex) {
            if (entry->train) text += String::format(" <cur, train %s>", entry->train->code.c_str());
            else text += " <cur>";
        } else if (entry->train) {
            text += String::format(" <train %s>", entry->train->code.c_str());
        }
        duties->addItem(text, 0, 0);
    }
}

void Activity::selectDebugTrain(int32_t, int32_t) {}

void Activity::selectDebugDuty(int32_t, int32_t) {}

#pragma once
// The route editor on the sample line for rows that delete and lay track
// again: pieces by id, the saved map's network, and the differences of two
// networks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "JointGraph.h"
#include "SampleEditor.h"
#include "fixtures/TrackHands.h"

// The lines of `a` not in `b` ("-") and of `b` not in `a` ("+").
inline std::string difference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    std::string text;
    for (const std::string& line : a)
        if (std::find(b.begin(), b.end(), line) == b.end()) text += "- " + line + "\n";
    for (const std::string& line : b)
        if (std::find(a.begin(), a.end(), line) == a.end()) text += "+ " + line + "\n";
    return text;
}

inline std::string lines(const std::vector<std::string>& all) {
    std::string text;
    for (const std::string& line : all) text += line + "\n";
    return text;
}

class RelayEditor : public SampleEditor {
protected:
    // A frame of the editor and of the world, whose objects follow their
    // junctions.
    void tick() {
        frame();
        world().update(0.02f);
    }
    // The network is `original`, in the editor and saved and loaded, and
    // sound.
    void expectNetwork(const std::vector<std::string>& original, const fixtures::PieceNames& names) {
        EXPECT_EQ(difference(original, fixtures::jointGraph(world(), names)), "") << "in the editor";
        save();
        std::string faults;
        EXPECT_EQ(difference(original, savedGraph(names, &faults)), "") << "saved and loaded";
        EXPECT_EQ(faults, "");
    }
    fixtures::End end(uint32_t id, uint8_t which) {
        return world().tracks.count(id) ? fixtures::End{world().tracks[id], which} : fixtures::End();
    }
    // The piece from (x0, z0) to (x1, z1) on the ground plan (within 0.3 m),
    // or null.
    Scene::Track* pieceBetween(float x0, float z0, float x1, float z1) {
        auto at = [](const Vector3D& p, float x, float z) { return std::hypot(p.x - x, p.z - z) < 0.3f; };
        for (const auto& entry : world().tracks)
            if (at(entry.second->start.position, x0, z0) && at(entry.second->end.position, x1, z1)) return entry.second;
        return nullptr;
    }
    std::string message() const { return editor->message.c_str(); }
    // The saved map loaded into a fresh world: its network and faults, and
    // what the load printed.
    std::vector<std::string> savedGraph(const fixtures::PieceNames& names, std::string* faults) {
        Scene::World fresh(engine.get(), game.get());
        std::vector<std::string> graph;
        {
            MapFile map(&fresh, game.get());
            const SavedLoad load = loadSaved(map);
            EXPECT_TRUE(load.opened && load.loaded && !map.damaged) << load.printed;
            *faults = load.printed + lines(fixtures::jointFaults(fresh));
            graph = fixtures::jointGraph(fresh, names);
        }
        fresh.clear();
        return graph;
    }
};

// The same on the sample's "Sample Line" as made, its network kept to
// compare with.
class PristineRelayEditor : public RelayEditor {
protected:
    std::vector<std::string> original;
    std::unique_ptr<fixtures::PieceNames> names;

    void SetUp() override {
        RelayEditor::SetUp();
        if (HasFatalFailure()) return;
        openPristine();
        names.reset(new fixtures::PieceNames(world()));
        original = fixtures::jointGraph(world(), *names);
    }
    // The network as the sample has it, in the editor and saved.
    void expectOriginal() { expectNetwork(original, *names); }
    // Saved and loaded, the network is sound.
    void expectSavedSound() {
        save();
        std::string faults;
        savedGraph(*names, &faults);
        EXPECT_EQ(faults, "");
    }
};

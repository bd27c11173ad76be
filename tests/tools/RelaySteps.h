#pragma once
// Relays on the sample line as tables of steps. A step is a user's action by
// name (a piece deleted, a piece laid between ends or points in a mode,
// Map > Save, the map opened again, a junction thrown) or a check; one
// runner does the steps in order, checks the line after every action, says
// once a step that could not be done, and ends with the network as made.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "LineWalk.h"
#include "RelayEditor.h"
#include "fixtures/TrackHands.h"
#include "track/LineCuts.h"
#include "traffic/Control.h"
#include "traffic/Junction.h"

// A value a step reads when it runs: given when the table is made, or found
// then by a function (a piece an earlier step laid, an end after the map was
// opened again).
template <class T>
class Now {
public:
    Now(T value) : find_([value] { return value; }) {}
    template <class F, class = std::enable_if_t<std::is_convertible<std::invoke_result_t<F&>, T>::value>>
    Now(F find) : find_(std::move(find)) {}
    T operator()() const { return find_(); }

private:
    std::function<T()> find_;
};

struct RelayStep {
    // What the runner checks after the step.
    enum Then {
        Nothing,            // none (a check, or an action no step's check fits)
        TheLine,            // the step's checks (`RelaySteps::expectStep`)
        TheLineOntoAStray,  // the same, where a walk may run onto a stray that took the line
        TheWalks,           // the walks alone (a junction may throw more than its switch)
    };
    // Where the action cannot be done.
    enum IfMissed {
        Fails,    // a failure, and the relay ends
        NotRun,   // the relay ends and is not counted as run
        LeftOut,  // the step is left out
    };
    RelayStep(std::string name_, std::function<bool(Scene::Track** laid)> act_, Then then_ = TheLine,
              IfMissed ifMissed_ = Fails)
        : name(std::move(name_)), act(std::move(act_)), then(then_), ifMissed(ifMissed_) {}

    std::string name;
    // The action: false where it could not be done; a piece it laid in
    // `*laid`.
    std::function<bool(Scene::Track** laid)> act;
    Then then;
    IfMissed ifMissed;
    // Done only where this holds when the step's turn comes (none: always).
    std::function<bool()> only;

    RelayStep orNotRun() const { return with(NotRun); }
    RelayStep orLeftOut() const { return with(LeftOut); }
    RelayStep ontoAStray() const {
        RelayStep step = *this;
        step.then = TheLineOntoAStray;
        return step;
    }
    RelayStep when(std::function<bool()> holds) const {
        RelayStep step = *this;
        if (only)
            step.only = [before = only, holds] { return before() && holds(); };
        else
            step.only = std::move(holds);
        return step;
    }
    // In the table only where `in` (a draw of the relay) holds.
    RelayStep onlyIf(bool in) const {
        return when([in] { return in; });
    }

private:
    RelayStep with(IfMissed missed) const {
        RelayStep step = *this;
        step.ifMissed = missed;
        return step;
    }
};

class RelaySteps : public RelayEditor {
protected:
    using End = fixtures::End;
    using Steps = std::vector<RelayStep>;

    // The map as made, while a relay runs: its piece names, network and
    // walks, and what the steps since said on the message line.
    std::unique_ptr<fixtures::PieceNames> names;
    std::vector<std::string> original;
    std::unique_ptr<fixtures::LineWalks> walks;
    std::string said;

    // The map open now is the one a relay gives back.
    void startRelay() {
        walks.reset();
        names.reset(new fixtures::PieceNames(world()));
        original = fixtures::jointGraph(world(), *names);
        walks.reset(new fixtures::LineWalks(world(), *names));
        said.clear();
    }

    // After a step: the network is sound (no junction throws more than its
    // switch's joint, every joint's carrier lists it), the line leads where
    // it led on the map as made (or stops where a piece was deleted and not
    // laid again; `ontoAStray`: or runs onto a stray that took the line
    // from a free end), every place where a walk now stops short was named
    // on the message line by this step or one before, and every end of the
    // piece laid that lies free on another piece's end was named.
    void expectStep(const std::string& step, const Scene::Track* laid = nullptr, bool ontoAStray = false) {
        EXPECT_EQ(lines(fixtures::jointFaults(world())), "") << step;
        expectWalks(step, ontoAStray);
        if (!laid) return;
        for (uint8_t which = 0; which < 2; ++which) {
            if (!fixtures::isFree(which ? laid->endJoint : laid->startJoint)) continue;
            const End e = fixtures::endAt(world(), which ? laid->end.position : laid->start.position, laid);
            if (!e.track) continue;
            const std::string name = which ? "end" : "start";
            EXPECT_TRUE(message().find("piece's " + name) != std::string::npos ||
                        message().find("its " + name) != std::string::npos)
                << step << ": the " << name << " of the piece lies free on a track end, unsaid: " << message();
        }
    }
    // The walks after a step, what it said taken with what was said before.
    void expectWalks(const std::string& step, bool ontoAStray = false) {
        said += message() + "\n";
        if (!walks) return;
        const fixtures::LineWalks::Verdict verdict = walks->check(world(), said);
        if (ontoAStray) {
            std::istringstream each(verdict.faults);
            for (std::string line; std::getline(each, line);)
                EXPECT_TRUE(line.find("off the line") != std::string::npos || line.compare(0, 4, "and ") == 0)
                    << step << ": " << line;
        } else {
            EXPECT_EQ(verdict.faults, "") << step;
        }
        EXPECT_EQ(verdict.unsaid, "") << step << "; said:\n" << said;
        // Where every walk runs as on the map as made (or to the line's end
        // shortened), no cut is said.
        if (verdict.asMade) {
            EXPECT_FALSE(fixtures::saysACut(message())) << step << ": " << message();
            EXPECT_EQ(std::string(Scene::describeCuts(Scene::lineCuts(world())).c_str()), "") << step;
        }
    }

    // The steps. Each action that a user does starts with the message line
    // cleared, so that the line after it holds what it said.

    // Objects > Edit object, a click on the piece, Delete.
    RelayStep deleting(std::string name, Now<Scene::Track*> piece) {
        return {std::move(name), [this, piece](Scene::Track**) {
                    editor->message = String();
                    Scene::Track* gone = piece();
                    return gone && fixtures::deletePiece(*this, gone);
                }};
    }
    // A piece laid in the mode from one end to another (the mouse 1.5 m
    // inside each piece), kept in `*into`.
    RelayStep laying(std::string name, Scene::Track** into, Now<End> from, Now<End> to, Now<int> mode) {
        return {std::move(name), [this, into, from, to, mode](Scene::Track** laid) {
                    const End a = from(), b = to();
                    if (!a.track || !b.track) return false;
                    const int key = mode();
                    editor->message = String();
                    return kept(fixtures::lay(*this, a, b, {key}), laid, into);
                }};
    }
    // From an end to a point, `length` metres in dynamic mode.
    RelayStep laying(std::string name, Scene::Track** into, Now<End> from, Now<Vector3D> to, float length,
                     Now<int> mode) {
        return {std::move(name), [this, into, from, to, length, mode](Scene::Track** laid) {
                    const End a = from();
                    if (!a.track) return false;
                    const Vector3D b = to();
                    const int key = mode();
                    editor->message = String();
                    return kept(fixtures::lay(*this, a, b, length, {key}), laid, into);
                }};
    }
    // From a point (the mouse there before the mode key) to a point.
    RelayStep laying(std::string name, Scene::Track** into, Now<Vector3D> startAt, Now<Vector3D> to, Now<int> mode) {
        return {std::move(name), [this, into, startAt, to, mode](Scene::Track** laid) {
                    const Vector3D a = startAt(), b = to();
                    const int key = mode();
                    editor->message = String();
                    return kept(fixtures::layBetween(*this, a, b, 0.0f, {key}), laid, into);
                }};
    }
    // A siding laid in curve mode (C) from the end.
    RelayStep layingASiding(std::string name, Scene::Track** into, Now<End> from) {
        return {std::move(name), [this, into, from](Scene::Track** laid) {
                    const End a = from();
                    editor->message = String();
                    return a.track && kept(fixtures::laySiding(*this, a), laid, into);
                }};
    }
    // Map > Save: what it says goes with what the steps said, and by itself
    // it names every place where a walk stops short.
    RelayStep saving() {
        return {"saved", [this](Scene::Track**) {
                    editor->message = String();
                    const std::string printed = save();
                    EXPECT_EQ(printed.find("Cannot"), std::string::npos) << printed;
                    if (walks) {
                        EXPECT_EQ(walks->stopsUnsaid(world(), message()), "") << "the save said " << message();
                    }
                    return true;
                }};
    }
    // The map saved and opened again: the line as it was.
    Steps reopening() {
        return {saving(), {"opened again", [this](Scene::Track**) {
                               editor->message = String();
                               const std::string opened = openSampleLine();
                               EXPECT_EQ(opened.find("Cannot"), std::string::npos) << opened;
                               return true;
                           }}};
    }
    // The junction thrown to the position, a frame on.
    RelayStep throwing(const std::string& junction, uint8_t position) {
        return {"thrown " + std::to_string(position), [this, junction, position](Scene::Track**) {
                    TrafficControl::Junction* thrown = editor->controls.front()->findJunction(junction.c_str());
                    if (!thrown) return false;
                    thrown->setPosition(position);
                    tick();
                    return true;
                }};
    }
    // Any other action of a user: false where it could not be done.
    RelayStep acting(std::string name, std::function<bool()> act, RelayStep::Then then = RelayStep::TheLine) {
        return {std::move(name), [act](Scene::Track**) { return act(); }, then};
    }
    // Expectations between the actions.
    RelayStep checking(std::string name, std::function<void()> check) {
        return {std::move(name),
                [check](Scene::Track**) {
                    check();
                    return true;
                },
                RelayStep::Nothing};
    }
    // A condition of the relay found when its turn comes (the pointer meets
    // the ground there, say): where it does not hold, the relay is not run.
    RelayStep given(std::string name, std::function<bool()> holds) {
        return {std::move(name), [holds](Scene::Track**) { return holds(); }, RelayStep::Nothing,
                RelayStep::NotRun};
    }

    static void append(Steps& steps, const Steps& more) { steps.insert(steps.end(), more.begin(), more.end()); }

    // The network is `graph` in the editor.
    RelayStep checkingTheNetwork(std::string name, const std::vector<std::string>* graph) {
        return checking(std::move(name), [this, graph] {
            EXPECT_EQ(difference(*graph, fixtures::jointGraph(world(), *names)), "") << "in the editor";
        });
    }
    // The map saved last holds the network `graph` (none: any), sound.
    void expectSaved(const std::vector<std::string>* graph) {
        std::string faults;
        const std::vector<std::string> saved = savedGraph(*names, &faults);
        if (graph) {
            EXPECT_EQ(difference(*graph, saved), "") << "saved and loaded";
        }
        EXPECT_EQ(faults, "");
    }
    RelayStep checkingTheSaved(std::string name, const std::vector<std::string>* graph) {
        return checking(std::move(name), [this, graph] { expectSaved(graph); });
    }

    // How a relay ends.
    enum Ending {
        TheNetwork,         // the network as made, in the editor and saved
        TheNetworkAsSaved,  // the network as made in the map the last step saved
        ASoundSave,         // the map the last step saved sound
    };
    // Does the steps in order, each with the checks that follow it, and
    // ends with the network. False where a step that could not be done
    // leaves the relay not run; a step that fails ends it (true).
    bool relay(const Steps& steps, Ending ending = TheNetwork) {
        for (const RelayStep& step : steps) {
            if (step.only && !step.only()) continue;
            SCOPED_TRACE("step: " + step.name);
            Scene::Track* laid = nullptr;
            if (!step.act(&laid)) {
                if (step.ifMissed == RelayStep::LeftOut) continue;
                if (step.ifMissed == RelayStep::NotRun) return false;
                ADD_FAILURE() << step.name << ": could not be done";
                return true;
            }
            switch (step.then) {
                case RelayStep::Nothing: break;
                case RelayStep::TheLine: expectStep(step.name, laid); break;
                case RelayStep::TheLineOntoAStray: expectStep(step.name, laid, true); break;
                case RelayStep::TheWalks: expectWalks(step.name); break;
            }
        }
        if (ending == TheNetwork) {
            expectNetwork(original, *names);
        } else {
            expectSaved(ending == TheNetworkAsSaved ? &original : nullptr);
        }
        return true;
    }

private:
    static bool kept(Scene::Track* piece, Scene::Track** laid, Scene::Track** into) {
        *laid = piece;
        if (into) *into = piece;
        return piece != nullptr;
    }
};

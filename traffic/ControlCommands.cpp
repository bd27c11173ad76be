// The signalman's command language: "<operands> <verb>".
#include <cctype>
#include <vector>
#include "traffic/Control.h"
#include "traffic/JunctionGroup.h"
#include "traffic/PathReservation.h"
#include "traffic/Platform.h"

using namespace TrafficControl;

namespace {

String upperCase(const String& text) {
    String copy = text;
    for (uint32_t i = 0; i < copy.length; ++i) copy.data[i] = (char)std::toupper((unsigned char)copy.data[i]);
    return copy;
}

// Every blank ends a word; a blank at the very end adds no word.
std::vector<String> words(const String& line) {
    // Two blanks in a row give an empty word between them: "A  RWI" becomes "A", "" and "RWI",
    // which counts as three words.
    std::vector<String> result;
    if (line.empty()) return result;
    uint32_t start = 0;
    for (uint32_t i = 0; i < line.length; ++i)
        if (line[i] == ' ') {
            result.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    if (start < line.length) result.push_back(line.substr(start));
    return result;
}

} // namespace

bool Control::executeCommand(const String& line) {
    // The whole line is folded, names included, so verbs can be typed in either case; junction
    // group names are folded too before they are compared below.
    const std::vector<String> w = words(upperCase(line));
    if (w.empty()) return false;
    const String& verb = w.back();
    // The number of words picks the set of verbs, so SPLIT with two operands is refused here.
    if (w.size() == 3) {
        if (verb == "RWI") return setRoute(w[0], w[1]) == 0;
        if (verb == "RWO") return cancelRoute(w[0], w[1]) == 0;
        // Replacing is on: another record that already has the new code is discarded in favour of
        // this one.
        if (verb == "TWZ") return renumberTrain(w[0], w[1], true, String(), nullptr) == 0;
        return false;
    }
    if (w.size() == 4) {
        if (verb == "SPLIT") return splitTrain(w[0], w[1], w[2], true, String(), String()) == 0;
        return false;
    }
    if (w.size() != 2) return false;
    if (verb == "VVI") {
        // An unknown platform changes nothing, yet the command still counts as carried out.
        if (Platform* p = findPlatform(w[0])) p->departureAllowed = 0;
        return true;
    }
    if (verb == "VVO") {
        if (Platform* p = findPlatform(w[0])) {
            p->departureAllowed = 1;
            p->released = 1;
        }
        return true;
    }
    for (auto& entry : junctionGroups)
        if (upperCase(entry.first) == w[0]) {
            // With two words, a verb other than VVI and VVO is handed to the named group as its
            // mode.
            entry.second->selectMode(verb);
            break;
        }
    return true;
}

/*
 * Parses an activity's XML document and copies its contents into plain structs. load empties the
 * object, builds the node tree and hands it to read, which passes the consists and the
 * traffic-control data to their own readers. Some results stay pointers into that tree, so the
 * object keeps the document until the next load or its destruction. readHeader works apart from
 * this: it parses into a temporary tree and returns copied strings.
 */
#include "activity/ActivityFile.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "foundation/FileStream.h"
#include "foundation/Stream.h"
#include "foundation/XMLNode.h"

namespace {

// The type test comes first so that text between the elements is never taken for a state. count
// must equal the length of names.
bool isState(const XMLNode& node, const char* const* names, int count) {
    if (node.type != XMLNODE_ELEMENT) return false;
    for (int i = 0; i < count; i++)
        if (node.qualifiedName == names[i]) return true;
    return false;
}

// The last branch takes every name not tested before it, so callers filter with isState first;
// that is how "cab" gets there.
ActivityVehicleState readState(const XMLNode& e) {
    ActivityVehicleState s;
    const String& name = e.qualifiedName;
    auto f = [&](const char* attribute) { return ActivityFile::flag(e.getAttribute(attribute)); };
    if (name == "pantographs") {
        s.kind = ActivityVehicleState::Pantographs;
        s.flags[0] = f("raised"), s.flags[1] = f("broken"), s.flags[2] = f("damaged"), s.flags[3] = f("unlocked");
    } else if (name == "shoes") {
        s.kind = ActivityVehicleState::Shoes;
        s.flags[0] = f("raised"), s.flags[1] = f("broken");
    } else if (name == "doorsleft" || name == "doorsright") {
        s.kind = name == "doorsleft" ? ActivityVehicleState::DoorsLeft : ActivityVehicleState::DoorsRight;
        s.flags[0] = f("open"), s.flags[1] = f("unlocked");
    } else if (name == "car") {
        s.kind = ActivityVehicleState::Car;
        // Narrowed to eight bits: an id of 256 would read as 0.
        s.id = uint8_t(ActivityFile::whole(e.getAttribute("id")));
        s.scrollSigns = Vector3D(ActivityFile::number(e.getAttribute("scrollsign1")),
                                 ActivityFile::number(e.getAttribute("scrollsign2")),
                                 ActivityFile::number(e.getAttribute("scrollsign3")));
    } else {
        s.kind = ActivityVehicleState::Cab;
        s.id = uint8_t(ActivityFile::whole(e.getAttribute("id")));
        s.enabled = f("enabled");
        // Stored the other way round from the attribute: protection is on unless "disableatp" is
        // exactly "true".
        s.atp = !f("disableatp");
        s.ai = e.getAttribute("ai");
        s.mycontrol = e.getAttribute("mycontrol");
    }
    return s;
}

// Triggers keep their document order because Activity::runSequences looks at the front one and
// drops it once its commands are used up. A trigger without commands therefore acts as a wait for
// its condition, and an empty condition holds at once.
ActivitySequence readSequence(const XMLNode& element, uint8_t systemNumber) {
    ActivitySequence sequence;
    sequence.systemNumber = systemNumber;
    for (XMLNode* t : element.getChildren("trigger", "*", true)) {
        SequenceTrigger trigger;
        trigger.condition = t->getAttribute("condition");
        for (XMLNode* c : t->getChildren("command", "*", true)) trigger.commands.push_back(c->text);
        sequence.triggers.push_back(std::move(trigger));
    }
    return sequence;
}

}  // namespace

// Defined here because the header only declares XMLNode, and the unique_ptr needs the complete
// type to delete the document.
ActivityFile::ActivityFile() = default;
ActivityFile::~ActivityFile() = default;

bool ActivityFile::flag(const String& text) { return text == "true"; }

// Reading stops at the first character that is not a digit, so "12a" gives 12, and "010" gives 10
// because the base is fixed. A minus sign wraps around: "-1" gives 4294967295.
uint32_t ActivityFile::whole(const String& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 10)); }

// The range is checked on the double, before narrowing, since converting a value too large for a
// float is undefined. "12.5m" gives 12.5, "1e39" gives 0.
float ActivityFile::number(const String& text) {
    double value = std::strtod(text.c_str(), nullptr);
    // "nan", "inf" and values beyond a float are not usable lengths or angles.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return 0.0f;
    return float(value);
}

// Drops the pointers into the document along with the document itself, so none is left dangling.
void ActivityFile::clear() {
    loaded = hasActivity = hasCamera = false;
    header = ActivityHeader();
    time = String();
    cameraPosition = cameraAngles = Vector3D();
    playerDuty = nullptr;
    consists.clear();
    controlData.clear();
    document.reset();
}

// Clearing first means a failed parse leaves nothing of an earlier activity behind. True means the
// document parsed, not that it holds an activity; hasActivity tells that.
bool ActivityFile::load(Stream& stream) {
    clear();
    try {
        document.reset(XMLNode::fromStream(stream, false, 0, ""));
    } catch (const XMLError& error) {
        std::printf("XML Error %d reading act at line %d\n", error.code, error.line);
        std::fflush(stdout);
        return false;
    }
    read(*document);
    loaded = true;
    return true;
}

ActivityHeader ActivityFile::readHeader(FileStream* stream) {
    if (!stream) return ActivityHeader();
    try {
        // Owned locally, so the tree is freed on every way out, including the early return.
        std::unique_ptr<XMLNode> doc(XMLNode::fromStream(*stream, false, 0, ""));
        const XMLNode* activity = doc->getChild("activity", "*", true);
        if (!activity) return ActivityHeader();
        return ActivityHeader(activity->getAttribute("mappack"), activity->getAttribute("mapfile"),
                              activity->getAttribute("name"));
    } catch (const XMLError& error) {
        std::printf("XMLError in activity at line %d\n", error.line);
        std::fflush(stdout);
        return ActivityHeader();
    }
}

// Every part is optional. hasActivity and hasCamera tell a missing element from one whose
// attributes read as empty or 0.
void ActivityFile::read(const XMLNode& root) {
    if (const XMLNode* activity = root.getChild("activity", "*", true)) {
        hasActivity = true;
        header = ActivityHeader(activity->getAttribute("mappack"), activity->getAttribute("mapfile"),
                                activity->getAttribute("name"));
        time = activity->getAttribute("time");
    }
    // Points into the document, so it must not be used after the next load.
    playerDuty = root.getChild("playerduty", "*", true);
    if (const XMLNode* camera = root.getChild("camera", "*", true)) {
        hasCamera = true;
        cameraPosition = Vector3D(number(camera->getAttribute("px")), number(camera->getAttribute("py")),
                                  number(camera->getAttribute("pz")));
        cameraAngles = Vector3D(number(camera->getAttribute("rx")), number(camera->getAttribute("ry")),
                                number(camera->getAttribute("rz")));
    }
    for (const XMLNode* consist : root.getChildren("consist", "*", true)) consists.push_back(readConsist(*consist));
    for (const XMLNode* data : root.getChildren("controldata", "*", true))
        controlData.push_back(readControlData(*data));
}

ActivityConsist ActivityFile::readConsist(const XMLNode& element) {
    ActivityConsist consist;
    consist.start = element.getAttribute("start");
    consist.position = number(element.getAttribute("position"));
    for (const XMLNode* train : element.getChildren("train", "*", true)) consist.vehicles.push_back(readVehicle(*train));
    return consist;
}

// The two flags default differently: a vehicle is reversed only on exactly "true", but electric on
// anything except "false".
ActivityVehicle ActivityFile::readVehicle(const XMLNode& element) {
    ActivityVehicle v;
    v.pack = element.getAttribute("pack");
    v.file = element.getAttribute("file");
    // Kept to sixteen bits: 65537 would become 1.
    v.number = uint16_t(whole(element.getAttribute("number")));
    v.reversed = flag(element.getAttribute("reversed"));
    v.electric = element.getAttribute("electric") != "false";
    static const char* const firstPass[] = {"pantographs", "shoes", "doorsleft", "doorsright"};
    static const char* const secondPass[] = {"car", "cab"};
    // Two passes put pantographs, shoes and doors ahead of car and cab, whatever the document
    // order; within a pass that order is kept. Children cab, shoes, car give shoes, cab, car.
    for (const XMLNode* child : element.children)
        if (isState(*child, firstPass, 4)) v.states.push_back(readState(*child));
    for (const XMLNode* child : element.children)
        if (isState(*child, secondPass, 2)) v.states.push_back(readState(*child));
    return v;
}

ActivityControlData ActivityFile::readControlData(const XMLNode& element) {
    ActivityControlData data;
    // Read before the children because each sequence copies it. An unreadable id gives 0, the
    // first system.
    data.systemNumber = uint8_t(whole(element.getAttribute("id")));
    data.pack = element.getAttribute("pack");
    data.file = element.getAttribute("file");
    for (const XMLNode* child : element.children) {
        if (child->type != XMLNODE_ELEMENT) continue;
        const String& name = child->qualifiedName;
        ControlDataItem item;
        if (name == "pathbb") {
            item.kind = ControlDataItem::Route;
            item.from = child->getAttribute("start");
            item.to = child->getAttribute("end");
        } else if (name == "trainnumber") {
            item.kind = ControlDataItem::TrainNumber;
            item.oldCode = child->getAttribute("old");
            item.newCode = child->getAttribute("new");
            item.newCode2 = child->getAttribute("new2");
            item.timetable = child->getAttribute("timetable");
            item.timetable2 = child->getAttribute("timetable2");
        } else if (name == "command") {
            item.kind = ControlDataItem::Command;
            item.text = child->text;
        } else if (name == "sequence") {
            item.kind = ControlDataItem::Sequence;
            item.sequence = readSequence(*child, data.systemNumber);
        } else if (name == "train") {
            item.kind = ControlDataItem::Timetable;
            item.code = child->getAttribute("code");
            // Borrowed from the document, not copied; the item must not outlive it.
            item.element = child;
        } else if (name == "yard") {
            item.kind = ControlDataItem::Yard;
            item.element = child;
        } else if (name == "timetables") {
            item.kind = ControlDataItem::Timetables;
            item.element = child;
        } else {
            // Skips the push_back below; otherwise an unknown element would be added as a Command
            // with empty text, the default kind.
            continue;
        }
        data.items.push_back(std::move(item));
    }
    return data;
}

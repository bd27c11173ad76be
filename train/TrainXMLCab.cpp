// Cabs of a vehicle definition: the cab element, its cab file, levers,
// scroll signs, and the train-protection systems with their codes.
#include <initializer_list>
#include <memory>

#include "foundation/DataFiles.h"
#include "foundation/ScreenPoint.h"
#include "foundation/Vector2D.h"
#include "foundation/XMLNode.h"
#include "train/TrainXML.h"
#include "train/TrainXMLValues.h"

using namespace TrainXMLValues;

namespace {

// The index in this table is the slot number, which also selects the entry of a cab's soundFiles,
// so moving a name moves its file to another slot. The table needs exactly TRAINSOUND_CAB_COUNT
// names: a shorter one would compile but leave null pointers at the end for the lookup to compare
// with.
const char* const cabSoundNames[TRAINSOUND_CAB_COUNT] = {
    "TRAINSOUND_CAB_LEVER1",   "TRAINSOUND_CAB_LEVER2",      "TRAINSOUND_CAB_LEVER3",
    "TRAINSOUND_CAB_THROTTLE1", "TRAINSOUND_CAB_THROTTLE2",  "TRAINSOUND_CAB_BUTTONDOORS",
    "TRAINSOUND_CAB_ATPBUZZER", "TRAINSOUND_CAB_DOORCLOSE",  "TRAINSOUND_CAB_EMERGENCY",
    "TRAINSOUND_CAB_STATIONARY"};

// A sub-file named by the "pack" and "file" attributes of `reference`, parsed
// with texts kept as written; null when it cannot be opened. XMLError passes on.
XMLNode* openSubFile(const XMLNode& reference) {
    // The stream is held by a unique_ptr so that it is also closed when parsing throws. The
    // returned tree belongs to the caller.
    std::unique_ptr<FileStream> stream(openDataFile(reference.getAttribute("pack"), reference.getAttribute("file")));
    if (!stream) return nullptr;
    return XMLNode::fromStream(*stream, false, 0, String());
}

// Gives the place of the text in the list, counted from 1, and 0 for a text that is not in it,
// such as an empty one. With "side", "combined", "both" the text "both" gives 3. The order of each
// list therefore fixes the stored numbers; new names belong at the end.
uint8_t code(const String& text, std::initializer_list<const char*> names) {
    uint8_t value = 1;
    for (const char* name : names) {
        if (text == name) return value;
        ++value;
    }
    return 0;
}

}  // namespace

// A slot outside the table gives an empty text rather than null, so the result can be used as a
// string without a check.
const char* trainCabSoundName(int slot) {
    return slot >= 0 && slot < TRAINSOUND_CAB_COUNT ? cabSoundNames[slot] : "";
}

// The reverse of trainCabSoundName, with -1 for an unknown name. TrainXML::read uses it to tell
// cab sounds from misspelled ids.
int trainCabSoundSlot(const String& name) {
    for (int slot = 0; slot < TRAINSOUND_CAB_COUNT; ++slot)
        if (name == cabSoundNames[slot]) return slot;
    return -1;
}

// The direction, coupler, lights and train protection are always taken from the cab element
// itself. Everything after that is read from one source, either the cab file or this element, and
// the two are not merged.
TrainCabDef TrainXML::readCab(const XMLNode& element) {
    TrainCabDef cab;
    cab.dir = (int8_t)attrInt(element, "dir");
    const String& autoCoupler = element.getAttribute("autocoupler");
    // -1 marks an attribute that is not written, which keeps it apart from a written 0.
    cab.autoCoupler = autoCoupler.empty() ? -1 : (int8_t)toInt(autoCoupler);
    cab.headLight = (uint8_t)attrUInt(element, "headlight");
    cab.tailLight = (uint8_t)attrUInt(element, "taillight");

    if (const XMLNode* atp = findFirst(element, "atp")) {
        cab.atpDefault = (uint16_t)attrUInt(*atp, "default");
        for (const XMLNode* system : findAll(*atp, "system")) cab.atpSystems.push_back(readAtpSystem(*system));
        // The default is an index into the systems just read, so this has to follow the loop. With
        // two systems, 0 and 1 are valid and 2 falls back to 0; with none there is nothing to
        // check against.
        if (!cab.atpSystems.empty() && cab.atpDefault >= cab.atpSystems.size()) {
            report("[TrainXML] atp default %u names no system of the cab, using 0\n", (unsigned)cab.atpDefault);
            cab.atpDefault = 0;
        }
    }

    // The rest comes from the cab file when there is one.
    const XMLNode* source = &element;
    bool trim = true;
    // Declared at function level because source points into this tree until the cab has been read
    // completely.
    std::unique_ptr<XMLNode> cabFile;
    if (const XMLNode* reference = findFirst(element, "cabxml")) {
        cabFile.reset(openSubFile(*reference));
        // If the file cannot be opened, source and trim keep their values and the inline content
        // is used instead.
        if (cabFile) {
            source = cabFile.get();
            trim = false;
        }
    }

    if (const XMLNode* mesh = findFirst(*source, "mesh")) {
        cab.mesh = parsePackFileText(mesh->getAttribute("default"));
        cab.cabViewMesh = parsePackFileText(mesh->getAttribute("cabview"));
    }

    for (const XMLNode* leverElement : findAll(*source, "lever")) {
        uint32_t id = attrUInt(*leverElement, "id");
        TrainLeverDef lever = readLever(*leverElement);
        if (id >= trainCabLeverCount) {
            report("[TrainXML] lever id %u is not 0, 1 or 2, lever skipped\n", id);
            continue;
        }
        // Has to come before the check of the default: falling back to option 0 is only possible
        // when there is at least one option.
        if (lever.options.empty()) {
            report("[TrainXML] lever %u has no options, lever skipped\n", id);
            continue;
        }
        // Positions count from 0, so with four options a default of 4 is already out of range and
        // becomes 0.
        if (lever.defaultPosition >= lever.options.size()) {
            report("[TrainXML] lever %u: default %u is not one of its %u options, using 0\n", id,
                   lever.defaultPosition, (unsigned)lever.options.size());
            lever.defaultPosition = 0;
        }
        // A second lever with the same id replaces the first, but one skipped above leaves the
        // earlier lever in place.
        cab.levers[(uint8_t)id] = std::move(lever);
    }

    if (const XMLNode* doors = findFirst(*source, "doors")) {
        // A missing or unknown word gives 0 without a report. The numbers are local to each
        // attribute: 3 is "both" for close but "brake" for protect.
        cab.doorUnlock = code(doors->getAttribute("unlock"), {"side", "combined"});
        cab.doorOpen = code(doors->getAttribute("open"), {"side", "combined"});
        cab.doorClose = code(doors->getAttribute("close"), {"side", "combined", "both"});
        cab.doorProtect = code(doors->getAttribute("protect"), {"autolock", "notraction", "brake"});
        cab.doorSpeed = attrFloat(*doors, "speed");
        cab.doorCloseTime = attrFloat(*doors, "closetime");
    }

    if (const XMLNode* pantograph = findFirst(*source, "pantograph"))
        cab.pantographProtection = code(pantograph->getAttribute("protection"), {"unlocked", "anyraised"});

    if (const XMLNode* throttle = findFirst(*source, "throttle")) {
        cab.throttleCombined = attrFlag(*throttle, "combined") != 0;
        cab.throttleType = (uint8_t)attrUInt(*throttle, "type");
        cab.throttleMax = attrFloat(*throttle, "max");
        cab.throttleMin = attrFloat(*throttle, "min");
        cab.throttleSpeed = attrFloat(*throttle, "speed");
        cab.throttleDelay = attrFloat(*throttle, "delay");
        // The word "true" has two meanings here: it gives 1 for emergency but 2 for
        // emergencybutton, where "enable" is 1.
        cab.throttleEmergency = code(throttle->getAttribute("emergency"), {"true", "overhead"});
        cab.emergencyButton = code(throttle->getAttribute("emergencybutton"), {"enable", "true"});
        cab.throttleEmergencyDelay = attrFloat(*throttle, "emergencydelay");
        // Values are stored under their own id, not in file order, and a repeated id overwrites
        // the earlier value.
        for (const XMLNode* value : findAll(*throttle, "value"))
            cab.throttleValues[attrInt(*value, "id")] = attrFloat(*value, "value");
    }

    for (const XMLNode* sound : findAll(*source, "sound")) {
        // Unknown names are passed over silently. If a name occurs twice, the last file is the one
        // kept.
        int slot = trainCabSoundSlot(sound->getAttribute("id"));
        if (slot >= 0) cab.soundFiles[slot] = sound->getAttribute("file");
    }

    for (const XMLNode* sign : findAll(*source, "scrollsign")) {
        uint32_t id = attrUInt(*sign, "id");
        if (id >= trainCabScrollSignCount) {
            report("[TrainXML] scroll sign id %u is not 0, 1 or 2, sign skipped\n", id);
            continue;
        }
        cab.scrollSigns[id] = readScrollSign(*sign, trim);
    }
    return cab;
}

// The options keep their file order, since defaultPosition is an index into them. That index is
// not checked here; readCab does it once the options are known.
TrainLeverDef TrainXML::readLever(const XMLNode& element) {
    TrainLeverDef lever;
    lever.name = element.getAttribute("name");
    lever.defaultPosition = attrUInt(element, "default");
    for (const XMLNode* child : childElements(element))
        if (child->qualifiedName == "option") lever.options.push_back(readLeverOption(*child));
    return lever;
}

TrainLeverOptionDef TrainXML::readLeverOption(const XMLNode& element) {
    TrainLeverOptionDef option;
    option.name = element.getAttribute("name");
    option.aitype = (uint8_t)attrUInt(element, "aitype");
    // The numbers stand in the texts of child elements, not in attributes. A child that is missing
    // leaves the default of the option record, an unknown one is ignored, and of repeated ones the
    // last counts.
    for (const XMLNode* child : childElements(element)) {
        const String& name = child->qualifiedName;
        if (name == "dir") option.dir = (int8_t)toInt(child->text);
        else if (name == "power") option.power = toFloat(child->text);
        else if (name == "maxaccel") option.maxaccel = toFloat(child->text);
        else if (name == "maxspeed") option.maxspeed = toFloat(child->text);
    }
    return option;
}

TrainScrollSignDef TrainXML::readScrollSign(const XMLNode& element, bool trim) {
    TrainScrollSignDef sign;
    sign.function = code(element.getAttribute("func"), {"destination", "line", "trainnumber"});
    ScreenPoint grid = element.getAttribute("grid").toShortPair();
    sign.gridX = grid.x;
    sign.gridY = grid.y;
    // Only "x" gives 0; any other text, and also a missing attribute, gives 1.
    sign.order = element.getAttribute("order") == "x" ? 0 : 1;
    sign.integer = element.getAttribute("type") == "int";
    Vector2D size = element.getAttribute("size").toFloatPair();
    sign.sizeX = size.x;
    sign.sizeY = size.y;
    sign.coupler = attrFlag(element, "coupler") != 0;
    // Only the key of the texture is worked out here, from the pack and the path below /Textures/;
    // the image itself is not opened.
    sign.texture = hashPackFile(element.getAttribute("pack"), "/Textures/" + element.getAttribute("file"));
    // Maps each sign text to its id. Without trimming, spaces around a text are part of the key,
    // so a lookup has to use them as well. A text listed twice keeps the last id.
    for (const XMLNode* index : findAll(element, "index"))
        sign.indices[text(*index, trim)] = (float)attrUInt(*index, "id");
    return sign;
}

TrainAtpSystemDef TrainXML::readAtpSystem(const XMLNode& element) {
    TrainAtpSystemDef system;
    system.name = element.getAttribute("name");
    const String& type = element.getAttribute("type");
    if (type == "tracksignal") system.type = TRAINATP_TRACKSIGNAL;
    else if (type == "pointsignal") system.type = TRAINATP_POINTSIGNAL;
    else {
        report("[TrainXML] invalid atp system type (%s)\n", type.c_str());
        // The system is kept despite the report. Dropping it would shift the ones behind it and
        // make the cab's default index point to another system.
        system.type = TRAINATP_OTHER;
    }

    // Name and type come from the element in the cab; only the signals can come from a separate
    // file. If that file cannot be opened, the signals are looked for inside the element.
    const XMLNode* source = &element;
    std::unique_ptr<XMLNode> atpFile;
    if (const XMLNode* reference = findFirst(element, "atpxml")) {
        atpFile.reset(openSubFile(*reference));
        if (atpFile) source = atpFile.get();
    }

    const XMLNode* signals = findFirst(*source, "signals");
    // Without a signals element the system is returned with just its name and type, and with no
    // codes.
    if (!signals) return system;
    system.defaultnull = (int16_t)attrInt(*signals, "defaultnull");
    system.defaultstop = (int16_t)attrInt(*signals, "defaultstop");
    system.defaulterror = (int16_t)attrInt(*signals, "defaulterror");
    system.defaultpass = (int16_t)attrInt(*signals, "defaultpass");
    system.defaultreverse = (int16_t)attrInt(*signals, "defaultreverse");
    // These flags keep a written "0" apart from an attribute that is not there, which the number
    // alone need not show.
    system.hasDefaultpass = signals->getAttribute("defaultpass").empty() ? 0 : 1;
    system.hasDefaultreverse = signals->getAttribute("defaultreverse").empty() ? 0 : 1;
    for (const XMLNode* signal : findAll(*signals, "signal")) {
        TrainAtpCodeDef code = readAtpCode(*signal);
        system.codes.emplace(code.code, std::move(code));  // the first element of a code wins
    }
    return system;
}

// Reads one signal code. The flags record which optional parts were written, so a part whose
// limits are all 0 can still be told from a part that is absent. Check the flag before using the
// values of a part.
TrainAtpCodeDef TrainXML::readAtpCode(const XMLNode& element) {
    TrainAtpCodeDef code;
    code.code = (int16_t)attrInt(element, "code");
    code.name = element.getAttribute("name");
    code.speed = attrFloat(element, "speed");
    code.defaultspeed = attrFloat(element, "defaultspeed");
    code.stop = attrFlag(element, "stop");
    code.usepointdata = attrFlag(element, "usepointdata");
    // One attribute holds two numbers: the first is the delay, the second the rate.
    Vector2D curve = element.getAttribute("brakingcurve").toFloatPair();
    code.brakingCurveDelay = curve.x;
    code.brakingCurveRate = curve.y;
    const String& onnull = element.getAttribute("onnull");
    // A written "0" is a real value here: it sets the flag and stores 0, while an empty or missing
    // attribute leaves the flag unset.
    if (!onnull.empty()) {
        code.flags |= TRAINATP_ONNULL;
        code.onnull = (int16_t)toInt(onnull);
    }
    if (const XMLNode* e = findFirst(element, "autobrake")) {
        code.flags |= TRAINATP_AUTOBRAKE;
        code.autobrake.limit = attrFloat(*e, "limit");
        code.autobrake.target = attrFloat(*e, "target");
        code.autobrake.throttle = attrFloat(*e, "throttle");
        code.autobrake.braking = attrFloat(*e, "braking");
        code.autobrake.delay = attrFloat(*e, "delay");
    }
    if (const XMLNode* e = findFirst(element, "autostop")) {
        code.flags |= TRAINATP_AUTOSTOP;
        code.autostop.limit = attrFloat(*e, "limit");
        code.autostop.throttle = attrFloat(*e, "throttle");
        code.autostop.braking = attrFloat(*e, "braking");
        code.autostop.delay = attrFloat(*e, "delay");
    }
    if (const XMLNode* e = findFirst(element, "tractionblock")) {
        code.flags |= TRAINATP_TRACTIONBLOCK;
        code.tractionblock.limit = attrFloat(*e, "limit");
        code.tractionblock.delay = attrFloat(*e, "delay");
    }
    if (const XMLNode* e = findFirst(element, "buzzer")) {
        code.flags |= TRAINATP_BUZZER;
        code.buzzer.delay = attrFloat(*e, "delay");
        code.buzzer.time = attrFloat(*e, "time");
        code.buzzer.braking = attrFloat(*e, "braking");
        code.buzzer.repeat = attrFloat(*e, "repeat");
        // Only the exact word "yes" allows cancelling; texts such as "true" or "1" give 0.
        code.buzzer.cancel = e->getAttribute("cancel") == "yes" ? 1 : 0;
    }
    return code;
}

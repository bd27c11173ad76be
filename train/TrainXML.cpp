/*
 * Builds the definition record of a vehicle from its XML document. The constructor parses the
 * stream into a tree and hands it to read, which fills the lists of bogies, cars, cameras and
 * sounds and then the single-valued sections. The order matters: bogies come before cars, because
 * the joints of a car are checked against what has been read so far. Wrong ids and unknown type
 * names are reported and then skipped or replaced by a fixed value, so one bad entry does not stop
 * the rest. The tree is needed only while reading and is freed at the end of the try block.
 */
#include "train/TrainXML.h"

#include <memory>

#include "foundation/FileKeyName.h"
#include "foundation/ScreenPoint.h"
#include "foundation/XMLNode.h"
#include "train/TrainXMLValues.h"

using namespace TrainXMLValues;

// A key of 0 gives the report source an empty name. An XMLError thrown by one of the readers below
// read is caught here too, not just one from parsing the main document.
TrainXML::TrainXML(FileKey key_, Stream& stream, const String& baseURI) : key(key_) {
    ReportSource source(key ? fileKeyName(key) : String());
    try {
        std::unique_ptr<XMLNode> document(XMLNode::fromStream(stream, true, 0, baseURI));
        read(*document);
    } catch (const XMLError& error) {
        if (error.code == XMLERROR_PARSE)
            report("XML parse error at line %d, character %d!\n", error.line, error.column);
        else if (error.code == XMLERROR_DOCUMENTNOTFOUND)
            report("XMLERROR_DOCUMENTNOTFOUND!\n");
    }
}

// Runs once on a fresh record: the lists are appended to and not cleared first.
void TrainXML::read(const XMLNode& document) {
    readRoot(document);
    for (const XMLNode* element : findAll(document, "bogie")) bogies.push_back(readBogie(*element));
    for (const XMLNode* element : findAll(document, "car")) {
        TrainCarDef car = readCar(*element);
        // Must run before the car is appended. Until then cars holds only the earlier ones, so a
        // car cannot be joined to itself or to a later one, and cars.size() is its own index.
        checkJoints(car);
        cars.push_back(std::move(car));
    }
    for (const XMLNode* element : findAll(document, "camera")) {
        uint32_t id = attrUInt(*element, "id");
        // Ids count from 1 while slots count from 0, so ids 1 to 7 fill slots 0 to 6. Id 0 must be
        // refused, because id - 1 would wrap around in unsigned arithmetic.
        if (id < 1 || id > trainCameraCount) {
            report("[TrainXML] camera id %s out of range 1 to %u, camera skipped\n",
                   element->getAttribute("id").c_str(), trainCameraCount);
            continue;
        }
        // If an id occurs twice, the later camera replaces the earlier one.
        cameras[id - 1] = readCamera(*element);
    }
    for (const XMLNode* element : findAll(document, "sound")) {
        const String& id = element->getAttribute("id");
        // A negative code means that the name is not one of the vehicle's own sounds. The cab
        // names are then tried only to decide whether a report is due; the entry is skipped either
        // way.
        if (trainSoundCode(id) < 0) {
            // Sounds of a cab written inline are the cab's; anything else is a wrong id.
            if (trainCabSoundSlot(id) < 0) report("[TrainXML] unknown sound id (%s), sound skipped\n", id.c_str());
            continue;
        }
        // File order is kept and repeated ids stay in the list. TrainWheel::playSound relies on
        // the index and takes the first entry of an id.
        sounds.push_back(readSound(*element));
    }
    // These flags only say that such an element occurs in the document; how many there are or
    // where they belong does not matter here.
    hasDoors = findFirst(document, "door") ? 1 : 0;
    hasPantographs = findFirst(document, "pantograph") ? 1 : 0;
    readVehicle(document);
    readPower(document);
    readEngine(document);
    readAir(document);
    readBraking(document);
}

void TrainXML::readRoot(const XMLNode& document) {
    const XMLNode* root = rootElement(document);
    // Without a root element the names stay empty and the icon size stays 0 by 0.
    if (!root) return;
    name = root->getAttribute("name");
    icon = root->getAttribute("icon");
    stopMarker = root->getAttribute("stopmarker");
    ScreenPoint size = root->getAttribute("iconsize").toShortPair();
    iconSize[0] = size.x;
    iconSize[1] = size.y;
}

// A joint must name an existing bogie, or a car body read before this one.
void TrainXML::checkJoints(TrainCarDef& car) const {
    // The type is held by reference so that the loop can change the car itself; the id is a copy,
    // used only for the check and the report.
    struct Joint {
        uint32_t& type;
        uint16_t id;
        int number;
    } joints[2] = {{car.joint1Type, car.joint1Id, 1}, {car.joint2Type, car.joint2Id, 2}};
    for (Joint& joint : joints) {
        bool valid = true;
        // Ids are indices from 0: with two bogies, 0 and 1 are valid and 2 is not. Types other
        // than bogie, car start and car end pass unchecked.
        if (joint.type == TRAINJOINT_BOGIE) valid = joint.id < bogies.size();
        else if (joint.type == TRAINJOINT_CARSTART || joint.type == TRAINJOINT_CAREND) valid = joint.id < cars.size();
        if (valid) continue;
        report("[TrainXML] car %u: joint%d names no %s %u, joint not carried\n", (unsigned)cars.size(), joint.number,
               joint.type == TRAINJOINT_BOGIE ? "bogie" : "earlier car", (unsigned)joint.id);
        // Only the type is cleared. The id keeps its old value, so it has a meaning only while the
        // type is not TRAINJOINT_NONE.
        joint.type = TRAINJOINT_NONE;
    }
}

// A missing element is reported and leaves its values at the 0 they were declared with. Friction
// and resistance are looked up inside the vehicle element, so without it they are not read either
// and get no report of their own.
void TrainXML::readVehicle(const XMLNode& document) {
    const XMLNode* vehicle = findFirst(document, "vehicle");
    if (!vehicle) {
        report("[TrainXML] missing <vehicle> element!\n");
        return;
    }
    weight = attrFloat(*vehicle, "weight");
    maxLoad = attrFloat(*vehicle, "maxload");
    length = attrFloat(*vehicle, "length");
    if (const XMLNode* friction = findFirst(*vehicle, "friction")) {
        frictionStatic = attrFloat(*friction, "static");
        frictionDynamic = attrFloat(*friction, "dynamic");
        frictionRain = attrFloat(*friction, "rain");
        frictionSnow = attrFloat(*friction, "snow");
        frictionSand = attrFloat(*friction, "sand");
    } else {
        report("[TrainXML] missing <friction> element!\n");
    }
    if (const XMLNode* resistance = findFirst(*vehicle, "resistance")) {
        resistanceRoll = attrFloat(*resistance, "roll");
        resistanceAirFront = attrFloat(*resistance, "airfront");
        resistanceAirBack = attrFloat(*resistance, "airback");
        resistanceSurfaceFront = attrFloat(*resistance, "surfacefront");
        resistanceSurfaceBack = attrFloat(*resistance, "surfaceback");
    } else {
        report("[TrainXML] missing <resistance> element!\n");
    }
}

void TrainXML::readPower(const XMLNode& document) {
    for (const XMLNode* element : findAll(document, "power")) {
        TrainPowerDef power;
        power.voltageMin = attrFloat(*element, "voltagemin");
        power.voltageMax = attrFloat(*element, "voltagemax");
        power.power = attrFloat(*element, "power");
        const String& mask = element->getAttribute("pantograhps");
        power.pantographs = mask == "all" ? 0xFF : (uint8_t)toHex(mask);
        power.shoes = attrFlag(*element, "shoes");
        const String& type = element->getAttribute("type");
        if (type == "electric") power.type = TRAINPOWER_ELECTRIC;
        else if (type == "dieselelectric") power.type = TRAINPOWER_DIESELELECTRIC;
        else if (type == "diesel") power.type = TRAINPOWER_DIESEL;
        else {
            // The supply is kept as electric after the report, so it also counts for
            // hasElectricPower below.
            report("[TrainXML] invalid power type (%s)\n", type.c_str());
            power.type = TRAINPOWER_ELECTRIC;
        }
        powerSupplies.push_back(power);
        // One supply that is not pure diesel is enough, and diesel-electric counts as electric. A
        // later diesel supply does not clear the flag.
        if (power.type != TRAINPOWER_DIESEL) hasElectricPower = 1;
    }
}

void TrainXML::readEngine(const XMLNode& document) {
    const XMLNode* engine = findFirst(document, "engine");
    if (!engine) {
        engineType = TRAINENGINE_NONE;
        return;
    }
    enginePower = attrFloat(*engine, "power");
    engineTimer = attrFloat(*engine, "timer");
    engineMaxAccel = attrFloat(*engine, "maxaccel");
    const String& type = engine->getAttribute("type");
    if (type == "electric") engineType = TRAINENGINE_ELECTRIC;
    else if (type == "diesel") engineType = TRAINENGINE_DIESEL;
    else {
        report("[TrainXML] invalid engine type (%s)\n", type.c_str());
        engineType = TRAINENGINE_NONE;
    }
    // Says that the element is there, not that its type is known: an invalid type still ends with
    // hasEngine 1 and TRAINENGINE_NONE.
    hasEngine = 1;
}

void TrainXML::readAir(const XMLNode& document) {
    // Everything is set to 0 first, so a missing air element, or a missing part of it, reads as 0.
    // Unlike the friction and resistance elements, these are optional and their absence is not
    // reported.
    brakeReservoirVolume = brakeReservoirSpeed = brakeCylinderVolume = brakeCylinderPressure = 0;
    brakePipeVolume = brakePipeSpeed = brakePipePressure = 0;
    mainReservoirVolume = mainReservoirPressureMin = mainReservoirPressureMax = mainReservoirSpeed = 0;
    compressorSpeed = 0;
    const XMLNode* air = findFirst(document, "air");
    if (!air) return;
    if (const XMLNode* e = findFirst(*air, "brakereservoir")) {
        brakeReservoirVolume = attrFloat(*e, "volume");
        brakeReservoirSpeed = attrFloat(*e, "speed");
    }
    if (const XMLNode* e = findFirst(*air, "brakecylinder")) {
        brakeCylinderVolume = attrFloat(*e, "volume");
        brakeCylinderPressure = attrFloat(*e, "pressure");
    }
    if (const XMLNode* e = findFirst(*air, "brakepipe")) {
        brakePipeVolume = attrFloat(*e, "volume");
        brakePipeSpeed = attrFloat(*e, "speed");
        brakePipePressure = attrFloat(*e, "pressure");
    }
    if (const XMLNode* e = findFirst(*air, "mainreservoir")) {
        mainReservoirVolume = attrFloat(*e, "volume");
        mainReservoirPressureMin = attrFloat(*e, "pressuremin");
        mainReservoirPressureMax = attrFloat(*e, "pressuremax");
        mainReservoirSpeed = attrFloat(*e, "speed");
    }
    if (const XMLNode* e = findFirst(*air, "compressor")) compressorSpeed = attrFloat(*e, "speed");
}

namespace {

// An empty text is a valid way to say no braking and stays silent; an unknown word gives the same
// result but is reported. The second argument only names the attribute in that report.
uint32_t brakingType(const String& text, const char* which) {
    if (text == "") return TRAINBRAKING_NONE;
    if (text == "dynamic") return TRAINBRAKING_DYNAMIC;
    if (text == "air") return TRAINBRAKING_AIR;
    if (text == "blended") return TRAINBRAKING_BLENDED;
    report("[TrainXML] invalid %s braking type (%s)\n", which, text.c_str());
    return TRAINBRAKING_NONE;
}

}  // namespace

void TrainXML::readBraking(const XMLNode& document) {
    const XMLNode* braking = findFirst(document, "braking");
    // Set before the early return, so a vehicle without a braking element has neither braking type
    // and hasBraking stays 0.
    primaryBraking = secondaryBraking = TRAINBRAKING_NONE;
    airBrakeType = TRAINAIRBRAKE_NONE;
    trackBrakeForce = 0;
    if (!braking) return;
    primaryBraking = brakingType(braking->getAttribute("primary"), "primary");
    secondaryBraking = brakingType(braking->getAttribute("secondary"), "secondary");
    blendSpeed = attrFloat(*braking, "blendspeed");
    blendDecel = attrFloat(*braking, "blenddecel");

    airBrakeForce = airBrakeTimer = airBrakeMaxForce = airBrakeStopForce = airBrakeStopSpeed = 0;
    if (const XMLNode* air = findFirst(*braking, "airbrake")) {
        airBrakeForce = attrFloat(*air, "force");
        airBrakeTimer = attrFloat(*air, "timer");
        airBrakeMaxForce = attrFloat(*air, "maxforce");
        airBrakeStopForce = attrFloat(*air, "stopforce");
        airBrakeStopSpeed = attrFloat(*air, "stopspeed");
        // An unknown type is reported and leaves TRAINAIRBRAKE_NONE from above, while the forces
        // and times already read are kept.
        const String& type = air->getAttribute("type");
        if (type == "electric") airBrakeType = TRAINAIRBRAKE_ELECTRIC;
        else if (type == "pipe") airBrakeType = TRAINAIRBRAKE_PIPE;
        else report("[TrainXML] invalid air brake type (%s)\n", type.c_str());
    }
    dynBrakePower = dynBrakeTimer = dynBrakeMaxForce = dynBrakeMaxDecel = 0;
    if (const XMLNode* dyn = findFirst(*braking, "dynbrake")) {
        dynBrakePower = attrFloat(*dyn, "power");
        dynBrakeTimer = attrFloat(*dyn, "timer");
        dynBrakeMaxForce = attrFloat(*dyn, "maxforce");
        dynBrakeMaxDecel = attrFloat(*dyn, "maxdecel");
    }
    trackBrakeTimer = 0;
    if (const XMLNode* track = findFirst(*braking, "trackbrake")) {
        trackBrakeForce = attrFloat(*track, "force");
        trackBrakeTimer = attrFloat(*track, "timer");
    }
    // Reached whenever the element exists, even if both braking types came out as none.
    hasBraking = 1;
}

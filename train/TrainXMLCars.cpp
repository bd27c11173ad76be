// Running gear and car bodies of a vehicle definition.
#include <cstring>
#include <memory>

#include "foundation/DataFiles.h"
#include "foundation/Vector2D.h"
#include "foundation/XMLNode.h"
#include "train/TrainXML.h"
#include "train/TrainXMLValues.h"

using namespace TrainXMLValues;

namespace {

// Texts of the main definition file are trimmed.
FileKey meshText(const XMLNode& element) { return parsePackFileText(text(element, true)); }

}  // namespace

// Starts the chain for the running gear: each wheel child goes through readWheel, which in turn
// hands its shoe children to readShoe. Wheels are appended in document order, while a repeated
// position or mesh replaces the earlier one.
TrainBogieDef TrainXML::readBogie(const XMLNode& element) {
    TrainBogieDef bogie;
    bogie.name = element.getAttribute("name");
    bogie.reversed = attrFlag(element, "reversed");
    bogie.powered = attrFlag(element, "powered");
    const String& shoe = element.getAttribute("thirdrailshoe");
    // The match is exact and case-sensitive; any other text keeps the TrainBogieDef default.
    if (shoe == "left") bogie.thirdRailShoe = TRAINTHIRDRAIL_LEFT;
    else if (shoe == "right") bogie.thirdRailShoe = TRAINTHIRDRAIL_RIGHT;
    else if (shoe == "both") bogie.thirdRailShoe = TRAINTHIRDRAIL_BOTH;
    for (const XMLNode* child : childElements(element)) {
        if (child->qualifiedName == "position") bogie.position = attrVector(*child, "x", "y", "z");
        else if (child->qualifiedName == "mesh") bogie.mesh = meshText(*child);
        else if (child->qualifiedName == "wheel") bogie.wheels.push_back(readWheel(*child));
    }
    return bogie;
}

TrainWheelDef TrainXML::readWheel(const XMLNode& element) {
    TrainWheelDef wheel;
    wheel.name = element.getAttribute("name");
    // Signed, so negative values are allowed, but only -128 to 127 fits the 8-bit field.
    wheel.trackMagnet = (int8_t)attrInt(element, "trackmagnet");
    for (const XMLNode* child : childElements(element)) {
        if (child->qualifiedName == "position") wheel.position = attrVector(*child, "x", "y", "z");
        else if (child->qualifiedName == "rotation") wheel.rotation = toAngles(attrVector(*child, "x", "y", "z"));
        else if (child->qualifiedName == "mesh") wheel.mesh = meshText(*child);
        else if (child->qualifiedName == "shoe") wheel.shoes.push_back(readShoe(*child));
    }
    return wheel;
}

// Side and type change only for a known word; otherwise the TrainShoeDef defaults stay.
TrainShoeDef TrainXML::readShoe(const XMLNode& element) {
    TrainShoeDef shoe;
    const String& side = element.getAttribute("side");
    // The side is stored as a sign, -1 for left and 1 for right.
    if (side == "left") shoe.side = -1;
    else if (side == "right") shoe.side = 1;
    const String& type = element.getAttribute("type");
    if (type == "posy") shoe.type = TRAINSHOE_POSY;
    else if (type == "posx") shoe.type = TRAINSHOE_POSX;
    // All three positions of the shoe are angles, written in degrees and kept in radians: 90
    // becomes about 1.5708.
    shoe.down = attrAngle(element, "down");
    shoe.upRail = attrAngle(element, "uprail");
    shoe.upFree = attrAngle(element, "upfree");
    for (const XMLNode* child : childElements(element)) {
        if (child->qualifiedName == "position") shoe.position = attrVector(*child, "x", "y", "z");
        else if (child->qualifiedName == "rotation") shoe.rotation = toAngles(attrVector(*child, "x", "y", "z"));
        else if (child->qualifiedName == "mesh") shoe.mesh = meshText(*child);
    }
    return shoe;
}

namespace {

// An unknown or empty type is not reported; it becomes TRAINJOINT_NONE.
uint32_t jointType(const String& text) {
    if (text == "bogie") return TRAINJOINT_BOGIE;
    if (text == "carstart") return TRAINJOINT_CARSTART;
    if (text == "carend") return TRAINJOINT_CAREND;
    return TRAINJOINT_NONE;
}

}  // namespace

// Meshes can come from three places, and their order in the list is fixed: the mesh attribute,
// then the meshin attribute, then the mesh children in document order.
TrainCarDef TrainXML::readCar(const XMLNode& element) {
    TrainCarDef car;
    const String& outside = element.getAttribute("mesh");
    // Without this test a car with no mesh attribute would get an entry with file key 0, since
    // parsePackFileText returns 0 for text without a slash.
    if (!outside.empty()) {
        TrainCarMeshDef mesh;
        mesh.mesh = parsePackFileText(outside);
        car.meshes.push_back(mesh);
    }
    const String& inside = element.getAttribute("meshin");
    if (!inside.empty()) {
        TrainCarMeshDef mesh;
        // Only this flag tells the two attribute meshes apart once they are in the same list.
        mesh.inside = 1;
        mesh.mesh = parsePackFileText(inside);
        car.meshes.push_back(mesh);
    }
    car.reversed = attrFlag(element, "reversed");
    car.name = element.getAttribute("name");
    car.start = attrFloat(element, "start");
    car.end = attrFloat(element, "end");
    // Names are compared as written, prefix included, and elements with other names are ignored.
    // Joints overwrite their single slot when repeated, while the other kinds are appended to
    // lists.
    for (const XMLNode* child : childElements(element)) {
        const String& name = child->qualifiedName;
        if (name == "mesh") car.meshes.push_back(readCarMesh(*child));
        else if (name == "joint1") {
            car.joint1Type = jointType(child->getAttribute("type"));
            car.joint1Id = (uint16_t)attrUInt(*child, "id");
        } else if (name == "joint2") {
            car.joint2Type = jointType(child->getAttribute("type"));
            car.joint2Id = (uint16_t)attrUInt(*child, "id");
        } else if (name == "coupler") {
            // The coupler is read completely, its sub-file included, before its id is checked. The
            // id is unsigned, so "-1" arrives as 4294967295 and is skipped too, while a text
            // without a number reads as 0 and is accepted.
            TrainCouplerDef coupler = readCoupler(*child);
            // A vehicle has two coupler slots, one per end.
            if (coupler.id > 1) report("[TrainXML] coupler id %u is not a vehicle end (0 or 1), coupler skipped\n",
                                       coupler.id);
            else car.couplers.push_back(std::move(coupler));
        } else if (name == "pantograph") car.pantographs.push_back(readPantograph(*child));
        else if (name == "cab") car.cabs.push_back(readCab(*child));
        else if (name == "door") car.doors.push_back(readDoor(*child));
        else if (name == "light") car.lights.push_back(readLight(*child));
    }
    return car;
}

// Accepts two spellings of a mesh element: the file as the element's text, or the file in a mesh
// attribute with further attributes beside it.
TrainCarMeshDef TrainXML::readCarMesh(const XMLNode& element) {
    TrainCarMeshDef mesh;
    const String& file = element.getAttribute("mesh");
    // In the text form, type, position and rotation are not looked at, so the mesh keeps the
    // default inside flag and transform.
    if (file.empty()) {
        mesh.mesh = meshText(element);
        return mesh;
    }
    mesh.inside = element.getAttribute("type") == "inside" ? 1 : 0;
    mesh.mesh = parsePackFileText(file);
    const String& position = element.getAttribute("position");
    const String& rotation = element.getAttribute("rotation");
    // One of the two attributes is enough to set hasTransform, and the other is then converted
    // from its empty text. With neither, the flag keeps its default, so a mesh without placement
    // can be told from one placed at zero.
    if (!position.empty() || !rotation.empty()) {
        mesh.hasTransform = 1;
        mesh.position = position.toVector3D();
        mesh.rotation = toAngles(rotation.toVector3D());
    }
    return mesh;
}

namespace {

// Manual is the fallback for every other text, the empty one included.
uint32_t couplerMode(const String& text) {
    if (text == "auto") return TRAINCOUPLER_AUTO;
    if (text == "semi") return TRAINCOUPLER_SEMI;
    return TRAINCOUPLER_MANUAL;
}

// Each word is searched for anywhere in the text, so order and separators do not matter:
// "doors,brakes" and "brakes doors" both give TRAINCOUPLER_DOORS | TRAINCOUPLER_BRAKES. A new word
// must not contain an existing one, or it would set both bits.
uint32_t couplerSignals(const String& text) {
    static const struct {
        const char* word;
        uint32_t bit;
    } words[] = {{"shoes", TRAINCOUPLER_SHOES},
                 {"pantographs", TRAINCOUPLER_PANTOGRAPHS},
                 {"doors", TRAINCOUPLER_DOORS},
                 {"power", TRAINCOUPLER_POWER},
                 {"brakes", TRAINCOUPLER_BRAKES}};
    uint32_t bits = 0;
    for (const auto& w : words)
        if (std::strstr(text.data, w.word)) bits |= w.bit;
    return bits;
}

}  // namespace

// Id, position and rotation always come from the vehicle's own element, because they belong to
// this end of this vehicle. Forces, distance, meshes and the mechanic and electric parts may be
// shared through a sub-file.
TrainCouplerDef TrainXML::readCoupler(const XMLNode& main) {
    TrainCouplerDef coupler;
    coupler.id = attrUInt(main, "id");
    // findFirst looks at any depth and takes the first match, unlike the loops over direct
    // children elsewhere, where the last one wins.
    if (const XMLNode* position = findFirst(main, "position")) coupler.position = attrVector(*position, "x", "y", "z");
    if (const XMLNode* rotation = findFirst(main, "rotation"))
        coupler.rotation = toAngles(attrVector(*rotation, "x", "y", "z"));

    // The rest may come from a sub-file, whose texts are kept as written.
    const XMLNode* element = &main;
    // Goes together with element: both change only when the sub-file supplies a coupler.
    bool trim = true;
    // Owns the tree that element may point into, so it must stay alive until the last read below.
    std::unique_ptr<XMLNode> subDocument;
    const String& file = main.getAttribute("file");
    if (!file.empty()) {
        std::unique_ptr<FileStream> stream(openDataFile(main.getAttribute("pack"), file));
        // If the file does not open or holds no coupler element, element still points to main, and
        // the values written there are used without a message.
        if (stream) {
            subDocument.reset(XMLNode::fromStream(*stream, false, 0, String()));
            stream.reset();
            // The coupler may sit at any depth of the sub-file, so it need not be the root
            // element.
            if (const XMLNode* found = findFirst(*subDocument, "coupler")) {
                element = found;
                trim = false;
            }
        }
    }

    coupler.minForce = attrFloat(*element, "minforce");
    coupler.maxForce = attrFloat(*element, "maxforce");
    coupler.distance = attrFloat(*element, "distance");
    for (const XMLNode* child : childElements(*element)) {
        const String& name = child->qualifiedName;
        if (name == "meshClosed") coupler.meshClosed = parsePackFileText(text(*child, trim));
        else if (name == "meshOpen") coupler.meshOpen = parsePackFileText(text(*child, trim));
        else if (name == "mechanic") {
            // Types are kept as hashes only. The compatible set below uses the same function, so a
            // coupler's electricType can be looked up in it directly.
            coupler.mechanicType = hashTypeName(child->getAttribute("type"));
            coupler.mechanicMode = couplerMode(child->getAttribute("mode"));
        } else if (name == "electric") {
            coupler.electricType = hashTypeName(child->getAttribute("type"));
            coupler.detectType = attrFlag(*child, "detecttype");
            coupler.electricMode = couplerMode(child->getAttribute("mode"));
            // The hash covers every character, so a name must be spelled alike in type and
            // compatible, upper and lower case included.
            for (const String& piece : child->getAttribute("compatible").split(','))
                coupler.compatible.insert(hashTypeName(piece));
            coupler.signals = couplerSignals(child->getAttribute("signals"));
            const String& atp = child->getAttribute("atp");
            // A 16-bit mask written in hexadecimal: "1F" gives 0x001F. The word "all" needs its
            // own case, since toHex would read its "a" as a digit, stop at the "l" and give
            // 0x000A.
            coupler.atp = atp == "all" ? 0xFFFF : (uint16_t)toHex(atp);
        }
    }
    return coupler;
}

// Position, rotation and range are each a single attribute holding several numbers, not one
// attribute per axis. The rotation is stored as read, with no degree conversion here.
TrainPantographDef TrainXML::readPantograph(const XMLNode& element) {
    TrainPantographDef pantograph;
    pantograph.bogie = (uint8_t)attrUInt(element, "bogie");
    pantograph.wheel = (uint8_t)attrUInt(element, "wheel");
    pantograph.position = element.getAttribute("position").toVector3D();
    pantograph.rotation = element.getAttribute("rotation").toVector3D();
    Vector2D range = element.getAttribute("range").toFloatPair();
    pantograph.range[0] = range.x;
    pantograph.range[1] = range.y;
    pantograph.speed = attrFloat(element, "speed");
    for (const XMLNode* child : childElements(element)) {
        const String& name = child->qualifiedName;
        if (name == "meshbottom") {
            pantograph.meshBottom = meshText(*child);
            // The size belongs to the same element as the mesh, so the two are read together for
            // each arm part; the broken mesh has no size.
            pantograph.bottomSize = attrFloat(*child, "size");
        } else if (name == "meshmiddle") {
            pantograph.meshMiddle = meshText(*child);
            pantograph.middleSize = attrFloat(*child, "size");
        } else if (name == "meshtop") {
            pantograph.meshTop = meshText(*child);
            pantograph.topSize = attrFloat(*child, "size");
        } else if (name == "meshbroken") {
            pantograph.meshBroken = meshText(*child);
        }
    }
    return pantograph;
}

TrainDoorDef TrainXML::readDoor(const XMLNode& element) {
    TrainDoorDef door;
    door.name = element.getAttribute("name");
    // Both meshes are optional: empty text gives key 0, which stands for no file.
    door.mesh = parsePackFileText(element.getAttribute("mesh"));
    door.meshIn = parsePackFileText(element.getAttribute("meshin"));
    // Right is the default: only exactly "left" gives 0, and a door without a side counts as
    // right.
    door.right = element.getAttribute("side") == "left" ? 0 : 1;
    for (const XMLNode* child : childElements(element)) {
        if (child->qualifiedName == "position") door.position = attrVector(*child, "x", "y", "z");
        else if (child->qualifiedName == "rotation") door.rotation = toAngles(attrVector(*child, "x", "y", "z"));
    }
    return door;
}

// These fields are numbers, not flags: "1" is stored as 1, while the "true" that attrFlag expects
// would be read as 0.
TrainLightDef TrainXML::readLight(const XMLNode& element) {
    TrainLightDef light;
    light.id = (uint8_t)attrUInt(element, "id");
    light.tail = (uint8_t)attrUInt(element, "tail");
    light.head = (uint8_t)attrUInt(element, "head");
    light.braking = (uint8_t)attrUInt(element, "braking");
    light.alarm = (uint8_t)attrUInt(element, "alarm");
    light.turnLeft = (uint8_t)attrUInt(element, "turnleft");
    light.turnRight = (uint8_t)attrUInt(element, "turnright");
    return light;
}

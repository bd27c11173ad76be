// Cameras and sounds of a vehicle definition.
#include "foundation/XMLNode.h"
#include "train/TrainXML.h"
#include "train/TrainXMLValues.h"

using namespace TrainXMLValues;

namespace {

// Indexed by sound code, so the order must follow the TRAINSOUND_ constants exactly. Too few
// entries would still compile and leave null pointers at the end.
const char* const soundNames[TRAINSOUND_COUNT] = {
    "TRAINSOUND_ENGINE1A",       "TRAINSOUND_ENGINE1B",      "TRAINSOUND_ENGINE1C",     "TRAINSOUND_ENGINE2A",
    "TRAINSOUND_ENGINE2B",       "TRAINSOUND_ENGINE2C",      "TRAINSOUND_EMGBRAKE",     "TRAINSOUND_WHEELFLAT",
    "TRAINSOUND_WHEELCURVE",     "TRAINSOUND_STATIONARY",    "TRAINSOUND_HORN1",        "TRAINSOUND_HORN2",
    "TRAINSOUND_COUPLE",         "TRAINSOUND_DECOUPLE",      "TRAINSOUND_JOINT",        "TRAINSOUND_JUNCTIONPOINT",
    "TRAINSOUND_JUNCTIONFROG",   "TRAINSOUND_DOORALERT",     "TRAINSOUND_DOOROPEN",     "TRAINSOUND_DOORCLOSE",
    "TRAINSOUND_COMPRESSORSTART", "TRAINSOUND_COMPRESSOR",   "TRAINSOUND_COMPRESSOREND", "TRAINSOUND_AIRBRAKERELEASE",
    "TRAINSOUND_PANTORAISE",     "TRAINSOUND_PANTOLOWERFULL", "TRAINSOUND_PANTOLOWERPART", "TRAINSOUND_PANTOMOVE",
    "TRAINSOUND_PANTOLOCK"};

}  // namespace

// A code outside the table, such as the -1 that trainSoundCode returns for an unknown name, gives
// an empty string rather than null.
const char* trainSoundName(int code) { return code >= 0 && code < TRAINSOUND_COUNT ? soundNames[code] : ""; }

int trainSoundCode(const String& name) {
    for (int code = 0; code < TRAINSOUND_COUNT; ++code)
        if (name == soundNames[code]) return code;
    return -1;
}

// Attributes are read first, then the direct children. If a position or look element is repeated,
// the last one wins.
TrainCameraDef TrainXML::readCamera(const XMLNode& element) {
    TrainCameraDef camera;
    camera.defined = 1;
    camera.name = element.getAttribute("name");
    camera.car = (uint8_t)attrUInt(element, "car");
    // The guard keeps the TrainCameraDef default when the text is empty; attrUInt alone would turn
    // it into 0, which could not be told from a written 0.
    if (!element.getAttribute("cab").empty()) camera.cab = (uint8_t)attrUInt(element, "cab");
    if (!element.getAttribute("bogie").empty()) camera.bogie = (uint8_t)attrUInt(element, "bogie");
    camera.cabview = attrFlag(element, "cabview");
    const String& type = element.getAttribute("type");
    // Any other word leaves the default type in place.
    if (type == "fixed") camera.type = TRAINCAMERA_FIXED;
    else if (type == "zoom") camera.type = TRAINCAMERA_ZOOM;
    for (const XMLNode* child : childElements(element)) {
        if (child->qualifiedName == "position") {
            camera.position = attrVector(*child, "px", "py", "pz");
            // The file gives degrees and the definition holds radians, so 180 is stored as about
            // 3.14159.
            camera.rotation = toAngles(attrVector(*child, "rx", "ry", "rz"));
        } else if (child->qualifiedName == "look") {
            camera.lookMinX = attrAngle(*child, "xmin");
            camera.lookMinY = attrAngle(*child, "ymin");
            camera.lookMaxX = attrAngle(*child, "xmax");
            camera.lookMaxY = attrAngle(*child, "ymax");
        }
    }
    return camera;
}

TrainSoundDef TrainXML::readSound(const XMLNode& element) {
    TrainSoundDef sound;
    // An unknown id does not drop the sound: the definition is returned with id -1, so users of it
    // must check the id before indexing by it.
    sound.id = (int16_t)trainSoundCode(element.getAttribute("id"));
    sound.pack = element.getAttribute("pack");
    sound.file = element.getAttribute("file");
    sound.speed = attrFloat(element, "speed");
    sound.min = attrFloat(element, "min");
    sound.max = attrFloat(element, "max");
    sound.range = attrFloat(element, "range");
    return sound;
}

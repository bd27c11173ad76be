#pragma once
// The contents of an activity file (an XML document in "Activities/" of a
// pack): the map, the start clock, the camera, the consists, the
// traffic-control data and the elements that the screens read themselves.
// The file keeps the document; the element pointers live as long as it.
#include <cstdint>
#include <memory>
#include <vector>

#include "activity/ActivityConsist.h"
#include "activity/ActivityControlData.h"
#include "activity/ActivityHeader.h"
#include "foundation/String.h"
#include "foundation/Vector3D.h"

class Stream;
class FileStream;
class XMLNode;

class ActivityFile {
public:
    ActivityFile();
    ~ActivityFile();
    ActivityFile(const ActivityFile&) = delete;
    ActivityFile& operator=(const ActivityFile&) = delete;

    // Parses the activity. A document that is not well-formed prints
    // "XML Error %d reading act at line %d" and leaves the file empty (false).
    bool load(Stream& stream);
    // The header only. No "activity" element gives valid 0; a broken document
    // also prints "XMLError in activity at line %d". The caller deletes the stream.
    static ActivityHeader readHeader(FileStream* stream);

    bool loaded = false;
    bool hasActivity = false;   // an "activity" element was found
    ActivityHeader header;      // its "mappack", "mapfile" and "name"
    String time;                // its "time", "HH:MM:SS"; empty when missing
    bool hasCamera = false;
    Vector3D cameraPosition;    // metres
    Vector3D cameraAngles;      // pitch, heading, roll in radians
    const XMLNode* playerDuty = nullptr;  // the "playerduty" element; null when none
    std::vector<ActivityConsist> consists;
    std::vector<ActivityControlData> controlData;

    // Readings of the format, shared with the screens' readers.
    static bool flag(const String& text);        // exactly "true"
    static uint32_t whole(const String& text);   // decimal, unsigned; 0 when unreadable
    static float number(const String& text);     // decimal floating point; 0 when unreadable

private:
    std::unique_ptr<XMLNode> document;

    void clear();
    void read(const XMLNode& root);
    static ActivityConsist readConsist(const XMLNode& element);
    static ActivityVehicle readVehicle(const XMLNode& element);
    static ActivityControlData readControlData(const XMLNode& element);
};

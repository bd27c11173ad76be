#pragma once
// A track section whose occupancy is known by counting axles.
#include <cstdint>
#include <list>
#include <set>
#include <vector>
#include "foundation/String.h"
#include "traffic/BlockLink.h"
#include "traffic/GridPoint.h"

class Control;
class Stream;

namespace TrafficControl {

class BlockElement;
class Crossing;
class JunctionGroup;
class PathReservation;
class Platform;
class TrainRecord;

class Block : public LinkTarget {
public:
    Control* control;
    PathReservation* setRoute = nullptr; // the set route holding the block
    uint8_t routeEntered = 0;
    String name;
    String stationName;
    String platformName;
    String linkedBlockName;
    int32_t startPoint = 0;
    int32_t endPoint = 0;
    int32_t trainLabelPoint = unsetPoint;
    int32_t nameLabelPoint = unsetPoint;
    int32_t arrowLabelPoint = unsetPoint;
    std::vector<BlockElement*> elements; // owned
    BlockLink startLink;
    BlockLink endLink;
    uint8_t mode = 10;       // 13: keeps no train records; 11, 12, 40 matter to route setting
    int8_t direction = 1;    // current direction of travel
    uint16_t axleCount = 0;
    std::list<TrainRecord*> trains; // front first
    JunctionGroup* group = nullptr;
    Platform* platform = nullptr;
    Crossing* crossing = nullptr; // owned
    Block* linkedBlock = nullptr;

    // An empty block of the system, not yet entered in its block map.
    Block(Control* control, const String& name);
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    // Deletes the elements and the crossing, leaves its group and the block
    // map (when the entry points at it) and destroys both end links.
    ~Block();

    void link(Control* control);
    // An axle entered (+1) or left (-1); from is the block the axle came
    // from, placed marks a train put on the track.
    void changeOccupancy(int8_t delta, Block* from, bool placed);
    void update(float dt);
    TrainRecord* firstTrain() const { return trains.empty() ? nullptr : trains.front(); }
    // Occupied itself or through its linked block.
    bool occupiedWithLinked() const;

    void forceOccupied() { axleCount = 1; }
    void forceFree() { axleCount = 0; }
    void setDirection(int8_t value) { direction = value; }

    // Reads a block record: elements, links, group, crossing and platform;
    // the caller enters the block in the map.
    void loadData(Stream& stream, uint32_t version);
    void save(Stream& stream) const;

    // Editing. A new element continues the block from its end point by the
    // delta, then free ends are joined; null for a zero delta.
    BlockElement* addElement(int16_t dx, int16_t dy);
    // A new crossing for a block without one; null when it has one.
    Crossing* createCrossing(String& name);
    // Links an end (-1 start, +1 end) to an end of another block, both ways.
    void connectEnd(int8_t ownEnd, Block* other, int8_t otherEnd);
    // Joins free ends to free ends of other blocks at the same grid point.
    void autoConnect();
    void setGroup(JunctionGroup* newGroup);
    // Moves the block; with follow, also every block reached through its
    // ends and the first branches of its junctions, each once.
    void translate(int16_t dx, int16_t dy, bool follow, std::set<Block*>& visited);

private:
    bool freeOfNeighbours() const;
    TrainRecord* newRecord();
    void takeRecordFrom(Block* from);
    void joinRecordFrom(Block* from);
};

} // namespace TrafficControl

#pragma once
// Messages between a traffic-control system and the game, told apart by type.
#include <cstdint>
#include <vector>
#include "foundation/String.h"

namespace TrafficControl {

class AiService;
class Yard;

class Message {
public:
    static constexpr int32_t aiOrder = 0x10001;
    static constexpr int32_t yardTrackQuery = 0x20001;
    static constexpr int32_t yardTrackReply = 0x20002;
    static constexpr int32_t standQuery = 0x30001;
    static constexpr int32_t standReply = 0x30002;

    // Anything a message may carry; owned and deleted with the message.
    class Payload {
    public:
        virtual ~Payload() {}
    };

    int32_t type;
    Payload* payload = nullptr;

    explicit Message(int32_t type) : type(type) {}
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    virtual ~Message() { delete payload; }
};

// Hand the service to the driver of the train standing at the marker.
class MessageAIOrder : public Message {
public:
    String marker;
    AiService* service; // not owned

    MessageAIOrder(const String& marker, AiService* service) : Message(aiOrder), marker(marker), service(service) {}
};

// What stands on a yard track, measured from the marker?
class MessageYardTrackQuery : public Message {
public:
    Yard* yard; // not owned
    String trackCode;
    String marker;

    MessageYardTrackQuery(Yard* yard, const String& trackCode, const String& marker)
        : Message(yardTrackQuery), yard(yard), trackCode(trackCode), marker(marker) {}
};

// The answer: vehicles and free stretches in order of distance.
class MessageYardTrackReply : public Message {
public:
    struct Entry {
        int16_t vehicle; // -1 for free track
        float length;    // metres
    };

    Yard* yard; // not owned
    String trackCode;
    std::vector<Entry> contents;

    MessageYardTrackReply(Yard* yard, const String& trackCode) : Message(yardTrackReply), yard(yard), trackCode(trackCode) {}
};

// Tell when the train numbered at the platform, in the named block, stands
// at the marker (at once when it runs driven by hand, which may not stop
// there): it is held there for its run's time from then on. Answered once,
// by a MessageStandReply, at once when the map has no such marker;
// withdrawn when the train leaves the platform first.
class MessageStandQuery : public Message {
public:
    String marker;
    String platform;
    String train; // the record's code
    String block; // where the record stands

    MessageStandQuery(const String& marker, const String& platform, const String& train, const String& block)
        : Message(standQuery), marker(marker), platform(platform), train(train), block(block) {}
};

// The answer: hold the train the query named.
class MessageStandReply : public Message {
public:
    String platform;
    String train;

    MessageStandReply(const String& platform, const String& train)
        : Message(standReply), platform(platform), train(train) {}
};

} // namespace TrafficControl

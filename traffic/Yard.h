#pragma once
// A yard of a system as the system's update sees it: it is ticked and
// receives the replies to its track queries.
class Control;

namespace TrafficControl {

class MessageYardTrackReply;

class Yard {
public:
    Control* control;

    explicit Yard(Control* control) : control(control) {}
    Yard(const Yard&) = delete;
    Yard& operator=(const Yard&) = delete;
    virtual ~Yard() {}

    virtual void update(float) {}
    // The reply stays owned by the system, which deletes it afterwards.
    virtual void onTrackReply(MessageYardTrackReply*) {}
};

} // namespace TrafficControl

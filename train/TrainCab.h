#pragma once
// What vehicles and consists ask of a driver's cab.
#include <list>

class TrainCoupler;
class TrainInputControl;

class TrainCab {
public:
    virtual ~TrainCab() = default;
    virtual bool isSwitchedOn() const = 0;
    // The vehicle end the cab works at; -1 none.
    virtual int autoCoupler() const = 0;
    // Reads the controls, sends train-line signals, may queue couplers to decouple.
    virtual void updateControls(float dt, std::list<TrainCoupler*>& decoupleRequests) = 0;
    // Sends train-line signals 3 and 4 with true.
    virtual void sendCabActive() = 0;
    // True while its automatic driver runs.
    virtual bool isDriverActive() const = 0;
    virtual TrainInputControl* inputControl() = 0;
};

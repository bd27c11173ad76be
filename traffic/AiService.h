#pragma once
// The order sheet of one run of an automatic train: made by a timetable or a
// yard, handed to a driver in an order message, consulted at every stop.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include "foundation/String.h"

class Control;

namespace TrafficControl {

class ServiceOrder;

class AiService {
public:
    static constexpr uint16_t timetableRun = 0;
    static constexpr uint16_t yardDeparture = 1;
    static constexpr uint16_t yardArrival = 2;

    uint16_t kind;
    String code;               // train code of the run
    String name;               // key in the system's service registry
    String scrollSign;
    String nextScrollSign;
    uint8_t stopRule = 0;      // yard arrivals: 1-253 a number, 254 "S", 255 "C"
    uint8_t units = 0;         // yard departures: vehicles to take
    std::list<ServiceOrder*> orders;             // owned, in the order added
    std::set<String> viaNames;
    std::map<String, ServiceOrder*> orderIndex;  // every key of every order; later orders win
    uint8_t joinFlag = 0;
    String joinInfo;
    uint16_t joinSignFlag = 0;
    uint8_t splitFlag = 0;     // the driver clears it once it has split
    String splitInfo;
    int16_t splitCab = 0;
    int16_t splitMove = 0;
    String signDestinations[2];
    uint16_t signNumbers[2] = {0, 0};
    Control* control;          // null once the system is gone
    int holders = 0;           // drivers holding it as their order
    bool orphaned = false;     // its system went while a driver held it

    // Enters itself in the system's registry, taking the name over from an
    // earlier service.
    AiService(uint16_t kind, const String& code, const String& name, Control* control);
    AiService(const AiService&) = delete;
    AiService& operator=(const AiService&) = delete;
    // Leaves the registry (when the entry is its own) and deletes its orders.
    ~AiService();

    // Appends an order and files it under each of its keys.
    void addOrder(ServiceOrder* order);
    // The order filed under exactly this name, or null.
    ServiceOrder* findOrder(const String& name) const;
    // Takes a performed order out: its keys leave the index (whatever they
    // refer to), its name the via names. The caller owns the order then.
    // An order that is not in the list changes nothing.
    void removeOrder(ServiceOrder* order);

    // A driver takes or drops the service as its order. The system deletes
    // the services nobody holds when it goes; the last driver to drop one
    // that outlived its system deletes it. A service made without a system
    // belongs to its maker.
    static void hold(AiService* service);
    static void release(AiService* service);
};

} // namespace TrafficControl

/*
 * Enters each service in its control's registry and live set when it is made and takes it out when
 * it is destroyed. Its orders sit in an owned list and in an index by key, so addOrder and
 * removeOrder change both. A holder count decides when a service that outlived its control is
 * deleted.
 */
#include "traffic/AiService.h"
#include <algorithm>
#include "traffic/Control.h"
#include "traffic/ServiceOrder.h"

namespace TrafficControl {

AiService::AiService(uint16_t kind_, const String& code_, const String& name_, Control* control_)
    : kind(kind_), code(code_), name(name_), control(control_) {
    if (!control) return;
    control->aiServices[name] = this;
    control->liveServices.insert(this);
}

AiService::~AiService() {
    if (control) {
        auto found = control->aiServices.find(name);
        // A later service of the same name may have taken the entry over, and that one must stay
        // registered.
        if (found != control->aiServices.end() && found->second == this) control->aiServices.erase(found);
        control->liveServices.erase(this);
    }
    for (ServiceOrder* o : orders) delete o;
}

void AiService::hold(AiService* service) {
    if (service) ++service->holders;
}

void AiService::release(AiService* service) {
    if (!service || service->holders <= 0) return;
    // The last drop, from 1 to 0, may delete the service, so the caller must not use the pointer
    // afterwards.
    if (--service->holders == 0 && service->orphaned) delete service;
}

void AiService::addOrder(ServiceOrder* order) {
    orders.push_back(order);
    for (const String& key : order->keys) orderIndex[key] = order;
}

ServiceOrder* AiService::findOrder(const String& orderName) const {
    auto found = orderIndex.find(orderName);
    return found == orderIndex.end() ? nullptr : found->second;
}

void AiService::removeOrder(ServiceOrder* order) {
    auto listed = std::find(orders.begin(), orders.end(), order);
    if (!order || listed == orders.end()) return;
    for (const String& key : order->keys) orderIndex.erase(key);
    viaNames.erase(order->name);
    orders.erase(listed);
}

} // namespace TrafficControl

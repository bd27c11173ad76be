// Automatic-train services: finding and removing orders, the registry.
#include <gtest/gtest.h>
#include "traffic/AiService.h"
#include "traffic/Control.h"
#include "traffic/ServiceOrder.h"

using namespace TrafficControl;

namespace {

ServiceOrder* order(const char* name, std::list<String> keys, const char* sign = "") {
    ServiceOrder* o = new ServiceOrder();
    o->name = name;
    o->keys = std::move(keys);
    o->signText = sign;
    return o;
}

TEST(ServiceTest, OrdersAreFoundByTheirKeysAndHandedOverWhenRemoved) {
    Control control;
    AiService s(AiService::timetableRun, "100411", "T/0", &control);
    EXPECT_EQ(s.findOrder("A"), nullptr);

    ServiceOrder* first = order("North", {"A", "N"}, "to South");
    ServiceOrder* second = order("Mid", {"A", "M"});
    ServiceOrder* third = order("South", {"S"});
    for (ServiceOrder* o : {first, second, third}) s.addOrder(o);
    s.viaNames.insert("North");
    s.viaNames.insert("Mid");
    EXPECT_EQ(s.findOrder("A"), second); // the later order wins a shared key
    EXPECT_EQ(s.findOrder("N"), first);
    EXPECT_EQ(s.findOrder("a"), nullptr);
    EXPECT_EQ(s.findOrder("North"), nullptr); // the name is no key

    s.removeOrder(first);
    EXPECT_EQ(first->signText, "to South"); // still the caller's to read
    EXPECT_EQ(s.findOrder("N"), nullptr);
    EXPECT_EQ(s.findOrder("A"), nullptr); // the shared key goes too
    EXPECT_EQ(s.findOrder("M"), second);
    EXPECT_EQ(s.viaNames, (std::set<String>{"Mid"}));
    EXPECT_EQ(s.orders, (std::list<ServiceOrder*>{second, third}));

    // Removed before, or of another service: nothing changes.
    AiService other(AiService::yardDeparture, "X", "X/D", &control);
    ServiceOrder* foreign = order("target", {"S"});
    other.addOrder(foreign);
    s.removeOrder(first);
    s.removeOrder(foreign);
    s.removeOrder(nullptr);
    EXPECT_EQ(s.findOrder("S"), third);
    EXPECT_EQ(s.orders.size(), 2u);
    EXPECT_EQ(other.findOrder("S"), foreign);
    delete first;
}

TEST(ServiceTest, RegistryRefersToTheLatestServiceOfAName) {
    Control control;
    AiService* older = new AiService(AiService::timetableRun, "100411", "T/0", &control);
    EXPECT_EQ(control.aiServices["T/0"], older);
    AiService* newer = new AiService(AiService::timetableRun, "100411", "T/0", &control);
    EXPECT_EQ(control.aiServices["T/0"], newer);
    older->addOrder(order("North", {"N"}));
    EXPECT_NE(older->findOrder("N"), nullptr); // the older one keeps working

    delete older; // the newer one keeps its entry
    EXPECT_EQ(control.aiServices["T/0"], newer);
    delete newer;
    EXPECT_TRUE(control.aiServices.empty());
}

// A service a driver holds outlives its system and goes with its last
// holder; one nobody holds goes with the system.
TEST(ServiceTest, ServiceOutlivesItsSystemWhileHeld) {
    AiService* held;
    {
        Control control;
        held = new AiService(AiService::yardArrival, "200411", "200411/D", &control);
        AiService::hold(held);
        AiService::hold(held);
        new AiService(AiService::yardArrival, "200412", "200412/D", &control);
    }
    EXPECT_EQ(held->control, nullptr);
    EXPECT_TRUE(held->orphaned);
    AiService::release(held);
    EXPECT_EQ(held->holders, 1);
    AiService::release(held); // deletes it: the leak check and ASan see the rest
}

} // namespace

#include "tools/sample/SampleProtection.h"

#include <cstdio>
#include <string>

namespace sample {

namespace {

// One code of the line's system: what the protection allows while the code
// is read from the signal ahead, and how it steps in.
struct Code {
    int number;
    const char* name;
    float speed;      // m/s
    float creep;      // added by the automatic driver to the protection's speed
    float curveRate;  // m/s^2 at which the protection's speed falls to a lower code's; 0: at once
    float tolerance;  // m/s over the protection's speed before it steps in
    float target;     // it brakes until the speed is this far over it (negative: under)
    float braking;    // its brake demand; above 1 the emergency brake
    float delay;      // s over the tolerance before it steps in
    float window;     // s the code leaves to come to a stand before the brakes are held; 0 none
};

std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

std::string signal(const Code& c) {
    std::string out = "<signal code=\"" + std::to_string(c.number) + "\" name=\"" + c.name + "\" defaultspeed=\"" +
                      number(c.speed) + "\" speed=\"" + number(c.creep) + "\" brakingcurve=\"0," +
                      number(c.curveRate) + "\"><autobrake limit=\"" + number(c.tolerance) + "\" target=\"" +
                      number(c.target) + "\" throttle=\"-2\" braking=\"" + number(c.braking) + "\" delay=\"" +
                      number(c.delay) + "\"/>";
    // The buzzer sounds for the last 5 s of the window; the automatic
    // driver confirms it, a person cannot.
    if (c.window > 0)
        out += "<buzzer delay=\"" + number(c.window - 5.0f) + "\" time=\"5\" braking=\"" + number(c.braking) + "\"/>";
    return out + "</signal>";
}

}  // namespace

// The track codes of the line's signals: 1 stop, 2 caution (40 km/h), 3
// proceed (70 km/h). Where no signal is in reach (behind a vehicle, or past
// the last signal before a buffer stop) the train runs on sight at 15 km/h.
//
// The protection knows the code of the next signal, not the distance to it,
// so its speed falls with time from the code before: at once and at
// 1 m/s^2 to a lower speed, at 1.2 m/s^2 to a stand at a stop code, which a
// train reaching a caution signal at 40 km/h does in about 50 m, short of
// the line's shortest block (100 m). The supervision is armed whatever the
// handle demands. Over a speed code by more than 1 m/s for 0.5 s the
// protection cuts traction and brakes fully until the train runs 1 m/s
// under the code; at a stop code 0.6 m/s over for 0.3 s it brings the train
// to a stand with the emergency brake. Either releases once the handle is
// back at or below 0. A train may close up to the signal under 2 km/h for
// 8 s after a stop code appears (the automatic driver creeps at 1.4 km/h);
// then the brakes are held until the code changes. With the reverser in
// reverse the protection reads no signal and allows 15 km/h, so that a unit
// held at a stop code can back away.
std::string protectionDefinition() {
    const Code codes[] = {
        {0, "On sight 15", 4.2f, 0.0f, 1.0f, 1.0f, -1.0f, 1.0f, 0.5f, 0.0f},
        {1, "Stop", 0.0f, 0.4f, 1.2f, 0.6f, 0.0f, 2.0f, 0.3f, 8.0f},
        {2, "Caution 40", 11.1f, 0.0f, 1.0f, 1.0f, -1.0f, 1.0f, 0.5f, 0.0f},
        {3, "Proceed 70", 19.4f, 0.0f, 1.0f, 1.0f, -1.0f, 1.0f, 0.5f, 0.0f},
        {4, "Reverse 15", 4.2f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.5f, 0.0f},
    };
    std::string out = "<atp default=\"0\"><system name=\"Line\" type=\"tracksignal\">"
                      "<signals defaultnull=\"0\" defaultstop=\"1\" defaulterror=\"1\" defaultreverse=\"4\">";
    for (const Code& c : codes) out += signal(c);
    return out + "</signals></system></atp>";
}

}  // namespace sample

#include "tools/sample/SampleSounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fixtures/WavWriter.h"
#include "tools/sample/SampleFiles.h"

namespace sample {

namespace {

constexpr uint32_t kRate = 11025;
constexpr float kTwoPi = 6.2831853f;

// Samples in [-1, 1] of a given length.
struct Signal {
    std::vector<float> s;
    explicit Signal(float seconds) : s(size_t(seconds * float(kRate)), 0.0f) {}
    float time(size_t i) const { return float(i) / float(kRate); }
    float seconds() const { return float(s.size()) / float(kRate); }
};

// A fixed noise source (a linear congruential generator), so every run
// writes the same bytes.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed) {}
    float next() {
        state = state * 1664525u + 1013904223u;
        return float(int32_t(state >> 8) - (1 << 23)) / float(1 << 23);
    }
    // Noise through a one-pole low-pass filter of factor k (0..1, smaller is darker).
    float low(float k) {
        filtered += k * (next() - filtered);
        return filtered;
    }

private:
    uint32_t state;
    float filtered = 0.0f;
};

float sine(float hz, float t) { return std::sin(kTwoPi * hz * t); }
// A square wave softened to its first three odd harmonics.
float soft(float hz, float t) { return sine(hz, t) + sine(3 * hz, t) / 3 + sine(5 * hz, t) / 5; }

// Attack and release in seconds: 0 at both ends of the signal, 1 between.
float envelope(const Signal& x, size_t i, float attack, float release) {
    const float t = x.time(i), left = x.seconds() - t;
    float e = 1.0f;
    if (attack > 0 && t < attack) e = t / attack;
    if (release > 0 && left < release) e = std::min(e, left / release);
    return std::max(e, 0.0f);
}

std::string wav(const Signal& x, float volume) {
    float peak = 0.0f;
    for (float v : x.s) peak = std::max(peak, std::fabs(v));
    const float scale = peak > 0 ? volume * 32000.0f / peak : 0.0f;
    std::vector<int16_t> samples(x.s.size());
    for (size_t i = 0; i < x.s.size(); ++i) samples[i] = int16_t(std::lround(x.s[i] * scale));
    return WavWriter::pcm16(samples.data(), uint32_t(samples.size()), kRate);
}

// Loops last one second and use whole cycles, so they repeat without a click.

// Traction motors and wheels on the rails: a whine over a rumble, with the
// beat of the rail joints twice a second.
std::string running() {
    Signal x(1.0f);
    Noise n(11);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        const float beat = 1.0f + 0.5f * std::exp(-40.0f * std::fmod(t, 0.5f));
        x.s[i] = 0.5f * soft(110, t) + 0.3f * sine(330, t) + 0.15f * sine(660, t) + 0.8f * beat * n.low(0.08f);
    }
    return wav(x, 0.6f);
}

// The converters' hum of a standing car.
std::string stationary() {
    Signal x(1.0f);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        x.s[i] = sine(100, t) + 0.4f * sine(200, t) + 0.2f * sine(300, t);
    }
    return wav(x, 0.35f);
}

// Flanges in a tight curve.
std::string curve() {
    Signal x(1.0f);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        x.s[i] = sine(1800, t) + 0.7f * sine(1806, t) + 0.3f * sine(3600, t);
    }
    return wav(x, 0.4f);
}

// A piston compressor: ten strokes a second.
std::string compressor() {
    Signal x(1.0f);
    Noise n(23);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        const float stroke = std::exp(-25.0f * std::fmod(t, 0.1f));
        x.s[i] = stroke * (0.7f * n.low(0.3f) + 0.6f * sine(50, t)) + 0.2f * sine(150, t);
    }
    return wav(x, 0.5f);
}

// Air into the door engines, then the leaves meeting their stops.
std::string doorMove(float thump, uint32_t seed) {
    Signal x(1.2f);
    Noise n(seed);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        float v = n.low(0.5f) * envelope(x, i, 0.05f, 0.5f) * 0.5f;
        if (t > 1.0f) v += thump * std::exp(-30.0f * (t - 1.0f)) * sine(70, t - 1.0f);
        x.s[i] = v;
    }
    return wav(x, 0.6f);
}

// Three falling chimes before the doors close.
std::string doorAlert() {
    Signal x(0.9f);
    const float tones[3] = {880, 740, 587};
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        const int k = std::min(2, int(t / 0.3f));
        const float local = t - 0.3f * float(k);
        x.s[i] = std::exp(-6.0f * local) * (sine(tones[k], t) + 0.3f * sine(2 * tones[k], t));
    }
    return wav(x, 0.6f);
}

// A two-tone horn.
std::string horn() {
    Signal x(1.0f);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        x.s[i] = envelope(x, i, 0.04f, 0.15f) * (soft(370, t) + soft(440, t));
    }
    return wav(x, 0.8f);
}

// The brake cylinders venting.
std::string airRelease() {
    Signal x(0.8f);
    Noise n(37);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        x.s[i] = n.low(0.7f) * std::exp(-4.0f * t) * envelope(x, i, 0.01f, 0.1f);
    }
    return wav(x, 0.5f);
}

// The pantograph's head leaving the wire and the arms landing on their stops.
std::string pantographDown() {
    Signal x(0.5f);
    Noise n(43);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        const float crackle = t < 0.06f ? n.next() * (1.0f - t / 0.06f) : 0.0f;
        const float thump = t > 0.35f ? std::exp(-40.0f * (t - 0.35f)) * sine(90, t - 0.35f) : 0.0f;
        x.s[i] = crackle + thump;
    }
    return wav(x, 0.5f);
}

// The protection's buzzer: a rough 400 Hz tone.
std::string atpBuzzer() {
    Signal x(0.5f);
    for (size_t i = 0; i < x.s.size(); ++i) x.s[i] = soft(400, x.time(i)) * envelope(x, i, 0.005f, 0.01f);
    return wav(x, 0.5f);
}

// The door-closing warning in the cab: two short beeps.
std::string cabDoorWarning() {
    Signal x(0.6f);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        const bool on = std::fmod(t, 0.3f) < 0.2f;
        x.s[i] = on ? sine(1200, t) : 0.0f;
    }
    return wav(x, 0.4f);
}

// The handle dropping into a notch.
std::string notch() {
    Signal x(0.08f);
    Noise n(5);
    for (size_t i = 0; i < x.s.size(); ++i) {
        const float t = x.time(i);
        x.s[i] = std::exp(-80.0f * t) * (n.next() + sine(900, t));
    }
    return wav(x, 0.5f);
}

// The cab's ventilation.
std::string cabHum() {
    Signal x(1.0f);
    Noise n(51);
    for (size_t i = 0; i < x.s.size(); ++i) x.s[i] = 0.6f * sine(60, x.time(i)) + n.low(0.05f);
    return wav(x, 0.15f);
}

}  // namespace

std::vector<SoundFile> vehicleSounds() {
    return {{"Sounds/Sample/running.wav", running()},       {"Sounds/Sample/stationary.wav", stationary()},
            {"Sounds/Sample/curve.wav", curve()},           {"Sounds/Sample/compressor.wav", compressor()},
            {"Sounds/Sample/dooropen.wav", doorMove(0.4f, 61)}, {"Sounds/Sample/doorclose.wav", doorMove(1.0f, 67)},
            {"Sounds/Sample/dooralert.wav", doorAlert()},   {"Sounds/Sample/horn.wav", horn()},
            {"Sounds/Sample/airrelease.wav", airRelease()}, {"Sounds/Sample/pantodown.wav", pantographDown()}};
}

std::vector<SoundFile> cabSounds() {
    return {{"Sounds/Sample/atpbuzzer.wav", atpBuzzer()},
            {"Sounds/Sample/doorwarning.wav", cabDoorWarning()},
            {"Sounds/Sample/notch.wav", notch()},
            {"Sounds/Sample/cab.wav", cabHum()}};
}

void writeVehicleSounds(Files& files) {
    for (const SoundFile& f : vehicleSounds()) files.save(f.path, f.bytes);
}

void writeCabSounds(Files& files) {
    for (const SoundFile& f : cabSounds()) files.save(f.path, f.bytes);
}

}  // namespace sample

#pragma once
// The sample car's sounds: short synthetic 16-bit mono PCM files, made the
// same way on every run.
#include <string>
#include <vector>

namespace sample {

struct Files;

// One sound file: its path within the pack and its bytes.
struct SoundFile {
    std::string path;
    std::string bytes;
};

// The car's own sounds ("Sounds/Sample/*.wav" of the sample pack): running,
// standing, curve squeal, compressor, doors, door alert, horn and the air
// brake's release.
std::vector<SoundFile> vehicleSounds();
// The cab's sounds, which cabs read from the pack "KVO": the protection's
// buzzer, the door-closing warning, the handle's notch and the cab's hum.
std::vector<SoundFile> cabSounds();

void writeVehicleSounds(Files& files);
void writeCabSounds(Files& files);

}  // namespace sample

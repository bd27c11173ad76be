#pragma once
// What every fuzz target shares: a private working folder (a copy of the
// sample data named by ORVANE_FUZZ_DATA, when set) with the loose pack
// "Fuzz" whose files the targets overwrite with each input before the
// program's own loaders read them; a headless engine on the recording device.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/DataStream.h"
#include "foundation/String.h"

namespace Render {
class DXRenderEngine;
}

namespace fuzz {

const char* const kPack = "Fuzz";

// Sets the folder up once per process (also done by every helper below).
void prepare();

// Replaces the file of the pack "Fuzz" at path (e.g. "Maps/fuzz.map", one of
// the paths its files.dat lists) with the input.
void putDataFile(const char* path, const uint8_t* data, size_t size);
// Replaces the configuration file "Config/<name>" of the working folder.
void putConfigFile(const char* name, const uint8_t* data, size_t size);
// Writes a file below the working folder, creating folders.
void putFile(const std::string& relative, const uint8_t* data, size_t size);
void removeFile(const std::string& relative);

// The input as a memory stream (a copy the stream owns).
DataStream* memoryStream(const uint8_t* data, size_t size);
String text(const uint8_t* data, size_t size);

// A connected socket pair whose read end (ends[0]) holds the input, its
// write end (ends[1]) shut for writing; false when the pair cannot be made.
// The caller closes both ends.
bool socketWithInput(const uint8_t* data, size_t size, int ends[2]);

// The shared engine on the recording device (no window, no GPU).
Render::DXRenderEngine* engine();

}  // namespace fuzz

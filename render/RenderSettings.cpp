/*
 * Loads and stores the display settings as a plain run of fields behind a version number. load and
 * save open the file and pass the stream to read and write, which must keep the same fields, types
 * and order. A StreamError raised while opening or streaming ends there as a false result.
 */
#include "render/RenderSettings.h"
#include "foundation/FileStream.h"
#include "foundation/Folders.h"

namespace {

template <typename T>
bool readField(FileStream& stream, T& value) {
    // Reading into a temporary leaves the caller's value alone when the stream runs short.
    T v{};
    if (stream.read(&v, sizeof(T), 1) != 1) return false;
    value = v;
    return true;
}

}  // namespace

bool RenderSettings::read(FileStream& stream) {
    uint32_t version = 0;
    if (!readField(stream, version) || version != Version) return false;
    // A file cut short is refused as a whole rather than half taken.
    RenderSettings s = *this;
    // The chain stops at the first missing field. With the version, a full record takes 4 + 8 + 1
    // + 4 + 8 = 25 bytes.
    bool ok = readField(stream, s.adapter) && readField(stream, s.adapterSignature) && readField(stream, s.fullscreen) &&
              readField(stream, s.width) && readField(stream, s.height) && readField(stream, s.anisotropy) &&
              readField(stream, s.antialiasing) && readField(stream, s.normal) && readField(stream, s.shadow) &&
              readField(stream, s.reflection) && readField(stream, s.objects) && readField(stream, s.textures) &&
              readField(stream, s.terrain);
    if (!ok) return false;
    *this = s;
    // These three bytes still have to be read above, or objects, textures and terrain would be
    // taken from the wrong positions.
    normal = 0;
    shadow = 0;
    reflection = 0;
    return true;
}

void RenderSettings::write(FileStream& stream) {
    stream.writeValue<uint32_t>(Version);
    stream.writeValue(adapter);
    stream.writeValue(adapterSignature);
    stream.writeValue(fullscreen);
    stream.writeValue(width);
    stream.writeValue(height);
    stream.writeValue(anisotropy);
    stream.writeValue(antialiasing);
    stream.writeValue(normal);
    stream.writeValue(shadow);
    stream.writeValue(reflection);
    stream.writeValue(objects);
    stream.writeValue(textures);
    stream.writeValue(terrain);
}

String RenderSettings::filePath() { return userAppDataFolder(true) + "render.cfg"; }

bool RenderSettings::load() {
    String path = filePath();
    if (!fileExists(path)) return false;
    try {
        FileStream stream(path, 1);
        return read(stream);
    } catch (const StreamError&) {
        return false;
    }
}

bool RenderSettings::save() const {
    try {
        FileStream stream(filePath(), 2);
        // write is not const, so a const object has to write through a copy.
        RenderSettings copy = *this;
        copy.write(stream);
        return true;
    } catch (const StreamError&) {
        return false;
    }
}

/*
 * Builds a throwaway folder tree, makes it the process's working folder and feeds fuzz inputs to
 * the program through files, memory streams and sockets. prepare() does the set-up once, with the
 * root path as its done mark, and the file helpers and engine() call it first. After it has run,
 * relative paths resolve inside the work folder, which is what the file helpers rely on. The tree
 * is deleted when the process exits normally.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <unistd.h>

#include "fixtures/FilesDatWriter.h"
#include "foundation/PackIndex.h"
#include "platform/gpu/GpuSystem.h"
#include "platform/gpu/RecordingDevice.h"
#include "render/DXRenderEngine.h"
#include "render/RenderSettings.h"

namespace fs = std::filesystem;

namespace fuzz {
namespace {

// Every file a target may overwrite; all are listed in the pack's files.dat.
const char* const kPackFiles[] = {
    "Maps/fuzz.map",     "Meshes/fuzz.msh",    "Textures/fuzz.tex",   "Trains/fuzz.xml",
    "Vehicles/fuzz.xml", "Control/fuzz.ctd",   "Control/fuzz.xml",    "Activities/fuzz.act",
    "Yards/fuzz.xml",    "MeshTrees/fuzz.xml", "Style/fuzz.xml",      "Scripts/fuzz.txt",
    "editor.dat",
};

// Empty until prepare() has made the folder; it also tells removeRoot() whether there is anything
// to delete.
std::string root;

// Runs at exit, where an exception would end the process, so errors go into ec and are dropped.
void removeRoot() {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
}

// Truncates, so a short input leaves no tail of a longer one before it. A bare file name has no
// parent folder to create.
void writeBytes(const fs::path& path, const uint8_t* data, size_t size) {
    if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

void prepare() {
    if (!root.empty()) return;
    char pattern[] = "/tmp/orvane-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) std::abort();
    root = made;
    std::atexit(removeRoot);
    const fs::path work = fs::path(root) / "work";
    fs::create_directories(work);
    fs::create_directories(fs::path(root) / "home/Documents");
    fs::create_directories(fs::path(root) / "home/.local/share");
    // These replace the user's own folders with ones in the tree, while ALSOFT_DRIVERS below keeps
    // a value that is already set.
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root + "/home/Documents").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Copied before chdir, so a relative sample path still counts from the folder the process was
    // started in. A failed copy is ignored and the set-up goes on.
    if (const char* sample = std::getenv("ORVANE_FUZZ_DATA")) {
        std::error_code ec;
        fs::copy(sample, work, fs::copy_options::recursive, ec);
    }
    FilesDatWriter list;
    // For Maps/fuzz.map the list gets /Maps/fuzz.map with Fuzz/Maps/fuzz.map, and an empty file is
    // put in place until an input replaces it.
    for (const char* path : kPackFiles) {
        list.add(("/" + std::string(path)).c_str(), std::string(kPack) + "/" + path);
        writeBytes(work / "Data" / kPack / path, nullptr, 0);
    }
    list.save((work / "Data" / kPack / "files.dat").string());
    // Going on after a failure would write the inputs into the caller's own folder.
    if (chdir(work.c_str()) != 0) std::abort();
    gpu::selectBackend(gpu::Backend::Recording);
    resetPackIndex();
}

void putDataFile(const char* path, const uint8_t* data, size_t size) {
    prepare();
    writeBytes(fs::path("Data") / kPack / path, data, size);
}

void putConfigFile(const char* name, const uint8_t* data, size_t size) {
    prepare();
    writeBytes(fs::path("Config") / name, data, size);
}

void putFile(const std::string& relative, const uint8_t* data, size_t size) {
    prepare();
    writeBytes(relative, data, size);
}

// Removing a file that does not exist is no error here.
void removeFile(const std::string& relative) {
    prepare();
    std::error_code ec;
    fs::remove(relative, ec);
}

// The buffer has one extra zero byte that the stream's size leaves out; it also keeps the
// allocation non-empty for an empty input.
DataStream* memoryStream(const uint8_t* data, size_t size) {
    uint8_t* copy = new uint8_t[size + 1];
    if (size) std::memcpy(copy, data, size);
    copy[size] = 0;
    return new DataStream(copy, int(size), true);
}

String text(const uint8_t* data, size_t size) { return String(reinterpret_cast<const char*>(data), uint32_t(size)); }

// Created on the first call and then reused for every input, so engine state carries over between
// them. The settings are static too because the engine is given their address.
Render::DXRenderEngine* engine() {
    prepare();
    static RenderSettings settings;
    static Render::DXRenderEngine* shared = [] {
        settings.fullscreen = 0;
        settings.width = 800;
        settings.height = 600;
        return Render::DXRenderEngine::createHeadless(&settings, new gpu::RecordingDevice(800, 600));
    }();
    return shared;
}

bool socketWithInput(const uint8_t* data, size_t size, int ends[2]) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
    int sendSize = 1 << 20;
    // Nothing reads yet while the input is sent, so a full buffer would block send() for good. The
    // system may grant less than asked, so callers should limit the input size.
    setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &sendSize, sizeof sendSize);
    size_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a broken connection into an error return instead of a signal that
        // ends the process. After an error the pair still counts as made, holding only part of the
        // input.
        ssize_t n = ::send(ends[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    ::shutdown(ends[1], SHUT_WR);
    return true;
}

}  // namespace fuzz

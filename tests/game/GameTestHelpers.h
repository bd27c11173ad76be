/*
 * Draw calls end up as plain records in a list that tests can search, and the calls a mode
 * receives end up as strings in a log owned by the test. The recording mode hands updates, mouse
 * presses and overlay drawing on to the base mode after logging them, so the base behaviour still
 * runs; key, character, move and release input is only logged and answered with false. A separate
 * function builds map header bytes in memory for tests that write their own map files.
 */
#pragma once
// An engine that keeps what the game draws in 2D, a mode that records what
// reaches it, and the bytes of map headers.
#include <cstring>
#include <string>
#include <vector>
#include "foundation/FileKey.h"
#include "game/Game.h"
#include "game/GameType.h"
#include "render/RenderEngine.h"

class MenuEngine : public Render::RenderEngine {
public:
    struct Item {
        char kind;  // 'r' rectangle, 't' text, 'v' triangle
        float l, t, r, b;
        uint32_t fill, border;
        std::string text;
        unsigned height;
        int align;
    };
    std::vector<Item> items;

    // Both sizes are narrowed to 16 bits, so they have to lie between 0 and 65535.
    explicit MenuEngine(int width = 1000, int height = 950) : RenderEngine(NoWindow{}, nullptr) {
        settings.width = uint16_t(width);
        settings.height = uint16_t(height);
    }
    void drawRect(const Vector2D& a, const Vector2D& b, const Color32& fill, const Color32& border, Render::Texture*,
                  const Vector2D&, const Vector2D&) override {
        items.push_back({'r', a.x, a.y, b.x, b.y, fill.toARGB(), border.toARGB(), "", 0, 0});
    }
    void drawTriangle(const Vector2D& a, const Vector2D& b, const Vector2D& c, const Color32& fill,
                      const Color32& outline) override {
        // The right edge comes from the third corner and the bottom from the second; b.x and c.y
        // are not kept. Corners (0,0), (5,10), (10,0) are stored as 0, 0, 10, 10.
        items.push_back({'v', a.x, a.y, c.x, b.y, fill.toARGB(), outline.toARGB(), "", 0, 0});
    }
    void drawText(const Vector2D& a, const Vector2D& b, const String& text, unsigned height, const Color32& colour,
                  int8_t align) override {
        items.push_back({'t', a.x, a.y, b.x, b.y, colour.toARGB(), 0, text.c_str(), height, align});
    }
    // Compares the whole text and returns the earliest match in drawing order, or null. The
    // pointer leads into items, so a later draw call can invalidate it by growing the vector.
    const Item* findText(const std::string& text) const {
        for (const Item& i : items)
            if (i.kind == 't' && i.text == text) return &i;
        return nullptr;
    }
};

// Records the calls it receives, in one log shared with the test.
class RecordingMode : public GameType {
public:
    // Not owned: the test's vector has to outlive the mode.
    std::vector<std::string>* log;
    // What sampleFrameRate answers, so a test can choose the rate that the base drawOverlay works
    // with.
    float frameRate = -1.0f;

    RecordingMode(Game* game, std::vector<std::string>* log) : GameType(game, FileKey(0)), log(log) {}
    void update(float dt) override {
        // std::to_string prints six decimals, so a step of 0.1 is logged as "update 0.100000".
        log->push_back("update " + std::to_string(dt));
        GameType::update(dt);
    }
    void postUpdate(float dt) override { log->push_back("post " + std::to_string(dt)); }
    bool onChar(char c) override {
        log->push_back(std::string("char ") + c);
        return false;
    }
    bool onKeyDown(uint16_t key, bool, bool) override {
        log->push_back("down " + std::to_string(key));
        return false;
    }
    bool onKeyUp(uint16_t key) override {
        log->push_back("up " + std::to_string(key));
        return false;
    }
    bool onMouseDown(const ScreenPoint& p, uint16_t button, bool shift, bool ctrl, uint8_t r) override {
        log->push_back("press " + std::to_string(button));
        // The base class decides the result here, which keeps its double-click timer working under
        // test.
        return GameType::onMouseDown(p, button, shift, ctrl, r);
    }
    bool onMouseMove(const ScreenPoint&, const ScreenPoint&, uint16_t, bool, bool, uint8_t) override {
        log->push_back("move");
        return false;
    }
    bool onMouseUp(const ScreenPoint&, const ScreenPoint&, uint16_t button, bool, bool, uint8_t) override {
        log->push_back("release " + std::to_string(button));
        return false;
    }
    void drawOverlay() override {
        log->push_back("overlay");
        GameType::drawOverlay();
    }

protected:
    float sampleFrameRate() override { return frameRate; }
};

// A map file's header: magic, version, three texts, version bytes, revision,
// preview key and camera, then a body of the given bytes.
inline std::string mapHeaderBytes(const std::string& name, uint8_t major, uint8_t minor, uint32_t version = 4,
                                  uint32_t magic = 0x0050414D) {
    std::string b;
    // Copies the object's bytes as they lie in memory, so numbers are written in the machine's
    // byte order and without padding between fields.
    auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
    put(&magic, 4);
    put(&version, 4);
    for (const std::string& s : {name, std::string("Creator"), "About " + name}) put(s.c_str(), s.size() + 1);
    put(&major, 1);
    put(&minor, 1);
    uint16_t revision = 7;
    put(&revision, 2);
    uint64_t preview = 0;
    put(&preview, 8);
    // The first three floats are read back as the camera position and the fifth as its yaw; the
    // header test checks 2 and 0.2.
    float camera[6] = {1, 2, 3, 0.1f, 0.2f, 0.3f};
    put(camera, sizeof(camera));
    return b;
}

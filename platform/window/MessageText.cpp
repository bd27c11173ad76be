#include "platform/window/MessageText.h"

#include <algorithm>

namespace Platform {

namespace {

// The first bytes of text that fit the limit, at least one character; never
// inside a UTF-8 sequence.
size_t fittingPrefix(const std::string& text, int limit, const std::function<int(const std::string&)>& width) {
    size_t fits = 0;
    for (size_t end = 1; end <= text.size(); ++end) {
        if (end < text.size() && (uint8_t(text[end]) & 0xC0) == 0x80) continue;
        if (fits > 0 && width(text.substr(0, end)) > limit) break;
        fits = end;
    }
    return std::max<size_t>(fits, 1);
}

void wrapLine(const std::string& line, int limit, const std::function<int(const std::string&)>& width,
              std::string& out) {
    std::string rest = line;
    while (width(rest) > limit) {
        // The last blank that leaves a fitting line before it; else the word
        // itself is broken where the limit falls.
        const size_t fits = fittingPrefix(rest, limit, width);
        size_t cut = rest.find_last_of(' ', fits);
        if (cut == std::string::npos || cut == 0 || width(rest.substr(0, cut)) > limit) {
            out += rest.substr(0, fits);
            out += '\n';
            rest.erase(0, fits);
            continue;
        }
        out += rest.substr(0, cut);
        out += '\n';
        rest.erase(0, cut + 1);
    }
    out += rest;
}

}  // namespace

std::string wrapMessageText(const std::string& text, int limit, const std::function<int(const std::string&)>& width) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        wrapLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), limit, width, out);
        if (end == std::string::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

int messageTextLimit(int screenWidth) { return std::max(200, screenWidth * 3 / 4 - MessageBoxMargins); }

}  // namespace Platform

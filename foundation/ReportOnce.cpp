/*
 * Formats a message and prints it unless a shared set already holds the same text, so the finished
 * line counts, not the format string.
 */
#include "foundation/ReportOnce.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace {

const size_t maxRemembered = 65536;
std::mutex reportedLock;

std::set<std::string>& reported() {
    static std::set<std::string> lines;
    return lines;
}

}  // namespace

bool reportOnce(const char* format, ...) {
    char small[512];
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    std::string line;
    if (length < 0) {
        line = format;
    } else if (size_t(length) < sizeof small) {
        line.assign(small, size_t(length));
    } else {
        // A text of 600 bytes gets 601 for its closing zero and is cut back afterwards; the second
        // pass needs the copy, as the first used up arguments.
        line.resize(size_t(length) + 1);
        std::vsnprintf(&line[0], line.size(), format, again);
        line.resize(size_t(length));
    }
    va_end(again);
    {
        // Test and insertion share one lock, so two threads cannot both remember a line as new.
        std::lock_guard<std::mutex> hold(reportedLock);
        // Bounded, for runs that meet endless broken names (fuzzing): past the
        // bound, new lines are printed without being remembered.
        auto& lines = reported();
        if (lines.count(line)) return false;
        if (lines.size() < maxRemembered) lines.insert(line);
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return true;
}

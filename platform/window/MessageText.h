#pragma once
// The text of a message box broken into lines that fit the screen: the box is
// as wide as its widest line, and a line is never broken by the box itself.
#include <functional>
#include <string>

namespace Platform {

// The text with line breaks added so that no line is wider than limit pixels
// as width measures it: at a blank where the line has one (the blank is
// dropped), inside a word that is wider than the limit by itself. The text's
// own line breaks stay; nothing else is changed.
std::string wrapMessageText(const std::string& text, int limit, const std::function<int(const std::string&)>& width);

// The widest line of text a box may have on a screen that many pixels wide:
// three quarters of the screen, less the box's margins.
int messageTextLimit(int screenWidth);

// Pixels the box adds to its widest line (its margins, left and right).
constexpr int MessageBoxMargins = 30;

}  // namespace Platform

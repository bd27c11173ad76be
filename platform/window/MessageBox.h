#pragma once
// A modal message box with an OK button. In the recording mode (tests, and
// whenever ORVANE_NO_MESSAGE_BOX is set) the message is kept and the call
// returns at once, since a real box blocks until someone answers. The text is
// always written to the standard error too.
#include <string>
#include <vector>

namespace Platform {

enum class MessageBoxMode { Interactive, Record };

void setMessageBoxMode(MessageBoxMode mode);
MessageBoxMode messageBoxMode();

void showMessageBox(const char* text, const char* caption);

struct ShownMessage {
    std::string text, caption;
};
// Messages shown (in either mode) since the last clear.
const std::vector<ShownMessage>& shownMessages();
void clearShownMessages();

}  // namespace Platform

#pragma once
// Modal message boxes: one with an OK button, and a question with a row of
// buttons. In the recording mode (tests, and whenever ORVANE_NO_MESSAGE_BOX
// is set) the message is kept and the call returns at once, since a real box
// blocks until someone answers; a question then takes the next queued answer.
// A message is always written to the standard error too, a question once it
// has been put to someone.
#include <string>
#include <vector>

namespace Platform {

enum class MessageBoxMode { Interactive, Record };

void setMessageBoxMode(MessageBoxMode mode);
MessageBoxMode messageBoxMode();

void showMessageBox(const char* text, const char* caption);

// askQuestion's answer when no box could be shown: in the recording mode with
// no answer queued, or when the window system cannot open one (on X, SDL
// needs a server font it can use). The caller says what it did not do.
constexpr int QuestionNotShown = -1;

// Asks the question with the buttons from left to right and returns the index
// of the one pressed; closing the box or Escape gives cancelButton, and so
// does a termination signal (the box closes; see sys::terminationSignal).
int askQuestion(const char* text, const char* caption, const std::vector<std::string>& buttons, int cancelButton);
// The answer (a button index) for the next question asked in the recording mode.
void queueAnswer(int button);

struct ShownMessage {
    std::string text, caption;
};
// Messages and questions shown (in either mode) since the last clear.
const std::vector<ShownMessage>& shownMessages();
// Also drops the queued answers.
void clearShownMessages();

}  // namespace Platform

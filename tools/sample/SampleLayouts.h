#pragma once
// The HUD layouts of the explore mode and the editor: menu bars and frames.
#include <string>

namespace sample {

std::string exploreMenu();
std::string editorMenu();

}  // namespace sample

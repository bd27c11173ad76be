#pragma once
// Default key bindings of the sample in "<out>/Config/".
#include <string>

namespace sample {

// Writes the binding files the user does not have there yet; false on error.
bool writeBindings(const std::string& out);

}  // namespace sample

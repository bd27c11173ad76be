#pragma once
// The route editor's catalogue of the sample pack ("editor.dat").
#include <string>

#include "editor/EditorCatalog.h"

namespace sample {

EditorCatalog sampleCatalog();
bool writeCatalog(const std::string& path);

}  // namespace sample

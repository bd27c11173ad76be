#pragma once
// A data file key as it is shown in messages.
#include "foundation/FileKey.h"
#include "foundation/String.h"

// "Pack::path/in/pack" when the pack index knows the loose file of the key,
// otherwise the pack and file hashes, "%.8x %.8x", followed by " in <name>.000"
// for a member of a package archive.
String fileKeyName(FileKey key);

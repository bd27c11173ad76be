#pragma once
// A data file key as it is shown in messages.
#include "foundation/FileKey.h"
#include "foundation/String.h"

// "Pack::path/in/pack" when the pack index knows the loose file of the key,
// otherwise the pack and file hashes, "%.8x %.8x", followed by " in <name>.000"
// for a member of a package archive and by " (Pack::file)" when the name the
// key was made from is known.
String fileKeyName(FileKey key);

// Every key made from a name (hashPackFile) remembers it for the messages.
void rememberFileName(FileKey key, const String& pack, const String& file);
// "Pack::file" of a key made from a name, empty for an unknown key.
String rememberedFileName(FileKey key);

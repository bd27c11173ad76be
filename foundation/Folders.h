#pragma once
// The program's folders and directory listing. Every folder path ends in "/".
#include <list>

#include "foundation/DirectoryEntry.h"
#include "foundation/String.h"

// The working directory.
String programFolder();
// The user's documents folder + productName + "/"; nothing is created.
String userDocumentsFolder();
// The same path; with create set, the documents folder itself is created
// when missing (not the product folder inside it).
String userDocumentsFolder(bool create);
// The user's local application-data folder + productName + "/"; with create
// set the product folder is created when missing.
String userAppDataFolder(bool create);

// Items of folder + "/" + pattern ('*' and '?' wildcards), sorted by name,
// without ".", ".." and folders named ".svn". Empty when nothing matches.
std::list<DirectoryEntry> listDirectory(const String& folder, const String& pattern);

// The path every writer of the program opens, checks, renames and removes:
// existing components matched without regard to case, missing folders
// created as named. Empty when it cannot be made (see sys::resolveWritePath).
String writePath(const String& path);

// True when at least one item matches the path or wildcard pattern.
bool fileExists(const String& pathOrPattern);

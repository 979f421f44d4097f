// Files named the way the game names them: backslashes or slashes, any letter case.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// Turns '\' into '/' and, where the exact name does not exist, matches each component
// case-insensitively against what is on disk. Components that match nothing are kept as
// given, so the result also names a new file to be created.
std::string ResolvePath(const char* name);

// fopen through the resolver. Reading opens the file that matches; writing creates the
// file under the name as given unless a file matching it already exists.
FILE* OpenFile(const char* name, const char* mode);

bool FileExists(const char* name);
bool DeleteFile(const char* name);
bool RenameFile(const char* from, const char* to);
// Renames `from` to `to` unless a file of that name exists, which is kept; false when
// nothing moved. Needs no hard links.
bool RenameFileKeeping(const char* from, const char* to);
bool CreateFolder(const char* name);
// Reads a whole file; false when it cannot be read.
bool ReadWholeFile(const char* name, std::vector<unsigned char>* out);
// Names (not paths) of the files in `folder` that match the wildcard `pattern`
// ('*' and '?', case-insensitive), sorted.
std::vector<std::string> FindFiles(const char* folder, const char* pattern);
// Replaces the file `name` whole: the bytes go to a new file beside it ("<name>.new"),
// which is synced and then renamed over the old one, so the old contents stay intact until
// the new ones are on disk. Every step is checked; on failure the new file is removed and
// `error` (may be null) names the failing step and its system error.
bool WriteFileReplacing(const char* name, const void* data, size_t size, std::string* error);
// The file's last-modification time in whole seconds since 1970; false when the file
// cannot be examined.
bool FileModifiedTime(const char* name, int64_t* seconds);

}  // namespace plat

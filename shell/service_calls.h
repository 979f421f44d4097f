// A record of the calls made into services whose owners stand in with their least form
// (a function that does the least its callers rely on). Each such function notes its call
// here as one line "Name(arg, arg, ...)" so that tests can see what a caller asked for.
#pragma once

#include <string>
#include <vector>

// Appends one formatted line to the record (kept in memory only, at most 4096 lines).
void ServiceCall_Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The lines noted since the last clear, oldest first.
const std::vector<std::string>& ServiceCall_Lines();
void ServiceCall_Clear();
// Number of noted lines that start with `prefix`.
int ServiceCall_Count(const char* prefix);

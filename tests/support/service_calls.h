// The tests' record of what their probes saw: a message probe (msg_probe.h) notes each message
// it stands in for, and the dialog fixture each frame box drawn, as one line
// "Name(arg, arg, ...)", so that a test can read what the game asked for and in which order.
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

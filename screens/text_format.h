// Game texts with values put in. A text of the system string file names where its values go
// with printf-style conversions, but it comes from a file and is never used as a format:
// each conversion is matched against the kind of the next value, and a conversion that does
// not fit (or finds no value left) is copied as written.
#pragma once

#include <cstddef>
#include <initializer_list>

struct TextArg {
    enum Kind { Number, Word } kind;
    long long number;
    const char* word;
    TextArg(int n) : kind(Number), number(n), word(nullptr) {}
    TextArg(long long n) : kind(Number), number(n), word(nullptr) {}
    TextArg(const char* w) : kind(Word), number(0), word(w ? w : "") {}
};

// Writes `text` with the values put in, in order, into `out` (always terminated, cut to fit).
// Conversions: %d and %i take a number, %s a word, with optional '-' or '0' flags and a width
// (at most 2 digits); "%%" is a percent sign. Returns the length written.
size_t Text_Format(char* out, size_t outBytes, const char* text, std::initializer_list<TextArg> args);

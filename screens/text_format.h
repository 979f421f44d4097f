// Safe formatting of texts that come from the string files: a text read from a file is
// never handed to printf as its format. Each conversion of the text ("%d", "%5.02f",
// "%-12s", "%c", "%%") takes the next argument only when the argument's kind fits the
// conversion; a conversion without a fitting argument writes nothing, and anything that is
// not a known conversion is copied as it stands.
#pragma once

#include <cstdint>
#include <initializer_list>

struct TextArg {
    enum Kind : uint8_t { kInt, kReal, kText, kChar };
    Kind kind;
    int64_t number = 0;
    double real = 0.0;
    const char* text = nullptr;

    TextArg(int value) : kind(kInt), number(value) {}          // NOLINT: implicit by design
    TextArg(int64_t value) : kind(kInt), number(value) {}      // NOLINT
    TextArg(double value) : kind(kReal), real(value) {}        // NOLINT
    TextArg(const char* value) : kind(kText), text(value) {}   // NOLINT
    // A single character (a colour code byte, '/', '%').
    static TextArg Char(int c) {
        TextArg a(static_cast<int64_t>(c & 0xFF));
        a.kind = kChar;
        return a;
    }
};

// Writes `text` with its conversions filled from `args` into `out` (always terminated, cut
// to `outBytes` - 1 characters). Returns the length written. A null text writes "".
int Text_Format(char* out, int outBytes, const char* text, std::initializer_list<TextArg> args);

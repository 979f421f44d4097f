/*
 * Builds a text in a buffer of fixed size from a pattern with %d, %i and %s and a list of typed
 * arguments. Each conversion is checked against the kind of the next argument before that argument
 * is read, so the pattern alone cannot make a number be taken for a word. What does not match is
 * copied as written.
 */
#include "screens/text_format.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr int kMaxWidth = 99;  // widest field a conversion may ask for
}

// Returns the characters stored without the terminator, not the length the full text would need.
// With outBytes 0 nothing is written, not even the terminator.
size_t Text_Format(char* out, size_t outBytes, const char* text, std::initializer_list<TextArg> args) {
    if (outBytes == 0) return 0;
    size_t n = 0;
    auto put = [&](const char* s, size_t len) {
        for (size_t i = 0; i < len && n + 1 < outBytes; ++i) out[n++] = s[i];
    };
    const TextArg* next = args.begin();
    for (const char* c = text ? text : ""; *c;) {
        if (c[0] != '%') {
            put(c, 1);
            ++c;
            continue;
        }
        if (c[1] == '%') {
            put("%", 1);
            c += 2;
            continue;
        }
        // %[-0][width](d|i|s)
        const char* p = c + 1;
        bool left = false, zero = false;
        while (*p == '-' || *p == '0') {
            if (*p == '-') left = true; else zero = true;
            ++p;
        }
        int width = 0, digits = 0;
        // Three digits at most keep the width from overflowing; a fourth is taken as the
        // conversion letter and fails the check below.
        while (*p >= '0' && *p <= '9' && digits < 3) {
            width = width * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        const char conv = *p;
        const bool number = conv == 'd' || conv == 'i';
        const bool fits = width <= kMaxWidth && next != args.end() &&
                          ((number && next->kind == TextArg::Number) || (conv == 's' && next->kind == TextArg::Word));
        // The argument is not used up, so a later conversion can still take it.
        if (!fits) {
            put(c, 1);  // not a conversion this text may use: the '%' stays as written
            ++c;
            continue;
        }
        char value[32];
        const char* s = value;
        size_t len;
        if (number) {
            len = static_cast<size_t>(std::snprintf(value, sizeof value, "%lld", next->number));
        } else {
            s = next->word;
            len = std::strlen(s);
        }
        ++next;
        const size_t pad = static_cast<size_t>(width) > len ? static_cast<size_t>(width) - len : 0;
        if (!left) {
            // Zeros go between sign and digits: "%05d" with -42 has a length of 3 and a pad of 2
            // and gives "-0042". Words and left-aligned values are padded with spaces.
            const bool zeros = zero && number;
            size_t start = 0;
            if (zeros && len > 0 && s[0] == '-') {
                put("-", 1);
                start = 1;
            }
            for (size_t i = 0; i < pad; ++i) put(zeros ? "0" : " ", 1);
            put(s + start, len - start);
        } else {
            put(s, len);
            for (size_t i = 0; i < pad; ++i) put(" ", 1);
        }
        c = p + 1;
    }
    out[n] = '\0';
    return n;
}

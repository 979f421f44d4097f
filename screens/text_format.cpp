#include "screens/text_format.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxWidth = 64;  // widths and precisions above this are cut to it

struct Conversion {
    char flags[6] = {};
    int width = -1, precision = -1;
    char conversion = 0;
};

// Reads one conversion after its '%'; returns the characters read, 0 when it is not one.
int ParseConversion(const char* p, Conversion* conv) {
    const char* start = p;
    int nFlags = 0;
    while (*p && std::strchr("-+ 0#", *p)) {
        if (nFlags < 5) conv->flags[nFlags++] = *p;
        ++p;
    }
    auto digits = [&p](int* out) {
        if (*p < '0' || *p > '9') return;
        int v = 0;
        while (*p >= '0' && *p <= '9') {
            if (v < 1000) v = v * 10 + (*p - '0');
            ++p;
        }
        *out = v > kMaxWidth ? kMaxWidth : v;
    };
    digits(&conv->width);
    if (*p == '.') {
        ++p;
        conv->precision = 0;
        digits(&conv->precision);
    }
    while (*p == 'l' || *p == 'h') ++p;  // length modifiers: the argument's kind decides
    if (!*p || !std::strchr("diucsfx", *p)) return 0;
    conv->conversion = *p++;
    return static_cast<int>(p - start);
}

// The printf format of a checked conversion: `printfConversion` with only the flags
// `allowed` that printf defines for it, and the precision when `precision` is set.
void BuildFormat(const Conversion& conv, const char* printfConversion, const char* allowed, bool precision,
                 char* out, int outBytes) {
    char flags[6] = {}, width[16] = "", digits[16] = "";
    int n = 0;
    for (const char* f = conv.flags; *f; ++f)
        if (std::strchr(allowed, *f) && n < 5) flags[n++] = *f;
    if (conv.width >= 0) std::snprintf(width, sizeof width, "%d", conv.width);
    if (precision && conv.precision >= 0) std::snprintf(digits, sizeof digits, ".%d", conv.precision);
    std::snprintf(out, static_cast<size_t>(outBytes), "%%%s%s%s%s", flags, width, digits, printfConversion);
}

}  // namespace

int Text_Format(char* out, int outBytes, const char* text, std::initializer_list<TextArg> args) {
    if (!out || outBytes <= 0) return 0;
    out[0] = '\0';
    if (!text) return 0;
    int n = 0;
    const TextArg* next = args.begin();
    auto put = [&](const char* s) {
        for (; *s && n < outBytes - 1; ++s) out[n++] = *s;
    };
    for (const char* c = text; *c && n < outBytes - 1;) {
        if (c[0] != '%') {
            out[n++] = *c++;
            continue;
        }
        if (c[1] == '%') {
            out[n++] = '%';
            c += 2;
            continue;
        }
        Conversion conv;
        const int used = ParseConversion(c + 1, &conv);
        if (used == 0) {
            out[n++] = *c++;
            continue;
        }
        c += 1 + used;
        if (next == args.end()) continue;
        const TextArg& a = *next++;
        char format[40], piece[160];
        piece[0] = '\0';
        switch (conv.conversion) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
                if (a.kind == TextArg::kInt || a.kind == TextArg::kChar) {
                    if (conv.conversion == 'x') BuildFormat(conv, "llx", "-0#", true, format, sizeof format);
                    else BuildFormat(conv, "lld", "-+ 0", true, format, sizeof format);
                    std::snprintf(piece, sizeof piece, format, static_cast<long long>(a.number));
                }
                break;
            case 'c':
                if (a.kind == TextArg::kChar || a.kind == TextArg::kInt) {
                    BuildFormat(conv, "c", "-", false, format, sizeof format);
                    std::snprintf(piece, sizeof piece, format, static_cast<int>(a.number & 0xFF));
                }
                break;
            case 's':
                if (a.kind == TextArg::kText) {
                    BuildFormat(conv, "s", "-", true, format, sizeof format);
                    std::snprintf(piece, sizeof piece, format, a.text ? a.text : "");
                }
                break;
            default:  // 'f'
                if (a.kind == TextArg::kReal || a.kind == TextArg::kInt) {
                    BuildFormat(conv, "f", "-+ 0#", true, format, sizeof format);
                    const double v = a.kind == TextArg::kReal ? a.real : static_cast<double>(a.number);
                    std::snprintf(piece, sizeof piece, format, v);
                }
                break;
        }
        // A %c of byte 0 would end the text: it writes nothing.
        put(piece);
    }
    out[n] = '\0';
    return n;
}

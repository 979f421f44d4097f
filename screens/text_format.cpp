#include "screens/text_format.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxWidth = 64;  // widths and precisions above this are cut to it

struct Spec {
    char flags[6] = {};
    int width = -1, precision = -1;
    char conversion = 0;
};

// Reads one conversion after its '%'; returns the characters read, 0 when it is not one.
int ParseSpec(const char* p, Spec* spec) {
    const char* start = p;
    int nFlags = 0;
    while (*p && std::strchr("-+ 0#", *p)) {
        if (nFlags < 5) spec->flags[nFlags++] = *p;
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
    digits(&spec->width);
    if (*p == '.') {
        ++p;
        spec->precision = 0;
        digits(&spec->precision);
    }
    while (*p == 'l' || *p == 'h') ++p;  // length modifiers: the argument's kind decides
    if (!*p || !std::strchr("diucsfx", *p)) return 0;
    spec->conversion = *p++;
    return static_cast<int>(p - start);
}

// The printf format of a checked spec with the conversion `conversion`.
void BuildFormat(const Spec& spec, const char* conversion, char* out, int outBytes) {
    char width[16] = "", precision[16] = "";
    if (spec.width >= 0) std::snprintf(width, sizeof width, "%d", spec.width);
    if (spec.precision >= 0) std::snprintf(precision, sizeof precision, ".%d", spec.precision);
    std::snprintf(out, static_cast<size_t>(outBytes), "%%%s%s%s%s", spec.flags, width, precision, conversion);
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
        Spec spec;
        const int used = ParseSpec(c + 1, &spec);
        if (used == 0) {
            out[n++] = *c++;
            continue;
        }
        c += 1 + used;
        if (next == args.end()) continue;
        const TextArg& a = *next++;
        char format[40], piece[160];
        piece[0] = '\0';
        switch (spec.conversion) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
                if (a.kind == TextArg::kInt || a.kind == TextArg::kChar) {
                    BuildFormat(spec, spec.conversion == 'x' ? "llx" : "lld", format, sizeof format);
                    std::snprintf(piece, sizeof piece, format, static_cast<long long>(a.number));
                }
                break;
            case 'c':
                if (a.kind == TextArg::kChar || a.kind == TextArg::kInt) {
                    BuildFormat(spec, "c", format, sizeof format);
                    std::snprintf(piece, sizeof piece, format, static_cast<int>(a.number & 0xFF));
                }
                break;
            case 's':
                if (a.kind == TextArg::kText) {
                    BuildFormat(spec, "s", format, sizeof format);
                    std::snprintf(piece, sizeof piece, format, a.text ? a.text : "");
                }
                break;
            default:  // 'f'
                if (a.kind == TextArg::kReal || a.kind == TextArg::kInt) {
                    BuildFormat(spec, "f", format, sizeof format);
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

// The text encoding of the lobby protocol (net/lobby_kit.h describes the protocol), shared by
// the lobby kit and the lobby server: form bodies ("name=value&..."), answer lines of
// space-separated fields, every field percent-encoded, and strict number reading.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lobbywire {

constexpr size_t kMaxMessageBytes = 65536;  // a request body or an answer, either side
constexpr size_t kMaxAnswerLines = 1024;    // lines of one answer
constexpr size_t kMaxFields = 12;           // fields of one answer line

// Percent-encodes every byte outside [A-Za-z0-9._~] (a lone "-" stands for an empty field).
inline std::string Escape(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

inline int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Decodes a field; false on a broken "%" escape. "+" stands for a space (form bodies).
inline bool Unescape(std::string_view text, std::string* out) {
    out->clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            *out += ' ';
        } else if (text[i] != '%') {
            *out += text[i];
        } else {
            if (i + 2 >= text.size()) return false;
            const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            *out += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
    }
    return true;
}

// "a=1&b=x%20y" -> {a: "1", b: "x y"}; false on a broken escape or a pair without "=".
inline bool ParseForm(std::string_view body, std::map<std::string, std::string>* out) {
    out->clear();
    while (!body.empty()) {
        const size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t eq = pair.find('=');
        if (eq == std::string_view::npos) return false;
        std::string name, value;
        if (!Unescape(pair.substr(0, eq), &name) || !Unescape(pair.substr(eq + 1), &value)) return false;
        (*out)[name] = value;
    }
    return true;
}

inline std::string Form(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        out += Escape(name) + "=" + Escape(value);
    }
    return out;
}

// One answer line from its fields.
inline std::string Line(const std::vector<std::string>& fields) {
    std::string out;
    for (const std::string& f : fields) {
        if (!out.empty()) out += ' ';
        out += f.empty() ? std::string("-") : Escape(f);
    }
    return out + "\n";
}

// The fields of one answer line ("-" is an empty field); false on a broken escape or more
// than kMaxFields fields.
inline bool Fields(std::string_view line, std::vector<std::string>* out) {
    out->clear();
    while (!line.empty()) {
        const size_t sp = line.find(' ');
        const std::string_view raw = line.substr(0, sp);
        line = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
        if (out->size() == kMaxFields) return false;
        std::string field;
        if (raw != "-" && !Unescape(raw, &field)) return false;
        out->push_back(field);
    }
    return true;
}

// The lines of an answer, without their "\n"; false when there are more than kMaxAnswerLines.
inline bool Lines(std::string_view text, std::vector<std::string_view>* out) {
    out->clear();
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        if (out->size() == kMaxAnswerLines) return false;
        out->push_back(line);
    }
    return true;
}

// A decimal number (optional "-") within [lo, hi]; false otherwise.
inline bool Number(std::string_view text, int64_t lo, int64_t hi, int64_t* out) {
    if (text.empty() || text.size() > 11) return false;
    size_t i = 0;
    const bool negative = text[0] == '-';
    if (negative) i = 1;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace lobbywire

/*
 * Handles file name extensions and letter case, writing straight into the caller's buffer with no
 * state kept between calls. The extension pair scans back from the end of the name and stops at a
 * slash, so a dot in a folder name doesn't count. The case functions test byte codes instead of
 * the C locale, stepping 32 between the upper and lower ranges.
 */
#include "shell/str_helpers.h"

#include <cstring>

namespace {
inline bool In(unsigned char c, int lo, int hi) { return c >= lo && c <= hi; }
}

void Str_StripExtension(char* name) {
    size_t len = std::strlen(name);
    if (len < 2) return;
    // Index 0 is left out, so a leading dot is no extension: ".cfg" stays whole, while "a.cfg"
    // becomes "a".
    for (size_t i = len - 1; i > 0; --i) {
        if (name[i] == '/') return;
        if (name[i] == '.') {
            name[i] = 0;
            return;
        }
    }
}

char* Str_DefaultExtension(char* name, const char* extension) {
    size_t len = std::strlen(name);
    for (size_t i = len; i > 1; --i) {
        char c = name[i - 1];
        if (c == '/') break;
        if (c == '.') return &name[i - 1];
    }
    std::strcat(name, extension);
    return nullptr;
}

void Str_ToUpper(char* text) {
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
        if (In(*p, 97, 122) || *p >= 224) *p = static_cast<unsigned char>(*p - 32);
}

void Str_ToLower(char* text) {
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
        if (In(*p, 65, 90) || In(*p, 192, 223)) *p = static_cast<unsigned char>(*p + 32);
}

void Str_Capitalize(char* text) {
    bool wordStart = true;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        // The first character of a word uses up the start even if it is no letter, so "(orc" keeps
        // its small o.
        if (wordStart) {
            if (In(*p, 97, 122) || *p >= 224) *p = static_cast<unsigned char>(*p - 32);
            wordStart = false;
        } else if (!(In(*p, 65, 90) || In(*p, 97, 122) || *p == 39 || *p >= 192)) {
            wordStart = true;
        }
    }
}

void Str_TitleCase(char* text) {
    bool wordStart = true;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        // Non-letters leave the start pending here, so "(orc" becomes "(Orc".
        if (wordStart) {
            if (In(*p, 65, 90) || In(*p, 192, 223)) {
                wordStart = false;
            } else if (In(*p, 97, 122) || *p >= 224) {
                *p = static_cast<unsigned char>(*p - 32);
                wordStart = false;
            }
        } else if (In(*p, 65, 90) || In(*p, 192, 223)) {
            *p = static_cast<unsigned char>(*p + 32);
        } else if (!(In(*p, 97, 122) || *p >= 224 || *p == 39)) {
            wordStart = true;
        }
    }
}

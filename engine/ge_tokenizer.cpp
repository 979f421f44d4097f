/*
 * Cuts a private copy of a text into words, recorded as offset pairs rather than as separate
 * strings. The expected order is configuration, SetText, Tokenize, then the token queries, which
 * read the bytes straight from the copied text. Changing delimiters, quotes or range only sets the
 * dirty mark; the tokens already found stay as they are until Tokenize runs again.
 */
#include "engine/ge_tokenizer.h"

#include <cctype>
#include <cstring>

CGeTokenizer g_GeTokenizer;

CGeTokenizer::CGeTokenizer() {
    SetDelimiters(kGeTokenDefaultDelimiters);
    SetQuotes('"', '"');
}

CGeTokenizer::~CGeTokenizer() { ClearText(); }

void CGeTokenizer::SetDelimiters(const char* characters) {
    delimiters.Assign(characters);
    dirty = 1;
}

void CGeTokenizer::SetQuotes(uint8_t open, uint8_t close) {
    openQuote = open;
    closeQuote = close;
    dirty = 1;
}

void CGeTokenizer::SetPrintableRange(uint8_t first, uint8_t last) {
    firstPrintable = first;
    lastPrintable = last;
    dirty = 1;
}

bool CGeTokenizer::SetText(const char* source, uint32_t length) {
    // The old text is freed before anything is copied, so source must not point into it. A refused
    // text therefore also leaves the tokenizer empty.
    ClearText();
    if (!source || length > kGeTokenizerMaxText) return false;
    text = new char[length + 1];
    std::memcpy(text, source, length);
    text[length] = 0;
    size = length;
    capacity = length;
    dirty = 1;
    return true;
}

bool CGeTokenizer::SetText(const char* source) {
    if (!source) {
        ClearText();
        return false;
    }
    const size_t n = std::strlen(source);
    // The limit is checked at full width, before the cast to 32 bits could turn a huge length into
    // a small one.
    if (n > kGeTokenizerMaxText) {
        ClearText();
        return false;
    }
    return SetText(source, static_cast<uint32_t>(n));
}

void CGeTokenizer::ClearText() {
    delete[] text;
    text = nullptr;
    size = 0;
    capacity = 0;
    tokens.clear();
    quoted.Empty();
    unterminatedQuote = 0;
}

bool CGeTokenizer::IsSeparator(uint8_t c) const {
    // With the default range, bytes above 126 split words too, including those of multi-byte UTF-8
    // characters.
    if (c < firstPrintable || c > lastPrintable) return true;
    return c != 0 && delimiters.data && std::memchr(delimiters.data, c, delimiters.length) != nullptr;
}

uint32_t CGeTokenizer::Tokenize() {
    tokens.clear();
    quoted.Empty();
    unterminatedQuote = 0;
    dirty = 0;
    uint32_t i = 0;
    while (i < size) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        uint8_t isQuoted = 0;
        GeTokenSpan span{};
        // Quotes are tested before separators, so a quote character still opens a quote when it is
        // also a delimiter. For a="b c" the spans are 0..1 and 3..6, and scanning resumes at 7.
        if (c == openQuote) {
            uint32_t end = i + 1;
            while (end < size && static_cast<uint8_t>(text[end]) != closeQuote) ++end;
            span = {i + 1, end};
            isQuoted = 1;
            if (end >= size) unterminatedQuote = 1;
            i = end < size ? end + 1 : size;
        } else if (IsSeparator(c)) {
            ++i;
            continue;
        } else {
            // The character at i is neither separator nor quote, so end moves by at least one and
            // the outer loop always advances.
            uint32_t end = i;
            while (end < size && !IsSeparator(static_cast<uint8_t>(text[end])) &&
                   static_cast<uint8_t>(text[end]) != openQuote)
                ++end;
            span = {i, end};
            i = end;
        }
        tokens.push_back(span);
        // Appended together with the span, so that one index serves both arrays.
        quoted.Append(1, &isQuoted);
    }
    return Count();
}

uint32_t CGeTokenizer::TokenLength(uint32_t i) const {
    if (i >= tokens.size()) return 0;
    return tokens[i].end - tokens[i].begin;
}

bool CGeTokenizer::IsQuoted(uint32_t i) const { return i < quoted.count && quoted[i] != 0; }

bool CGeTokenizer::GetToken(uint32_t i, char* out, uint32_t outSize) const {
    if (!out || outSize == 0) return false;
    out[0] = 0;
    if (i >= tokens.size()) return false;
    uint32_t n = TokenLength(i);
    // A cut token still returns true: 5 bytes with outSize 4 give 3 bytes and the terminator.
    // TokenLength tells the full size beforehand.
    if (n > outSize - 1) n = outSize - 1;
    std::memcpy(out, text + tokens[i].begin, n);
    out[n] = 0;
    return true;
}

bool CGeTokenizer::TokenEquals(uint32_t i, const char* word, bool caseSensitive) const {
    if (!word || i >= tokens.size()) return false;
    const uint32_t n = TokenLength(i);
    // Equal lengths keep the loop inside word, and an empty quoted token equals "".
    if (std::strlen(word) != n) return false;
    const char* t = text + tokens[i].begin;
    for (uint32_t k = 0; k < n; ++k) {
        const unsigned char a = static_cast<unsigned char>(t[k]);
        const unsigned char b = static_cast<unsigned char>(word[k]);
        if (caseSensitive ? a != b : std::toupper(a) != std::toupper(b)) return false;
    }
    return true;
}

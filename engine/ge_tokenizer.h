// The engine library's tokenizer: splits a text into words at delimiter characters and at
// characters outside the printable range; a quoted stretch is one word whatever it holds.
// Not thread-safe.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ge_string.h"

constexpr uint32_t kGeTokenizerMaxText = 16u << 20;  // longer texts are refused
constexpr uint8_t kGeTokenFirstPrintable = 33;       // "!"
constexpr uint8_t kGeTokenLastPrintable = 126;       // "~"
constexpr const char* kGeTokenDefaultDelimiters = " .,()[]=\n";

struct GeTokenSpan {
    uint32_t begin;  // offset of the first character in the text
    uint32_t end;    // offset just past the last one
};

class CGeTokenizer {
public:
    char* text = nullptr;  // owned copy of the text, zero-terminated
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint8_t dirty = 1;  // the configuration or the text changed since the last Tokenize
    uint8_t firstPrintable = kGeTokenFirstPrintable;
    uint8_t lastPrintable = kGeTokenLastPrintable;
    uint8_t openQuote = '"';
    uint8_t closeQuote = '"';
    std::vector<GeTokenSpan> tokens;
    CGeString delimiters;
    CGeArray<uint8_t> quoted{2};    // per token: 1 when it came from quotes
    uint8_t unterminatedQuote = 0;  // the last Tokenize met a quote that never closed

    CGeTokenizer();
    ~CGeTokenizer();
    CGeTokenizer(const CGeTokenizer&) = delete;
    CGeTokenizer& operator=(const CGeTokenizer&) = delete;

    void SetDelimiters(const char* characters);  // null: none
    void SetQuotes(uint8_t open, uint8_t close);
    void SetPrintableRange(uint8_t first, uint8_t last);
    // Copies `length` bytes (zero bytes included) as the text and forgets the tokens.
    // False (and the text cleared) above kGeTokenizerMaxText or for a null text.
    bool SetText(const char* source, uint32_t length);
    bool SetText(const char* source);
    // Frees the text; no tokens.
    void ClearText();

    // Splits the text; returns the number of tokens. A quote runs to the closing quote (an
    // empty pair gives an empty token); an unclosed quote runs to the end of the text.
    // A quote met inside a word ends the word.
    uint32_t Tokenize();
    uint32_t Count() const { return static_cast<uint32_t>(tokens.size()); }
    // Token i's length in bytes; 0 for an index out of range.
    uint32_t TokenLength(uint32_t i) const;
    bool IsQuoted(uint32_t i) const;
    // Copies token i into out (at most outSize - 1 bytes, always terminated). False for an
    // index out of range or no room (outSize 0); a longer token is cut.
    bool GetToken(uint32_t i, char* out, uint32_t outSize) const;
    // Token i equals `word` in full (ASCII case ignored unless caseSensitive).
    bool TokenEquals(uint32_t i, const char* word, bool caseSensitive) const;

private:
    bool IsSeparator(uint8_t c) const;
};

// One tokenizer for the library, configured before the program starts.
extern CGeTokenizer g_GeTokenizer;

/*
 * Takes the tokenizer through its cycle: give it a text, tokenize, then read the words by index
 * into bounded buffers. A dirty flag ties settings to results: changing the delimiters, quotes or
 * printable range sets it and tokenizing clears it, so words are read again only after another
 * Tokenize call. The splitting rules are a table from text to expected words, and further cases
 * cover zero bytes, bounds and refused texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ge_tokenizer.h"

namespace {

// Reads the words through GetToken with room for the length plus a terminator. The copy into the
// result stops at the first zero byte, so a word that contains one must be checked by TokenLength
// instead.
std::vector<std::string> Tokens(CGeTokenizer& t) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < t.Count(); ++i) {
        std::string word(t.TokenLength(i), '\0');
        std::vector<char> buffer(t.TokenLength(i) + 1);
        EXPECT_TRUE(t.GetToken(i, buffer.data(), static_cast<uint32_t>(buffer.size())));
        out.push_back(std::string(buffer.data()));
    }
    return out;
}

}  // namespace

TEST(GeTokenizer, StartsWithItsDefaults) {
    CGeTokenizer t;
    EXPECT_EQ(t.firstPrintable, 33);
    EXPECT_EQ(t.lastPrintable, 126);
    EXPECT_EQ(t.openQuote, '"');
    EXPECT_EQ(t.closeQuote, '"');
    EXPECT_STREQ(t.delimiters.Text(), " .,()[]=\n");
    EXPECT_EQ(t.dirty, 1);
    EXPECT_EQ(t.size, 0u);
    EXPECT_STREQ(g_GeTokenizer.delimiters.Text(), " .,()[]=\n");
    // This looks at the shared tokenizer, so it holds only while no earlier test in the same
    // process has left words in it.
    EXPECT_EQ(g_GeTokenizer.Count(), 0u);
}

TEST(GeTokenizer, SplitsTrickyTexts) {
    // A quote ends the word in progress and opens a quoted one, in which delimiters are ordinary
    // characters. Without a closing quote the word runs to the end of the text, which is why a
    // quote as the last character adds an empty word. Runs of separators outside quotes produce no
    // empty words.
    struct Case {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"   ..,,()[]==\n\n", {}},
        {"set x=1.5", {"set", "x", "1", "5"}},
        {"call(a,b)[c]", {"call", "a", "b", "c"}},
        {"\"quoted words, kept (all)\" after", {"quoted words, kept (all)", "after"}},
        {"\"\"", {""}},                    // an empty quoted word
        {"a\"b c\"d", {"a", "b c", "d"}},  // a quote inside a word splits it
        {"\"never closed, to the end", {"never closed, to the end"}},
        {"end\"", {"end", ""}},                                // a quote as the very last character
        {"tab\tand\rcr\x01low", {"tab", "and", "cr", "low"}},  // below "!" separates
        {"del\x7f"
         "high\xc3\xa9word",
         {"del", "high", "word"}},  // above "~" separates
        {"!~", {"!~"}},             // the range's own ends are printable
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CGeTokenizer t;
        ASSERT_TRUE(t.SetText(c.text));
        EXPECT_EQ(t.Tokenize(), c.words.size());
        EXPECT_EQ(Tokens(t), c.words);
        EXPECT_EQ(t.dirty, 0);
    }
}

TEST(GeTokenizer, ZeroBytesSeparateOutsideQuotes) {
    CGeTokenizer t;
    const char text[] = {'a', 0, 'b', ' ', '"', 'c', 0, 'd', '"'};
    // The explicit size lets the text contain zero bytes; a length found by scanning for the
    // terminator would stop after "a".
    ASSERT_TRUE(t.SetText(text, sizeof(text)));
    ASSERT_EQ(t.Tokenize(), 3u);
    EXPECT_TRUE(t.TokenEquals(0, "a", true));
    EXPECT_TRUE(t.TokenEquals(1, "b", true));
    EXPECT_EQ(t.TokenLength(2), 3u);  // the zero byte is part of the quoted word
    EXPECT_TRUE(t.IsQuoted(2));
    EXPECT_FALSE(t.IsQuoted(0));
}

TEST(GeTokenizer, ConfigurationChangesMarkItDirtyAndApply) {
    CGeTokenizer t;
    t.SetText("<a b>;c d");
    t.Tokenize();
    // The space in "c d" still separates although ";" is now the only delimiter, because its code
    // 32 lies below the first printable code 33.
    t.SetDelimiters(";");
    EXPECT_EQ(t.dirty, 1);
    t.SetQuotes('<', '>');
    EXPECT_EQ(t.Tokenize(), 3u);
    EXPECT_EQ(Tokens(t), (std::vector<std::string>{"a b", "c", "d"}));
    // The quote characters "<" and ">" fall outside this range too, yet they still open and close
    // a word, so quotes take precedence over the range.
    t.SetPrintableRange('a', 'c');
    EXPECT_EQ(t.dirty, 1);
    EXPECT_EQ(t.Tokenize(), 2u);  // "d" and " " fall outside: "a b" quoted, "c"
    EXPECT_EQ(Tokens(t), (std::vector<std::string>{"a b", "c"}));
    // Null is accepted as no delimiters. The ";" is outside the printable range and goes on
    // separating, so the count stays 2.
    t.SetDelimiters(nullptr);
    EXPECT_EQ(t.Tokenize(), 2u);
}

TEST(GeTokenizer, TokenAccessStaysInBounds) {
    CGeTokenizer t;
    t.SetText("alpha beta");
    ASSERT_EQ(t.Tokenize(), 2u);
    char out[4] = {'x', 'x', 'x', 'x'};
    // True means that the index and the buffer were usable, not that the whole word fitted.
    EXPECT_TRUE(t.GetToken(0, out, sizeof(out)));
    EXPECT_STREQ(out, "alp");  // cut and terminated
    // A buffer of one character has room for the terminator alone.
    EXPECT_TRUE(t.GetToken(1, out, 1));
    EXPECT_STREQ(out, "");
    out[0] = 'x';
    EXPECT_FALSE(t.GetToken(0, out, 0));
    EXPECT_EQ(out[0], 'x');  // no room: nothing written
    // A bad index with a usable buffer still writes an empty string over the "x" set above, so the
    // caller never reads an old word.
    EXPECT_FALSE(t.GetToken(2, out, sizeof(out)));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(t.GetToken(0, nullptr, 8));
    EXPECT_EQ(t.TokenLength(2), 0u);
    EXPECT_FALSE(t.IsQuoted(99));
    EXPECT_FALSE(t.TokenEquals(5, "alpha", true));
    EXPECT_TRUE(t.TokenEquals(0, "ALPHA", false));
    EXPECT_FALSE(t.TokenEquals(0, "ALPHA", true));
    // The whole word has to agree; a matching beginning is not enough.
    EXPECT_FALSE(t.TokenEquals(0, "alph", true));
    EXPECT_FALSE(t.TokenEquals(0, nullptr, true));
}

TEST(GeTokenizer, ClearTextAndRefusedTexts) {
    CGeTokenizer t;
    t.SetText("one two");
    t.Tokenize();
    t.ClearText();
    EXPECT_EQ(t.text, nullptr);
    EXPECT_EQ(t.size, 0u);
    EXPECT_EQ(t.capacity, 0u);
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.Tokenize(), 0u);
    EXPECT_FALSE(t.SetText(nullptr));
    // One character over the limit is refused, and the tokenizer stays empty afterwards.
    std::string huge(kGeTokenizerMaxText + 1, 'a');
    EXPECT_FALSE(t.SetText(huge.data(), static_cast<uint32_t>(huge.size())));
    EXPECT_EQ(t.size, 0u);
    EXPECT_EQ(t.Tokenize(), 0u);
}

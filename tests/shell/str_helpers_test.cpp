/*
 * Runs string helpers that edit their argument in place and compares what is left in the buffer.
 * Apply copies a literal into a writable array, calls the helper once and returns the result;
 * tests that need the returned pointer or single bytes keep their own arrays.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shell/str_helpers.h"

namespace {
std::string Apply(void (*fn)(char*), const char* text) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%s", text);
    fn(buf);
    return buf;
}
}  // namespace

TEST(StrHelpers, StripExtension) {
    // Only a dot after the last slash and not at the start of the name counts, and "a.b.c" loses
    // just ".c".
    struct Case { const char* in; const char* out; } cases[] = {
        {"maps/level.bsp", "maps/level"}, {"maps.v2/level", "maps.v2/level"}, {".kbd", ".kbd"},
        {"name.", "name"}, {"a", "a"}, {"", ""}, {"a.b.c", "a.b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Apply(Str_StripExtension, c.in), c.out) << c.in;
}

TEST(StrHelpers, DefaultExtension) {
    char name[64] = "default";
    EXPECT_EQ(Str_DefaultExtension(name, ".kbd"), nullptr);
    EXPECT_STREQ(name, "default.kbd");
    // The second call finds the dot at index 7, returns it and appends nothing.
    char* dot = Str_DefaultExtension(name, ".kbd");
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot, name + 7);
    EXPECT_STREQ(name, "default.kbd");
    char dir[64] = "dir.x/file";
    EXPECT_EQ(Str_DefaultExtension(dir, ".dat"), nullptr);
    EXPECT_STREQ(dir, "dir.x/file.dat");
    char empty[8] = "";
    EXPECT_EQ(Str_DefaultExtension(empty, ".a"), nullptr);
    EXPECT_STREQ(empty, ".a");
}

TEST(StrHelpers, LetterCase) {
    char text[] = {'a', 'Z', '1', '!', static_cast<char>(255), static_cast<char>(247), 0};
    Str_ToUpper(text);
    EXPECT_EQ(std::string(text, 4), "AZ1!");
    EXPECT_EQ(static_cast<unsigned char>(text[4]), 223);
    // The cases lie 32 apart here too: 247 - 32 = 215, and back again below.
    EXPECT_EQ(static_cast<unsigned char>(text[5]), 215);
    Str_ToLower(text);
    EXPECT_EQ(std::string(text, 4), "az1!");
    EXPECT_EQ(static_cast<unsigned char>(text[5]), 247);

    EXPECT_EQ(Apply(Str_TitleCase, "the OLD  tower's gate"), "The Old  Tower's Gate");
    EXPECT_EQ(Apply(Str_Capitalize, "the old tower"), "The Old Tower");
    // Unlike Str_TitleCase, a letter after a double blank stays small.
    EXPECT_EQ(Apply(Str_Capitalize, "the  old tower"), "The  old Tower");
    EXPECT_EQ(Apply(Str_Capitalize, " old"), " old");
}

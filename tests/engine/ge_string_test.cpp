/*
 * Pins down the storage rules of the engine's string and of its growable array: when a buffer is
 * kept, when it is replaced, and what null or empty input does. The cases read fields such as
 * capacity, length, count and spare as well as the contents, so a changed growth rule fails here
 * even when the contents stay right. Prefix matching and range removal are tables of inputs with
 * the expected outcome.
 */
#include "engine/ge_string.h"

#include <gtest/gtest.h>

TEST(GeString, AssignKeepsLargerBufferAndReallocatesExactly) {
    CGeString s;
    s.Assign("");
    EXPECT_EQ(s.capacity, 0u);  // capacity 0 still allocates one character
    ASSERT_NE(s.data, nullptr);
    s.Assign("abcdef");
    EXPECT_EQ(s.capacity, 6u);
    char* buffer = s.data;
    s.Assign("abc");
    EXPECT_EQ(s.data, buffer);
    EXPECT_EQ(s.capacity, 6u);
    EXPECT_EQ(s.length, 3u);
    s.Assign("abcdefghij");
    EXPECT_EQ(s.capacity, 10u);
    EXPECT_STREQ(s.Text(), "abcdefghij");
    // The source lies inside the buffer being assigned, so the old characters must stay readable
    // until they are copied. Skipping two of the ten leaves eight.
    s.Assign(s.data + 2);  // a text inside its own buffer
    EXPECT_STREQ(s.Text(), "cdefghij");
    // Null is not the same as an empty text: it drops the buffer, while "" at the top left a
    // non-null one.
    s.Assign(nullptr);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.capacity, 0u);
}

TEST(GeString, FormatAndConcatenate) {
    CGeString s("%s-%d", "id", 42);
    EXPECT_STREQ(s.Text(), "id-42");
    CGeString empty(static_cast<const char*>(nullptr));
    EXPECT_TRUE(empty.IsEmpty());
    CGeString joined = s + "/x";
    EXPECT_STREQ(joined.Text(), "id-42/x");
    // Formatting is cut at the shared buffer's size instead of running past it.
    std::string big(9000, 'q');
    s.FormatAssign("%s", big.c_str());
    // The last place of the shared buffer goes to the terminator, so 9000 characters are cut to
    // one less than its size.
    EXPECT_EQ(s.length, static_cast<uint32_t>(kGeFormatBufferSize - 1));
}

TEST(GeString, EqualsAndMatchPrefix) {
    CGeString empty, text;
    // A string without a buffer equals null but not "", so callers must not swap the two.
    EXPECT_FALSE(empty.Equals("", true));
    EXPECT_TRUE(empty.Equals(nullptr, true));
    text.Assign("abcdef");
    EXPECT_FALSE(text.Equals(nullptr, true));
    EXPECT_TRUE(text.Equals("ABCDEF", false));
    EXPECT_FALSE(text.Equals("ABCDEF", true));

    // A star on either side ends the comparison with a match once everything before it agreed, so
    // the text "abc*" accepts "abcxyz" while the pattern "abx*" fails at its third character. A
    // pattern longer than the text fails, and so does an empty or null pattern against a text that
    // has characters.
    struct Case {
        const char* text;
        const char* pattern;
        bool caseSensitive;
        bool expected;
    } cases[] = {
        {"abcdef", "abc", true, true},    {"abcdef", "abx*", true, false}, {"abcdef", "", true, false},
        {"abcdef", "abc*", true, true},   {"abcdef", "ABC", false, true},  {"abcdef", "ABC", true, false},
        {"abc*", "abcxyz", true, true},   {"ab", "abc", true, false},      {"abcdef", nullptr, true, false},
    };
    for (const auto& c : cases) {
        CGeString s;
        s.Assign(c.text);
        EXPECT_EQ(s.MatchPrefix(c.pattern, c.caseSensitive), c.expected) << c.text << " / " << (c.pattern ? c.pattern : "null");
    }
    EXPECT_TRUE(empty.MatchPrefix(nullptr, true));
}

TEST(GeString, SplitPath) {
    CGeString path, dir, name;
    path.Assign("d1/d2\\f.x");
    // Both kinds of slash separate. The cut comes after the last one, and that separator stays
    // with the directory.
    ASSERT_TRUE(path.SplitPath(&dir, &name));
    EXPECT_STREQ(dir.Text(), "d1/d2\\");
    EXPECT_STREQ(name.Text(), "f.x");
    dir.Assign("keep");
    path.Assign("f.x");
    ASSERT_TRUE(path.SplitPath(&dir, &name));
    // Without a separator the directory output is not written, so it still holds what the caller
    // put there.
    EXPECT_STREQ(dir.Text(), "keep");
    EXPECT_STREQ(name.Text(), "f.x");
    CGeString none;
    EXPECT_FALSE(none.SplitPath(&dir, &name));
    path.Assign("a/b");
    ASSERT_TRUE(path.SplitPath(&path, nullptr));  // the directory may be the string itself
    EXPECT_STREQ(path.Text(), "a/");
}

TEST(GeString, BoundedCopy) {
    char out[4] = {'x', 'x', 'x', 'x'};
    // The size includes the terminator, so 4 leaves room for three characters. A cut copy still
    // returns kGeOk, which means the result code does not reveal truncation.
    EXPECT_EQ(GeStringCopy(out, "abcdef", 4), kGeOk);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(GeStringCopy(nullptr, "a", 4), kGeInvalidArg);
    EXPECT_EQ(GeStringCopy(out, nullptr, 4), kGeInvalidArg);
    EXPECT_EQ(GeStringCopy(out, "a", 0), kGeInvalidArg);
}

TEST(GeArray, AppendGrowsByStepAndReallocatesWhenSpareRunsOut) {
    CGeArray<int32_t> a(2);
    int32_t v[3] = {1, 2, 3};
    EXPECT_EQ(a.Append(0, v), 0u);
    EXPECT_EQ(a.Append(1, v), 0u);  // 2 + 0 + 1 allocated, spare 2 left after... minus one
    EXPECT_EQ(a.count, 1u);
    EXPECT_EQ(a.spare, 2u);
    a.Append(1, v + 1);
    EXPECT_EQ(a.spare, 1u);
    int32_t* before = a.buffer;
    // With a step of 2, the first element left 2 spare and the second used one of them in place.
    // This one asks for as many as are spare, so a block of 2 + 2 + 1 = 5 is taken, and 5 - 3
    // leaves 2 spare.
    EXPECT_EQ(a.Append(1, v + 2), 2u);  // n equal to spare reallocates too
    EXPECT_NE(a.buffer, before);
    EXPECT_EQ(a.spare, 2u);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 2);
    EXPECT_EQ(a[2], 3);
    a.blockMove = 0;  // element-by-element copies give the same contents
    a.Append(3, v);
    EXPECT_EQ(a.count, 6u);
    EXPECT_EQ(a[5], 3);
}

TEST(GeArray, RemoveRangeCutsOrMovesDown) {
    struct Case {
        // A last index of -1 means up to the end, and a first index of -1 with a real last index
        // means from the start. Both at -1 empty the array. A last index past the end, as in 0 to
        // 7, is cut to the end.
        int32_t first, last;
        std::vector<int32_t> expected;
    } cases[] = {
        {2, 2, {10, 11}}, {0, 0, {11, 12}}, {1, -1, {10}}, {-1, 0, {11, 12}}, {-1, -1, {}}, {0, 7, {}},
    };
    for (const auto& c : cases) {
        CGeArray<int32_t> a(2);
        int32_t v[3] = {10, 11, 12};
        a.Append(3, v);
        uint32_t capacity = a.Capacity();
        a.RemoveRange(c.first, c.last);
        ASSERT_EQ(a.count, c.expected.size()) << c.first << "," << c.last;
        for (uint32_t i = 0; i < a.count; ++i) EXPECT_EQ(a[i], c.expected[i]);
        // Removing a range keeps the allocation. The case with both ends negative is left out, so
        // nothing is promised about its capacity.
        if (c.first >= 0 || c.last >= 0) {
            EXPECT_EQ(a.Capacity(), capacity);
        }
    }
}

TEST(GeArray, PairsSetForKeyAndZeroFill) {
    CGePairArray pairs;
    pairs.SetForKey(1, 7);
    pairs.SetForKey(2, 8);
    // The value comes first and the key second: key 7 is already present, so its value 1 becomes 3
    // and no pair is added.
    pairs.SetForKey(3, 7);
    ASSERT_EQ(pairs.count, 2u);
    EXPECT_EQ(pairs[0].value, 3u);
    pairs.SetForKey(4, 0);  // key 0 always appends
    pairs.SetForKey(5, 0);
    EXPECT_EQ(pairs.count, 4u);

    CGeArray<uint32_t> zeroed(4);
    // With a null source there is nothing to copy, so the contents of the new elements come from
    // this hook.
    zeroed.fillNew = [](uint32_t* first, uint32_t n) { std::memset(first, 0, n * sizeof(uint32_t)); };
    zeroed.Append(3, nullptr);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(zeroed[i], 0u);
}

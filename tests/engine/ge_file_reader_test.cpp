/*
 * Exercises CGeFileReader on small files written to the working directory, then checks how the
 * library's random generator was seeded at start-up. Open takes a file in and ReadLine hands out
 * one line at a time through reader.current, while PushMark and PopMark remember a place and
 * return to it. The tests read the reader's public fields directly, so the closed state, the line
 * counter and the list of line offsets are part of what is pinned here. The generator test works
 * on globals seeded before main, so it can only recompute the seeding and compare.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ge_file_reader.h"
#include "engine/ge_random.h"
#include "platform/sys/sys.h"

namespace {

// Binary mode keeps "\r" and "\n" exactly as given; a text-mode stream may translate them on some
// platforms, and the byte counts and offsets checked below would shift.
void WriteBytes(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Copies each line's text before the next ReadLine replaces reader.current. It reads from the
// current position, so lines already consumed are not included.
std::vector<std::string> AllLines(CGeFileReader& reader) {
    std::vector<std::string> lines;
    while (reader.ReadLine()) lines.push_back(reader.current.Text());
    return lines;
}

}  // namespace

// ReadLine and PopMark must answer false on a reader that was never opened, rather than touch a
// stream or mark that does not exist.
TEST(GeFileReader, StartsClosedAndReset) {
    CGeFileReader reader;
    EXPECT_EQ(reader.state, kGeReaderClosed);
    EXPECT_EQ(reader.stream, nullptr);
    EXPECT_EQ(reader.line, 1u);
    EXPECT_EQ(reader.work.capacity, kGeFileReaderWorkReserve);
    EXPECT_EQ(reader.work.length, 0u);
    EXPECT_EQ(reader.offsets.grow, kGeFileReaderGrow);
    EXPECT_EQ(reader.marks.grow, kGeFileReaderGrow);
    EXPECT_FALSE(reader.ReadLine());
    EXPECT_FALSE(reader.PopMark());
}

TEST(GeFileReader, SplitsLinesAtEveryKindOfLineEnd) {
    struct Case {
        // A std::string rather than a char pointer, because one case holds a zero byte in the
        // middle and its 8 bytes must all reach the file.
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},  // "\n" then a lone "\r"
        {"\n\n", {"", ""}},
        {std::string("ab\0cd\nef", 8), {"ab", "ef"}},                   // a zero byte ends the line's text
        {std::string(300, 'x') + "\ny", {std::string(300, 'x'), "y"}},  // past the work reserve
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string path = "lines" + std::to_string(n++) + ".txt";
        WriteBytes(path.c_str(), c.bytes);
        CGeFileReader reader;
        ASSERT_EQ(reader.Open(path.c_str()), kGeOk);
        EXPECT_EQ(reader.size, c.bytes.size());
        EXPECT_EQ(AllLines(reader), c.lines);
        EXPECT_TRUE(reader.AtEnd());
        // The counter starts at 1 and moves on once per line returned, with or without a final
        // line end: "one" and "one\n" both finish at 2, the empty file at 1.
        EXPECT_EQ(reader.line, c.lines.size() + 1);
        EXPECT_FALSE(reader.ReadLine());
    }
}

TEST(GeFileReader, MarksComeBackToTheSamePlace) {
    WriteBytes("marks.txt", "first\nsecond\nthird\n");
    CGeFileReader reader;
    ASSERT_EQ(reader.Open("MARKS.TXT"), kGeOk);  // names resolve in any case
    ASSERT_TRUE(reader.ReadLine());
    reader.PushMark();
    ASSERT_TRUE(reader.ReadLine());
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_STREQ(reader.current.Text(), "third");
    ASSERT_TRUE(reader.PopMark());
    // The mark was taken after the first line, when the counter already stood at 2, so popping it
    // restores the number as well as the position.
    EXPECT_EQ(reader.line, 2u);
    ASSERT_TRUE(reader.ReadLine());
    EXPECT_STREQ(reader.current.Text(), "second");
    // One push allows one pop; the mark was used up above.
    EXPECT_FALSE(reader.PopMark());
    // Each line start is listed once, with its line number.
    ASSERT_EQ(reader.offsets.count, 3u);
    EXPECT_EQ(reader.offsets[1].key, 2u);
    EXPECT_EQ(reader.offsets[1].value, 6u);
    EXPECT_EQ(reader.offsets[2].value, 13u);
}

TEST(GeFileReader, ErrorsLeaveItClosed) {
    CGeFileReader reader;
    EXPECT_EQ(reader.Open("missing.txt"), kGeFileNotFound);
    EXPECT_EQ(reader.state, kGeReaderClosed);
    EXPECT_EQ(reader.Open(nullptr), kGeFileNotFound);
    EXPECT_EQ(reader.Open(""), kGeFileNotFound);
    std::filesystem::create_directory("folder");
    // Only failure is required here, not a particular code; the state and stream checks that
    // follow matter more.
    EXPECT_NE(reader.Open("folder"), kGeOk);
    EXPECT_EQ(reader.state, kGeReaderClosed);
    EXPECT_EQ(reader.stream, nullptr);
    EXPECT_FALSE(reader.ReadLine());

    // A file above the limit is refused without reading it.
    {
        std::FILE* f = std::fopen("huge.bin", "wb");
        ASSERT_NE(f, nullptr);
        // Seeking to the limit and writing one byte gives a file of limit + 1 bytes, the smallest
        // size that must be refused, without writing the bytes before it.
        std::fseek(f, static_cast<long>(kGeFileReaderMaxBytes), SEEK_SET);
        std::fputc('x', f);
        std::fclose(f);
    }
    EXPECT_EQ(reader.Open("huge.bin"), kGeFileTooLarge);
    EXPECT_EQ(reader.data, nullptr);
    EXPECT_EQ(reader.state, kGeReaderClosed);
}

TEST(GeFileReader, CloseFreesEverythingAndReopenStartsOver) {
    WriteBytes("a.txt", "alpha\nbeta\n");
    WriteBytes("b.txt", "gamma\n");
    CGeFileReader reader;
    ASSERT_EQ(reader.Open("a.txt"), kGeOk);
    reader.ReadLine();
    // Leaves a mark and a half-read file behind, so the next Open has something to clear.
    reader.PushMark();
    ASSERT_EQ(reader.Open("b.txt"), kGeOk);  // the first file is closed first
    EXPECT_EQ(reader.marks.count, 0u);
    EXPECT_EQ(AllLines(reader), (std::vector<std::string>{"gamma"}));
    reader.Close();
    EXPECT_EQ(reader.state, kGeReaderClosed);
    EXPECT_EQ(reader.stream, nullptr);
    EXPECT_EQ(reader.data, nullptr);
    EXPECT_EQ(reader.size, 0u);
    EXPECT_EQ(reader.capacity, 0u);
    EXPECT_EQ(reader.position, 0u);
    EXPECT_EQ(reader.offsets.count, 0u);
    EXPECT_EQ(reader.current.length, 0u);
    EXPECT_STREQ(reader.current.Text(), "");
    reader.Close();  // twice is harmless
}

TEST(GeRandom, LibraryGeneratorTookTheFirstSeedBeforeTheProgramStarted) {
    // Seeded at start-up: counter value 0, the seed's low 31 bits from the clock.
    EXPECT_GE(g_GeSeedCounter, 1u);
    CGeRandom expected;
    // The seed kept in the generator is enough to rebuild its table, so a fresh generator given
    // the same seed must match entry by entry. This holds only while nothing has drawn from
    // g_GeRandom in a way that alters y or the table.
    expected.Seed(g_GeRandom.seed);
    EXPECT_EQ(g_GeRandom.y, expected.table[0]);
    for (int i = 0; i < kGeRandomTableSize; ++i) EXPECT_EQ(g_GeRandom.table[i], expected.table[i]) << i;
    uint32_t fixed = 0;
    if (plat::Setting_RandSeed(&fixed)) {
        EXPECT_EQ(g_GeRandom.seed, (fixed ^ 1234567896u) & 0x7FFFFFFFu);
    } else {
        const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
        // XOR with the same constant undoes itself, so this recovers the clock bits that went into
        // the seed.
        const uint32_t clockPart = (g_GeRandom.seed ^ 1234567896u) & 0x7FFFFFFFu;
        // The subtraction is unsigned: a recovered time later than now would wrap to a huge value
        // and fail the bound too.
        EXPECT_LE(now - clockPart, 3600u);  // the wall clock of this run
    }
}

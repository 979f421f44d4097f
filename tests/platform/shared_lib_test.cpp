// Shared libraries opened on first use: a missing library or function is reported once and
// refused; the codec and HTTP tables load whole, once.
#include <gtest/gtest.h>

#include <string>

#include "platform/codec/codec_libs.h"
#include "platform/http/http_libs.h"
#include "platform/sys/shared_lib.h"

namespace {

// Moves on by one character after each match, so overlapping matches count too: "aa" occurs twice
// in "aaa".
size_t Count(const std::string& text, const std::string& word) {
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(SharedLibraries, AMissingLibraryOrFunctionIsReportedOnceAndRefused) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(plat::Sys_OpenLibrary("libvornak-missing.so.1"), nullptr);
    // Asks again for the same name: still null, but it must add no second line to the captured
    // output.
    EXPECT_EQ(plat::Sys_OpenLibrary("libvornak-missing.so.1"), nullptr);
    void* libm = plat::Sys_OpenLibrary("libm.so.6");
    ASSERT_NE(libm, nullptr);
    const char* const names[] = {"cos", "vornak_no_such_function"};
    void* slots[2] = {};
    // One missing name makes the whole call fail, even though cos is there.
    EXPECT_FALSE(plat::Sys_BindFunctions(libm, "libm.so.6", names, slots, 2));
    // A null handle is refused without a further message, as the library was already reported.
    EXPECT_FALSE(plat::Sys_BindFunctions(nullptr, "libvornak-missing.so.1", names, slots, 1));
    const std::string said = testing::internal::GetCapturedStderr();
    // One line for the missing library, one for the missing function.
    EXPECT_EQ(Count(said, "\n"), 2u) << said;
    EXPECT_EQ(Count(said, "shared library libvornak-missing.so.1: it could not be loaded"), 1u) << said;
    EXPECT_EQ(Count(said, "shared library libm.so.6: it has no function vornak_no_such_function"), 1u) << said;

    // The count of 1 leaves out the missing name, so the same library now binds.
    ASSERT_TRUE(plat::Sys_BindFunctions(libm, "libm.so.6", names, slots, 1));
    // The slot is an untyped pointer; the cast must match the real signature of cos.
    auto cosine = reinterpret_cast<double (*)(double)>(slots[0]);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
}

TEST(SharedLibraries, TheCodecAndHttpTablesLoadWholeOnce) {
    const plat::CodecLibs* av = plat::Codec_Libs();
    ASSERT_NE(av, nullptr);
    // The same pointer again means the table was not built anew.
    EXPECT_EQ(plat::Codec_Libs(), av);
    // One function from each of four FFmpeg libraries: avutil, avformat, swscale and swresample.
    EXPECT_NE(av->av_log_set_level, nullptr);
    EXPECT_NE(av->avformat_open_input, nullptr);
    EXPECT_NE(av->sws_scale, nullptr);
    EXPECT_NE(av->swr_convert, nullptr);
    AVFrame* frame = av->av_frame_alloc();
    ASSERT_NE(frame, nullptr);
    // Takes the address of the pointer and sets it to null after freeing.
    av->av_frame_free(&frame);
    EXPECT_EQ(frame, nullptr);

    const plat::HttpLibs* http = plat::Http_Libs();
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(plat::Http_Libs(), http);
    // Making and releasing a real handle shows that the loaded pointers can be called, not just
    // that they are set.
    CURL* handle = http->curl_easy_init();
    ASSERT_NE(handle, nullptr);
    http->curl_easy_cleanup(handle);
}

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ge_file_change.h"
#include "platform/sys/files.h"

namespace fs = std::filesystem;

namespace {

// Records every change reported on the worker and lets the test wait for one.
class Recorder : public CFileChangeNotify {
public:
    void OnFileChanged(const char* path, uint32_t userValue) override {
        std::lock_guard<std::mutex> hold(m_lock);
        seen.emplace_back(std::string(path) + "#" + std::to_string(userValue));
        m_changed.notify_all();
    }
    // Waits (bounded) until at least n changes were reported.
    bool WaitForChanges(size_t n) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::seconds(20), [&] { return seen.size() >= n; });
    }
    std::vector<std::string> Seen() {
        std::lock_guard<std::mutex> hold(m_lock);
        return seen;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> seen;
};

void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// Replaces the file in one step by a new one whose modification time is the old one moved
// by `seconds` (the watcher compares whole seconds). The new file is made outside the
// watched folder and moved in, so the worker never sees a half-made change.
void Replace(const fs::path& path, const std::string& text, fs::file_time_type time) {
    Write("replacement.tmp", text);
    fs::last_write_time("replacement.tmp", time);
    fs::rename("replacement.tmp", path);
}
void Rewrite(const fs::path& path, const std::string& text, int seconds) {
    Replace(path, text, fs::last_write_time(path) + std::chrono::seconds(seconds));
}

struct StopWatcher {
    ~StopWatcher() {
        if (CFileChangeLibrary* library = CFileChangeLibrary::Existing()) library->Stop();
    }
};

}  // namespace

TEST(GeFileChange, WatcherSeesAChangedFile) {
    StopWatcher stop;
    fs::create_directory("shaders");
    Write("shaders/water.fx", "one");
    Write("shaders/sky.fx", "one");
    Recorder recorder;
    recorder.WatchFile("shaders/water.fx", 3);
    recorder.WatchFile("shaders/SKY.fx", 4);
    ASSERT_TRUE(CFileChangeLibrary::Instance()->IsRunning());
    EXPECT_EQ(CFileChangeLibrary::Instance()->DirectoryCount(), 1);  // one folder, asked once
    EXPECT_FALSE(recorder.WasChanged("shaders/water.fx", 0, false));

    Rewrite("shaders/water.fx", "two", 5);
    ASSERT_TRUE(recorder.WaitForChanges(1));
    EXPECT_EQ(recorder.Seen(), (std::vector<std::string>{"shaders/water.fx#3"}));
    EXPECT_TRUE(recorder.AnyChanged());
    // Reported once, by path in any case, then false until the file changes again.
    EXPECT_TRUE(recorder.WasChanged("SHADERS/Water.FX", 0, true));
    EXPECT_FALSE(recorder.WasChanged("shaders/water.fx", 0, true));
    EXPECT_FALSE(recorder.WasChanged("shaders/sky.fx", 0, false));

    Rewrite("shaders/water.fx", "three", 10);
    ASSERT_TRUE(recorder.WaitForChanges(2));
    EXPECT_TRUE(recorder.WasChanged(nullptr, 3, false));  // by user value alone
    EXPECT_FALSE(recorder.WasChanged(nullptr, 4, false));
    EXPECT_FALSE(recorder.WasChanged(nullptr, 0, false));  // nothing asked
}

TEST(GeFileChange, SameSecondRewriteIsNotReported) {
    StopWatcher stop;
    fs::create_directory("data");
    Write("data/a.txt", "one");
    Write("data/b.txt", "one");
    Recorder recorder;
    recorder.WatchInDirectory("data/", "a.txt", 1);
    recorder.WatchInDirectory("data/", "b.txt", 2);
    // a.txt is rewritten with its old time; b.txt afterwards with a new one. The worker
    // compares both files at each wake-up, so once b.txt is reported a.txt was looked at.
    Replace("data/a.txt", "two", fs::last_write_time("data/a.txt"));
    Rewrite("data/b.txt", "two", 7);
    ASSERT_TRUE(recorder.WaitForChanges(1));
    EXPECT_EQ(recorder.Seen(), (std::vector<std::string>{"data/b.txt#2"}));
    EXPECT_FALSE(recorder.WasChanged("data/a.txt", 0, false));
}

TEST(GeFileChange, WatchingTwiceKeepsTheFirstEntry) {
    StopWatcher stop;
    fs::create_directory("twice");
    Write("twice/f.txt", "one");
    Recorder recorder;
    recorder.WatchFile("twice/f.txt", 1);
    recorder.WatchFile("TWICE/F.TXT", 2);  // the same path in another case
    recorder.WatchFile("twice/f.txt", 3);
    Rewrite("twice/f.txt", "two", 3);
    ASSERT_TRUE(recorder.WaitForChanges(1));
    EXPECT_EQ(recorder.Seen(), (std::vector<std::string>{"twice/f.txt#1"}));
    EXPECT_TRUE(recorder.WasChanged(nullptr, 1, false));
    EXPECT_FALSE(recorder.WasChanged(nullptr, 2, false));
}

TEST(GeFileChange, FoldersAreComparedExactlyAndLetGoWithTheirLastObject) {
    StopWatcher stop;
    fs::create_directory("dir");
    Write("dir/x.txt", "one");
    CFileChangeLibrary* library = CFileChangeLibrary::Instance();
    {
        Recorder first;
        first.WatchInDirectory("dir/", "x.txt", 1);
        first.WatchInDirectory("DIR/", "x.txt", 2);  // same watch (paths ignore case)...
        EXPECT_EQ(library->DirectoryCount(), 1);
        first.WatchInDirectory("DIR/", "y.txt", 2);  // ...but a folder text not yet listed
        EXPECT_EQ(library->DirectoryCount(), 2);
        {
            Recorder second;
            second.WatchFile("dir/x.txt", 1);  // another object, another handle
            EXPECT_EQ(library->DirectoryCount(), 3);
        }
        EXPECT_EQ(library->DirectoryCount(), 2);  // a destroyed object leaves the lists
        // A folder that cannot be watched is ignored; the file stays listed.
        first.WatchFile("nowhere/z.txt", 9);
        EXPECT_EQ(library->DirectoryCount(), 2);
    }
    EXPECT_EQ(library->DirectoryCount(), 0);
    // The worker survives objects coming and going and still reports changes.
    Recorder later;
    later.WatchFile("dir/x.txt", 5);
    Rewrite("dir/x.txt", "two", 4);
    ASSERT_TRUE(later.WaitForChanges(1));
    EXPECT_EQ(later.Seen(), (std::vector<std::string>{"dir/x.txt#5"}));
}

TEST(GeFileChange, FolderLimitIsKept) {
    StopWatcher stop;
    Recorder recorder;
    for (int i = 0; i < kFileChangeMaxDirectories + 3; ++i) {
        const std::string folder = "many" + std::to_string(i);
        fs::create_directory(folder);
        recorder.WatchInDirectory((folder + "/").c_str(), "f.txt", 1);
    }
    EXPECT_EQ(CFileChangeLibrary::Instance()->DirectoryCount(), kFileChangeMaxDirectories);
    // The last folder within the limit is still served.
    const std::string last = "many" + std::to_string(kFileChangeMaxDirectories - 1) + "/f.txt";
    Replace(last, "one", fs::file_time_type::clock::now());
    ASSERT_TRUE(recorder.WaitForChanges(1));
}

TEST(GeFileChange, StopEndsTheWorkerAndLetsGoOfFolders) {
    fs::create_directory("stop");
    Write("stop/f.txt", "one");
    Recorder recorder;
    recorder.WatchFile("stop/f.txt", 1);
    CFileChangeLibrary* library = CFileChangeLibrary::Instance();
    ASSERT_TRUE(library->IsRunning());
    library->Stop();
    EXPECT_FALSE(library->IsRunning());
    EXPECT_EQ(library->DirectoryCount(), 0);
    library->Stop();  // twice is harmless
}

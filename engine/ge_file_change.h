// File-change watching for objects whose content comes from files (shaders): an object
// derives from CFileChangeNotify, names its files, and later asks WasChanged to learn that
// one was rewritten on disk. One process-wide library runs a worker thread that waits on
// directory change notifications and lets every object listed for a changed directory
// compare its files' modification times (whole seconds). Nothing is reloaded on the worker;
// owners poll.
//
// Threads: registration and WasChanged on the owner's thread, checks and OnFileChanged on
// the worker. The library's lock guards its lists; each object's lock guards its watches.
// OnFileChanged runs with both held: it must not register, unregister or destroy objects.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ge_object_library.h"
#include "engine/ge_string.h"
#include "platform/sys/dir_watch.h"

constexpr int kFileChangeMaxDirectories = plat::kWaitMaxHandles - 2;  // wait list: stop, wake, folders
constexpr uint32_t kFileChangeSettleMs = 100;  // lets the writer finish before files are compared

struct FileWatch {
    int64_t modifiedTime = 0;  // seconds; 0 when the file could not be examined
    uint32_t userValue = 0;
    uint8_t changed = 0;
};

// Orders paths ignoring ASCII case, so paths that differ only in case are one watch.
struct GePathLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class CFileChangeNotify {
public:
    CFileChangeNotify();
    // Leaves the library's lists (waits for a check of this object in progress).
    virtual ~CFileChangeNotify();
    CFileChangeNotify(const CFileChangeNotify&) = delete;
    CFileChangeNotify& operator=(const CFileChangeNotify&) = delete;

    // As WatchFile with directory + file name; the library watches `directory` itself.
    virtual void WatchInDirectory(const char* directory, const char* fileName, uint32_t userValue);
    // Remembers the file's modification time under `path` (a path already watched, in any
    // letter case, keeps its first entry) and has the library watch the path's folder.
    virtual void WatchFile(const char* path, uint32_t userValue);
    // Called on the worker for each change found; the base does nothing.
    virtual void OnFileChanged(const char* path, uint32_t userValue);

    // The changed flag of the first watch (in path order) that matches `path` (ignoring
    // case) when given and `userValue` when nonzero; with `clear` the flag is reset.
    // False when both are absent or nothing matches.
    bool WasChanged(const char* path, uint32_t userValue, bool clear);
    // On the worker: compares the time of every watched file under `directory`.
    void CheckDirectory(const char* directory);

    bool AnyChanged();
    // A name unique to this object in this process ("%08X%08X": object number, process).
    const char* LockName() const { return m_lockName.Text(); }

private:
    void AddWatch(const char* path, const char* directory, uint32_t userValue);

    std::mutex m_lock;
    CGeString m_lockName;
    std::map<std::string, FileWatch, GePathLess> m_watches;
    uint8_t m_anyChanged = 0;
};

struct DirectoryWatch {
    CGeString directory;
    std::vector<CFileChangeNotify*> objects;  // no duplicates
};

class CFileChangeLibrary : public TGeSingleton<CFileChangeLibrary> {
public:
    CFileChangeLibrary() = default;
    ~CFileChangeLibrary() override;

    // Has `object` told about changes in `directory` (compared exactly with the folders
    // already listed for it). A folder that cannot be watched, or one past
    // kFileChangeMaxDirectories, is ignored. Starts the worker when needed.
    void Watch(CFileChangeNotify* object, const char* directory);
    // Takes `object` out of every list; a folder nobody asks for any more is let go.
    void Forget(CFileChangeNotify* object);
    void Start();
    // Ends the worker and waits for it. The worker lets go of every folder, so files watched
    // before a Stop are no longer reported (a later Watch starts a new worker).
    void Stop();
    bool IsRunning();
    int DirectoryCount();

private:
    void Run();

    std::mutex m_lock;
    std::thread m_worker;
    std::atomic<bool> m_running{false};
    plat::WaitHandle m_stopEvent = -1;
    plat::WaitHandle m_wakeEvent = -1;
    std::map<int32_t, DirectoryWatch> m_directories;  // by notification handle
    std::vector<plat::WaitHandle> m_retired;          // let go, closed by the worker
};

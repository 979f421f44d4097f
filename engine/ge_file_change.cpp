/*
 * Detects changed files by pairing directory notifications with stored modification times. A
 * notify object records the time of each watched file and registers the directory with the
 * library, whose single worker thread waits on all directory handles. When one fires, the worker
 * has the objects listed for it compare times, set their changed flags and call OnFileChanged;
 * other threads poll the flags. The worker takes the library's lock first and an object's lock
 * second, so code holding an object's lock must not call into the library.
 */
#include "engine/ge_file_change.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <ctime>

#include "engine/ge_log.h"
#include "platform/sys/files.h"
#include "platform/sys/sys.h"

namespace {

std::atomic<uint32_t> g_notifyNumber{0};

// The standard library's ctime form ("Www Mmm dd hh:mm:ss yyyy\n") of a time.
std::string CTimeText(int64_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm local {};
    localtime_r(&t, &local);
    char text[64];
    if (std::strftime(text, sizeof(text), "%a %b %e %H:%M:%S %Y\n", &local) == 0) return "\n";
    return text;
}

}  // namespace

// Names that differ only in letter case are equivalent here, so "A.tga" and "a.tga" are one key in
// a map ordered by this.
bool GePathLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// ---------------------------------------------------------------- watching objects

CFileChangeNotify::CFileChangeNotify() {
    // The number makes the name unique within the process and the process id across processes. The
    // first object in process 0x1234 gets "0000000100001234".
    m_lockName.FormatAssign("%08X%08X", g_notifyNumber.fetch_add(1) + 1, static_cast<unsigned>(plat::ProcessId()));
}

CFileChangeNotify::~CFileChangeNotify() {
    // Forget needs the library's lock, which the worker holds while it checks objects, so
    // destruction waits for a running check to end.
    if (CFileChangeLibrary* library = CFileChangeLibrary::Existing()) library->Forget(this);
}

void CFileChangeNotify::AddWatch(const char* path, const char* directory, uint32_t userValue) {
    if (!path || !path[0]) return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A path already watched keeps its first user value and recorded time, and its directory
        // is not registered again.
        if (m_watches.count(path)) return;
        FileWatch watch;
        int64_t seconds = 0;
        // When the time cannot be read, the entry keeps its initial value, so a file that appears
        // later with a different time counts as changed.
        if (plat::FileModifiedTime(path, &seconds)) watch.modifiedTime = seconds;
        watch.userValue = userValue;
        m_watches.emplace(path, watch);
    }
    // Called after the object's lock is released: the worker locks library then object, and taking
    // them here in the opposite order could deadlock.
    if (directory && directory[0]) CFileChangeLibrary::Instance()->Watch(this, directory);
}

void CFileChangeNotify::WatchFile(const char* path, uint32_t userValue) {
    if (!path) return;
    CGeString whole;
    whole.Assign(path);
    CGeString directory;
    whole.SplitPath(&directory, nullptr);
    AddWatch(path, directory.data, userValue);
}

void CFileChangeNotify::WatchInDirectory(const char* directory, const char* fileName, uint32_t userValue) {
    if (!directory || !fileName) return;
    // The parts are joined without a separator, so the directory must end in one: "data/" and
    // "a.txt" give "data/a.txt".
    const std::string path = std::string(directory) + fileName;
    AddWatch(path.c_str(), directory, userValue);
}

void CFileChangeNotify::OnFileChanged(const char*, uint32_t) {}

// A null path or a zero userValue means that key is not compared; with both given, both must
// match. Only the first match is reported and cleared, and m_anyChanged is left alone.
bool CFileChangeNotify::WasChanged(const char* path, uint32_t userValue, bool clear) {
    if (!path && userValue == 0) return false;
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto& [name, watch] : m_watches) {
        if (path && strcasecmp(name.c_str(), path) != 0) continue;
        if (userValue != 0 && watch.userValue != userValue) continue;
        const bool changed = watch.changed != 0;
        if (clear) watch.changed = 0;
        return changed;
    }
    return false;
}

void CFileChangeNotify::CheckDirectory(const char* directory) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto& [name, watch] : m_watches) {
        CGeString path;
        path.Assign(name.c_str());
        if (!path.MatchPrefix(directory, false)) continue;
        int64_t seconds = 0;
        // Any difference counts, not only a newer time: a file restored from 200 to 100 is
        // reported too. A file that cannot be read at this moment is skipped with its old time
        // kept, so a later check can still report it.
        if (!plat::FileModifiedTime(name.c_str(), &seconds) || seconds == watch.modifiedTime) continue;
        std::fprintf(stderr, "File(%s) is changed with timestamp: %s\n", name.c_str(), CTimeText(seconds).c_str());
        watch.modifiedTime = seconds;
        watch.changed = 1;
        m_anyChanged = 1;
        // Runs on the worker thread with both the library's and this object's lock held, so an
        // override must not call methods that take either one.
        OnFileChanged(name.c_str(), watch.userValue);
    }
}

bool CFileChangeNotify::AnyChanged() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_anyChanged != 0;
}

// ---------------------------------------------------------------- the library

CFileChangeLibrary::~CFileChangeLibrary() { Stop(); }

void CFileChangeLibrary::Watch(CFileChangeNotify* object, const char* directory) {
    if (!object || !directory || !directory[0]) return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Only the same object on the same directory is a duplicate. A second object on that
        // directory opens another handle and uses up another place under the limit.
        for (const auto& [handle, watch] : m_directories) {
            if (!watch.directory.Equals(directory, true)) continue;
            for (CFileChangeNotify* listed : watch.objects)
                if (listed == object) return;
        }
        if (static_cast<int>(m_directories.size()) >= kFileChangeMaxDirectories) {
            g_GeLog.Printf("ERROR: FileChange - too many folders, not watched (%s)", directory);
            return;
        }
        const plat::WaitHandle handle = plat::DirChange_Open(directory);
        if (handle < 0) return;
        DirectoryWatch& watch = m_directories[handle];
        watch.directory.Assign(directory);
        watch.objects.push_back(object);
    }
    // Start takes m_lock itself, so the scope above has to end first. The event then makes the
    // worker add the new handle to its wait list.
    Start();
    plat::Event_Set(m_wakeEvent);
}

void CFileChangeLibrary::Forget(CFileChangeNotify* object) {
    std::lock_guard<std::mutex> hold(m_lock);
    bool letGo = false;
    for (auto it = m_directories.begin(); it != m_directories.end();) {
        std::vector<CFileChangeNotify*>& objects = it->second.objects;
        for (auto o = objects.begin(); o != objects.end(); ++o) {
            if (*o == object) {
                objects.erase(o);
                break;
            }
        }
        if (objects.empty()) {
            // The worker may be waiting on the handle: it closes it at its next rebuild.
            if (m_running) {
                // Until the worker closes it, the handle's number stays in use, so a newly opened
                // directory cannot be mistaken for this one.
                m_retired.push_back(it->first);
            } else {
                plat::DirChange_Close(it->first);
            }
            it = m_directories.erase(it);
            letGo = true;
        } else {
            ++it;
        }
    }
    if (letGo && m_running) plat::Event_Set(m_wakeEvent);
}

void CFileChangeLibrary::Start() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running) return;
    // The old worker clears m_running as its last step under m_lock, so it no longer needs the
    // lock held here and the join cannot deadlock. Assigning to a thread that is still joinable
    // would end the process.
    if (m_worker.joinable()) m_worker.join();  // a worker that ended on its own
    plat::Event_Close(m_stopEvent);
    plat::Event_Close(m_wakeEvent);
    m_stopEvent = plat::Event_Create();
    m_wakeEvent = plat::Event_Create();
    if (m_stopEvent < 0 || m_wakeEvent < 0) return;
    m_running = true;
    m_worker = std::thread([this] { Run(); });
}

void CFileChangeLibrary::Stop() {
    plat::Event_Set(m_stopEvent);
    // Joined before m_lock is taken, because the worker needs that lock for its final cleanup. The
    // events are closed only after it has stopped waiting on them.
    if (m_worker.joinable()) m_worker.join();
    std::lock_guard<std::mutex> hold(m_lock);
    plat::Event_Close(m_stopEvent);
    plat::Event_Close(m_wakeEvent);
    m_stopEvent = -1;
    m_wakeEvent = -1;
}

bool CFileChangeLibrary::IsRunning() { return m_running; }

int CFileChangeLibrary::DirectoryCount() {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_directories.size());
}

void CFileChangeLibrary::Run() {
    // Index 0 is stop, index 1 is wake, and directories start at 2. They are absent until the
    // first wake event, which Watch sets after starting the worker.
    std::vector<plat::WaitHandle> waitList{m_stopEvent, m_wakeEvent};
    for (;;) {
        const int signalled = plat::WaitForAny(waitList.data(), static_cast<int>(waitList.size()), -1);
        if (signalled == 1) {
            // Reset before reading the lists, so a registration made meanwhile wakes us again.
            plat::Event_Reset(m_wakeEvent);
            std::lock_guard<std::mutex> hold(m_lock);
            waitList.resize(2);
            for (const auto& [handle, watch] : m_directories) {
                if (static_cast<int>(waitList.size()) >= plat::kWaitMaxHandles) break;
                waitList.push_back(handle);
            }
            for (plat::WaitHandle handle : m_retired) plat::DirChange_Close(handle);
            m_retired.clear();
            continue;
        }
        if (signalled >= 2) {
            const plat::WaitHandle handle = waitList[static_cast<size_t>(signalled)];
            // Slept without the lock, so other threads can register or forget meanwhile.
            plat::SleepMs(kFileChangeSettleMs);
            // Take the notifications before comparing, so a write during the check is seen.
            plat::DirChange_Rearm(handle);
            std::lock_guard<std::mutex> hold(m_lock);
            auto it = m_directories.find(handle);
            // The directory may have been forgotten since the wait returned; its retired handle is
            // closed at the next wake.
            if (it == m_directories.end()) continue;
            for (CFileChangeNotify* object : it->second.objects) object->CheckDirectory(it->second.directory.Text());
            continue;
        }
        break;  // stop, or a failed wait
    }
    // Ending the worker drops every registration, so after a restart only directories passed to
    // Watch again are observed.
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto& [handle, watch] : m_directories) plat::DirChange_Close(handle);
    m_directories.clear();
    for (plat::WaitHandle handle : m_retired) plat::DirChange_Close(handle);
    m_retired.clear();
    m_running = false;
}

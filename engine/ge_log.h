// The engine log: one time-stamped line per call, appended to the current log file,
// which is opened and closed around every line so that nothing is lost if the process
// dies. The network engine points it at its own files. Separate from "debug.log".
//
// Safe to call from any thread: one lock serialises the lines (the network engine's
// service thread writes to it too). Lines are cut to the 4,096-byte formatting limit.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/ge_string.h"

// Option word bits (SetOptions, SwitchTo).
constexpr uint32_t kGeLogTruncate = 0x01;      // open with "w" instead of "a"
constexpr uint32_t kGeLogInert = 0x02;         // kept, changes nothing
constexpr uint32_t kGeLogMilliseconds = 0x04;  // ".%03d" in the time stamp
constexpr uint32_t kGeLogWithHeader = 0x08;    // Open writes the banner; off: Open deletes the file
constexpr uint32_t kGeLogOff = 0x10;           // logging disabled
constexpr uint32_t kGeLogNoDateTime = 0x20;    // no day and time in the prefix

class CGeLogFile {
public:
    using LineHook = void (*)(const char* line);

    // The file state: never opened, or opened and closed again.
    static constexpr uint32_t kNeverOpened = 0;
    static constexpr uint32_t kClosedMarker = 0xFFFF;

    CGeLogFile();
    ~CGeLogFile();
    CGeLogFile(const CGeLogFile&) = delete;
    CGeLogFile& operator=(const CGeLogFile&) = delete;

    // Makes `name` the current file; with the header option writes the banner ("w" or "a"),
    // without it deletes the file. Does nothing while logging is off.
    void Open(const char* name);
    void SetOptions(uint32_t optionWord);
    // Moves to another file, announcing the move in both files when asked.
    void SwitchTo(const char* name, uint32_t optionWord, bool announce);
    // Writes one line. A null or empty format writes nothing; a file that cannot be opened
    // loses the line.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Writes "Closing log successfully." when nothing was opened yet; back to "Default.log".
    void CloseLog();

    void SetLineHook(LineHook hook);
    // The current file name (a copy, so that it stays valid while other threads log).
    CGeString FileName();
    uint32_t FileState();

    // Test hook: the tick count the millisecond field reads (null: the real clock).
    void SetTickSourceForTest(uint32_t (*tick)());

private:
    void OpenLocked(const char* name);
    void SetOptionsLocked(uint32_t optionWord);
    void WriteLineLocked(const char* message);

    std::mutex m_lock;
    uint32_t m_file = kNeverOpened;
    CGeString m_fileName;
    CGeString m_previousName;
    uint32_t m_previousFile = kNeverOpened;
    uint8_t m_truncate = 1;
    uint8_t m_inert = 0;
    uint8_t m_enabled = 1;
    uint8_t m_milliseconds = 1;
    uint8_t m_dateTime = 1;
    uint8_t m_openWithHeader = 1;
    LineHook m_lineHook = nullptr;
    uint32_t (*m_tick)() = nullptr;
};

// The one engine log. Never destroyed: it stays usable until the process ends.
extern CGeLogFile& g_GeLog;

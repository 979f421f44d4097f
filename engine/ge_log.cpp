/*
 * Builds each log line with its time prefix and appends it to the current file, which stays closed
 * between lines. Public methods take m_lock and then use the Locked helpers, which expect it held;
 * a helper that called a public method would block on itself, as std::mutex is not recursive.
 * m_file holds a state, not a handle: while it is kNeverOpened, the next line written goes through
 * OpenLocked first, which writes the banner or deletes the old file.
 */
#include "engine/ge_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

#include "platform/sys/sys.h"

namespace {

const char kDefaultLogName[] = "Default.log";
const char kHeader[] =
    "\n\n-----------------------------   New Logfile Start  ----------------------------\n";

// Only the pointer is static and the object is on the heap, so no destructor runs for it at exit.
CGeLogFile& MakeEngineLog() {
    static CGeLogFile* log = new CGeLogFile();
    return *log;
}

}  // namespace

CGeLogFile& g_GeLog = MakeEngineLog();

CGeLogFile::CGeLogFile() { m_fileName.Assign(kDefaultLogName); }

CGeLogFile::~CGeLogFile() { CloseLog(); }

void CGeLogFile::Open(const char* name) {
    std::lock_guard<std::mutex> hold(m_lock);
    OpenLocked(name);
}

void CGeLogFile::OpenLocked(const char* name) {
    if (!m_enabled) return;
    m_fileName.Assign(name);
    if (m_openWithHeader) {
        FILE* f = std::fopen(m_fileName.Text(), m_truncate ? "w" : "a");
        if (!f) {
            m_file = kNeverOpened;
            return;
        }
        std::fputs(kHeader, f);
        std::fflush(f);
        std::fclose(f);
        m_file = kClosedMarker;
    } else {
        // The state stays kNeverOpened, so the first line comes back through here, deletes again
        // and appends; its kClosedMarker then keeps later lines from deleting the file.
        std::remove(m_fileName.Text());
        m_file = kNeverOpened;
    }
}

void CGeLogFile::SetOptions(uint32_t optionWord) {
    std::lock_guard<std::mutex> hold(m_lock);
    SetOptionsLocked(optionWord);
}

void CGeLogFile::SetOptionsLocked(uint32_t optionWord) {
    m_truncate = (optionWord & kGeLogTruncate) ? 1 : 0;
    m_inert = (optionWord & kGeLogInert) ? 1 : 0;
    m_milliseconds = (optionWord & kGeLogMilliseconds) ? 1 : 0;
    m_openWithHeader = (optionWord & kGeLogWithHeader) ? 1 : 0;
    m_enabled = (optionWord & kGeLogOff) ? 0 : 1;
    m_dateTime = (optionWord & kGeLogNoDateTime) ? 0 : 1;
}

void CGeLogFile::SwitchTo(const char* name, uint32_t optionWord, bool announce) {
    std::lock_guard<std::mutex> hold(m_lock);
    char line[kGeFormatBufferSize];
    if (m_file != kNeverOpened && announce) {
        std::snprintf(line, sizeof(line), "Switching Log to: %s", name ? name : "");
        WriteLineLocked(line);
    }
    m_previousFile = m_file;
    // Saved before OpenLocked overwrites m_fileName, because the entering line below quotes the
    // old name.
    m_previousName.AssignFrom(m_fileName);
    SetOptionsLocked(optionWord);
    OpenLocked(name);
    if (m_previousFile != kNeverOpened && announce) {
        std::snprintf(line, sizeof(line), "Entering Log from %s", m_previousName.Text());
        WriteLineLocked(line);
    }
}

void CGeLogFile::Printf(const char* format, ...) {
    if (!format || !format[0]) return;
    char message[kGeFormatBufferSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    // Formatting is done by now, so the lock is held only for the write.
    std::lock_guard<std::mutex> hold(m_lock);
    WriteLineLocked(message);
}

void CGeLogFile::WriteLineLocked(const char* message) {
    char prefix[64] = "";
    uint32_t ms = (m_tick ? m_tick() : plat::GetMilliseconds()) % 1000;
    if (m_dateTime) {
        time_t now = std::time(nullptr);
        struct tm local{};
        localtime_r(&now, &local);
        if (m_milliseconds) {
            std::snprintf(prefix, sizeof(prefix), "%02d %02d:%02d:%02d.%03d> ", local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec, static_cast<int>(ms));
        } else {
            std::snprintf(prefix, sizeof(prefix), "%02d %02d:%02d:%02d> ", local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec);
        }
    } else if (m_milliseconds) {
        std::snprintf(prefix, sizeof(prefix), "%03d> ", static_cast<int>(ms));
    }
    char line[kGeFormatBufferSize];
    // Day 7 at 14:05:09 and 42 ms gives the prefix "07 14:05:09.042> ". The format adds a space of
    // its own, so a line without a prefix starts with a blank.
    std::snprintf(line, sizeof(line), "%s %s\n", prefix, message);

    if (m_enabled && !m_fileName.IsEmpty()) {
        if (m_file == kNeverOpened) OpenLocked(m_fileName.Text());
        FILE* f = std::fopen(m_fileName.Text(), "a");
        if (!f) return;  // the line is lost, and the hook does not see it
        std::fputs(line, f);
        std::fflush(f);
        std::fclose(f);
        m_file = kClosedMarker;
    }
    // The hook runs under m_lock, so it must not call this log's public methods. With logging off
    // it still gets the line.
    if (m_lineHook) m_lineHook(line);
}

void CGeLogFile::CloseLog() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_file == kNeverOpened) WriteLineLocked("Closing log successfully.");
    // Reset last, because the closing line still belongs to the old name.
    m_fileName.Assign(kDefaultLogName);
    m_file = kNeverOpened;
}

void CGeLogFile::SetLineHook(LineHook hook) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lineHook = hook;
}

CGeString CGeLogFile::FileName() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_fileName;
}

uint32_t CGeLogFile::FileState() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_file;
}

void CGeLogFile::SetTickSourceForTest(uint32_t (*tick)()) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_tick = tick;
}

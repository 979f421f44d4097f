/*
 * Gives file access under names whose slashes and letter case may differ from the disk. The
 * functions that take a file name pass it through ResolvePath first, then hand the real path to
 * the C library, std::filesystem or a system call. Failures come back as results and not as
 * exceptions from the file system calls, which use error codes. Writing a file whole goes through
 * a second file and a rename, with WriteAll and Fail doing the byte loop and the error text.
 */
#include "platform/sys/files.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string Slashes(const char* name) {
    std::string s = name ? name : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// After a run of stars the rest of the pattern is tried at each position of the text. "*.sav" on
// "slot1.sav" fails at positions 0 to 4 and matches at 5. The whole text must be used up, so
// "*.sav" does not match "a.sav2".
bool WildMatch(const char* pattern, const char* text) {
    for (;; ++pattern, ++text) {
        if (*pattern == '*') {
            while (*pattern == '*') ++pattern;
            if (!*pattern) return true;
            for (; *text; ++text)
                if (WildMatch(pattern, text)) return true;
            return false;
        }
        if (!*pattern) return !*text;
        if (!*text) return false;
        if (*pattern != '?' &&
            std::tolower(static_cast<unsigned char>(*pattern)) != std::tolower(static_cast<unsigned char>(*text)))
            return false;
    }
}

}  // namespace

std::string ResolvePath(const char* name) {
    std::string path = Slashes(name);
    std::error_code ec;
    // An exact match wins before any folder is listed, so where two names differ only in case, the
    // one spelt as given is taken.
    if (path.empty() || fs::exists(path, ec)) return path;

    bool absolute = path[0] == '/';
    std::string result = absolute ? "/" : "";
    size_t start = absolute ? 1 : 0;
    // Example: with "data/maps" on disk, "Data\Maps\New.map" becomes "data/maps/New.map". Both
    // folders take their spelling from the disk, and the missing file keeps its own.
    bool matching = true;  // once a component is missing, the rest is kept as given
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // One past the end stops the loop after the last component; a start equal to the size
        // would still run once more, with an empty part.
        start = slash == std::string::npos ? path.size() + 1 : slash + 1;
        if (part.empty()) continue;
        std::string chosen = part;
        if (matching && part != "." && part != "..") {
            // An empty result means a relative path at its first component, which is looked up in
            // the current folder.
            std::string dir = result.empty() ? "." : result;
            if (!fs::exists(fs::path(dir) / part, ec)) {
                bool found = false;
                for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
                     it.increment(ec)) {
                    std::string entry = it->path().filename().string();
                    if (strcasecmp(entry.c_str(), part.c_str()) == 0) {
                        chosen = entry;
                        found = true;
                        break;
                    }
                }
                if (!found) matching = false;
            }
        }
        if (!result.empty() && result.back() != '/') result += '/';
        result += chosen;
    }
    return result;
}

FILE* OpenFile(const char* name, const char* mode) {
    std::string path = ResolvePath(name);
    return std::fopen(path.c_str(), mode);
}

bool FileExists(const char* name) {
    std::error_code ec;
    return fs::is_regular_file(ResolvePath(name), ec);
}

bool DeleteFile(const char* name) {
    std::error_code ec;
    // False also when there was nothing to delete, not just on an error.
    return fs::remove(ResolvePath(name), ec);
}

bool RenameFile(const char* from, const char* to) {
    std::error_code ec;
    fs::rename(ResolvePath(from), ResolvePath(to), ec);
    return !ec;
}

bool RenameFileKeeping(const char* from, const char* to) {
    const std::string source = ResolvePath(from), target = ResolvePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two codes mean that the call or its flag is not supported. Any other failure is
    // final, as falling back could replace a file that has to be kept.
    if (errno != EINVAL && errno != ENOSYS) return false;  // EEXIST: the name is taken
    // A file system that cannot refuse within the rename: the name is looked at first.
    struct stat info {};
    // Going on needs ENOENT, the proof that the name is free; another error leaves that unknown.
    // lstat also counts a dangling link as taken.
    if (::lstat(target.c_str(), &info) == 0 || errno != ENOENT) return false;
    return ::rename(source.c_str(), target.c_str()) == 0;
}

bool CreateFolder(const char* name) {
    std::error_code ec;
    // Missing parent folders are made too, and a folder that already exists counts as success.
    fs::create_directories(ResolvePath(name), ec);
    return !ec;
}

bool ReadWholeFile(const char* name, std::vector<unsigned char>* out) {
    FILE* f = OpenFile(name, "rb");
    if (!f) return false;
    out->clear();
    // A regular file is read in one call of its whole size (every read is a system call, and
    // those are dear); whatever grew since, or a file of unknown size, in chunks after it.
    std::setvbuf(f, nullptr, _IONBF, 0);
    struct stat st;
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        out->resize(static_cast<size_t>(st.st_size));
        // The second resize cuts the buffer to what was really read, in case the file shrank after
        // fstat.
        out->resize(std::fread(out->data(), 1, out->size(), f));
    }
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

std::vector<std::string> FindFiles(const char* folder, const char* pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    std::string dir = ResolvePath(folder && *folder ? folder : ".");
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Subfolders and other entries that are not regular files are left out, whatever the
        // pattern.
        if (!it->is_regular_file(ec)) continue;
        std::string entry = it->path().filename().string();
        if (WildMatch(pattern, entry.c_str())) names.push_back(entry);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace plat

namespace plat {

bool FileModifiedTime(const char* name, int64_t* seconds) {
    if (!name || !seconds) return false;
    struct stat info {};
    if (::stat(ResolvePath(name).c_str(), &info) != 0) return false;
    *seconds = static_cast<int64_t>(info.st_mtime);
    return true;
}

}  // namespace plat

namespace plat {

namespace {

bool Fail(std::string* error, const char* step, const std::string& path, int code) {
    if (error) *error = std::string(step) + " " + path + ": " + std::strerror(code);
    return false;
}

// Writes all of `size` bytes, resuming after interrupted and partial writes.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO is put in for the caller to report.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const char* name, const void* data, size_t size, std::string* error) {
    const std::string path = ResolvePath(name);
    // In the same folder, so that the rename stays within one file system, where it swaps the name
    // in a single step.
    const std::string fresh = path + ".new";
    int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Fail(error, "create", fresh, errno);
    const bool written = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    // Kept at once, because the close and unlink below can overwrite errno. The code of the first
    // failing step is the one reported.
    int code = errno;
    const bool synced = written && ::fsync(fd) == 0;
    if (written && !synced) code = errno;
    // Closed even after a failed write, so the descriptor is not leaked.
    const bool closed = ::close(fd) == 0;
    if (written && synced && !closed) code = errno;
    if (!written || !synced || !closed) {
        ::unlink(fresh.c_str());
        return Fail(error, !written ? "write" : !synced ? "sync" : "close", fresh, code);
    }
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        code = errno;
        ::unlink(fresh.c_str());
        return Fail(error, "rename", fresh, code);
    }
    // The rename itself is made lasting by syncing the folder that holds the name.
    const std::string folder = fs::path(path).parent_path().string();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace plat

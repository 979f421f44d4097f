/*
 * Wraps kernel descriptors as handles, so that one poll can wait on events and folder changes
 * together. WaitForAny only reports a signalled handle and takes nothing from it. The caller
 * therefore has to drain it with Event_Reset or DirChange_Rearm, or the next wait returns at once.
 */
#include "platform/sys/dir_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/sys/files.h"

namespace plat {

// Non-blocking, so that Event_Reset on an event that is not set returns at once.
WaitHandle Event_Create() { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

void Event_Set(WaitHandle event) {
    if (event < 0) return;
    const uint64_t one = 1;
    // The counter only grows: once readable it stays so until Event_Reset drains it.
    [[maybe_unused]] ssize_t n = ::write(event, &one, sizeof(one));
}

void Event_Reset(WaitHandle event) {
    if (event < 0) return;
    uint64_t value = 0;
    // One read sets the whole counter back to zero, so a single reset undoes three sets as well as
    // one.
    [[maybe_unused]] ssize_t n = ::read(event, &value, sizeof(value));
}

void Event_Close(WaitHandle event) {
    if (event >= 0) ::close(event);
}

WaitHandle DirChange_Open(const char* directory) {
    if (!directory || !directory[0]) return -1;
    const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd < 0) return -1;
    const std::string path = ResolvePath(directory);
    const uint32_t mask = IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;
    if (::inotify_add_watch(fd, path.c_str(), mask) < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void DirChange_Rearm(WaitHandle change) {
    if (change < 0) return;
    alignas(inotify_event) char buffer[4096];
    // The descriptor is non-blocking, so the loop ends with a failed read once the queue is empty.
    while (::read(change, buffer, sizeof(buffer)) > 0) {
    }
}

void DirChange_Close(WaitHandle change) {
    if (change >= 0) ::close(change);
}

int WaitForAny(const WaitHandle* handles, int count, int timeoutMs) {
    if (!handles || count <= 0 || count > kWaitMaxHandles) return -1;
    pollfd fds[kWaitMaxHandles];
    for (int i = 0; i < count; ++i) {
        // poll silently skips negative descriptors, so a bad handle has to be refused here.
        if (handles[i] < 0) return -1;
        fds[i] = pollfd{handles[i], POLLIN, 0};
    }
    int ready;
    do {
        ready = ::poll(fds, static_cast<nfds_t>(count), timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    if (ready == 0) return -2;
    // The scan goes in array order: with handles 1 and 3 both ready the result is 1, so earlier
    // handles have priority.
    for (int i = 0; i < count; ++i) {
        if (fds[i].revents & (POLLERR | POLLNVAL)) return -1;
        if (fds[i].revents & POLLIN) return i;
    }
    return -1;
}

}  // namespace plat

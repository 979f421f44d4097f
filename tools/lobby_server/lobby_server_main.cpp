// vornak-lobby-server [--port N] [--bind ADDRESS]: serves the lobby protocol until stopped;
// --help prints the usage. Any other word, or an option without its value, is refused.
// The key it accepts is VORNAK_LOBBY_KEY (default "Qm7xTr"); it is never printed.
#include <pthread.h>
#include <signal.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/lobby_server/lobby_server.h"

namespace {
constexpr char kUsage[] = "usage: vornak-lobby-server [--port N] [--bind ADDRESS] | --help\n";

// The usage on standard error, and the status of a refused command line.
int Refuse() {
    std::fputs(kUsage, stderr);
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    long port = 28910;
    std::string bindAddress = "0.0.0.0";
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
            const char* text = argv[++i];
            char* end = nullptr;
            errno = 0;
            port = std::strtol(text, &end, 10);
            if (!std::isdigit(static_cast<unsigned char>(*text)) || *end || errno != 0 || port < 1 || port > 65535) {
                std::fprintf(stderr, "lobby server: bad port\n");
                return Refuse();
            }
        } else if (std::strcmp(argv[i], "--bind") == 0 && hasValue) {
            bindAddress = argv[++i];
        } else {
            return Refuse();
        }
    }
    // The stop signals are taken by this thread alone, waiting for them: blocked before the
    // server's threads start, which keep the mask, none of them takes one in its place.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    const char* key = std::getenv("VORNAK_LOBBY_KEY");
    LobbyServer server("vornak", key && *key ? key : "Qm7xTr");
    if (!server.Start(bindAddress, static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "lobby server: cannot listen on %s:%ld\n", bindAddress.c_str(), port);
        return 1;
    }
    std::printf("lobby server: listening on %s:%u\n", bindAddress.c_str(), static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stops, &signal);
    server.Stop();
    return 0;
}

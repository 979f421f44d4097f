// vornak-lobby-server [--port N] [--bind ADDRESS]: serves the lobby protocol until stopped.
// The key it accepts is VORNAK_LOBBY_KEY (default "Qm7xTr"); it is never printed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/lobby_server/lobby_server.h"

namespace {
volatile std::sig_atomic_t sStop = 0;
void OnSignal(int) { sStop = 1; }
}  // namespace

int main(int argc, char** argv) {
    long port = 28910;
    std::string bindAddress = "0.0.0.0";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            char* end = nullptr;
            port = std::strtol(argv[i + 1], &end, 10);
            if (!end || *end || port < 1 || port > 65535) {
                std::fprintf(stderr, "lobby server: bad port\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--bind") == 0) {
            bindAddress = argv[i + 1];
        } else {
            std::fprintf(stderr, "usage: vornak-lobby-server [--port N] [--bind ADDRESS]\n");
            return 2;
        }
    }
    const char* key = std::getenv("VORNAK_LOBBY_KEY");
    LobbyServer server("vornak", key && *key ? key : "Qm7xTr");
    if (!server.Start(bindAddress, static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "lobby server: cannot listen on %s:%ld\n", bindAddress.c_str(), port);
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("lobby server: listening on %s:%u\n", bindAddress.c_str(), static_cast<unsigned>(server.Port()));
    std::fflush(stdout);
    while (!sStop) pause();
    server.Stop();
    return 0;
}

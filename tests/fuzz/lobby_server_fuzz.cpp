// The lobby server's request handling: the input is a few requests, one a line, each the
// operation's name, a blank and its form body, answered in turn by one server (so later
// requests meet the sessions, rooms and games the earlier ones made). The server's session
// tokens are random: "$S" in a body stands for the token of the last log-in answered.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "tools/lobby_server/lobby_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        fuzz::Start({});
        started = true;
    }
    LobbyServer server("vornak", "Qm7xTr");
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    int peer = 0;
    std::string token;
    while (at < input.size()) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(at, end - at);
        const size_t blank = line.find(' ');
        const std::string op = line.substr(0, blank);
        std::string body = blank == std::string::npos ? "" : line.substr(blank + 1);
        for (size_t s = body.find("$S"); s != std::string::npos; s = body.find("$S", s + token.size()))
            body.replace(s, 2, token);
        const std::string answer = server.Handle(op, body, "10.0.0." + std::to_string(1 + peer++ % 3));
        if (op == "login" && answer.rfind("ok ", 0) == 0) token = answer.substr(3, answer.find('\n') - 3);
        at = end + 1;
    }
    return 0;
}

// The lobby server's sessions, rooms, games and reports, and its HTTP loop.
#include "tools/lobby_server/lobby_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "net/lobby_wire.h"

namespace {

constexpr size_t kMaxEvents = 2048;     // waiting events of one session; older ones go first
constexpr int kSocketTimeoutMs = 2000;  // a client that sends nothing for this long is closed
constexpr int32_t kPingStepMs = 5;      // a smaller change of a latency is not told
constexpr size_t kMaxWorkers = 64;      // connections served at once; more are closed
constexpr int kStepMs = 20;             // a waiting connection looks for a stop this often
constexpr int64_t kMaxEventNumber = INT32_MAX;

// The steady clock does not jump with the wall clock. Stored times come from Now(), which adds
// m_ClockAheadMs; the two must not be mixed.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Refuses control bytes, a line break among them, since answers are made of lines. The limit
// counts bytes, not characters, and bytes from 0x80 up pass, so UTF-8 text is accepted; without
// the unsigned cast they would be negative where char is signed and fail the test.
bool GoodText(const std::string& text, size_t maxBytes) {
    if (text.size() > maxBytes) return false;
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}
bool GoodNick(const std::string& nick) { return !nick.empty() && GoodText(nick, 63); }

// Leaves *out alone on a missing or bad field, so a caller's preset value survives. lo and hi must
// fit in int32_t, as the result is narrowed.
bool Num(const std::map<std::string, std::string>& form, const char* name, int64_t lo, int64_t hi, int32_t* out) {
    const auto it = form.find(name);
    int64_t v = 0;
    if (it == form.end() || !lobbywire::Number(it->second, lo, hi, &v)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

std::string Get(const std::map<std::string, std::string>& form, const char* name) {
    const auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

std::string NewToken() {
    static std::mt19937_64 gen{std::random_device{}()};
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string t;
    for (int i = 0; i < 20; ++i) t += kChars[gen() % 36];
    return t;
}

using lobbywire::Line;

}  // namespace

LobbyServer::LobbyServer(std::string game, std::string key) : m_Game(std::move(game)), m_Key(std::move(key)) {}

LobbyServer::~LobbyServer() { Stop(); }

// Opens the listening socket and starts the Serve thread. Port 0 lets the system pick a free one;
// getsockname reads back the real number for m_Port. Don't call it on a running server: assigning
// over a joinable std::thread ends the program.
bool LobbyServer::Start(const std::string& address, uint16_t port) {
    m_Listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0) return false;
    const int one = 1;
    setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 || bind(m_Listen, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        listen(m_Listen, 32) != 0 || getsockname(m_Listen, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(m_Listen);
        m_Listen = -1;
        return false;
    }
    m_Port = ntohs(a.sin_port);
    // Stop leaves the flag set, so it is cleared before the thread starts; otherwise Serve would
    // return at once after a restart.
    m_Stop = false;
    m_Thread = std::thread([this] { Serve(); });
    return true;
}

// Can be called twice or without a start. The flag comes first so that the join returns, and the
// socket is closed last, because Serve still polls it until then.
void LobbyServer::Stop() {
    m_Stop = true;
    if (m_Thread.joinable()) m_Thread.join();
    if (m_Listen >= 0) close(m_Listen);
    m_Listen = -1;
}

void LobbyServer::Serve() {
    while (!m_Stop) {
        ReapWorkers(false);
        pollfd p{m_Listen, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const int fd = accept4(m_Listen, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (m_Workers.size() >= kMaxWorkers) {
            close(fd);
            continue;
        }
        timeval tv{kSocketTimeoutMs / 1000, 0};
        // Readable limits the waits for input; this limit covers writes, so a client that stops
        // reading can't block a worker in send for good.
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The worker owns fd and closes it once ServeOne returns. done is set last and is shared
        // with the list, so ReapWorkers can join a finished worker with hardly a wait.
        m_Workers.push_back({std::thread([this, fd, peer = std::string(text), done] {
                                 ServeOne(fd, peer);
                                 close(fd);
                                 *done = true;
                             }),
                             done});
    }
    // Workers use this object, so all are joined before Serve ends; after Stop has joined m_Thread
    // none is left.
    ReapWorkers(true);
}

void LobbyServer::ReapWorkers(bool all) {
    for (auto it = m_Workers.begin(); it != m_Workers.end();) {
        if (all || *it->done) {
            it->thread.join();
            it = m_Workers.erase(it);
        } else {
            ++it;
        }
    }
}

// Waits for input in 20 ms steps, up to 100 of them, so that a Stop is seen quickly. A hang-up
// also counts as readable; the following recv then returns 0 and the caller leaves.
bool LobbyServer::Readable(int fd) const {
    for (int waited = 0; waited < kSocketTimeoutMs && !m_Stop; waited += kStepMs) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kStepMs) > 0) return true;
    }
    return false;
}

// Serves one request: reads up to the blank line, then the body by its length, passes it to Handle
// and sends back what that returns. A client that falls silent or hangs up early gets no answer.
void LobbyServer::ServeOne(int fd, const std::string& peerAddress) {
    std::string in;
    char buf[4096];
    size_t headerEnd = std::string::npos;
    auto send = [fd](const std::string& s) {
        size_t done = 0;
        while (done < s.size()) {
            // send may take just a part, hence the loop. MSG_NOSIGNAL turns a write to a closed
            // connection into an error instead of a SIGPIPE that would end the process.
            const ssize_t n = ::send(fd, s.data() + done, s.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    };
    auto reply = [&send](int status, const char* reason, const std::string& body) {
        send("HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
        if (in.size() > 16384) return reply(431, "Request Header Fields Too Large", "");
        if (!Readable(fd)) return;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        in.append(buf, static_cast<size_t>(n));
    }
    std::string head = in.substr(0, headerEnd);
    std::string lower = head;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    int64_t length = 0;
    // The leading line break ties the match to the start of a header line, and at + 17 skips it
    // and the name with its colon. Without this header the length stays 0; a value out of range
    // gets 413.
    if (const size_t at = lower.find("\r\ncontent-length:"); at != std::string::npos) {
        const size_t from = lower.find_first_not_of(' ', at + 17);
        const size_t to = lower.find("\r\n", at + 2);
        if (from == std::string::npos ||
            !lobbywire::Number(lower.substr(from, to == std::string::npos ? std::string::npos : to - from), 0,
                               static_cast<int64_t>(lobbywire::kMaxMessageBytes), &length))
            return reply(413, "Payload Too Large", "");
    }
    if (lower.find("\r\nexpect: 100-continue") != std::string::npos) send("HTTP/1.1 100 Continue\r\n\r\n");
    // The reads above may already have taken in some of the body, or more than its length; the
    // loop fetches the rest and resize cuts the surplus.
    std::string body = in.substr(headerEnd + 4);
    while (body.size() < static_cast<size_t>(length)) {
        if (!Readable(fd)) return;
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return;
        body.append(buf, static_cast<size_t>(n));
    }
    body.resize(static_cast<size_t>(length));
    const std::string prefix = "POST /lobby/";
    if (head.compare(0, prefix.size(), prefix) != 0) return reply(404, "Not Found", "");
    const size_t opEnd = head.find(' ', prefix.size());
    if (opEnd == std::string::npos) return reply(400, "Bad Request", "");
    const std::string op = head.substr(prefix.size(), opEnd - prefix.size());
    const std::string answer = Handle(op, body, peerAddress);
    int32_t delayMs = 0;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // True when something follows the first line: "ok" and its line break are 3 bytes, and 3 <
        // 3 fails. An events answer without events thus uses up no delay.
        const bool news = answer.find('\n') + 1 < answer.size();
        if (const auto it = m_Delays.find(op); it != m_Delays.end() && news) {
            delayMs = it->second.ms;
            if (--it->second.count <= 0) m_Delays.erase(it);
        }
    }
    // The wait happens with m_Lock released, so other connections go on, and in steps, so a Stop
    // cuts it short.
    for (int32_t waited = 0; waited < delayMs && !m_Stop; waited += kStepMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    if (answer.empty()) return reply(404, "Not Found", "");
    reply(200, "OK", answer);
}

// Holds m_Lock for the whole operation. Dispatch and its helpers rely on that and must not lock
// again, since std::mutex is not recursive. A canned answer returns before Expire and Dispatch, so
// it leaves sessions and games untouched.
std::string LobbyServer::Handle(const std::string& op, const std::string& body, const std::string& peerAddress) {
    std::map<std::string, std::string> form;
    if (!lobbywire::ParseForm(body, &form)) return Line({"fail", "bad form"});
    std::lock_guard<std::mutex> lock(m_Lock);
    if (const auto it = m_Canned.find(op); it != m_Canned.end()) return it->second;
    Expire(Now());
    return Dispatch(op, form, peerAddress);
}

// eventBase is the number of the oldest waiting event. Dropping that one raises it by 1, so the
// others keep their numbers: with 10 to 2057 waiting, 10 goes, the base becomes 11 and the new
// line is 2058.
void LobbyServer::Push(const std::string& session, const std::string& line) {
    const auto it = m_Sessions.find(session);
    if (it == m_Sessions.end()) return;
    auto& events = it->second.events;
    if (events.size() >= kMaxEvents) {
        events.erase(events.begin());
        ++it->second.eventBase;
    }
    events.push_back(line);
}

// Tells everyone in the room but except. Session tokens are never empty, so "" leaves nobody out.
void LobbyServer::PushLobby(const std::string& line, const std::string& except) {
    for (auto& [id, s] : m_Sessions)
        if (s.inLobby && id != except) Push(id, line);
}

std::string LobbyServer::GameLine(int32_t kind, uint32_t id, const Game& g) const {
    int32_t latency = 0;
    if (const auto it = m_Sessions.find(g.hostSession); it != m_Sessions.end()) latency = it->second.latency;
    const size_t players = std::max<size_t>(1, g.members.size());
    return Line({"game", std::to_string(kind), std::to_string(id), std::to_string(g.staging), std::to_string(latency),
                 std::to_string(players), std::to_string(g.maxPlayers), g.address, g.name});
}

// kind is 0 for a new game, 1 for a changed one and 2 for one that goes. The line is built from
// the entry in m_Games, so a removal must be told before the erase.
void LobbyServer::GameChanged(int32_t kind, uint32_t id) {
    const auto it = m_Games.find(id);
    if (it == m_Games.end()) return;
    const std::string line = GameLine(kind, id, it->second);
    for (auto& [sid, s] : m_Sessions)
        if (s.listing) Push(sid, line);
}

uint32_t LobbyServer::FindGame(const std::string& address, const std::string& name) const {
    for (const auto& [id, g] : m_Games)
        if (g.address == address && g.name == name) return id;
    return 0;
}

// Takes a session out of its staging room and does nothing without one. When the host leaves, the
// room closes for all members. A game lives on while it has a report or a host; when both are
// gone, it is told as removed and erased.
void LobbyServer::LeaveStaging(const std::string& session) {
    const auto sit = m_Sessions.find(session);
    if (sit == m_Sessions.end() || sit->second.stagingGame == 0) return;
    const uint32_t id = sit->second.stagingGame;
    sit->second.stagingGame = 0;
    const auto git = m_Games.find(id);
    if (git == m_Games.end()) return;
    Game& g = git->second;
    if (g.hostSession == session) {
        for (const std::string& m : g.members)
            if (const auto mit = m_Sessions.find(m); mit != m_Sessions.end()) mit->second.stagingGame = 0;
        g.members.clear();
        g.hostSession.clear();
        g.staging = 0;
    } else {
        g.members.erase(std::remove(g.members.begin(), g.members.end(), session), g.members.end());
    }
    if (g.reportId.empty() && g.hostSession.empty()) {
        GameChanged(2, id);
        m_Games.erase(git);
    } else {
        GameChanged(1, id);
    }
}

// Leaves the staging room and the lobby before the erase, since both steps still need the
// session's entry.
void LobbyServer::EndSession(const std::string& session) {
    const auto it = m_Sessions.find(session);
    if (it == m_Sessions.end()) return;
    LeaveStaging(session);
    if (it->second.inLobby) {
        it->second.inLobby = false;
        PushLobby(Line({"left", "0", it->second.nick}), session);
    }
    m_Sessions.erase(it);
}

// Ids are collected first because EndSession and the erase change the maps being walked. A game
// whose report lapsed stays while a session hosts it, with its report id cleared. There is no
// timer: this runs when a request comes in.
void LobbyServer::Expire(int64_t now) {
    std::vector<std::string> old;
    for (const auto& [id, s] : m_Sessions)
        if (now - s.lastSeenMs > kExpireMs) old.push_back(id);
    for (const std::string& id : old) EndSession(id);
    std::vector<uint32_t> gone;
    for (auto& [id, g] : m_Games)
        if (!g.reportId.empty() && now - g.lastReportMs > kExpireMs) {
            g.reportId.clear();
            if (g.hostSession.empty()) gone.push_back(id);
        }
    for (uint32_t id : gone) {
        GameChanged(2, id);
        m_Games.erase(id);
    }
}

int64_t LobbyServer::Now() const { return NowMs() + m_ClockAheadMs; }

// The operations down to query need no session; the later ones look it up first. Refusals are
// ordinary lines, and an empty result means an unknown operation, which ServeOne answers with 404.
std::string LobbyServer::Dispatch(const std::string& op, std::map<std::string, std::string>& form, const std::string& peer) {
    const int64_t now = Now();
    const bool titleOk = Get(form, "game") == m_Game && Get(form, "key") == m_Key;
    if (op == "available") return Line({"ok", Get(form, "game") == m_Game ? "1" : "2"});
    if (op == "login") {
        if (!titleOk) return Line({"fail", "unknown game or key"});
        const std::string nick = Get(form, "nick");
        if (!GoodNick(nick)) return Line({"nick", "0"});
        // Messages name players by nick, so it has to be unique; 0 means a malformed nick, 1 a
        // taken one. A dropped session holds its nick until it is erased.
        for (const auto& [id, s] : m_Sessions)
            if (s.nick == nick) return Line({"nick", "1"});
        const std::string id = NewToken();
        Session& s = m_Sessions[id];
        s.nick = nick;
        s.address = peer;
        s.lastSeenMs = now;
        return Line({"ok", id});
    }
    if (op == "report") {
        if (!titleOk) return Line({"fail", "unknown game or key"});
        const std::string name = Get(form, "name");
        int32_t port = 0;
        if (!GoodText(name, 127) || !Num(form, "port", 1, 65535, &port)) return Line({"fail", "bad report"});
        const std::string reportId = Get(form, "report");
        uint32_t id = 0;
        // Looks for the game by report id, then by address and name, which joins a report to a
        // game staged from the same place and avoids a second entry. Games without a report are
        // passed over here, or an empty id would match them.
        for (const auto& [gid, g] : m_Games)
            if (!g.reportId.empty() && g.reportId == reportId) id = gid;
        int32_t kind = 1;
        if (id == 0) id = FindGame(peer, name);
        if (id == 0) {
            id = m_NextId++;
            kind = 0;
        }
        Game& g = m_Games[id];
        // A repeated report with the same name and port just refreshes lastReportMs and disturbs
        // no listener.
        const bool changed = kind == 0 || g.name != name || g.port != port;
        g.name = name;
        g.address = peer;
        g.port = port;
        if (g.reportId.empty()) g.reportId = NewToken();
        g.lastReportMs = now;
        if (changed) GameChanged(kind, id);
        return Line({"ok", g.reportId});
    }
    if (op == "unreport") {
        const std::string reportId = Get(form, "report");
        for (auto it = m_Games.begin(); it != m_Games.end(); ++it)
            if (!reportId.empty() && it->second.reportId == reportId) {
                it->second.reportId.clear();
                if (it->second.hostSession.empty()) {
                    GameChanged(2, it->first);
                    m_Games.erase(it);
                }
                break;
            }
        return Line({"ok"});
    }
    if (op == "query") {
        int32_t id = 0;
        if (!titleOk || !Num(form, "id", 1, INT32_MAX, &id)) return Line({"fail", "bad query"});
        const auto it = m_Games.find(static_cast<uint32_t>(id));
        if (it == m_Games.end()) return Line({"fail", "no such game"});
        return Line({"ok"}) + Line({"key", "1", it->second.name}) + Line({"key", "4", std::to_string(it->second.port)});
    }

    // The calls of a logged-in session.
    const std::string sid = Get(form, "session");
    const auto sit = m_Sessions.find(sid);
    if (sit == m_Sessions.end()) return Line({op == "events" ? "gone" : "fail", "unknown session"});
    Session& s = sit->second;
    s.lastSeenMs = now;
    // Comes before the dropped test below, so a dropped client can still fetch its drop line. That
    // answer ends the session, and the next events call gets gone.
    if (op == "events") {
        const std::string out = EventsAnswer(&s, form);
        if (s.dropped) {
            m_Sessions.erase(sit);
            return out;
        }
        int32_t latency = 0;
        if (Num(form, "latency", 0, 600000, &latency)) s.latency = latency;
        // The room hears of a latency once it is measured and when it moves by kPingStepMs.
        if (s.inLobby && s.latency > 0 && (s.latencySent == 0 || std::abs(s.latency - s.latencySent) >= kPingStepMs)) {
            // Compared with the last value told, so slow drift adds up: after 40, 43 stays silent
            // and 45 is told.
            s.latencySent = s.latency;
            PushLobby(Line({"ping", s.nick, std::to_string(s.latency)}), "");
        }
        return out;
    }
    if (s.dropped) return Line({"fail", "dropped"});
    if (op == "logout") {
        EndSession(sid);
        return Line({"ok"});
    }
    int32_t room = -1;
    if (op == "enter") {
        if (!Num(form, "room", 0, 0, &room)) return Line({"fail", "no such room"});
        if (!s.inLobby) {
            s.inLobby = true;
            PushLobby(Line({"joined", s.nick}), sid);
            if (s.latency > 0) PushLobby(Line({"ping", s.nick, std::to_string(s.latency)}), sid);
            s.latencySent = s.latency;
        }
        std::map<std::string, int32_t> players;  // by nick
        for (const auto& [id, other] : m_Sessions)
            if (other.inLobby) players[other.nick] = other.latency;
        std::string out = Line({"ok"});
        for (const auto& [nick, latency] : players) out += Line({"player", nick, std::to_string(latency)});
        return out;
    }
    if (op == "leave") {
        if (!Num(form, "room", 0, 2, &room) || room == 1) return Line({"fail", "no such room"});
        if (room == 2) {
            LeaveStaging(sid);
        } else if (s.inLobby) {
            s.inLobby = false;
            PushLobby(Line({"left", "0", s.nick}), sid);
        }
        return Line({"ok"});
    }
    if (op == "say") {
        const std::string text = Get(form, "text");
        if (!s.inLobby || !Num(form, "room", 0, 0, &room) || !GoodText(text, 255)) return Line({"fail", "not said"});
        PushLobby(Line({"say", "0", s.nick, text}), "");
        return Line({"ok"});
    }
    if (op == "list") {
        int32_t on = 0;
        if (!Num(form, "on", 0, 1, &on)) return Line({"fail", "bad list"});
        // The list arrives as events, not in the answer: game 3 opens it, then each known game
        // follows as kind 0. From then on GameChanged reports the changes.
        s.listing = on == 1;
        if (s.listing) {
            Push(sid, Line({"game", "3"}));
            for (const auto& [id, g] : m_Games) Push(sid, GameLine(0, id, g));
        }
        return Line({"ok"});
    }
    if (op == "stage") {
        const std::string name = Get(form, "name");
        int32_t maxPlayers = 0, port = 0;
        if (!GoodText(name, 127) || name.empty() || !Num(form, "max", 1, 64, &maxPlayers) ||
            !Num(form, "port", 1, 65535, &port))
            return Line({"fail", "bad staging room"});
        // Done before the lookup: a room this session hosted without a report is erased by it, so
        // staging it again gets a new id. A game that is still reported is found and keeps its
        // port.
        LeaveStaging(sid);
        uint32_t id = FindGame(peer, name);
        const int32_t kind = id == 0 ? 0 : 1;
        if (id == 0) id = m_NextId++;
        Game& g = m_Games[id];
        if (kind == 0) {
            g.name = name;
            g.address = peer;
            g.port = port;
        }
        g.staging = static_cast<int32_t>(id);
        g.hostSession = sid;
        g.maxPlayers = maxPlayers;
        g.members = {sid};
        s.stagingGame = id;
        GameChanged(kind, id);
        return Line({"ok", std::to_string(id)});
    }
    if (op == "joinstage") {
        int32_t id = 0;
        if (!Num(form, "game", 1, INT32_MAX, &id)) return Line({"fail", "bad game"});
        const auto git = m_Games.find(static_cast<uint32_t>(id));
        if (git == m_Games.end() || git->second.staging == 0) return Line({"fail", "no staging room"});
        if (git->second.members.size() >= static_cast<size_t>(git->second.maxPlayers)) return Line({"fail", "full"});
        if (s.stagingGame == static_cast<uint32_t>(id)) return Line({"ok"});
        // git stays valid: a game that leaving erases is never this one, as the same id returned
        // above.
        LeaveStaging(sid);
        git->second.members.push_back(sid);
        s.stagingGame = static_cast<uint32_t>(id);
        GameChanged(1, static_cast<uint32_t>(id));
        return Line({"ok"});
    }
    if (op == "launch") {
        const std::string text = Get(form, "text");
        const auto git = m_Games.find(s.stagingGame);
        if (git == m_Games.end() || !GoodText(text, 255)) return Line({"fail", "no staging room"});
        for (const std::string& m : git->second.members)
            if (m != sid) Push(m, Line({"say", "2", s.nick, text}));
        return Line({"ok"});
    }
    if (op == "rename") {
        const std::string nick = Get(form, "nick");
        if (!GoodNick(nick)) return Line({"nick", "0"});
        return RenameSession(&s, nick) ? Line({"ok"}) : Line({"nick", "1"});
    }
    return std::string();
}

// The events of a session that the client has not read yet. The client names the number of
// the last event it read ("read"): those up to it are forgotten, the later ones stay until a
// later call names them read, so an answer that never reaches the client loses nothing. The
// answer's status line names the number of the last event it carries. A client that names
// none gets every event once (the first form of the protocol).
std::string LobbyServer::EventsAnswer(Session* s, const std::map<std::string, std::string>& form) {
    auto& events = s->events;
    const auto read = form.find("read");
    if (read == form.end()) {
        std::string out = Line({"ok"});
        for (const std::string& e : events) out += e;
        // Without read there is no acknowledgement, so what was handed out is forgotten at once
        // and the base moves past it.
        s->eventBase += static_cast<int64_t>(events.size());
        events.clear();
        return out;
    }
    int64_t last = 0;
    if (!lobbywire::Number(read->second, 0, kMaxEventNumber, &last)) return Line({"fail", "bad read"});
    if (last >= s->eventBase) {
        // With 5 to 8 waiting, a read of 6 removes 6 - 5 + 1 = 2 events and the base becomes 7.
        // min guards against a number beyond the last one, and a repeated older number changes
        // nothing.
        const auto gone = std::min<size_t>(static_cast<size_t>(last - s->eventBase + 1), events.size());
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(gone));
        s->eventBase += static_cast<int64_t>(gone);
    }
    // Within the answer's limits: the rest follows on the next call.
    constexpr size_t kStatusRoom = 32;
    std::string lines;
    size_t count = 0;
    for (const std::string& e : events) {
        // The extra 1 counts the status line, and kStatusRoom leaves space for its bytes.
        const bool full = count + 1 >= lobbywire::kMaxAnswerLines ||
                          lines.size() + e.size() + kStatusRoom > lobbywire::kMaxMessageBytes;
        if (full) break;
        lines += e;
        ++count;
    }
    // Base 7 with two events gives 8. With none it gives 6, the last one already read, which the
    // client can send again without effect.
    return Line({"ok", std::to_string(s->eventBase + static_cast<int64_t>(count) - 1)}) + lines;
}

// Leaves the rooms like EndSession but keeps the session, marked as dropped, so the drop line can
// be fetched; the events call then erases it. A client that never asks is left to Expire.
void LobbyServer::Drop(const std::string& nick, const std::string& reason) {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& [id, s] : m_Sessions)
        if (s.nick == nick && !s.dropped) {
            LeaveStaging(id);
            if (s.inLobby) {
                s.inLobby = false;
                PushLobby(Line({"left", "0", s.nick}), id);
            }
            s.listing = false;
            s.dropped = true;
            Push(id, Line({"drop", reason}));
            return;
        }
}

void LobbyServer::LeaveAll() {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& [id, s] : m_Sessions) Push(id, Line({"leaveall"}));
}

// Needs m_Lock held and a nick already checked by GoodNick. The session's own nick counts as taken
// too.
bool LobbyServer::RenameSession(Session* s, const std::string& nick) {
    for (const auto& [id, other] : m_Sessions)
        if (other.nick == nick) return false;
    if (s->inLobby) PushLobby(Line({"renamed", s->nick, nick}), "");
    s->nick = nick;
    return true;
}

bool LobbyServer::Rename(const std::string& oldNick, const std::string& newNick) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!GoodNick(newNick)) return false;
    for (auto& [id, s] : m_Sessions)
        if (s.nick == oldNick) return RenameSession(&s, newNick);
    return false;
}

// Delays the next count answers to op that carry more than a status line. A new call replaces the
// old setting, and a count of 0 or less removes it.
void LobbyServer::DelayAnswers(const std::string& op, int32_t count, int32_t ms) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (count <= 0)
        m_Delays.erase(op);
    else
        m_Delays[op] = Delay{count, ms};
}

void LobbyServer::AdvanceClock(int64_t ms) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ClockAheadMs += ms;
}

// While set, the answer replaces the operation altogether; an empty one brings the real operation
// back.
void LobbyServer::SetCannedAnswer(const std::string& op, const std::string& answer) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (answer.empty())
        m_Canned.erase(op);
    else
        m_Canned[op] = answer;
}

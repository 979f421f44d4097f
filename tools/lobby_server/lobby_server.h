// A small lobby server: the matchmaking protocol of net/lobby_kit.h over plain HTTP/1.1 on
// POSIX sockets, one request per connection, each connection on a thread of its own (a
// client slow to send its request holds up no other), the calls themselves one at a time.
// For the tests (started in process on a loopback port) and for trying the lobby mode by hand
// (the program vornak-lobby-server).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LobbyServer {
public:
    static constexpr int64_t kExpireMs = 60000;  // a session or report not renewed for this long ends

    // The one game title served and its key.
    LobbyServer(std::string game, std::string key);
    ~LobbyServer();

    // Listens on `address`:`port` (0: any free port) and serves on a thread of its own.
    // False when the socket cannot be bound.
    bool Start(const std::string& address, uint16_t port);
    void Stop();
    uint16_t Port() const { return m_Port; }

    // Test hooks, safe from any thread: ends the session of `nick` with a "drop" event (its
    // next calls fail), asks every session to leave ("leaveall"), renames a player.
    void Drop(const std::string& nick, const std::string& reason);
    void LeaveAll();
    bool Rename(const std::string& oldNick, const std::string& newNick);
    // Answers every later call of `op` with `answer` as it stands (tests of malformed answers);
    // an empty answer ends that.
    void SetCannedAnswer(const std::string& op, const std::string& answer);
    // The next `count` answers of `op` over the network that carry more than their status line
    // leave `ms` after the call was handled (a service or a line slow to answer with news).
    void DelayAnswers(const std::string& op, int32_t count, int32_t ms);
    // Moves the server's clock `ms` on: sessions and reports not renewed within the expiry
    // limit since then end at the next call (tests of expiry, without the wait).
    void AdvanceClock(int64_t ms);
    // The answer to one request body of `op` from `peerAddress` (also used by the tests).
    std::string Handle(const std::string& op, const std::string& body, const std::string& peerAddress);

private:
    struct Session {
        std::string nick, address;
        bool inLobby = false;
        uint32_t stagingGame = 0;  // game whose staging room the session is in
        bool listing = false;
        int32_t latency = 0;
        int32_t latencySent = 0;  // the latency last told to the room
        std::vector<std::string> events;  // waiting, numbered from eventBase on
        int64_t eventBase = 1;
        int64_t lastSeenMs = 0;
        bool dropped = false;
        std::string dropReason;
    };
    struct Game {
        std::string name, address;
        int32_t port = 0;
        std::string reportId;     // the report that keeps it listed, "" without one
        std::string hostSession;  // the session that made its staging room, "" without one
        int32_t staging = 0;      // nonzero while it has a staging room
        int32_t maxPlayers = 8;
        std::vector<std::string> members;  // sessions in its staging room
        int64_t lastReportMs = 0;
    };

    struct Delay {
        int32_t count = 0, ms = 0;
    };
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void Serve();
    void ServeOne(int fd, const std::string& peerAddress);
    void ReapWorkers(bool all);
    // Waits until `fd` can be read, at most the socket time-out; false on a stop or time-out.
    bool Readable(int fd) const;
    std::string EventsAnswer(Session* s, const std::map<std::string, std::string>& form);
    std::string Dispatch(const std::string& op, std::map<std::string, std::string>& form, const std::string& peer);
    void Expire(int64_t now);
    int64_t Now() const;  // the steady clock in ms, moved on by AdvanceClock; under m_Lock
    void Push(const std::string& session, const std::string& line);
    void PushLobby(const std::string& line, const std::string& except);
    std::string GameLine(int32_t kind, uint32_t id, const Game& g) const;
    void GameChanged(int32_t kind, uint32_t id);
    void LeaveStaging(const std::string& session);
    void EndSession(const std::string& session);
    uint32_t FindGame(const std::string& address, const std::string& name) const;

    bool RenameSession(Session* s, const std::string& nick);

    std::string m_Game, m_Key;
    std::map<std::string, std::string> m_Canned;
    std::map<std::string, Delay> m_Delays;
    std::mutex m_Lock;
    std::map<std::string, Session> m_Sessions;
    std::map<uint32_t, Game> m_Games;
    uint32_t m_NextId = 1;
    int64_t m_ClockAheadMs = 0;
    int m_Listen = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
    std::vector<Worker> m_Workers;  // the serving thread's own
};

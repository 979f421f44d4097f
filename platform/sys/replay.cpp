// VORNAK_INPUT_REPLAY: timed input events played into the game as if typed.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/sys/sys.h"
#include "platform/sys/sys_local.h"

namespace plat {
namespace {

std::vector<ReplayEvent> s_events;
size_t s_next = 0;
std::vector<ReplaySink> s_sinks;

bool ParseInt(const std::string& word, int* out) {
    if (word.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 0);
    if (*end != 0) return false;
    *out = static_cast<int>(v);
    return true;
}

bool ParseUpDown(const std::string& word, int* out) {
    if (word == "down") { *out = 1; return true; }
    if (word == "up") { *out = 0; return true; }
    return false;
}

}  // namespace

bool Replay_Parse(const std::string& text, std::vector<ReplayEvent>* out, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    uint32_t lastFrame = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t hash = line.find('#');
        std::string body = line.substr(0, hash);
        std::istringstream words(body);
        std::string frameWord, kind;
        if (!(words >> frameWord)) continue;  // blank or comment
        auto fail = [&](const char* why) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        int frame = 0;
        if (!ParseInt(frameWord, &frame) || frame < 0) return fail("bad frame number");
        if (!(words >> kind)) return fail("missing event");
        ReplayEvent ev;
        ev.frame = static_cast<uint32_t>(frame);
        std::string w1, w2;
        if (kind == "key") {
            ev.kind = ReplayKind::Key;
            if (!(words >> w1 >> w2) || !ParseInt(w1, &ev.a) || ev.a < 0 || ev.a > 255 || !ParseUpDown(w2, &ev.b))
                return fail("expected: key <code 0-255> down|up");
        } else if (kind == "button") {
            ev.kind = ReplayKind::Button;
            if (!(words >> w1 >> w2) || !ParseInt(w1, &ev.a) || ev.a < 0 || ev.a > 2 || !ParseUpDown(w2, &ev.b))
                return fail("expected: button <0|1|2> down|up");
        } else if (kind == "move" || kind == "moveto") {
            ev.kind = kind == "move" ? ReplayKind::Move : ReplayKind::MoveTo;
            if (!(words >> w1 >> w2) || !ParseInt(w1, &ev.a) || !ParseInt(w2, &ev.b))
                return fail("expected two numbers");
        } else if (kind == "wheel") {
            ev.kind = ReplayKind::Wheel;
            if (!(words >> w1) || !ParseInt(w1, &ev.a)) return fail("expected: wheel <units>");
        } else if (kind == "text") {
            ev.kind = ReplayKind::Text;
            std::string rest;
            std::getline(words, rest);
            size_t start = rest.find_first_not_of(' ');
            ev.text = start == std::string::npos ? "" : rest.substr(start);
        } else if (kind == "snap") {
            ev.kind = ReplayKind::Snap;
            if (!(words >> ev.text)) return fail("expected: snap <file.png>");
        } else if (kind == "quit") {
            ev.kind = ReplayKind::Quit;
        } else {
            return fail("unknown event");
        }
        if (ev.frame < lastFrame) return fail("frames must not go backwards");
        lastFrame = ev.frame;
        out->push_back(ev);
    }
    return true;
}

void Replay_Load() {
    std::string path = Setting("VORNAK_INPUT_REPLAY");
    if (path.empty()) return;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "vornak: cannot read input replay %s\n", path.c_str());
        return;
    }
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    std::vector<ReplayEvent> events;
    if (!Replay_Parse(text.str(), &events, &error)) {
        std::fprintf(stderr, "vornak: input replay %s: %s\n", path.c_str(), error.c_str());
        return;
    }
    s_events = std::move(events);
    s_next = 0;
}

void Replay_Deliver(uint32_t pass) {
    while (s_next < s_events.size() && s_events[s_next].frame <= pass) {
        const ReplayEvent& ev = s_events[s_next++];
        if (ev.kind == ReplayKind::Quit) {
            PostMessage(Window_Current(), MSG_CLOSE, 0, 0);
            continue;
        }
        for (auto& sink : s_sinks) sink(ev);
    }
}

void Replay_AddSink(ReplaySink sink) { s_sinks.push_back(std::move(sink)); }

bool Replay_Active() { return s_next < s_events.size(); }

namespace {
SdlEventHook s_sdlHook = nullptr;
}
void Input_SetSdlEventHook(SdlEventHook hook) { s_sdlHook = hook; }
void Input_OnSdlEvent(const SDL_Event* event) {
    if (s_sdlHook) s_sdlHook(event);
}

}  // namespace plat

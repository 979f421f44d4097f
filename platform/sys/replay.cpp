// VORNAK_INPUT_REPLAY: timed input events played into the game as if typed.
#include <charconv>
#include <cstdint>
#include <map>
#include <string_view>

#include "platform/sys/files.h"
#include "platform/sys/sys.h"
#include "platform/sys/sys_local.h"

namespace plat {
namespace {

// In file order with frames that never go down, which Replay_Parse enforces, so Replay_Deliver has
// to look only at the event at s_next.
std::vector<ReplayEvent> s_events;
// Index of the first event not yet taken. Replay_Deliver steps it before handing the event on, so
// Replay_Active is already false while the sinks receive the last one.
size_t s_next = 0;
int s_peerWaits = 0;        // nested waits on other processes: the replay is held meanwhile
uint32_t s_heldPasses = 0;  // passes of the pump the replay did not count
bool s_clockStarted = false;  // the replay's first counted pass has come
uint32_t s_clockStart = 0;    // the wall clock then
const uint32_t* s_testClock = nullptr;

uint32_t WallClockMs() { return s_testClock ? *s_testClock : GetMilliseconds(); }
std::vector<ReplaySink> s_sinks;
// A registered condition: its values, and its arguments when it takes one.
struct Condition {
    ReplayRange values;
    bool takesArgument = false;
    ReplayRange arguments;
    std::function<int(int)> value;
};
std::map<std::string, Condition, std::less<>> s_conditions;
bool s_waiting = false;      // an event "wait" holds the replay
size_t s_waitEvent = 0;      // which one
uint32_t s_waitedPasses = 0;  // passes it has held the replay so far

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits one line into blank-separated words.
class Words {
public:
    explicit Words(std::string_view line) : m_rest(line) {}
    // Returns false with an empty word at the end of the line. The word is a view into the line's
    // text, so it lives only as long as that text does.
    bool Next(std::string_view* word) {
        while (!m_rest.empty() && IsBlank(m_rest.front())) m_rest.remove_prefix(1);
        size_t end = 0;
        while (end < m_rest.size() && !IsBlank(m_rest[end])) ++end;
        *word = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return !word->empty();
    }
    // What follows the last word, without its leading spaces.
    std::string_view Rest() const {
        // Only spaces are skipped here, not tabs, and trailing spaces stay: "10 text  hi " types
        // "hi" followed by one space.
        size_t start = m_rest.find_first_not_of(' ');
        return start == std::string_view::npos ? std::string_view() : m_rest.substr(start);
    }

private:
    std::string_view m_rest;
};

// A whole word as a decimal or 0x-hexadecimal number that fits an int.
bool ParseInt(std::string_view word, int* out) {
    // The sign is taken off before the base is chosen, so "-0x10" reads as -16.
    bool negative = !word.empty() && word.front() == '-';
    if (negative) word.remove_prefix(1);
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        // std::from_chars accepts no "0x" prefix even in base 16, so it has to go first. A bare
        // "0x" is too short for this branch and fails below, where the "x" is left over.
        word.remove_prefix(2);
        base = 16;
    }
    if (word.empty()) return false;
    // 64 bits hold the magnitude 2147483648, which an int cannot, so that -2147483648 still
    // parses. The range check comes after the sign is put back.
    int64_t v = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, base);
    if (ec != std::errc() || end != word.data() + word.size() || v < 0) return false;
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

bool ParseUpDown(std::string_view word, int* out) {
    if (word == "down") {
        *out = 1;
        return true;
    }
    if (word == "up") {
        *out = 0;
        return true;
    }
    return false;
}

// Gives false so that a parser can set the reason and return in one statement. Only the pointer is
// kept, so the reason must be a string literal or live as long.
bool Fail(const char** why, const char* reason) {
    *why = reason;
    return false;
}

// Parses one line that holds an event; false with the reason in `why`.
bool ParseEvent(Words& words, std::string_view frameWord, ReplayEvent* ev, const char** why) {
    int frame = 0;
    if (!ParseInt(frameWord, &frame) || frame < 0) return Fail(why, "bad frame number");
    ev->frame = static_cast<uint32_t>(frame);
    std::string_view kind, w1, w2;
    if (!words.Next(&kind)) return Fail(why, "missing event");
    if (kind == "key") {
        ev->kind = ReplayKind::Key;
        if (!words.Next(&w1) || !words.Next(&w2) || !ParseInt(w1, &ev->a) || ev->a < 0 || ev->a > 255 ||
            !ParseUpDown(w2, &ev->b))
            return Fail(why, "expected: key <code 0-255> down|up");
    } else if (kind == "button") {
        ev->kind = ReplayKind::Button;
        if (!words.Next(&w1) || !words.Next(&w2) || !ParseInt(w1, &ev->a) || ev->a < 0 || ev->a > 2 ||
            !ParseUpDown(w2, &ev->b))
            return Fail(why, "expected: button <0|1|2> down|up");
    } else if (kind == "move" || kind == "moveto") {
        ev->kind = kind == "move" ? ReplayKind::Move : ReplayKind::MoveTo;
        if (!words.Next(&w1) || !words.Next(&w2) || !ParseInt(w1, &ev->a) || !ParseInt(w2, &ev->b))
            return Fail(why, "expected two numbers");
    } else if (kind == "wheel") {
        ev->kind = ReplayKind::Wheel;
        if (!words.Next(&w1) || !ParseInt(w1, &ev->a)) return Fail(why, "expected: wheel <units>");
    } else if (kind == "text") {
        ev->kind = ReplayKind::Text;
        // The rest of the line is taken whole, inner blanks included; a "text" with nothing after
        // it gives an event with an empty string.
        ev->text = words.Rest();
    } else if (kind == "snap") {
        ev->kind = ReplayKind::Snap;
        if (!words.Next(&w1)) return Fail(why, "expected: snap <file.png>");
        ev->text = w1;
    } else if (kind == "dump") {
        ev->kind = ReplayKind::Dump;
        if (!words.Next(&w1)) return Fail(why, "expected: dump <file>");
        ev->text = w1;
    } else if (kind == "draw") {
        ev->kind = ReplayKind::Draw;
        if (!words.Next(&w1) || (w1 != "on" && w1 != "off")) return Fail(why, "expected: draw on|off");
        ev->a = w1 == "on" ? 1 : 0;
    } else if (kind == "wait") {
        ev->kind = ReplayKind::Wait;
        // w2 is used twice, for the value and then for the passes: "wait menu 1 600" gives a = 1
        // and b = 600. The passes must be positive, as WaitOver compares them as unsigned.
        if (!words.Next(&w1) || !words.Next(&w2) || !ParseInt(w2, &ev->a) || !words.Next(&w2) ||
            !ParseInt(w2, &ev->b) || ev->b <= 0)
            return Fail(why, "expected: wait <condition> <value> <passes>");
        ev->text = w1;
    } else if (kind == "clock") {
        ev->kind = ReplayKind::Clock;
        if (!words.Next(&w1) || !ParseInt(w1, &ev->a) || ev->a < 0) return Fail(why, "expected: clock <milliseconds>");
    } else if (kind == "quit") {
        ev->kind = ReplayKind::Quit;
    } else {
        return Fail(why, "unknown event");
    }
    return true;
}

std::string Range(ReplayRange r) { return std::to_string(r.lowest) + " to " + std::to_string(r.highest); }

// The registered condition the wait `ev` asks, with its argument in `argument`; nullptr, with
// the reason in `why`, when the wait could never be met. "<name>:<argument>" asks a condition
// about one thing, such as a record number.
const Condition* Awaited(const ReplayEvent& ev, int* argument, std::string* why) {
    // Runs once when the line is parsed, to refuse a hopeless wait, and again at each check by
    // WaitOver, to find the condition and its argument. `why` is written only on failure;
    // Replay_Parse takes an empty reason as success.
    const std::string_view text = ev.text;
    const size_t colon = text.find(':');
    const std::string name(text.substr(0, colon));
    const auto it = s_conditions.find(name);
    const std::string never = "wait " + ev.text + " " + std::to_string(ev.a) + " can never be met: ";
    *argument = 0;
    if (it == s_conditions.end()) {
        *why = never + "the game has no condition named " + name;
        return nullptr;
    }
    const Condition& c = it->second;
    // The order of these tests matters: the first two settle every mismatch between colon and
    // condition, so the later ones read an argument only when there is a colon and the condition
    // takes one.
    if (colon == std::string_view::npos && c.takesArgument)
        *why = never + name + " asks for " + name + ":<argument>";
    else if (colon != std::string_view::npos && !c.takesArgument)
        *why = never + name + " takes no argument";
    else if (c.takesArgument && !ParseInt(text.substr(colon + 1), argument))
        *why = never + "its argument is no whole number";
    else if (c.takesArgument && (*argument < c.arguments.lowest || *argument > c.arguments.highest))
        *why = never + "the arguments of " + name + " run from " + Range(c.arguments);
    else if (ev.a < c.values.lowest || ev.a > c.values.highest)
        *why = never + name + " gives " + Range(c.values);
    else
        return &c;
    return nullptr;
}

// The awaited condition holds, or the wait has run its passes.
bool WaitOver() {
    const ReplayEvent& ev = s_events[s_waitEvent];
    // The pass limit is tested first, so a wait that has run out ends without asking the condition
    // again.
    if (s_waitedPasses >= static_cast<uint32_t>(ev.b)) return true;
    int argument = 0;
    std::string why;
    const Condition* c = Awaited(ev, &argument, &why);
    return c && c->value(argument) == ev.a;
}

}  // namespace

bool Replay_Parse(std::string_view text, std::vector<ReplayEvent>* out, std::string* error) {
    int lineNo = 0;
    uint32_t lastFrame = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number in an error matches the line in an
        // editor.
        ++lineNo;
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // A carriage return is a blank to Words::Next, but Rest would keep it as a typed character
        // of a "text" event.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A '#' starts a comment anywhere in the line, even within the characters of a "text"
        // event.
        Words words(line.substr(0, line.find('#')));
        std::string_view frameWord;
        if (!words.Next(&frameWord)) continue;  // blank or comment
        ReplayEvent ev;
        const char* why = nullptr;
        // Equal frames are allowed: such events are delivered in one pass, in file order, unless a
        // wait or clock between them holds the replay.
        if (ParseEvent(words, frameWord, &ev, &why) && ev.frame < lastFrame) why = "frames must not go backwards";
        std::string reason = why ? why : "";
        int argument = 0;
        if (reason.empty() && ev.kind == ReplayKind::Wait) Awaited(ev, &argument, &reason);
        if (!reason.empty()) {
            if (error) *error = "line " + std::to_string(lineNo) + ": " + reason;
            return false;
        }
        lastFrame = ev.frame;
        out->push_back(std::move(ev));
    }
    return true;
}

// The events are parsed into a local list and moved over only when the whole file is good, so a
// failed load leaves the present replay and its counters untouched. With no file named it succeeds
// and changes nothing.
bool Replay_Load(std::string* error) {
    std::string path = Setting("VORNAK_INPUT_REPLAY");
    if (path.empty()) return true;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path.c_str(), &bytes)) {
        *error = "cannot read input replay " + path;
        return false;
    }
    std::string why;
    std::vector<ReplayEvent> events;
    if (!Replay_Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &events, &why)) {
        *error = "input replay " + path + ": " + why;
        return false;
    }
    s_events = std::move(events);
    // The state of a single wait (s_waitEvent, s_waitedPasses) needs no reset here, since
    // Replay_Deliver sets both when a wait begins.
    s_next = 0;
    s_peerWaits = 0;
    s_heldPasses = 0;
    s_waiting = false;
    s_clockStarted = false;
    return true;
}

void Replay_Deliver(uint32_t pass) {
    // Peer waits are tested before the event wait, so passes spent on other processes do not use
    // up the passes an event "wait" may take.
    if (s_peerWaits > 0) {
        ++s_heldPasses;
        return;
    }
    if (s_waiting) {
        s_waiting = !WaitOver();
        if (s_waiting) {
            ++s_waitedPasses;
            ++s_heldPasses;
            return;
        }
    }
    // Reached only on a pass that no wait holds, so time spent in peer waits before the first
    // counted pass is not part of a "clock" event's milliseconds.
    if (!s_clockStarted) {
        s_clockStarted = true;
        s_clockStart = WallClockMs();
    }
    // Turns the pump's pass into the replay's frame. A "wait" at frame 10 that runs out after 3
    // passes holds 11, 12 and 13; pass 14 then counts as frame 11.
    pass -= s_heldPasses;
    while (s_next < s_events.size() && s_events[s_next].frame <= pass) {
        const ReplayEvent& ev = s_events[s_next];
        // The unsigned difference stays right when the millisecond clock wraps. With a start at
        // 1000, "clock 5000" lets the replay on from 6000. Until then s_next stays on this event,
        // and each held pass keeps the frame where it is.
        if (ev.kind == ReplayKind::Clock && WallClockMs() - s_clockStart < static_cast<uint32_t>(ev.a)) {
            ++s_heldPasses;  // not yet: this pass is not counted, as a held one
            return;
        }
        // Stepped before the event is acted on, so none of the branches below can deliver it
        // twice.
        ++s_next;
        if (ev.kind == ReplayKind::Clock) continue;
        if (ev.kind == ReplayKind::Quit) {
            // Quit goes through the window's queue as a close request, so the window procedure
            // decides on it. The loop carries on with later events that are due.
            PostMessage(Window_Current(), MSG_CLOSE, 0, 0);
            continue;
        }
        if (ev.kind == ReplayKind::Wait) {
            // s_next has already moved on, so the wait itself is one back. Both fields must be set
            // before WaitOver reads them.
            s_waitEvent = s_next - 1;
            s_waitedPasses = 0;
            s_waiting = !WaitOver();
            // This pass is counted as the wait's own frame, so s_heldPasses stays as it is. A
            // condition that already holds lets the following events go out in the same pass.
            if (s_waiting) return;
            continue;
        }
        // Every sink gets the event, in the order they were added, and picks the kinds it handles.
        // A sink must not add another from within this call, as growing the vector would
        // invalidate the loop.
        for (auto& sink : s_sinks) sink(ev);
    }
}

void Replay_AddSink(ReplaySink sink) { s_sinks.push_back(std::move(sink)); }

void Replay_AddCondition(const std::string& name, ReplayRange values, std::function<int()> value) {
    // Wrapped to ignore its argument, so WaitOver can call both sorts of condition alike.
    // Registering a name again replaces the earlier condition.
    s_conditions[name] = Condition{values, false, {}, [value = std::move(value)](int) { return value(); }};
}

void Replay_AddCondition(const std::string& name, ReplayRange values, ReplayRange arguments,
                         std::function<int(int)> value) {
    s_conditions[name] = Condition{values, true, arguments, std::move(value)};
}

void Replay_WaitOnPeers(bool waiting) {
    if (s_events.empty()) return;  // no replay
    s_peerWaits += waiting ? 1 : -1;
    // A wait begun before Replay_Load, which zeroes the count, may end after it. Without this
    // floor the count would stand at -1 and the next wait would not hold the replay.
    if (s_peerWaits < 0) s_peerWaits = 0;
}

void Replay_SetWallClockForTest(const uint32_t* clock) { s_testClock = clock; }

bool Replay_Active() { return s_next < s_events.size(); }

namespace {
// One slot per hook: unlike the replay's sinks, setting a hook replaces the one before, and null
// removes it.
SdlEventHook s_sdlHook = nullptr;
WindowClosingHook s_closingHook = nullptr;
}  // namespace
void Input_SetSdlEventHook(SdlEventHook hook) { s_sdlHook = hook; }
void Input_OnSdlEvent(const SDL_Event* event) {
    if (s_sdlHook) s_sdlHook(event);
}
void Input_SetWindowClosingHook(WindowClosingHook hook) { s_closingHook = hook; }
void Input_OnWindowClosing() {
    if (s_closingHook) s_closingHook();
}

}  // namespace plat

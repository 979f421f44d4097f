/*
 * Checks which received messages reach their handlers, which are dropped, and the reason given for
 * each drop. The fixture replaces the handlers with a probe that counts calls, so a test builds
 * raw bytes, asks NetMsg_GateCheck for the verdict and uses NetMsg_Receive to see what arrives.
 * Some tests compare the gate's rows with sizes and directions written out by hand; others
 * generate messages from the rows themselves and then damage them. The verdict depends on the
 * global role, the player table and the installed handlers, so the role has to be set before a
 * message is checked.
 */
#include "net/msg_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "net/msg_dispatch.h"
#include "net/msg_types.h"
#include "net/net_state.h"
#include "net/qdp_transport.h"
#include "net/qo_peer.h"
#include "platform/peer/peer.h"
#include "shell/byte_io.h"
#include "tests/support/game_run.h"

namespace {

// Transport ids, not table rows. SetUp puts the first three in entries 0, 1 and 2 of the player
// table and leaves kStranger out.
constexpr int32_t kHost = 0x1001;
constexpr int32_t kJoiner = 0x2002;    // the local player when playing the joiner
constexpr int32_t kOther = 0x3003;     // a second joiner
constexpr int32_t kStranger = 0x7777;  // no player of the session

using Bytes = std::vector<uint8_t>;

// Indexed by message type and zeroed by SetUp. Tests that send several messages compare it with an
// earlier reading.
int gCalls[kNetMsgTypeCount];
int32_t gLastSender;

// Stands in for every handler: counts the call by the message's own type word.
void Probe(const uint8_t* msg) {
    // A handler gets no length, so only the type word is read: the shortest valid message is just
    // those four bytes.
    ByteReader r(msg, 4);
    const int32_t type = r.i32();
    if (type >= 0 && type < kNetMsgTypeCount) ++gCalls[type];
    // ProcMsg_Sender() names the transport's sender only while a handler runs, so it has to be
    // saved here.
    gLastSender = ProcMsg_Sender();
}

// Writes little-endian, as the messages are read: 0x2002 becomes 02 20 00 00. The cast to unsigned
// makes the shift of a negative value plain, so -1 gives four FF bytes. The caller must leave four
// bytes after `at`.
void Put32(Bytes& m, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
void Put16(Bytes& m, size_t at, int16_t v) {
    m[at] = static_cast<uint8_t>(v);
    m[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// A zeroed message of `size` bytes with its type and parameter words.
Bytes Msg(int32_t type, int32_t size, int32_t param = 0) {
    Bytes m(static_cast<size_t>(size), 0);
    Put32(m, 0, type);
    // A message of the type word alone has no parameter, and writing one would run past its four
    // bytes.
    if (size >= 8) Put32(m, 4, param);
    return m;
}

// A message whose body after `at` is `text` and its NUL.
Bytes TextMsg(int32_t type, int32_t at, const std::string& text, int32_t param = 0) {
    // The zeroed buffer supplies the final NUL: "hello" at 8 makes 8 + 5 + 1 = 14 bytes.
    Bytes m = Msg(type, at + static_cast<int32_t>(text.size()) + 1, param);
    std::memcpy(m.data() + at, text.data(), text.size());
    return m;
}

// Counts over the whole log, which may hold lines from before the test, so callers subtract an
// earlier count. The rfind call from position 0 accepts only lines that begin with the prefix.
int DroppedLines() {
    int n = 0;
    for (const std::string& line : vxtest::ReadLines("debug.log"))
        if (line.rfind("NET: dropped message", 0) == 0) ++n;
    return n;
}

// Every test begins as the host of a running session of three players. The global state is rebuilt
// each time because the tests change roles, the player table and handlers.
class MsgGate : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe goes in for types the gate does not handle as well, so a NoHandler verdict on
        // one of those comes from its row and not from a missing handler.
        for (int32_t t = 1; t < kNetMsgTypeCount; ++t) ProcMsg_SetHandlerForTest(t, Probe);
        std::memset(gCalls, 0, sizeof gCalls);
        gLastSender = 0;
        // The gate remembers which refusals it has logged; without the reset, one logged in an
        // earlier test could be silent in this one.
        NetMsg_GateResetLog();
        gNetState = NetState{};
        gNetPlayerTable = NetPlayerTable{};
        gNetState.running = 1;
        gNetPlayerTable.playerId[0] = kHost;
        gNetPlayerTable.playerId[1] = kJoiner;
        gNetPlayerTable.playerId[2] = kOther;
        AsHost();
    }
    // Changes only the role and the local id. The player table stays, so a test can switch sides
    // between two messages.
    void AsHost() {
        gNetState.isHost = 1;
        gNetState.localPlayerId = kHost;
    }
    void AsJoiner() {
        gNetState.isHost = 0;
        gNetState.localPlayerId = kJoiner;
    }
    void PlayAs(bool joiner) {
        if (joiner)
            AsJoiner();
        else
            AsHost();
    }
    // With a negative `type` the transport's type is taken from the message itself, so the two
    // agree and TypeMismatch cannot arise. The message needs at least its type word.
    static NetGateResult Check(int32_t sender, const Bytes& m, int32_t type = -1) {
        ByteReader r(m);
        if (type < 0) type = r.i32();
        return NetMsg_GateCheck(sender, type, m.data(), static_cast<int32_t>(m.size()));
    }
    // Feeds the message through the receive path; true when exactly one handler call followed.
    static bool Delivered(int32_t sender, const Bytes& m) {
        ByteReader r(m);
        const int32_t type = r.i32();
        // The type indexes gCalls here, so it must be in range; messages with a type out of range
        // go straight to NetMsg_Receive instead.
        const int before = gCalls[type];
        NetMsg_Receive(sender, type, m.data(), static_cast<int32_t>(m.size()));
        // Both parts matter: the handler ran once, and it saw the transport's sender.
        return gCalls[type] == before + 1 && gLastSender == sender;
    }
};

// ---- Expectations written from the message layouts, independent of the gate's table ----

enum Dir { kH2J, kJ2H, kAny, kBoth, kNobody };

// One hand-written row. For a counted type the two sizes add up by record: Z4sys_movent with 28
// and 28 takes 28 + 2 * 28 = 84 bytes for two objects.
struct Expect {
    int32_t type;
    Dir dir;
    bool paramIsSender;
    int32_t size;   // the fixed size, the size without the option, or the header of a counted type
    int32_t size2;  // the size with the option, or the record of a counted type (0: neither)
};

// A sample of the types, not the full list. The others are covered by the group test and by the
// messages generated from their rows, but their sizes are not compared with a second source.
const Expect kExpected[] = {
    {Z4sys_id, kH2J, false, 1092, 0},          {Z4sys_ploc, kAny, true, 12, 0},
    {Z4sys_addpc, kJ2H, true, 22218, 0},       {Z4sys_ppc, kH2J, false, 22226, 47826},
    {Z4sys_delpc, kJ2H, true, 8, 0},           {Z4sys_dropitem, kJ2H, false, 24, 72},
    {Z4sys_mdpack, kH2J, false, 8, 28},        {Z4sys_pcpack, kH2J, false, 24, 50},
    {Z4sys_npctalk, kJ2H, false, 102, 0},      {Z4sys_steal, kNobody, false, 12, 0},
    {Z4sys_srqinit, kJ2H, true, 8, 0},         {Z4sys_srqdone, kH2J, false, 604, 0},
    {Z4sys_pman, kAny, false, 360, 0},         {Z4sys_giveitpc, kH2J, false, 20, 68},
    {Z4sys_pcitem, kAny, false, 60, 0},        {Z4sys_useack, kH2J, false, 102, 0},
    {Z4sys_newitem, kH2J, false, 48, 216},     {Z4sys_detachitem, kH2J, false, 60, 228},
    {Z4sys_newmons, kH2J, false, 1761, 0},     {Z4sys_mslmove, kNobody, false, 32, 0},
    {Z4sys_movent, kH2J, false, 28, 28},       {Z4sys_gentpack, kH2J, false, 8, 20},
    {Z4sys_switchpack, kH2J, false, 8, 8},     {Z4sys_efx, kAny, false, 88, 0},
    {Z4sys_pcaop, kJ2H, false, 92, 108},       {Z4sys_segload, kBoth, true, 32, 0},
    {Z4sys_review, kBoth, false, 12, 0},       {Z4sys_pcupdate, kBoth, false, 21704, 0},
    {Z4sys_player_ready, kJ2H, true, 9, 0},    {Z4sys_smashack, kH2J, false, 36, 0},
    {Z4sys_block, kJ2H, false, 8, 0},          {Z4sys_blockack, kH2J, false, 34, 0},
    {Z4sys_loadnpcinv, kH2J, false, 8, 52},    {Z4sys_netchat, kAny, true, 9, 0},
    {Z4sys_blockend, kAny, false, 24, 0},      {Z4sys_terrmapblock, kH2J, false, 16, 8},
    {Z4sys_terrmapbdone, kH2J, false, 540, 0}, {Z4sys_tmbparty, kH2J, false, 112, 0},
    {Z4sys_mbteleport, kJ2H, false, 24, 0},    {Z4sys_deprune, kNobody, false, 92, 0},
    {Z4sys_saveinfo, kH2J, false, 620, 0},     {Z4sys_reqpc, kJ2H, true, 12, 0},
    {Z4sys_mploadposack, kH2J, false, 28, 0},  {Z4sys_pcfullack, kJ2H, false, 47826, 0},
    {Z4sys_tmbend, kH2J, false, 4, 0},         {Z4sys_tmblock, kH2J, false, 4, 0},
    {Z4sys_tmback, kJ2H, true, 8, 0},          {Z4sys_multiops, kH2J, false, 12, 0},
    {Z4sys_statmsg, kH2J, false, 9, 0},        {Z4sys_pcmoney, kNobody, false, 12, 0},
    {Z4sys_pcattr, kAny, false, 56, 0},        {Z4sys_monremake, kH2J, false, 1241, 0},
};

// Translates the short names of the table above into the gate's own classes. A new direction needs
// a case here, or it would read as Nobody.
NetGateFrom ToFrom(Dir d) {
    switch (d) {
        case kH2J:
            return NetGateFrom::HostToJoiners;
        case kJ2H:
            return NetGateFrom::JoinersToHost;
        case kAny:
            return NetGateFrom::Any;
        case kBoth:
            return NetGateFrom::AnyToHostHostToJoiner;
        case kNobody:
            return NetGateFrom::Nobody;
    }
    return NetGateFrom::Nobody;
}

TEST_F(MsgGate, RowsAgreeWithTheMessageLayouts) {
    for (const Expect& e : kExpected) {
        SCOPED_TRACE(e.type);
        const NetGateRule& rule = NetMsg_GateRule(e.type);
        EXPECT_TRUE(rule.handled);
        EXPECT_EQ(rule.from, ToFrom(e.dir));
        EXPECT_EQ(rule.paramIsSender, e.paramIsSender);
        EXPECT_EQ(rule.size, e.size);
        // A counted row keeps its second number in `record`; the other kinds with two sizes keep
        // it in `size2`.
        if (rule.sizeKind == NetGateSize::Counted) {
            EXPECT_EQ(rule.record, e.size2);
        } else if (e.size2) {
            // Reached only when the expected row names a second size, so a 0 there leaves the
            // gate's size2 unchecked.
            EXPECT_EQ(rule.size2, e.size2);
        }
    }
}

// Pins the group of every type, so a type moved by mistake from one group to another fails under
// its own number.
TEST_F(MsgGate, TheTableSplitsTheTypesIntoTheirGroups) {
    const int32_t unhandled[] = {4,   9,   10,  11,  12,  13,  14,  15,  18,  23,  28,  29,  34,  38,  39,  40,
                                 41,  42,  44,  45,  46,  48,  67,  70,  75,  90,  94,  95,  97,  99,  100, 101,
                                 108, 109, 110, 111, 112, 113, 114, 119, 122, 124, 127, 128, 129, 130, 131, 132,
                                 136, 137, 138, 143, 144, 145, 154, 155, 156, 158, 159, 160, 186, 187};
    // These types have a handler, but the gate takes them from no peer, so their rows are handled
    // and their sender class is Nobody.
    const int32_t neverSent[] = {26, 52, 68, 83, 98, 120, 134, 151, 164, 169, 171, 213, 215, 240};
    // Guards the hand-written list itself against a lost or doubled entry.
    ASSERT_EQ(std::size(unhandled), 62u);
    std::vector<bool> expectHandled(kNetMsgTypeCount, true);
    expectHandled[0] = false;
    for (int32_t t : unhandled) expectHandled[t] = false;
    // These numbers label records inside an animation pack and are refused as messages of their
    // own.
    for (int32_t t = Z4sys_endpartanim; t <= Z4sys_propanim; ++t) expectHandled[t] = false;
    std::vector<bool> expectNobody(kNetMsgTypeCount, false);
    for (int32_t t : neverSent) expectNobody[t] = true;
    // For these types the parameter word has to be the sender's own id, which keeps one player
    // from speaking for another.
    const std::vector<int32_t> senderParam = {2, 3, 7, 30, 35, 36, 89, 125, 175, 222, 223, 232};

    int handled = 0;
    for (int32_t t = 0; t < kNetMsgTypeCount; ++t) {
        SCOPED_TRACE(t);
        const NetGateRule& rule = NetMsg_GateRule(t);
        EXPECT_EQ(rule.handled, expectHandled[t]);
        handled += rule.handled;
        // An unhandled row must have no size rule and no permitted sender, and the checks below
        // apply to handled rows only.
        if (!rule.handled) {
            EXPECT_EQ(rule.sizeKind, NetGateSize::None);
            EXPECT_EQ(rule.from, NetGateFrom::Nobody);
            continue;
        }
        EXPECT_NE(rule.sizeKind, NetGateSize::None);
        EXPECT_EQ(rule.from == NetGateFrom::Nobody, expectNobody[t]);
        EXPECT_EQ(rule.paramIsSender, std::find(senderParam.begin(), senderParam.end(), t) != senderParam.end());
    }
    // Types 1 to 244 less the 62 listed and the five animation tags: 244 - 62 - 5 = 177.
    EXPECT_EQ(handled, 177);
    // A type outside the table must get an unhandled row instead of an index past either end.
    EXPECT_FALSE(NetMsg_GateRule(-1).handled);
    EXPECT_FALSE(NetMsg_GateRule(kNetMsgTypeCount).handled);
}

// Hand-built messages of the types with a size that depends on their content.
TEST_F(MsgGate, SizeRulesReadTheDecidingFields) {
    struct Case {
        const char* what;
        bool joiner;  // received on a joiner (from the host) or on the host (from a joiner)
        Bytes msg;
        bool passes;
    };
    // The flag at byte 40 decides the size: 0 asks for 48 bytes and 1 for 216. Flag and size are
    // passed apart so that they can disagree.
    auto newitem = [](int32_t flag, int32_t size) {
        Bytes m = Msg(Z4sys_newitem, size, 12);
        Put32(m, 40, flag);
        return m;
    };
    // The record length at 8 and the full flag at 12 must both fit the size. After 20 bytes of
    // header a partial hero is 22206 + 20 = 22226 bytes and a full one 47806 + 20 = 47826.
    auto ppc = [](int32_t length, int32_t full, int32_t size) {
        Bytes m = Msg(Z4sys_ppc, size, 2);
        Put32(m, 8, length);
        Put32(m, 12, full);
        return m;
    };
    auto pcaop = [](int16_t mount, int32_t size) {
        Bytes m = Msg(Z4sys_pcaop, size);
        Put32(m, 4, 1);  // PC row 1, mount row after it
        // This must follow the Put32 above, which writes all four bytes from 4 and would set the
        // mount row back to 0.
        Put16(m, 6, mount);
        return m;
    };
    // The count at byte 24 is set apart from the size, so a message of 84 bytes can claim two
    // objects or three.
    auto movent = [](int32_t n, int32_t size) {
        Bytes m = Msg(Z4sys_movent, size, 2);
        Put32(m, 24, n);
        return m;
    };
    auto terrmapblock = [](int32_t n) {
        // The size follows the count, so the two agree and only the cap can refuse the message:
        // 8190 entries give 16 + 8 * 8190 = 65536 bytes.
        Bytes m = Msg(Z4sys_terrmapblock, 16 + 8 * n, 3);
        Put32(m, 12, n);
        return m;
    };
    // The parameter word is split: the row in its low half, the number of slots in its high half.
    // A store of 2 takes 8 + 2 * 52 = 112 bytes.
    auto loadnpcinv = [](int16_t row, int16_t count, int32_t size) {
        Bytes m = Msg(Z4sys_loadnpcinv, size);
        Put16(m, 4, row);
        Put16(m, 6, count);
        return m;
    };
    // Animation records: tag 179 (16 bytes) then tag 177 (10 bytes).
    auto animpack = [](int32_t count, int32_t secondTag) {
        // The second record gets ten bytes whatever its tag, so another tag there leaves the walk
        // with a label it must refuse.
        Bytes m = Msg(Z4sys_animpack, 8 + 16 + 10, count);
        Put32(m, 8, Z4sys_actionanim);
        Put32(m, 24, secondTag);
        return m;
    };
    // One object record carrying `n` data bytes, in a message `extra` bytes longer.
    auto gterpack = [](int32_t n, int32_t dataLength, int32_t extra) {
        // `n` is the data really present and `dataLength` what the record claims. With 63 and 64
        // the message ends at byte 83, but the record would end at 84.
        Bytes m = Msg(Z4sys_gterpack, 8 + 12 + n + extra, 1);
        Put32(m, 8, 40);
        Put32(m, 12, dataLength);
        Put32(m, 16, -1);
        return m;
    };
    Bytes id = Msg(Z4sys_id, 1092, kHost);
    Bytes idLongName = id;
    // Fills the fourth name of 128 bytes to its last byte, so no NUL is left inside the field.
    std::memset(idLongName.data() + 36 + 3 * 128, 'A', 128);
    Bytes talk = TextMsg(Z4sys_npctalk, 20, "hello", 9);
    // TextMsg made 26 bytes; the type has a fixed size, so the rest of the text field is zeros.
    talk.resize(102, 0);
    Bytes talkLong = talk;
    // The text field runs from 20 to 102, and 82 characters leave no room for the NUL.
    std::memset(talkLong.data() + 20, 'A', 82);
    Bytes save = Msg(Z4sys_saveinfo, 620, 2);
    Bytes saveLongName = save;
    // Fills the eighth name of the roster, at 140 + 7 * 32 = 364, to show that later names are
    // checked as well as the first.
    std::memset(saveLongName.data() + 140 + 32 * 7, 'B', 32);
    Bytes addpc = Msg(Z4sys_addpc, 22218, kJoiner);
    Put32(addpc, 8, 22206);
    Bytes addpcLength = addpc;
    // This is the length of a full hero. The message keeps its one valid size, so only the length
    // word can be the reason for refusal.
    Put32(addpcLength, 8, 47806);
    Bytes addpcName = addpc;
    std::memset(addpcName.data() + 20, 'C', 32);

    // Where a cap is tested, the size agrees with the count so that nothing else is wrong. A chat
    // of 891 characters makes 8 + 891 + 1 = 900 bytes and passes; one more character is refused.
    const Case cases[] = {
        {"newitem without extension", true, newitem(0, 48), true},
        {"newitem with extension", true, newitem(1, 216), true},
        {"newitem flag asks for the extension", true, newitem(1, 48), false},
        {"newitem flag 2", true, newitem(2, 216), false},
        {"partial hero", true, ppc(22206, 0, 22226), true},
        {"full hero", true, ppc(47806, 1, 47826), true},
        {"partial length in a full message", true, ppc(22206, 1, 47826), false},
        {"full flag on a partial record", true, ppc(22206, 1, 22226), false},
        {"full length, partial size", true, ppc(47806, 0, 22226), false},
        {"on foot", false, pcaop(-1, 92), true},
        {"riding", false, pcaop(9, 108), true},
        {"riding, short", false, pcaop(9, 92), false},
        {"on foot, long", false, pcaop(-1, 108), false},
        {"movent 2 objects", true, movent(2, 84), true},
        {"movent 0 objects", true, movent(0, 28), true},
        {"movent count differs", true, movent(3, 84), false},
        {"movent over 584", true, movent(585, 28 + 28 * 585), false},
        {"movent negative count", true, movent(-1, 0 + 28), false},
        {"release list at its cap", true, terrmapblock(8190), true},
        {"release list over its cap", true, terrmapblock(8191), false},
        {"store of 2", true, loadnpcinv(120, 2, 8 + 104), true},
        {"store of 2, short", true, loadnpcinv(120, 2, 8 + 52), false},
        {"store over 405 slots", true, loadnpcinv(120, 406, 8 + 52 * 406), false},
        {"two animations", true, animpack(2, Z4sys_endpartanim), true},
        {"animation count differs", true, animpack(1, Z4sys_endpartanim), false},
        {"unknown animation tag", true, animpack(2, Z4sys_boneemitstart), false},
        {"empty object pack", true, Msg(Z4sys_gterpack, 8, 0), true},
        {"object record", true, gterpack(63, 63, 0), true},
        {"object data past the end", true, gterpack(63, 64, 0), false},
        {"negative data length", true, gterpack(0, -4, 0), false},
        {"bytes after the last record", true, gterpack(63, 63, 5), false},
        {"player table", true, id, true},
        {"player name without end", true, idLongName, false},
        {"talk text", false, talk, true},
        {"talk text filling its field", false, talkLong, false},
        {"save roster", true, save, true},
        {"save roster name without end", true, saveLongName, false},
        {"hero", false, addpc, true},
        {"hero with a full length word", false, addpcLength, false},
        {"hero name without end", false, addpcName, false},
        {"chat", false, TextMsg(Z4sys_netchat, 8, "hello", kJoiner), true},
        {"chat of 891 characters", false, TextMsg(Z4sys_netchat, 8, std::string(891, 'x'), kJoiner), true},
        {"chat of 892 characters", false, TextMsg(Z4sys_netchat, 8, std::string(892, 'x'), kJoiner), false},
        {"hit text of 256 characters", true, TextMsg(Z4sys_hitmsg, 16, std::string(256, 'x'), 1), false},
        {"terrain block end", true, Msg(Z4sys_tmbend, 4), true},
        {"terrain block end with a parameter", true, Msg(Z4sys_tmbend, 8), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayAs(c.joiner);
        // The sender is the one each side accepts these types from, so direction cannot hide the
        // result of the size check.
        const int32_t sender = c.joiner ? kHost : kJoiner;
        EXPECT_EQ(Check(sender, c.msg), c.passes ? NetGateResult::Pass : NetGateResult::BadSize);
    }
}

// ---- Every handled type, generated from its row ----

// Valid messages of a type as `sender` would build them: each size option, and one and two
// records for the counted and walked types.
std::vector<Bytes> ValidMessages(int32_t type, int32_t sender) {
    const NetGateRule& rule = NetMsg_GateRule(type);
    // A row that ties the parameter to the sender needs the sender's id here, or the message would
    // fail for that and not for its size.
    const int32_t param = rule.paramIsSender ? sender : 0;
    std::vector<Bytes> out;
    switch (rule.sizeKind) {
        case NetGateSize::None:
            break;
        case NetGateSize::TypeWord:
            out.push_back(Msg(type, 4));
            break;
        case NetGateSize::Fixed: {
            Bytes m = Msg(type, rule.size, param);
            // Some rows of fixed size also hold a length word with one accepted value; a negative
            // offset means the row has none.
            if (rule.lengthWord >= 0) Put32(m, rule.lengthWord, rule.lengthValue);
            out.push_back(m);
            break;
        }
        case NetGateSize::FlagPick:
            for (int32_t flag = 0; flag <= 1; ++flag) {
                Bytes m = Msg(type, flag ? rule.size2 : rule.size, param);
                Put32(m, rule.field, flag);
                out.push_back(m);
            }
            break;
        case NetGateSize::PcRecord:
            for (int32_t full = 0; full <= 1; ++full) {
                const int32_t size = full ? rule.size2 : rule.size;
                Bytes m = Msg(type, size, param);
                // The length covers what follows the header. For Z4sys_ppc, whose length word is
                // at 8, the partial form gives 22226 - 8 - 12 = 22206.
                Put32(m, rule.field, size - rule.field - 12);
                Put32(m, rule.field + 4, full);
                out.push_back(m);
            }
            break;
        case NetGateSize::MountRow:
            // Row -1 means on foot and takes the shorter size; 12 serves as an example of a
            // mount's row and takes the longer.
            for (int16_t mount : {int16_t{-1}, int16_t{12}}) {
                Bytes m = Msg(type, mount < 0 ? rule.size : rule.size2, param);
                Put16(m, rule.field, mount);
                out.push_back(m);
            }
            break;
        case NetGateSize::Counted:
            for (int32_t n = 1; n <= 2; ++n) {
                Bytes m = Msg(type, rule.size + n * rule.record, param);
                // The count sits in one of three places: the whole parameter word, its high half,
                // or a field of its own. The high half is written alone so that the low half keeps
                // its value.
                if (rule.countAt == NetGateCount::Param)
                    Put32(m, 4, n);
                else if (rule.countAt == NetGateCount::ParamHigh)
                    Put16(m, 6, static_cast<int16_t>(n));
                else
                    Put32(m, rule.field, n);
                out.push_back(m);
            }
            break;
        case NetGateSize::Walked:
            for (int32_t n = 1; n <= 2; ++n) {
                // The parameter word is the number of records here, so it is `n` and not `param`.
                Bytes m = Msg(type, rule.size, n);
                for (int32_t i = 0; i < n; ++i) {
                    // Taken before the resize, so it is the offset where the new record starts.
                    const size_t at = m.size();
                    if (rule.walk == NetGateWalk::Animations) {
                        const int32_t tag = i ? Z4sys_baseanim : Z4sys_actionanim;
                        // The two records have different tags and lengths, 16 and 12 bytes, so the
                        // walk has to take each step from the tag.
                        m.resize(at + (i ? 12 : 16), 0);
                        Put32(m, at, tag);
                    } else {
                        // An object record is 12 bytes of header and then its data, 20 bytes in
                        // the first and 21 in the second. Two of them make 8 + 32 + 33 = 73 bytes,
                        // so a walk with one fixed step would miss the end.
                        m.resize(at + 12 + 20 + i, 0);
                        Put32(m, at, 30 + i);
                        Put32(m, at + 4, 20 + i);
                        Put32(m, at + 8, -1);
                    }
                }
                out.push_back(m);
            }
            break;
        case NetGateSize::Text:
            out.push_back(TextMsg(type, rule.field, "fine words", param));
            // Adds the form without text only when the row's size is larger than an empty text
            // would need. A row with size 9 and field 8 adds none.
            if (rule.size > rule.field + 1) out.push_back(Msg(type, rule.size, param));  // no text
            break;
    }
    return out;
}

// The same message with its deciding field asking for another size than it has.
Bytes OtherSizeAsked(int32_t type, Bytes m) {
    // Works on its own copy and leaves the number of bytes alone, so the caller can pass the old
    // size and have only the deciding field wrong.
    const NetGateRule& rule = NetMsg_GateRule(type);
    ByteReader r(m);
    switch (rule.sizeKind) {
        case NetGateSize::FlagPick:
        case NetGateSize::PcRecord: {
            // In a hero record the flag follows the length word. Flipping 0 and 1 asks for the
            // other size, while the length word still describes the old one.
            const int32_t at = rule.sizeKind == NetGateSize::PcRecord ? rule.field + 4 : rule.field;
            r.seek(static_cast<size_t>(at));
            Put32(m, static_cast<size_t>(at), r.i32() ^ 1);
            break;
        }
        case NetGateSize::MountRow:
            r.seek(static_cast<size_t>(rule.field));
            Put16(m, static_cast<size_t>(rule.field), r.i16() == -1 ? int16_t{12} : int16_t{-1});
            break;
        case NetGateSize::Counted:
            if (rule.countAt == NetGateCount::Param) {
                r.seek(4);
                // The message now claims one record more than it carries.
                Put32(m, 4, r.i32() + 1);
            } else if (rule.countAt == NetGateCount::ParamHigh) {
                r.seek(6);
                Put16(m, 6, static_cast<int16_t>(r.i16() + 1));
            } else {
                r.seek(static_cast<size_t>(rule.field));
                Put32(m, static_cast<size_t>(rule.field), r.i32() + 1);
            }
            break;
        case NetGateSize::Walked:
            r.seek(4);
            Put32(m, 4, r.i32() + 1);
            break;
        default:
            // The other kinds have no field that picks a size; the empty result tells the caller
            // to skip this check.
            return {};
    }
    return m;
}

// A sender whose message of class `from` this side accepts, or 0 when none may send it here.
int32_t AcceptedSender(NetGateFrom from, bool host) {
    // 0 can mean nobody because no test player has that id.
    switch (from) {
        case NetGateFrom::Nobody:
            return 0;
        case NetGateFrom::HostToJoiners:
            return host ? 0 : kHost;
        case NetGateFrom::JoinersToHost:
            return host ? kJoiner : 0;
        case NetGateFrom::Any:
            // On a joiner the sender is the other joiner and not the host, which is the case that
            // sets this class apart from the host's broadcasts.
            return host ? kJoiner : kOther;
        case NetGateFrom::AnyToHostHostToJoiner:
            return host ? kJoiner : kHost;
    }
    return 0;
}

// The caller must have set the matching role first: `host` only selects the senders, while the
// gate goes by gNetState.
void CheckEveryHandledType(bool host) {
    for (int32_t type = 1; type < kNetMsgTypeCount; ++type) {
        const NetGateRule& rule = NetMsg_GateRule(type);
        if (!rule.handled) continue;
        SCOPED_TRACE(type);
        const int32_t sender = AcceptedSender(rule.from, host);
        if (sender == 0) {
            // Refused on this side from whoever sends it.
            for (int32_t from : {kHost, kJoiner, kOther}) {
                // The local player is no remote peer, so its id is left out of the senders tried.
                if (from == gNetState.localPlayerId) continue;
                // These messages are right in size and parameter, so the side is the only reason
                // left to refuse them.
                for (const Bytes& m : ValidMessages(type, from))
                    EXPECT_EQ(NetMsg_GateCheck(from, type, m.data(), static_cast<int32_t>(m.size())),
                              NetGateResult::WrongSide);
            }
            continue;
        }
        const std::vector<Bytes> valid = ValidMessages(type, sender);
        // Catches a size kind that ValidMessages does not build. The assertion leaves the
        // function, so the types after it are not checked in that run.
        ASSERT_FALSE(valid.empty());
        for (const Bytes& m : valid) {
            SCOPED_TRACE(m.size());
            const int32_t size = static_cast<int32_t>(m.size());
            EXPECT_EQ(NetMsg_GateCheck(sender, type, m.data(), size), NetGateResult::Pass);
            const int before = gCalls[type];
            NetMsg_Receive(sender, type, m.data(), size);
            EXPECT_EQ(gCalls[type], before + 1);
            EXPECT_EQ(gLastSender, sender);

            // One byte too many or too few must be refused for every size kind, so no size is only
            // a minimum or only a maximum.
            Bytes longer = m;
            longer.push_back(0);
            Bytes shorter(m.begin(), m.end() - 1);
            for (const Bytes* bad : {&longer, &shorter}) {
                EXPECT_EQ(NetMsg_GateCheck(sender, type, bad->data(), static_cast<int32_t>(bad->size())),
                          NetGateResult::BadSize);
                // Sent down the receive path as well, so that the count at the end proves the
                // handler did not see them.
                NetMsg_Receive(sender, type, bad->data(), static_cast<int32_t>(bad->size()));
            }
            const Bytes other = OtherSizeAsked(type, m);
            if (!other.empty()) {
                EXPECT_EQ(NetMsg_GateCheck(sender, type, other.data(), size), NetGateResult::BadSize);
            }
            // The form without text is skipped, since the changes below need characters to work
            // on.
            if (rule.sizeKind == NetGateSize::Text && m[static_cast<size_t>(rule.field)] != 0) {
                Bytes early = m;
                // Ends the text after "fin" with bytes still following. The other copy loses its
                // final NUL, so the text must end exactly at the last byte.
                early[static_cast<size_t>(rule.field) + 3] = 0;
                Bytes none = m;
                none.back() = 'x';
                EXPECT_EQ(NetMsg_GateCheck(sender, type, early.data(), size), NetGateResult::BadSize);
                EXPECT_EQ(NetMsg_GateCheck(sender, type, none.data(), size), NetGateResult::BadSize);
            }
            // Each name field of the row is filled to its full width in turn, one per message, so
            // every field is shown to need its own NUL.
            for (const NetGateTextField& f : rule.texts) {
                for (int i = 0; i < f.count; ++i) {
                    Bytes full = m;
                    std::memset(full.data() + f.offset + i * f.width, 'n', f.width);
                    EXPECT_EQ(NetMsg_GateCheck(sender, type, full.data(), size), NetGateResult::BadSize);
                }
            }
        }
        // Holds because SetUp zeroed the counts and each type is visited once: one call for each
        // valid message and none for the damaged ones.
        EXPECT_EQ(gCalls[type], static_cast<int>(valid.size()));  // refused ones never arrived
    }
}

TEST_F(MsgGate, EveryHandledTypeAsHost) {
    AsHost();
    CheckEveryHandledType(true);
}

TEST_F(MsgGate, EveryHandledTypeAsJoiner) {
    AsJoiner();
    CheckEveryHandledType(false);
}

// Pairs each verdict with a message that earns it, and ends the table with messages that pass, so
// that a gate refusing everything would fail.
TEST_F(MsgGate, EachRefusalClass) {
    Bytes ploc = Msg(Z4sys_ploc, 12, kJoiner);
    Bytes sfx = Msg(Z4sys_sfx, 28, 5);
    Bytes fight = Msg(Z4sys_fight, 36, 1);
    Bytes monclear = Msg(Z4sys_monclear, 8, 20);
    // The parameter names the host, but the case below sends it from another joiner. The expected
    // WrongSide shows that direction is judged before the parameter.
    Bytes segload = Msg(Z4sys_segload, 32, kHost);
    Bytes ackno = Msg(Z4sys_ackno, 8);
    Bytes tag = Msg(Z4sys_actionanim, 16);
    struct Case {
        const char* what;
        bool joiner;
        int32_t sender;
        int32_t type;  // the transport's type
        const Bytes* msg;
        NetGateResult result;
    };
    // The transport's type is given apart from the message, so it can be out of range or differ
    // from the type word. Some cases are wrong in two ways and so fix the order of the checks:
    // type 245 with a Z4sys_ploc message must give BadType and not TypeMismatch.
    const Case cases[] = {
        {"type 0", false, kJoiner, 0, &ploc, NetGateResult::BadType},
        {"type 245", false, kJoiner, kNetMsgTypeCount, &ploc, NetGateResult::BadType},
        {"a type no machine handles", false, kJoiner, Z4sys_ackno, &ackno, NetGateResult::NoHandler},
        {"an animation record tag", true, kHost, Z4sys_actionanim, &tag, NetGateResult::NoHandler},
        {"type word differs", false, kJoiner, Z4sys_pcgold, &ploc, NetGateResult::TypeMismatch},
        {"sender outside the session", false, kStranger, Z4sys_ploc, &ploc, NetGateResult::UnknownSender},
        {"sender id 0", false, 0, Z4sys_sfx, &sfx, NetGateResult::UnknownSender},
        {"a stranger to a joiner", true, kStranger, Z4sys_sfx, &sfx, NetGateResult::UnknownSender},
        {"request arriving on a joiner", true, kHost, Z4sys_fight, &fight, NetGateResult::WrongSide},
        {"host broadcast arriving on the host", false, kJoiner, Z4sys_monclear, &monclear, NetGateResult::WrongSide},
        {"host broadcast sent by a joiner", true, kOther, Z4sys_monclear, &monclear, NetGateResult::WrongSide},
        {"spoke-change state from a joiner to a joiner", true, kOther, Z4sys_segload, &segload,
         NetGateResult::WrongSide},
        {"parameter names another player", false, kOther, Z4sys_ploc, &ploc, NetGateResult::ParamNotSender},
        {"effects pass from any player", true, kOther, Z4sys_sfx, &sfx, NetGateResult::Pass},
        {"the host's broadcast on a joiner", true, kHost, Z4sys_monclear, &monclear, NetGateResult::Pass},
        {"a joiner's request on the host", false, kJoiner, Z4sys_fight, &fight, NetGateResult::Pass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayAs(c.joiner);
        EXPECT_EQ(NetMsg_GateCheck(c.sender, c.type, c.msg->data(), static_cast<int32_t>(c.msg->size())), c.result);
    }

    // A handled type whose handler is not installed is refused too.
    AsHost();
    // The same message from the same sender passed in the table above, so only the missing handler
    // can change the verdict.
    ProcMsg_SetHandlerForTest(Z4sys_fight, nullptr);
    EXPECT_EQ(Check(kJoiner, fight), NetGateResult::NoHandler);
    // A message too short for its type word, or none at all.
    EXPECT_EQ(NetMsg_GateCheck(kJoiner, Z4sys_ploc, ploc.data(), 3), NetGateResult::BadSize);
    // 12 is the right size for this type, so the null pointer alone is the reason for refusal.
    EXPECT_EQ(NetMsg_GateCheck(kJoiner, Z4sys_ploc, nullptr, 12), NetGateResult::BadSize);
}

// A joiner knows the host by the id its transport learnt on joining, before the host's player
// table has reached it, and only that id may send the host's messages.
TEST_F(MsgGate, AJoinerKnowsTheHostByTheTransportsHostId) {
    // The notice the transport gives when a player appears, here flagged as the host. Passing it
    // to HandleMessage sets the host's id without a real connection.
    plat::PeerMsg joined;
    joined.id = plat::PeerMsgId::CreatePlayer;
    joined.playerId = kHost;
    joined.playerFlags = plat::PEER_PLAYER_HOST;
    joined.name = "host";
    CQDPPeer::HandleMessage(qoPeer_GetTransport(), joined);
    ASSERT_EQ(qoPeer_GetHostPlayerId(), static_cast<uint32_t>(kHost));

    AsJoiner();
    // With an empty table the host can be recognised only by the id from the transport.
    gNetPlayerTable = NetPlayerTable{};
    EXPECT_TRUE(Delivered(kHost, Msg(Z4sys_id, 1092, kHost)));
    EXPECT_TRUE(Delivered(kHost, Msg(Z4sys_sfx, 28)));
    // Any player may send this type, but with the table empty kOther is not yet known as a player.
    EXPECT_EQ(Check(kOther, Msg(Z4sys_sfx, 28)), NetGateResult::UnknownSender);

    // A table whose first entry names someone else does not make that player the host.
    gNetPlayerTable.playerId[0] = kOther;
    gNetPlayerTable.playerId[1] = kJoiner;
    // kOther is now a known player, so the verdict moves from UnknownSender to WrongSide: being in
    // entry 0 gives it no right to the host's messages.
    EXPECT_EQ(Check(kOther, Msg(Z4sys_monclear, 8, 20)), NetGateResult::WrongSide);
    EXPECT_EQ(Check(kOther, Msg(Z4sys_sfx, 28)), NetGateResult::Pass);
    EXPECT_TRUE(Delivered(kHost, Msg(Z4sys_monclear, 8, 20)));
}

TEST_F(MsgGate, RefusalsAreLoggedOncePerPeerAndTypeAndNeverHandled) {
    AsHost();
    // A value other than zero, so that a refused message resetting the silence count would show.
    gNetState.hostSilence = 900;
    const Bytes monclear = Msg(Z4sys_monclear, 8, 20);  // host broadcast: refused on the host
    // One byte short of the 12 that the type needs.
    const Bytes shortPloc = Msg(Z4sys_ploc, 11, kJoiner);
    const Bytes tmbend = Msg(Z4sys_tmbend, 4);  // the type word alone
    const int before = DroppedLines();
    for (int i = 0; i < 3; ++i) {
        NetMsg_Receive(kJoiner, Z4sys_monclear, monclear.data(), 8);
        NetMsg_Receive(kOther, Z4sys_monclear, monclear.data(), 8);
        NetMsg_Receive(kJoiner, Z4sys_ploc, shortPloc.data(), 11);
        NetMsg_Receive(kJoiner, Z4sys_tmbend, tmbend.data(), 4);
        NetMsg_Receive(kStranger, 300, monclear.data(), 8);
        NetMsg_Receive(kStranger, 301, monclear.data(), 8);  // one line for all types out of range
    }
    EXPECT_EQ(gNetState.hostSilence, 900) << "no joiner's message speaks for the host";
    // 18 messages make five lines: one each for kJoiner's three types, one for kOther, and one for
    // kStranger, whose types 300 and 301 share a line.
    EXPECT_EQ(DroppedLines() - before, 5);
    EXPECT_EQ(gCalls[Z4sys_monclear] + gCalls[Z4sys_ploc] + gCalls[Z4sys_tmbend], 0);

    // A passing message logs nothing and reaches its handler with the transport's sender.
    EXPECT_TRUE(Delivered(kJoiner, Msg(Z4sys_ploc, 12, kJoiner)));
    EXPECT_EQ(DroppedLines() - before, 5);

    // Many peers: the memory of logged refusals stays bounded and still logs each peer's first.
    for (int32_t peer = 0x5000; peer < 0x5000 + 40; ++peer)
        for (int i = 0; i < 2; ++i) NetMsg_Receive(peer, Z4sys_monclear, monclear.data(), 8);
    // 40 peers send the same refused message twice each. More than 40 new lines would mean that a
    // repeat was logged; fewer than 10 would mean that new peers were being silenced.
    const int lines = DroppedLines() - before;
    EXPECT_GE(lines, 5 + 10);
    EXPECT_LE(lines, 5 + 40);

    NetMsg_GateResetLog();
    NetMsg_Receive(kJoiner, Z4sys_monclear, monclear.data(), 8);
    // This peer and type were logged at the start of the test, so the one new line shows that the
    // reset forgot them.
    EXPECT_EQ(DroppedLines() - before, lines + 1);
}

}  // namespace

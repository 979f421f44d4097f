// The receive gate's rows: for every message type, its size rule, who sends it to whom, and
// whether its parameter word is the sender's id. Sizes include the 8-byte header. A row is
// filled for every handled type, also where the handler itself is still to come.
#include <array>
#include <cstddef>

#include "net/msg_gate.h"
#include "net/msg_types.h"

namespace {

using From = NetGateFrom;
constexpr From kH2J = From::HostToJoiners;
constexpr From kJ2H = From::JoinersToHost;
constexpr From kAny = From::Any;
constexpr From kBoth = From::AnyToHostHostToJoiner;
constexpr From kNone = From::Nobody;

constexpr int32_t kPartialPC = 22206;     // the part of a hero record every machine keeps
constexpr int32_t kFullPC = 47806;        // a whole hero record
constexpr int32_t kItemInstance = 48;     // one carried item, sent whole
constexpr int32_t kObjectExt = 168;       // an object extension, sent whole
constexpr int32_t kMotionRecords = 584;   // push pack, object stream, monster stream, movent
constexpr int32_t kPackMessage = 16384;   // object and creature packs stay below this size
constexpr int32_t kAnimPackBytes = 4096;  // the animation records stay below this many bytes
constexpr int32_t kStoreSlots = 405;      // most store slots of an NPC
constexpr int32_t kHeroName = 32;         // the name field of a hero record (its offset 8)

constexpr NetGateRule Fix(From from, int32_t size) {
    NetGateRule r;
    r.handled = true;
    r.sizeKind = NetGateSize::Fixed;
    r.from = from;
    r.size = size;
    return r;
}

constexpr NetGateRule Sender(NetGateRule r) {
    r.paramIsSender = true;
    return r;
}

// Adds a fixed-width text field (or `count` of them side by side).
constexpr NetGateRule Texts(NetGateRule r, int32_t offset, int32_t width, int32_t count = 1) {
    NetGateTextField& f = r.texts[r.texts[0].count ? 1 : 0];
    f.offset = static_cast<uint16_t>(offset);
    f.width = static_cast<uint16_t>(width);
    f.count = static_cast<uint8_t>(count);
    return r;
}

// A fixed-size message whose length word at `offset` must say `value`.
constexpr NetGateRule Length(NetGateRule r, int32_t offset, int32_t value) {
    r.lengthWord = offset;
    r.lengthValue = value;
    return r;
}

constexpr NetGateRule Flag(From from, int32_t flagAt, int32_t without, int32_t with) {
    NetGateRule r = Fix(from, without);
    r.sizeKind = NetGateSize::FlagPick;
    r.field = flagAt;
    r.size2 = with;
    return r;
}

// The size picked by another field than a 0/1 flag (see NetGateSize).
constexpr NetGateRule Picked(NetGateSize kind, From from, int32_t at, int32_t first, int32_t second) {
    NetGateRule r = Flag(from, at, first, second);
    r.sizeKind = kind;
    return r;
}

// The 4-byte messages: the type word alone.
constexpr NetGateRule TypeWord(From from) {
    NetGateRule r = Fix(from, 4);
    r.sizeKind = NetGateSize::TypeWord;
    return r;
}

constexpr NetGateRule Counted(From from, int32_t header, int32_t record, int32_t cap,
                              NetGateCount at = NetGateCount::Param, int32_t countAt = 0) {
    NetGateRule r = Fix(from, header);
    r.sizeKind = NetGateSize::Counted;
    r.record = record;
    r.cap = cap;
    r.countAt = at;
    r.field = countAt;
    return r;
}

constexpr NetGateRule Walked(From from, NetGateWalk walk, int32_t header, int32_t capBytes) {
    NetGateRule r = Fix(from, header);
    r.sizeKind = NetGateSize::Walked;
    r.walk = walk;
    r.cap = capBytes;
    return r;
}

constexpr NetGateRule Text(From from, int32_t textAt, int32_t capChars, int32_t least = 0) {
    NetGateRule r = Fix(from, least > textAt + 1 ? least : textAt + 1);
    r.sizeKind = NetGateSize::Text;
    r.field = textAt;
    r.cap = capChars;
    return r;
}

constexpr std::array<NetGateRule, kNetMsgTypeCount> BuildRules() {
    std::array<NetGateRule, kNetMsgTypeCount> t{};

    // Player table and session.
    t[Z4sys_id] = Texts(Fix(kH2J, 1092), 36, 128, 8);
    t[Z4sys_ploc] = Sender(Fix(kAny, 12));
    t[Z4sys_startgame] = Fix(kH2J, 12);
    t[Z4sys_player_ready] = Sender(Fix(kJ2H, 9));
    t[Z4sys_all_players_r] = Fix(kH2J, 12);
    t[Z4sys_netchat] = Sender(Text(kAny, 8, 891));
    t[Z4sys_multiops] = Fix(kH2J, 12);

    // World-state streaming.
    t[Z4sys_mdpack] = Counted(kH2J, 8, 28, kMotionRecords);
    t[Z4sys_pcpack] = Counted(kH2J, 24, 50, 16);  // eight PCs and the mounts they ride
    t[Z4sys_srqinit] = Sender(Fix(kJ2H, 8));
    t[Z4sys_srqdone] = Fix(kH2J, 604);
    t[Z4sys_gterpack] = Walked(kH2J, NetGateWalk::Objects, 8, kPackMessage - 1 - 8);
    t[Z4sys_gmonpack] = Walked(kH2J, NetGateWalk::Creatures, 16, kPackMessage - 1 - 16);
    t[Z4sys_gentpack] = Counted(kH2J, 8, 20, 3276);
    t[Z4sys_switchpack] = Counted(kH2J, 8, 8, 8191);
    t[Z4sys_pcaop] = Picked(NetGateSize::MountRow, kJ2H, 6, 92, 108);
    t[Z4sys_pushpack] = Counted(kH2J, 8, 28, kMotionRecords);
    t[Z4sys_srqparty] = Fix(kH2J, 336);
    t[Z4sys_animpack] = Walked(kAny, NetGateWalk::Animations, 8, kAnimPackBytes - 1);
    t[Z4sys_terrmapblock] = Counted(kH2J, 16, 8, 8190, NetGateCount::Body, 12);
    t[Z4sys_terrmapbdone] = Fix(kH2J, 540);
    t[Z4sys_tmbmonpack] = Walked(kH2J, NetGateWalk::Creatures, 16, kPackMessage - 1 - 16);
    t[Z4sys_tmbobjpack] = Walked(kH2J, NetGateWalk::Objects, 8, kPackMessage - 1 - 8);
    t[Z4sys_srqterrmap] = Fix(kH2J, 16);
    t[Z4sys_objstream] = Counted(kH2J, 8, 28, kMotionRecords);
    t[Z4sys_tmbparty] = Fix(kH2J, 112);
    t[Z4sys_tmbend] = TypeWord(kH2J);
    t[Z4sys_tmblock] = TypeWord(kH2J);
    t[Z4sys_tmback] = Sender(Fix(kJ2H, 8));

    // Creatures, effects and missiles.
    t[Z4sys_monclear] = Fix(kH2J, 8);
    t[Z4sys_newmons] = Fix(kH2J, 1761);
    t[Z4sys_mslattach] = Fix(kH2J, 16);
    t[Z4sys_mslmove] = Fix(kNone, 32);
    t[Z4sys_newattach] = Fix(kH2J, 16);
    t[Z4sys_monxlate] = Fix(kH2J, 40);
    t[Z4sys_movent] = Counted(kH2J, 28, 28, kMotionRecords, NetGateCount::Body, 24);
    t[Z4sys_sfx] = Fix(kAny, 28);
    t[Z4sys_efx] = Fix(kAny, 88);
    t[Z4sys_objtwid] = Fix(kAny, 20);
    t[Z4sys_monfade] = Fix(kH2J, 24);
    t[Z4sys_monvanrem] = Fix(kH2J, 8);
    t[Z4sys_newmissile] = Fix(kH2J, 12);
    t[Z4sys_boneemitstart] = Fix(kAny, 36);
    t[Z4sys_boneemitend] = Fix(kAny, 12);
    t[Z4sys_mononfire] = Fix(kH2J, 40);
    t[Z4sys_swtrailstart] = Fix(kAny, 20);
    t[Z4sys_swtrailend] = Fix(kAny, 12);
    t[Z4sys_firesword] = Fix(kAny, 44);
    t[Z4sys_rideobj] = Fix(kH2J, 32);
    t[Z4sys_monequip] = Fix(kH2J, 12);
    t[Z4sys_gamestatus] = Fix(kH2J, 12);
    t[Z4sys_mbteleport] = Fix(kJ2H, 24);
    t[Z4sys_mononice] = Fix(kH2J, 16);
    t[Z4sys_mongobjflags] = Fix(kH2J, 16);
    t[Z4sys_monremake] = Fix(kH2J, 1241);
    t[Z4sys_vulnerable] = Fix(kH2J, 12);

    // Party, hero transfer and world entry.
    t[Z4sys_addpc] = Sender(Texts(Length(Fix(kJ2H, 12 + kPartialPC), 8, kPartialPC), 12 + 8, kHeroName));
    t[Z4sys_ppc] = Texts(Picked(NetGateSize::PcRecord, kH2J, 8, 20 + kPartialPC, 20 + kFullPC), 20 + 8, kHeroName);
    t[Z4sys_pall] = Fix(kH2J, 72);
    t[Z4sys_delpc] = Sender(Fix(kJ2H, 8));
    t[Z4sys_pentry] = Sender(Fix(kJ2H, 8));
    t[Z4sys_pexit] = Sender(Fix(kJ2H, 8));
    t[Z4sys_addparty] = Fix(kH2J, 336);
    t[Z4sys_delparty] = Fix(kH2J, 16);
    t[Z4sys_segload] = Sender(Fix(kBoth, 32));
    t[Z4sys_saveinfo] = Texts(Texts(Fix(kH2J, 620), 12, 128), 140, 32, 8);
    t[Z4sys_reqpc] = Sender(Fix(kJ2H, 12));
    t[Z4sys_mploadpos] = Sender(Fix(kJ2H, 8));
    t[Z4sys_mploadposack] = Fix(kH2J, 28);
    t[Z4sys_pcfull] = Fix(kH2J, 16);
    t[Z4sys_pcfullack] = Texts(Length(Fix(kJ2H, 20 + kFullPC), 8, kFullPC), 20 + 8, kHeroName);

    // Hero updates.
    t[Z4sys_awardexp] = Fix(kH2J, 36);
    t[Z4sys_zeroinvitem] = Fix(kAny, 12);
    t[Z4sys_review] = Fix(kBoth, 12);
    t[Z4sys_pcupdate] = Texts(Fix(kBoth, 21704), 8 + 8, kHeroName);

    // Items and world objects.
    t[Z4sys_dropitem] = Flag(kJ2H, 20, 24, 24 + kItemInstance);
    t[Z4sys_delterro] = Fix(kH2J, 8);
    t[Z4sys_newitem] = Flag(kH2J, 40, 48, 48 + kObjectExt);
    t[Z4sys_detachitem] = Flag(kH2J, 56, 60, 60 + kObjectExt);
    t[Z4sys_deloext] = Fix(kH2J, 12);
    t[Z4sys_i2item] = Fix(kNone, 24);
    t[Z4sys_swapweap] = Fix(kAny, 20);
    t[Z4sys_torchlight] = Fix(kNone, 24);
    t[Z4sys_newprop] = Fix(kNone, 36);
    t[Z4sys_monswapweap] = Fix(kH2J, 20);

    // Inventory, gold and the character sheet.
    t[Z4sys_giveitpc] = Flag(kH2J, 16, 20, 20 + kItemInstance);
    t[Z4sys_pcitem] = Fix(kAny, 60);
    t[Z4sys_itemup] = Fix(kAny, 24);
    t[Z4sys_deprune] = Fix(kNone, 92);
    t[Z4sys_pcgold] = Fix(kAny, 12);
    t[Z4sys_pcmoney] = Fix(kNone, 12);
    t[Z4sys_pcqflag] = Fix(kAny, 16);
    t[Z4sys_relicboon] = Fix(kH2J, 20);
    t[Z4sys_pcclass] = Fix(kH2J, 16);
    t[Z4sys_heraldry] = Fix(kH2J, 12);
    t[Z4sys_maptag] = Fix(kH2J, 16);
    t[Z4sys_target] = Fix(kH2J, 16);

    // Loot.
    t[Z4sys_reqloot] = Fix(kJ2H, 16);
    t[Z4sys_reqlootack] = Fix(kH2J, 32);
    t[Z4sys_lootstatus] = Fix(kH2J, 52);

    // Chat and texts.
    t[Z4sys_chatmsg] = Text(kAny, 8, 1023);
    t[Z4sys_textmsg] = Fix(kH2J, 12);
    t[Z4sys_hitmsg] = Text(kH2J, 16, 255);
    t[Z4sys_pctalk] = Text(kNone, 12, kNetGateMaxMessage - 13, 16);  // or a zero word: no text
    t[Z4sys_falldam] = Fix(kJ2H, 32);
    t[Z4sys_blastpc] = Fix(kH2J, 24);

    // NPC stores, training and trade.
    t[Z4sys_npcbuysell] = Fix(kJ2H, 72);
    t[Z4sys_npcbuyack] = Fix(kH2J, 20);
    t[Z4sys_npcbuytrain] = Fix(kNone, 20);
    t[Z4sys_npcbuytrainac] = Fix(kH2J, 8);
    t[Z4sys_npctrade] = Fix(kH2J, 12);
    t[Z4sys_npctrain] = Fix(kH2J, 12);
    t[Z4sys_npcinv] = Fix(kAny, 68);
    t[Z4sys_loadnpcinv] = Counted(kH2J, 8, kItemInstance + 4, kStoreSlots, NetGateCount::ParamHigh);

    // NPC dialogue.
    t[Z4sys_npcinittalk] = Fix(kJ2H, 12);
    t[Z4sys_npctalk] = Texts(Fix(kJ2H, 102), 20, 82);
    t[Z4sys_reply] = Fix(kJ2H, 24);
    t[Z4sys_npcmdr] = Fix(kJ2H, 20);
    t[Z4sys_npcdonetalk] = Fix(kJ2H, 12);
    t[Z4sys_npcdonetrade] = Fix(kJ2H, 12);
    t[Z4sys_npcbye] = Fix(kJ2H, 12);
    t[Z4sys_npcmsg] = Text(kH2J, 48, 1023);
    t[Z4sys_rlock] = Fix(kJ2H, 24);
    t[Z4sys_npckillmsgq] = Fix(kAny, 12);
    t[Z4sys_npcadios] = Fix(kH2J, 12);
    t[Z4sys_npctalkmode] = Fix(kH2J, 12);
    t[Z4sys_npckillspeech] = Fix(kH2J, 12);
    t[Z4sys_npcflags] = Fix(kH2J, 12);
    t[Z4sys_npccountflag] = Fix(kH2J, 20);
    t[Z4sys_npcregs] = Fix(kH2J, 20);
    t[Z4sys_npclexiop] = Fix(kH2J, 20);
    t[Z4sys_questlog] = Fix(kH2J, 12);

    // Object-use requests and answers.
    t[Z4sys_reqitemack] = Fix(kH2J, 36);
    t[Z4sys_reqitem] = Fix(kJ2H, 16);
    t[Z4sys_hitsw] = Fix(kJ2H, 12);
    t[Z4sys_hitswack] = Fix(kH2J, 88);
    t[Z4sys_inspect] = Fix(kJ2H, 12);
    t[Z4sys_inspectack] = Fix(kH2J, 36);
    t[Z4sys_mount] = Fix(kNone, 12);
    t[Z4sys_mountack] = Fix(kH2J, 8);
    t[Z4sys_disarmtrap] = Fix(kJ2H, 72);
    t[Z4sys_disarmtrapack] = Fix(kH2J, 64);
    t[Z4sys_smash] = Fix(kJ2H, 12);
    t[Z4sys_smashack] = Fix(kH2J, 36);
    t[Z4sys_fountain] = Fix(kJ2H, 12);
    t[Z4sys_fountainack] = Fix(kH2J, 16);
    t[Z4sys_moonbr] = Fix(kJ2H, 12);
    t[Z4sys_moonbrack] = Fix(kH2J, 16);
    t[Z4sys_moonbrlock] = Fix(kJ2H, 16);
    t[Z4sys_camp] = Fix(kNone, 12);
    t[Z4sys_camplock] = Fix(kAny, 12);

    // Item and combat requests and answers.
    t[Z4sys_useitem] = Fix(kJ2H, 92);
    t[Z4sys_useack] = Fix(kH2J, 102);
    t[Z4sys_spell] = Fix(kNone, 40);
    t[Z4sys_spellack] = Fix(kH2J, 94);
    t[Z4sys_giveitem] = Fix(kJ2H, 64);
    t[Z4sys_giveack] = Fix(kH2J, 60);
    t[Z4sys_revivepc] = Fix(kJ2H, 8);
    t[Z4sys_reviveack] = Fix(kH2J, 60);
    t[Z4sys_steal] = Fix(kNone, 12);
    t[Z4sys_stealack] = Fix(kH2J, 30);
    t[Z4sys_fight] = Fix(kJ2H, 36);
    t[Z4sys_fightack] = Fix(kH2J, 60);
    // The block key's request: sent by a joiner's block key, so accepted like the other
    // combat requests.
    t[Z4sys_block] = Fix(kJ2H, 8);
    t[Z4sys_blockack] = Fix(kH2J, 34);
    t[Z4sys_firegun] = Fix(kNone, 36);
    t[Z4sys_firegunack] = Fix(kH2J, 30);
    t[Z4sys_blockend] = Fix(kAny, 24);
    t[Z4sys_powerattack] = Fix(kJ2H, 44);

    // Mount, orders and creature or hero state.
    t[Z4sys_pman] = Fix(kAny, 360);
    t[Z4sys_domount] = Fix(kH2J, 72);
    t[Z4sys_pcorders] = Fix(kAny, 32);
    t[Z4sys_affli] = Fix(kAny, 84);
    t[Z4sys_pcstat] = Fix(kAny, 24);
    t[Z4sys_setpcmode] = Fix(kNone, 24);
    t[Z4sys_statmsg] = Text(kH2J, 8, 255);
    t[Z4sys_pcattr] = Fix(kAny, 56);
    return t;
}

constexpr std::array<NetGateRule, kNetMsgTypeCount> kRules = BuildRules();
const NetGateRule kNoRule{};

}  // namespace

const NetGateRule& NetMsg_GateRule(int32_t type) {
    return type >= 0 && type < kNetMsgTypeCount ? kRules[static_cast<std::size_t>(type)] : kNoRule;
}

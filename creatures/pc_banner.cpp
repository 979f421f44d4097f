// Banner colours of the party's heroes: the heroes of one player share a colour, each
// player's first hero takes the lowest colour free.
#include "characters/party_roster.h"
#include "characters/pc_record.h"
#include "creatures/monster_data.h"
#include "creatures/monster_records.h"
#include "shell/status_message.h"

int32_t gBannerHolder[8];
int32_t gBannerOwner[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

namespace {
constexpr int kBannerColours = 8;
constexpr int8_t kNoBanner = 8;

// The party rows of the party list whose creature rows are in use, other than `row`.
template <typename Visit>
bool ForOtherMembers(int row, Visit visit) {
    const int count = gPartyCount < 0 ? 0 : (gPartyCount > kMaxPartyRows ? kMaxPartyRows : gPartyCount);
    for (int i = 0; i < count; ++i) {
        const int other = gPartyList[i];
        if (other < 0 || other >= kPartySize || other == row || !Monster[other].inUse) continue;
        if (visit(other)) return true;
    }
    return false;
}
}  // namespace

void AssignPCBanner(int row) {
    if (row < 0 || row >= kPartySize) return;
    PCRecord& pc = gPCData[row];
    pc.banner = kNoBanner;
    const bool shared = ForOtherMembers(row, [&](int other) {
        if (gPCData[other].owner != pc.owner) return false;
        pc.banner = gPCData[other].banner;
        gBannerHolder[row] = other;
        return true;
    });
    if (shared) return;
    for (int colour = 0; colour < kBannerColours; ++colour) {
        if (ForOtherMembers(row, [&](int other) { return gPCData[other].banner == colour; })) continue;
        pc.banner = static_cast<int8_t>(colour);
        gBannerHolder[row] = row;
        gBannerOwner[colour] = row;
        return;
    }
    ShowStatusMessage("ZORN4: Banners All Taken Error!");
    pc.banner = static_cast<int8_t>(row);
    gBannerHolder[row] = row;
}

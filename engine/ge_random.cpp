/*
 * Produces pseudo-random floats by running two multiplicative generators side by side and mixing
 * their difference through a shuffle table. Seed spreads one start value over both component
 * states, the table and the last output word. Draw then steps both components, and the word it
 * leaves in y picks the table entry of the next draw, so a sequence repeats only when seed and
 * number of draws both match.
 */
#include "engine/ge_random.h"

#include <ctime>

#include "platform/sys/sys.h"

uint32_t g_GeSeedCounter = 0;

namespace {

constexpr int64_t kModulus1 = 2147483563;  // first component
constexpr int64_t kMultiplier1 = 40014;
constexpr int64_t kQuotient1 = 53668;
constexpr int64_t kModulus2 = 2147483399;  // second component
constexpr int64_t kMultiplier2 = 40692;
constexpr int64_t kQuotient2 = 52774;
constexpr int64_t kMinimalModulus = 2147483647;  // the minimal-standard generator of the seeding
constexpr int64_t kMinimalQuotient = 127773;
constexpr int kSeedSteps = 40;                   // the first 8 are discarded, the last 32 fill the table
constexpr float kTableScale = 1.49011630e-8f;    // output word -> table entry
constexpr float kOutputScale = 4.65661343e-10f;  // output word -> [0, 1)
constexpr float kLargestDraw = 0.999999881f;

int64_t MinimalStep(int64_t x) {
    // The quotient can come out one too high, which leaves x negative; a single addition of the
    // modulus then repairs it.
    x = 16807 * x - (x / kMinimalQuotient) * kMinimalModulus;
    if (x < 0) x += kMinimalModulus;
    return x;
}

}  // namespace

uint32_t GeRandom_NextSeed() {
    uint32_t seconds = 0;
    if (!plat::Setting_RandSeed(&seconds)) seconds = static_cast<uint32_t>(std::time(nullptr));
    uint32_t seed = (seconds ^ (1234567896u + g_GeSeedCounter)) & 0x7FFFFFFFu;
    ++g_GeSeedCounter;
    return seed;
}

CGeRandom::CGeRandom() { Seed(GeRandom_NextSeed()); }

void CGeRandom::Seed(uint32_t newSeed) {
    seed = newSeed;
    int64_t x = (newSeed & 0x7FFFFFFFu) % kMinimalModulus;
    // Zero would stay zero at every step. It arises from seed 0 and also from 2147483647, which
    // the remainder turns into 0.
    if (x == 0) x = 1;
    for (int step = 1; step <= kSeedSteps; ++step) {
        x = MinimalStep(x);
        if (step > kSeedSteps - kGeRandomTableSize) table[kSeedSteps - step] = static_cast<int32_t>(x);
    }
    y = table[0];
    // Both component states must lie in 1 .. modulus - 1.
    s1 = static_cast<int32_t>(1 + (x - 1) % (kModulus1 - 1));
    // Seeds 1 to 2147483398 pass through unchanged (5 gives 1 + 2147483402 % 2147483398 = 5),
    // while 0 becomes 2147483398.
    s2 = static_cast<int32_t>(1 + (static_cast<int64_t>(newSeed & 0x7FFFFFFFu) + kModulus2 - 2) % (kModulus2 - 1));
}

float CGeRandom::Draw() {
    int64_t a = kMultiplier1 * s1 - (s1 / kQuotient1) * kModulus1;
    if (a < 0) a += kModulus1;
    s1 = static_cast<int32_t>(a);
    int64_t b = kMultiplier2 * s2 - (s2 / kQuotient2) * kModulus2;
    if (b < 0) b += kModulus2;
    s2 = static_cast<int32_t>(b);
    int j = static_cast<int>(static_cast<float>(y) * kTableScale);
    // Output words near the top round up to 32 in single precision: keep to the table.
    if (j > kGeRandomTableSize - 1) j = kGeRandomTableSize - 1;
    if (j < 0) j = 0;
    int64_t next = static_cast<int64_t>(table[j]) - s2;
    table[j] = s1;
    // The lowest difference, 1 - 2147483398, becomes 165 here, so y stays positive.
    if (next < 1) next += kModulus1 - 1;
    y = static_cast<int32_t>(next);
    float r = static_cast<float>(y) * kOutputScale;
    return r < kLargestDraw ? r : kLargestDraw;
}

CGeRandom g_GeRandom;

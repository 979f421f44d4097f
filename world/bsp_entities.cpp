// The entity text of a piece: blocks of key / value pairs; the blocks that name a brush
// model become the piece's BSPEntity records (doors, lifts, turning parts).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/debug_log.h"
#include "shell/game_math.h"
#include "world/bsp_local.h"

namespace {

// Turns a map's entity text into its entity array, with lookups from entity id and from model to
// the record. The tokenizer returns the position after a token and leaves its characters in one
// shared buffer, so a key must be copied out before its value is read. A block is filled in place
// in the next free slot and counts only if it names a valid model and id. The world's own record
// goes in last, and turning models have their bounds widened once everything is read.
constexpr int kTokenBytes = 1024;  // longer tokens are cut
constexpr int kKeyBytes = 48;      // keys this long or longer match no key

// Overwritten by every BSP_ParseToken call, so its contents hold only until the next one.
char s_token[kTokenBytes];

bool IsSeparator(unsigned char c) { return c <= 32 || c >= 128; }
bool IsSingleCharToken(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')' || c == '\'' || c == ':';
}

// Keeps one byte for the terminator. The caller still moves past the characters dropped here, so a
// cut token does not spill into the next.
void AppendToken(int* len, char c) {
    if (*len < kTokenBytes - 1) s_token[(*len)++] = c;
}

// Unknown keys are ignored, and a repeated key overwrites the earlier value.
void ApplyKey(BSPMap* map, BSPEntity* ent, const char* key, const char* value, bool* hasModel) {
    if (std::strlen(key) >= kKeyBytes) return;
    if (!std::strcmp(key, "model")) {
        // The first character is skipped, so "*3" gives 3; an empty value gives -1 and is rejected
        // below.
        int n = value[0] ? std::atoi(value + 1) : -1;
        if (n < 0 || n >= map->numModels) {
            DebugLog("BSP: %s entity names model %d of %d; entity dropped", map->name, n, map->numModels);
            *hasModel = false;
            ent->model = -1;
            return;
        }
        ent->model = n;
        *hasModel = true;
    } else if (!std::strcmp(key, "z4type")) {
        ent->kind = std::atoi(value);
    } else if (!std::strcmp(key, "z4axis")) {
        ent->axis = std::atoi(value);
    } else if (!std::strcmp(key, "z4maxmove")) {
        ent->maxMove = static_cast<float>(std::atof(value));
    } else if (!std::strcmp(key, "z4entid")) {
        ent->entId = std::atoi(value);
    } else if (!std::strcmp(key, "z4flags")) {
        ent->flags = std::atoi(value);
    } else if (!std::strcmp(key, "z4string")) {
        std::strncpy(ent->string, value, sizeof ent->string - 1);
        // strncpy writes no terminator when the value fills the field.
        ent->string[sizeof ent->string - 1] = 0;
    } else if (!std::strcmp(key, "z4rotx")) {
        ent->pivot[0] = static_cast<float>(std::atof(value));
    } else if (!std::strcmp(key, "z4roty")) {
        ent->pivot[1] = static_cast<float>(std::atof(value));
    } else if (!std::strcmp(key, "z4rotz")) {
        ent->pivot[2] = static_cast<float>(std::atof(value));
        ent->move = 0;
        Mat3_Identity(ent->rotation);
    }
}

void ResetEntity(BSPEntity* ent) {
    std::memset(ent, 0, sizeof *ent);
    ent->model = -1;
    Mat3_Identity(ent->rotation);
}

// Widens a turning model's bounds to cover a whole turn about its pivot.
void WidenTurningBounds(BSPMap* map, const BSPEntity& ent) {
    if (ent.model < 0 || ent.model >= map->numModels || ent.axis < 0 || ent.axis > 2) return;
    BSPModel& m = map->models[ent.model];
    // The largest distance from the pivot to a bound on either axis across the turning axis.
    float d = 0;
    for (int a = 0; a < 3; ++a) {
        if (a == ent.axis) continue;
        d = std::max(d, std::fabs(m.mins[a] - ent.pivot[a]));
        d = std::max(d, std::fabs(m.maxs[a] - ent.pivot[a]));
    }
    // The corner of a square of half side d lies d times the square root of 2 from its centre.
    // Bounds of -10 to 30 and -5 to 5 about a pivot at 0 give d = 30, then 42.4 + 1 rounded down
    // to 43, so both axes become -43 to 43.
    float r = std::floor(d * 1.4142135624f + 1.0f);
    for (int a = 0; a < 3; ++a) {
        if (a == ent.axis) continue;
        m.mins[a] = ent.pivot[a] - r;
        m.maxs[a] = ent.pivot[a] + r;
    }
}

}  // namespace

// Reads one token into the shared token buffer; null at the end of the text.
const char* BSP_ParseToken(const char* text) {
    s_token[0] = 0;
    if (!text) return nullptr;
    // Loops because a comment may be followed by more separators or another comment.
    for (;;) {
        while (*text && IsSeparator(static_cast<unsigned char>(*text))) ++text;
        if (!*text) return nullptr;
        if (text[0] == '/' && text[1] == '/') {
            while (*text && *text != '\n') ++text;
            continue;
        }
        break;
    }
    int len = 0;
    // Quotes are removed and separators inside them kept. An empty pair gives an empty token with
    // a non-null return, unlike the end of the text.
    if (*text == '"') {
        ++text;
        while (*text && *text != '"') AppendToken(&len, *text++);
        if (*text == '"') ++text;
    } else if (IsSingleCharToken(*text)) {
        AppendToken(&len, *text++);
    } else {
        while (*text && !IsSeparator(static_cast<unsigned char>(*text)) && !IsSingleCharToken(*text))
            AppendToken(&len, *text++);
    }
    s_token[len] = 0;
    return text;
}

void BSP_ParseEntities(BSPMap* map) {
    map->numEntities = 0;
    // -1 marks an id that no entity has.
    for (int16_t& e : map->entityLookup) e = -1;
    const char* text = map->entityText;
    char key[kTokenBytes];
    for (;;) {
        text = BSP_ParseToken(text);  // the block's opening brace
        if (!text) break;
        // The last slot is kept for the world record.
        BSPEntity scratch;
        // With the array full, blocks are still parsed into scratch, so the text advances and each
        // dropped entity is logged.
        bool room = map->numEntities < MAX_MAP_ENTITIES - 1;
        BSPEntity* ent = room ? &map->entities[map->numEntities] : &scratch;
        ResetEntity(ent);
        bool hasModel = false;
        for (;;) {
            text = BSP_ParseToken(text);
            if (!text || !std::strcmp(s_token, "}")) break;
            std::snprintf(key, sizeof key, "%s", s_token);
            text = BSP_ParseToken(text);
            if (!text) break;
            ApplyKey(map, ent, key, s_token, &hasModel);
        }
        // Blocks without a model do not raise the count, so the next block reuses their slot.
        if (hasModel) {
            if (!room) {
                DebugLog("BSP: %s has more than %d entities; entity dropped", map->name, MAX_MAP_ENTITIES - 1);
            } else if (ent->entId < 0 || ent->entId >= MAX_ENTITY_IDS) {
                DebugLog("BSP: %s entity id %d out of range; entity dropped", map->name, ent->entId);
            } else {
                int index = map->numEntities++;
                map->models[ent->model].entityIndex = index;
                // With duplicate ids both records stay, and the lookup gives the later one.
                map->entityLookup[ent->entId] = static_cast<int16_t>(index);
            }
        }
        if (!text) break;
    }
    // The slot held back above guarantees room here.
    int index = map->numEntities++;
    BSPEntity* world = &map->entities[index];
    ResetEntity(world);
    world->kind = 0;
    world->model = 0;
    map->models[0].entityIndex = index;

    // Done last because the model, axis and pivot keys may come in any order. It overwrites the
    // model's bounds, so a second run would widen them again.
    for (int i = 0; i < map->numEntities; ++i)
        if (map->entities[i].kind == 2) WidenTurningBounds(map, map->entities[i]);
}

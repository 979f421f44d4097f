// The demo tree's model files: player-character bodies and their animation sets, the
// generic creature and the ogre, a prop, an item, ".LOD" side files and cached textures.
#include "tools/kit/model_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "platform/model/model.h"
#include "shell/byte_io.h"
#include "tools/kit/datakit.h"
#include "tools/kit/monster_summons.h"

namespace kit {

namespace {

// The player animation files, named with the human-male prefix; every player race gets the
// same set under its own four letters.
const char* const kPlayerAnimations[] = {
    "PCHM_Idle_DEFAULT",
    "PCHM_Idle_FULL_HOVER",
    "PCHM_attack_UTP_2H_combo_FA",
    "PCHM_attack_UTP_2H_combo_FB",
    "PCHM_attack_UTP_2H_combo_FC",
    "PCHM_attack_UTP_2H_combo_FD",
    "PCHM_attack_UTP_2H_combo_LRA",
    "PCHM_attack_UTP_2H_combo_LRB",
    "PCHM_attack_UTP_2H_combo_LRC",
    "PCHM_attack_UTP_2H_combo_LRD",
    "PCHM_attack_UTP_2Handed_chop",
    "PCHM_attack_UTP_brawlpunchA",
    "PCHM_attack_UTP_brawlpunchB",
    "PCHM_attack_UTP_doubleweapon_chop_all",
    "PCHM_attack_UTP_doubleweapon_new_FA",
    "PCHM_attack_UTP_doubleweapon_new_FB",
    "PCHM_attack_UTP_doubleweapon_new_FC",
    "PCHM_attack_UTP_doubleweapon_new_LRA",
    "PCHM_attack_UTP_doubleweapon_new_LRB",
    "PCHM_attack_UTP_doubleweapon_new_LRC",
    "PCHM_attack_UTP_firebow",
    "PCHM_attack_UTP_firestaff",
    "PCHM_attack_UTP_kungfu_doublepunch",
    "PCHM_attack_UTP_polearm_chop",
    "PCHM_attack_UTP_polearm_combo_FA",
    "PCHM_attack_UTP_polearm_combo_FB",
    "PCHM_attack_UTP_polearm_combo_FC",
    "PCHM_attack_UTP_polearm_combo_FD",
    "PCHM_attack_UTP_polearm_combo_LRA",
    "PCHM_attack_UTP_polearm_combo_LRB",
    "PCHM_attack_UTP_polearm_combo_LRC",
    "PCHM_attack_UTP_standard_combo_FA",
    "PCHM_attack_UTP_standard_combo_FB",
    "PCHM_attack_UTP_standard_combo_FC",
    "PCHM_attack_UTP_standard_combo_LRA",
    "PCHM_attack_UTP_standard_combo_LRB",
    "PCHM_attack_UTP_standard_combo_LRC",
    "PCHM_attack_UTP_swordchop",
    "PCHM_attack_UTP_throw_dagger",
    "PCHM_attack_UTP_throw_weapon",
    "PCHM_attack_full_2H_combo_FE",
    "PCHM_attack_full_2H_combo_LRE",
    "PCHM_attack_full_doublekick_martialarts",
    "PCHM_attack_full_doubleweapon_new_FD",
    "PCHM_attack_full_doubleweapon_new_LRD",
    "PCHM_attack_full_jumpingkick_martialarts",
    "PCHM_attack_full_kick_brawl",
    "PCHM_attack_full_kungfu_FC",
    "PCHM_attack_full_kungfu_FD",
    "PCHM_attack_full_kungfu_sideleftA",
    "PCHM_attack_full_kungfu_sideleftB",
    "PCHM_attack_full_kungfu_siderightA",
    "PCHM_attack_full_kungfu_siderightB",
    "PCHM_attack_full_polearm_combo_FE",
    "PCHM_attack_full_polearm_combo_LRD",
    "PCHM_attack_full_standard_combo_FD",
    "PCHM_attack_full_standard_combo_LRD",
    "PCHM_cast_UTP_2handed",
    "PCHM_cast_UTP_doublefire",
    "PCHM_cast_UTP_enchant",
    "PCHM_cast_UTP_fingertips",
    "PCHM_cast_UTP_fingertipslong",
    "PCHM_cast_UTP_flamepalm",
    "PCHM_cast_UTP_quickside",
    "PCHM_cast_full_greatpower",
    "PCHM_cast_full_onweapon",
    "PCHM_cast_full_summoning",
    "PCHM_cast_full_summoninglesser",
    "PCHM_combat_idle_standard",
    "PCHM_evade_backflip",
    "PCHM_evade_dodge_left",
    "PCHM_evade_dodge_right",
    "PCHM_evade_forwardroll",
    "PCHM_evade_full_blocking",
    "PCHM_evade_full_blockstop",
    "PCHM_evade_sideroll_left",
    "PCHM_evade_sideroll_right",
    "PCHM_idle_DEFAULT_lookback",
    "PCHM_idle_DEFAULT_lookleftright",
    "PCHM_idle_DrinkPotionLeft_New",
    "PCHM_idle_disarm_trap",
    "PCHM_idle_full_combat_bow",
    "PCHM_idle_full_combat_brawl",
    "PCHM_idle_full_combat_daggers",
    "PCHM_idle_full_combat_doubleswords",
    "PCHM_idle_full_combat_longswordA",
    "PCHM_idle_full_combat_martialarts",
    "PCHM_idle_full_combat_staff",
    "PCHM_idle_full_hover",
    "PCHM_injury_UTP_choking",
    "PCHM_injury_UTP_front_quick",
    "PCHM_injury_dead_backward",
    "PCHM_injury_dead_forward",
    "PCHM_injury_death_backward",
    "PCHM_injury_death_forward",
    "PCHM_injury_fall_backward",
    "PCHM_injury_fall_backward_getup",
    "PCHM_injury_fall_backward_kickup",
    "PCHM_injury_fall_backward_on_ground_loop",
    "PCHM_injury_front_reg",
    "PCHM_injury_full_front_severe",
    "PCHM_injury_full_sleep_paralyze",
    "PCHM_injury_kneeling_getup",
    "PCHM_injury_kneeling_hittokneel",
    "PCHM_injury_kneeling_loop",
    "PCHM_move_HOVER_BACKWARDS",
    "PCHM_move_HOVER_FORWARD",
    "PCHM_move_HOVER_LEFT",
    "PCHM_move_HOVER_RIGHT",
    "PCHM_move_backwalkloop",
    "PCHM_move_climbing",
    "PCHM_move_climbladder",
    "PCHM_move_combat_advance",
    "PCHM_move_combat_backwalkloop",
    "PCHM_move_fall_land_agile",
    "PCHM_move_fallcycle",
    "PCHM_move_jumpdownlanding2",
    "PCHM_move_jumping",
    "PCHM_move_jumping_martialarts",
    "PCHM_move_jumpland",
    "PCHM_move_runloop",
    "PCHM_move_sidestepleft",
    "PCHM_move_sidestepright",
    "PCHM_move_strafe_left",
    "PCHM_move_strafe_right",
    "PCHM_move_swim_forward",
    "PCHM_move_swim_hover",
    "PCHM_move_wadewaterloop",
    "PCHM_move_walkloop",
};

// These names are complete, so they go to ModelWriter::animations with an empty prefix and become
// file names as they stand. The first four letters are cut off there as the animation's inner
// name, so every entry must start with a four-letter prefix.
const char* const kGenericAnimations[] = {
    "GZEM_backwalkloop",   "GZEM_blocking",      "GZEM_blocking_to",  "GZEM_blockstop",      "GZEM_blockstop_to",
    "GZEM_checkoutweapon", "GZEM_checksword",    "GZEM_choking_to",   "GZEM_climbing",       "GZEM_dead01",
    "GZEM_dead02",         "GZEM_death01",       "GZEM_death02",      "GZEM_dragonstaff",    "GZEM_firebow",
    "GZEM_firepistol_to",  "GZEM_holdpistol_to", "GZEM_jumping",      "GZEM_jumpland",       "GZEM_lookaroundA",
    "GZEM_lookaroundB_ho", "GZEM_lookback",      "GZEM_lungecomboA",  "GZEM_lungecomboB",    "GZEM_lungecomboC",
    "GZEM_readyA",         "GZEM_readycombat",   "GZEM_runloop",      "GZEM_siderunlooplft", "GZEM_siderunlooprt",
    "GZEM_spellcastA_to",  "GZEM_spellcastB_to", "GZEM_swordchop_to", "GZEM_swordlunge_to",  "GZEM_swordslice",
    "GZEM_takehit",        "GZEM_turnleft",      "GZEM_turnright",    "GZEM_walkloop",       "GZEM_wipeforehead",
};

// Used like the generic list, with an empty prefix. DemoModelKinds refers to OGRE_combatready and
// OGRE_walkloop by file name, so those two must stay in step with it.
const char* const kOgreAnimations[] = {
    "OGRE_backwalkloop", "OGRE_blocking", "OGRE_blockstop",   "OGRE_breakchains",    "OGRE_combatready",
    "OGRE_comboA",       "OGRE_comboB",   "OGRE_crushattack", "OGRE_deadA",          "OGRE_deathA",
    "OGRE_jumping",      "OGRE_jumpland", "OGRE_readychains", "OGRE_siderunlooplft", "OGRE_siderunlooprt",
    "OGRE_takehit",      "OGRE_walkloop",
};

// The player-model kinds' base model files and the race prefix of their animations.
struct PlayerBody {
    // A stem without extension: ModelWriter::model adds ".gr2" and ".LOD", and DemoModelKinds adds
    // ".gr2" for its table.
    const char* file;
    // The key by which hair and animation sets find their body's size, so it must be unique among
    // the rows. The same text names the body's textures.
    const char* prefix;
    // Hair and animations take these values too, because their skeleton has to match the body they
    // are shown on.
    float height, girth;
    uint8_t colour[3];
};
// The row order is part of the data: DemoModelKinds places rows 0 to 7 at index 2 * row + 1 and
// reads row 8 by number for index 19. A row inserted in the middle would shift the bodies after it
// to other kinds.
const PlayerBody kPlayerBodies[] = {
    {"PCHM_basemodel", "PCHM", 250, 1.0f, {190, 150, 120}},
    {"PCHF_basemodel", "PCHF", 235, 0.9f, {200, 160, 135}},
    {"PCUM_basemodel_pants", "PCUM", 265, 1.15f, {120, 150, 100}},
    {"PCDM_basemodel_pants", "PCDM", 190, 1.2f, {180, 130, 100}},
    {"PCWM_basemodel_pants", "PCWM", 255, 1.05f, {150, 140, 130}},
    {"PCEM_basemodel", "PCEM", 255, 0.9f, {210, 190, 160}},
    {"PCEF_basemodel", "PCEF", 240, 0.85f, {215, 195, 170}},
    {"PCDT_basemodel_pants", "PCDT", 200, 1.1f, {140, 120, 160}},
    {"PCZM_basemodel_pants", "PCZM", 260, 1.1f, {110, 160, 140}},
};
// The hair models of the item model table: file, the race whose skeleton sizes it, texture
// name and colour.
struct DemoHair {
    // Carries its extension, unlike PlayerBody::file, because it is written directly through
    // ModelWriter::file and gets no ".LOD" file.
    const char* file;
    // Must equal a prefix in kPlayerBodies. A name without a match would leave the hair at
    // HumanoidLook's default height 250 and girth 1.
    const char* race;
    const char* texture;
    uint8_t colour[3];
};
// The colour here goes to HumanoidHair as its own argument; the look built for the hair supplies
// the size and the race prefix.
const DemoHair kDemoHair[] = {
    {"HAIR_HF_PONYTAIL.gr2", "PCHF", "HAIR_HF_PONYTAIL", {215, 185, 90}},
    {"HAIR_WM_MANE.gr2", "PCWM", "HAIR_WM_MANE", {110, 70, 40}},
    {"HAIR_EF_LONG.gr2", "PCEF", "HAIR_EF_LONG", {110, 70, 40}},
    {"HAIR_DT_CREST.gr2", "PCDT", "HAIR_DT_CREST", {140, 140, 140}},
    {"HAIR_HM_MEDIUM.gr2", "PCHM", "HAIR_HM_MEDIUM", {40, 35, 30}},
};
// The bestiary's bodies beyond the summoned ones: each a base model the game's kind table
// names, on the generic creature's skeleton and motions. Heights in model units (the kind's
// draw scale makes them the record's size).
struct BestiaryBody {
    // The monster kind number. DemoModelKinds adds 17 to reach the model-info index, so a kind of
    // 0, 1 or 2 would land on the generic creature, the ogre or the PCZM body.
    int16_t kind;
    // Serves twice: as the file stem below "grn_model/" and as the look's prefix, so each body
    // gets texture names of its own.
    const char* stem;
    float height, girth;
    uint8_t colour[3];
};
// A new row is enough to add a body: WriteDemoModels writes its model and DemoModelKinds lists it.
// No animation files are needed, since the table points to the generic creature's.
const BestiaryBody kBestiaryBodies[] = {
    {kDemoBatKind, "BAT_basemodel", 70, 1.8f, {60, 45, 40}},             // small, dark, wide-winged
    {kDemoGoblinKind, "GOBLIN_basemodel", 185, 1.1f, {105, 140, 55}},     // short and green
    {kDemoGoblinMageKind, "GOBLIN_MAGE_basemodel", 165, 1.0f, {80, 95, 160}},  // robed in blue
};

// Races whose animation files exist (the elves use the human files).
const char* const kAnimationPrefixes[] = {"PCHM", "PCHF", "PCUM", "PCDM", "PCWM", "PCDT", "PCZM"};

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 can be.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Writes files below one root and remembers each name, so a later file of the same name is
// skipped. The memory lasts as long as the object, so one writer has to serve a whole run. Each
// method returns false at the first failed write.
class ModelWriter {
public:
    // The list is borrowed and may be null; it must outlive the writer.
    ModelWriter(const std::string& root, std::vector<std::string>* names) : root_(root), names_(names) {}

    // A repeated name counts as success and its bytes are dropped, so the first writer wins. In
    // the player list "PCHM_Idle_FULL_HOVER" and "PCHM_idle_full_hover" become the same key, and
    // the file keeps the spelling of the first.
    bool file(const std::string& relative, const std::vector<uint8_t>& bytes, std::string* error) {
        // The game's resolver ignores letter case: one file per name.
        if (!written_.insert(Lower(relative)).second) return true;
        // The path is listed with its original spelling; the lower-case form serves for comparison
        // alone.
        if (names_) names_->push_back(relative);
        return WriteFileBytes(root_, relative, bytes, error);
    }

    // A base model with its ".LOD" side file and its images copied to the texture cache.
    bool model(const std::string& stem, const GlbScene& scene, std::string* error) {
        // The model and its side file come from the same scene, so their meshes and vertices
        // agree.
        if (!file("grn_model/" + stem + ".gr2", GlbBytes(scene), error)) return false;
        if (!file("grn_model/" + stem + ".LOD", LodBytes(scene), error)) return false;
        // An image without bytes is a reference to a texture stored elsewhere, as in SwordItem, so
        // there is nothing to copy and its owner must write the file.
        for (const GlbImage& im : scene.images)
            if (!im.png.empty() && !file("CacheTex/" + im.name, im.png, error)) return false;
        return true;
    }

    // With a prefix, the first four letters of each name are replaced: "PCHM_move_runloop" with
    // "PCUM" is written as "PCUM_move_runloop.gr2". With an empty prefix the names stay as they
    // are. The look sets the skeleton's size, so each body size needs its own call.
    bool animations(const HumanoidLook& look, const char* const* names, size_t count, const std::string& prefix,
                    std::string* error) {
        // One file's bytes per motion, written under every name that shows it.
        std::vector<uint8_t> bytes[8];
        // The array above has one slot for each of the eight Motion values, Idle to Dead; a new
        // value needs a larger array.
        for (size_t i = 0; i < count; ++i) {
            std::string name = names[i];
            // Cutting at 4 keeps the underscore, so the prefix must come without one.
            if (!prefix.empty()) name = prefix + name.substr(4);
            Motion m = MotionForFileName(name);
            auto& b = bytes[static_cast<int>(m)];
            // The first name of a motion builds the bytes and later names reuse them. Since many
            // files share them, the animation inside is named by the four-letter prefix and not by
            // the file.
            if (b.empty()) b = GlbBytes(HumanoidAnimation(look, m, prefix.empty() ? name.substr(0, 4) : prefix));
            if (!file("grn_model/" + name + ".gr2", b, error)) return false;
        }
        return true;
    }

private:
    std::string root_;
    std::vector<std::string>* names_;
    // Holds lower-case relative paths, folder included, so equal file names in different folders
    // do not clash.
    std::set<std::string> written_;
};

// A box of half sizes (sx, sy, sz) around (cx, cy, cz), faces outward, material 0.
GlbMesh BoxMesh(const char* name, float sx, float sy, float sz, float cz, float cx = 0, float cy = 0) {
    // The centre's z comes before its x and y in the parameters because every box here sets it,
    // while x and y default to 0.
    GlbMesh m;
    m.name = name;
    GlbPrimitive p{0, {}};
    for (int f = 0; f < 6; ++f) {
        // Faces come in pairs per axis, the negative side first. Face 3, for example, has axis 1
        // and sign +1: the +y side.
        int axis = f / 2;
        float sign = f % 2 ? 1.0f : -1.0f;
        // Each face adds four vertices of its own instead of sharing corners, which gives it a
        // flat normal and a full texture square. A box ends with 24 vertices and 36 indices.
        uint32_t base = static_cast<uint32_t>(m.positions.size() / 3);
        // Taking the next two axes in cyclic order makes u cross v point along +axis: for axis 1,
        // u is z and v is x, and z cross x is y. The winding chosen below relies on this.
        int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const float half[3] = {sx, sy, sz};
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            float pos[3];
            pos[axis] = sign * half[axis];
            pos[u] = c[0] * half[u];
            pos[v] = c[1] * half[v];
            pos[0] += cx;
            pos[1] += cy;
            pos[2] += cz;
            m.positions.insert(m.positions.end(), pos, pos + 3);
            float n[3] = {0, 0, 0};
            n[axis] = sign;
            m.normals.insert(m.normals.end(), n, n + 3);
            // Maps the corner range -1..1 to texture coordinates 0..1, so the whole image covers
            // each face whatever its size.
            m.uvs.insert(m.uvs.end(), {(c[0] + 1) / 2, (c[1] + 1) / 2});
        }
        // The corners run counter-clockwise seen from the positive side. On the negative side the
        // same order would face inward, so the last two indices of each triangle are swapped.
        if (sign > 0)
            p.indices.insert(p.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else
            p.indices.insert(p.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    // The primitive is copied in here, so this has to come after the loop has filled its indices.
    m.primitives = {p};
    return m;
}

}  // namespace

// A chest: a base, a lid that opens, an emitter point.
GlbScene ChestProp() {
    GlbScene scene;
    const uint8_t wood[3] = {120, 80, 40};
    scene.images.push_back({"PROP_CHEST.png", CheckerPng(32, wood), ""});
    scene.materials.push_back({"PROP_CHEST", 0});
    // The base spans z 0 to 40. The lid is built from its own origin, z 0 to 10, so that it can
    // turn about its node.
    scene.meshes = {BoxMesh("CHEST_BASE", 40, 25, 20, 20), BoxMesh("CHEST_LID", 40, 25, 5, 5)};
    GlbNode root;
    root.name = "PROP_CHEST";
    root.mesh = 0;
    // Node order matters: the root is 0, which the others name as parent, and the lid must be 1
    // because ChestOpening's channel refers to it by that number.
    scene.nodes.push_back(root);
    GlbNode lid;
    lid.name = "Lid";
    lid.parent = 0;
    lid.translation[1] = 25;
    // 40 is the top of the base, so the closed lid spans z 40 to 50.
    lid.translation[2] = 40;
    lid.mesh = 1;
    scene.nodes.push_back(lid);
    GlbNode emit;
    emit.name = "EmitBase";
    emit.parent = 0;
    // Ten units above the closed lid's top at 50.
    emit.translation[2] = 60;
    scene.nodes.push_back(emit);
    return scene;
}

// A bridge over x -1200..1200 and z -600..600 (world axes): a deck walked on at height 200
// on two piers, railings 300 high along both long sides, a gatehouse 700 high near the +x
// end with a banner that never collides.
GlbScene BridgeProp() {
    // BoxMesh takes half sizes and centres, so the heights stack up as centre minus and plus half:
    // piers 0 to 180, deck 180 to 200, railings 200 to 500, gatehouse 200 to 900, banner 900 to
    // 1400.
    GlbScene scene;
    const uint8_t stone[3] = {150, 150, 140};
    scene.images.push_back({"PROP_BRIDGE.png", CheckerPng(32, stone), ""});
    scene.materials.push_back({"PROP_BRIDGE", 0});
    // Model space: x, -z (world), y (world).
    scene.meshes = {BoxMesh("FLOOR0_DECK", 1200, 600, 10, 190),
                    BoxMesh("RAILING_N", 1200, 10, 150, 350, 0, 590),
                    BoxMesh("RAILING_S", 1200, 10, 150, 350, 0, -590),
                    BoxMesh("PIER_W", 40, 500, 90, 90),
                    BoxMesh("PIER_E", 40, 500, 90, 90),
                    BoxMesh("GATEHOUSE", 50, 580, 350, 550),
                    BoxMesh("NOCOLL_BANNER", 5, 5, 250, 1150)};
    GlbNode root;
    root.name = "PROP_BRIDGE";
    root.mesh = 0;
    scene.nodes.push_back(root);
    // Mesh and parent are indices, and parent counts nodes with the root as 0. The banner's parent
    // 5 is the gate, the fifth part, so its x of 0 puts it at the gate's 950. Reordering the rows
    // would change what that 5 means.
    const struct {
        const char* name;
        int mesh;
        int parent;
        float x;
    } parts[] = {{"RailN", 1, 0, 0},   {"RailS", 2, 0, 0},  {"PierW", 3, 0, -600},
                 {"PierE", 4, 0, 600}, {"Gate", 5, 0, 950}, {"Banner", 6, 5, 0}};
    // Nodes are appended in table order, so a parent must stand before its children; LodBytes
    // depends on that when it adds up offsets.
    for (const auto& p : parts) {
        GlbNode n;
        n.name = p.name;
        n.parent = p.parent;
        n.translation[0] = p.x;
        n.mesh = p.mesh;
        scene.nodes.push_back(n);
    }
    return scene;
}

namespace {

// Starts from the chest itself so that node names, order and rest positions match the model the
// animation is played on, then removes everything but the nodes.
GlbScene ChestOpening() {
    GlbScene scene = ChestProp();
    scene.meshes.clear();
    scene.materials.clear();
    scene.images.clear();
    // The mesh list is now empty, so an index left on a node would refer to nothing; -1 means no
    // mesh.
    for (GlbNode& n : scene.nodes) n.mesh = -1;
    GlbAnimation anim;
    anim.name = "PROP_CHEST_open";
    GlbChannel ch;
    // The "Lid" node of ChestProp.
    ch.node = 1;
    // Five keys at times 0 to 1 in steps of 0.25, turning the lid about x by 0, 0.3, 0.6, 0.9 and
    // 1.2. The first key is the closed chest.
    for (int k = 0; k < 5; ++k) {
        ch.times.push_back(0.25f * k);
        float q[4];
        AxisAngleQuat(1, 0, 0, 0.3f * k, q);
        // Four floats per key, so values must hold four times as many entries as times.
        ch.values.insert(ch.values.end(), q, q + 4);
    }
    anim.channels.push_back(ch);
    scene.animations.push_back(anim);
    return scene;
}

// A sword whose texture lives only in the texture cache.
GlbScene SwordItem() {
    GlbScene scene;
    // The bytes are left empty and a path relative to "grn_model/" is given instead.
    // ModelWriter::model therefore copies no image, and WriteDemoModels writes the texture itself.
    scene.images.push_back({"ITEM_SWORD.png", {}, "../CacheTex/ITEM_SWORD.png"});
    scene.materials.push_back({"ITEM_SWORD", 0});
    GlbMesh blade;
    blade.name = "BLADE";
    // A flat two-sided blade along z with a grip.
    const float pts[6][3] = {{-3, 0, 0}, {3, 0, 0}, {3, 0, 70}, {-3, 0, 70}, {0, 0, 80}, {0, 0, -15}};
    // The points are the blade's four corners, its tip and the end of the grip. Width -3..3 maps
    // to u 0..1 and z is divided by 80 for v, so z 70 gives 0.875. The grip's z of -15 would give
    // a negative v and is held at 0.
    for (const auto& p : pts) {
        blade.positions.insert(blade.positions.end(), p, p + 3);
        blade.normals.insert(blade.normals.end(), {0, -1, 0});
        blade.uvs.insert(blade.uvs.end(), {(p[0] + 3) / 6, p[2] / 80 < 0 ? 0 : p[2] / 80});
    }
    // Two triangles for the blade, one for the tip and one for the grip, all wound to face -y like
    // the normals above.
    blade.primitives = {{0, {0, 1, 2, 0, 2, 3, 3, 2, 4, 0, 5, 1}}};
    scene.meshes = {blade};
    GlbNode root;
    root.name = "ITEM_SWORD";
    root.mesh = 0;
    scene.nodes.push_back(root);
    GlbNode hand;
    hand.name = "ArrowHead";
    hand.parent = 0;
    // The blade's tip, at z 80.
    hand.translation[2] = 80;
    scene.nodes.push_back(hand);
    return scene;
}

// The step is called with a root and an error only, and a default argument does not change a
// function's type, so WriteDemoModels needs this wrapper to leave out its names list.
bool WriteModelsStep(const std::string& root, std::string* error) { return WriteDemoModels(root, error); }

}  // namespace

// Flattens the scene into vertices in model space: it sums node translations, walks the tree from
// node 0 to fix the mesh order, then writes each mesh as a head, vertices, indices, vertex map and
// groups. Node rotations are not applied, so a mesh meant for this must be placed by translation
// alone. The scene needs at least one node.
std::vector<uint8_t> LodBytes(const GlbScene& scene) {
    // Meshes of the first model: the nodes below the first root, in order.
    std::vector<int> meshes;
    std::vector<int> inFirst(scene.nodes.size(), 0);
    // Three floats per node: its translation summed over all its ancestors.
    std::vector<float> offset(3 * scene.nodes.size(), 0.0f);
    // A single forward pass works only if every parent stands before its children, because the
    // parent's sum is read here.
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        const GlbNode& n = scene.nodes[i];
        inFirst[i] = n.parent < 0 ? i == 0 : inFirst[n.parent];
        for (int k = 0; k < 3; ++k)
            offset[3 * i + k] = n.translation[k] + (n.parent >= 0 ? offset[3 * n.parent + k] : 0);
    }
    // Depth-first order as the runtime reads it.
    std::vector<int> order;
    std::vector<int> stack = {0};
    while (!stack.empty()) {
        int n = stack.back();
        stack.pop_back();
        order.push_back(n);
        // Children are pushed from the highest index down, so the lowest is popped first and
        // siblings keep their scene order. For the bridge, the banner follows directly after its
        // parent, the gate.
        for (int c = static_cast<int>(scene.nodes.size()) - 1; c >= 0; --c)
            if (scene.nodes[c].parent == n) stack.push_back(c);
    }
    for (int n : order)
        if (scene.nodes[n].mesh >= 0) meshes.push_back(n);

    ByteWriter w;
    // Written byte by byte, so the file begins with DE AD BE EF in exactly this order.
    w.u8(0xDE);
    w.u8(0xAD);
    w.u8(0xBE);
    w.u8(0xEF);
    w.i32(1);
    w.i32(static_cast<int32_t>(meshes.size()));
    // The list holds node numbers, not mesh numbers: the node is needed for its offset and leads
    // to its mesh.
    for (int node : meshes) {
        const GlbNode& n = scene.nodes[node];
        const GlbMesh& m = scene.meshes[n.mesh];
        int32_t vertexCount = static_cast<int32_t>(m.positions.size() / 3);
        int32_t indexCount = 0;
        for (const GlbPrimitive& p : m.primitives) indexCount += static_cast<int32_t>(p.indices.size());
        w.i32(vertexCount);
        // The size is the struct's own, but its fields are written one by one below. A field added
        // to plat::ModelVertex must be added there too, or the stated size no longer fits the
        // data.
        w.i32(static_cast<int32_t>(sizeof(plat::ModelVertex)));
        w.i32(indexCount);
        w.i32(0);  // extra values
        w.i32(static_cast<int32_t>(m.primitives.size()));
        for (int32_t v = 0; v < vertexCount; ++v) {
            // Starts zeroed, so texture coordinates and weights that the mesh does not supply are
            // written as 0.
            plat::ModelVertex mv{};
            for (int k = 0; k < 3; ++k) {
                // An unskinned mesh is stored relative to its node, so the node's offset is added:
                // the chest lid's z 0 to 10 becomes 40 to 50. Skinned vertices are taken as being
                // in model space already.
                mv.position[k] = m.positions[3 * v + k] + (n.skinned ? 0 : offset[3 * node + k]);
                mv.normal[k] = m.normals.empty() ? 0 : m.normals[3 * v + k];
            }
            if (!m.uvs.empty()) mv.uv[0] = m.uvs[2 * v], mv.uv[1] = m.uvs[2 * v + 1];
            if (!m.joints.empty()) {
                // Four joints and four weights per vertex; a mesh with joints must have weights of
                // the same length.
                for (int k = 0; k < 4; ++k) {
                    mv.boneIndex[k] = m.joints[4 * v + k];
                    mv.boneWeight[k] = m.weights[4 * v + k];
                }
            } else {
                // A mesh without joints hangs fully on bone 0, the index left by the zeroed
                // vertex, so its weights still sum to 1.
                mv.boneWeight[0] = 1;
            }
            // This sequence is the vertex layout in the file: position, normal, texture
            // coordinates, weights, then bone indices as bytes.
            for (float f : mv.position) w.f32(f);
            for (float f : mv.normal) w.f32(f);
            for (float f : mv.uv) w.f32(f);
            for (float f : mv.boneWeight) w.f32(f);
            for (uint8_t b : mv.boneIndex) w.u8(b);
        }
        // Indices are stored in 16 bits, so a mesh may have at most 65536 vertices; a higher index
        // would lose its upper bits.
        for (const GlbPrimitive& p : m.primitives)
            for (uint32_t i : p.indices) w.u16(static_cast<uint16_t>(i));
        // Each vertex maps to itself, since none are merged or reordered here.
        for (int32_t v = 0; v < vertexCount; ++v) w.i32(v);  // vertex map
        int32_t first = 0;
        // Groups are given in triangles, as a first and an end that is not included. Primitives of
        // 12 and 4 triangles would give 0 to 12 and 12 to 16, in the order their indices were
        // written above.
        for (const GlbPrimitive& p : m.primitives) {
            int32_t tris = static_cast<int32_t>(p.indices.size() / 3);
            w.i32(first);
            w.i32(first + tris);
            w.i32(0);
            first += tris;
        }
    }
    return w.data();
}

const std::vector<DemoModelKind>& DemoModelKinds() {
    // Built once, on the first call; later calls return the same list, so references to it stay
    // valid until the program ends.
    static const std::vector<DemoModelKind> kinds = [] {
        std::vector<DemoModelKind> k;
        // Player rows 0..7: body at 2r + 1 with the race's idle, walk, run and a chop.
        for (int row = 0; row < 8; ++row) {
            const PlayerBody& b = kPlayerBodies[row];
            std::string race = b.prefix;
            // Both elves, the female one too, take the human male's set, because
            // kAnimationPrefixes writes no files for their own prefixes.
            if (race == "PCEM" || race == "PCEF") race = "PCHM";
            // Row 3, for example, becomes index 7 with "PCDM_basemodel_pants.gr2" and
            // "PCDM_move_walkloop.gr2". The names must match what WriteDemoModels writes, as
            // nothing here checks that the files exist.
            k.push_back({2 * row + 1,
                         std::string(b.file) + ".gr2",
                         0,
                         {{0, race + "_Idle_DEFAULT.gr2"},
                          {1, race + "_move_walkloop.gr2"},
                          {2, race + "_move_runloop.gr2"},
                          {9, race + "_attack_UTP_swordchop.gr2"}}});
        }
        // Monster kinds 0..2.
        k.push_back({17,
                     "GZEM_basemodel.gr2",
                     0,
                     {{0, "GZEM_readyA.gr2"},
                      {1, "GZEM_walkloop.gr2"},
                      {2, "GZEM_runloop.gr2"},
                      {9, "GZEM_swordchop_to.gr2"}}});
        k.push_back({18, "OGRE_basemodel.gr2", 0, {{0, "OGRE_combatready.gr2"}, {1, "OGRE_walkloop.gr2"}}});
        // The ninth body stands outside the row formula: 2 * 8 + 1 would be 17, which the generic
        // creature holds.
        k.push_back({19,
                     std::string(kPlayerBodies[8].file) + ".gr2",
                     0,
                     {{0, "PCZM_Idle_DEFAULT.gr2"}, {1, "PCZM_move_walkloop.gr2"}}});
        // Prop rows 0 (the chest opens with slot 100) and 1 (a bridge), item model 0.
        k.push_back({172, "PROP_CHEST.gr2", 0, {{100, "PROP_CHEST_open.gr2"}}});
        k.push_back({173, "PROP_BRIDGE.gr2", 0, {}});
        k.push_back({752, "ITEM_SWORD.gr2", 0, {}});
        // The summoned monsters' kinds: their own bodies with the generic creature's motions.
        for (const SummonedMonster& s : SummonedMonsters())
            k.push_back({s.modelKind + 17,
                         std::string(s.modelStem) + ".gr2",
                         0,
                         {{0, "GZEM_readyA.gr2"}, {1, "GZEM_walkloop.gr2"}}});
        // The same base of 17 as the monster kinds above, so kinds here and among the summoned
        // monsters must differ from each other to get separate entries.
        for (const BestiaryBody& b : kBestiaryBodies)
            k.push_back({b.kind + 17,
                         std::string(b.stem) + ".gr2",
                         0,
                         {{0, "GZEM_readyA.gr2"}, {1, "GZEM_walkloop.gr2"}}});
        // The generic creature's helmet, an attachment sharing its skeleton's textures and animations.
        k.push_back({2040, "GZEM_basemodel_helm.gr2", 17, {}});
        return k;
    }();
    return kinds;
}

namespace {

// A humanoid look of the given build and colour, its textures named by `prefix`.
HumanoidLook Look(const char* prefix, float height, float girth, const uint8_t colour[3], bool outfit = false) {
    // The face texture stays empty, which selects the default face.
    HumanoidLook look;
    look.prefix = prefix;
    look.height = height;
    look.girth = girth;
    // An array cannot be assigned, so its three bytes are copied.
    std::memcpy(look.colour, colour, 3);
    look.outfit = outfit;
    return look;
}

}  // namespace

// Stops at the first failure and returns false; files written before it stay on disk.
bool WriteDemoModels(const std::string& root, std::string* error, std::vector<std::string>* names) {
    // One writer for the whole run, so a name or cached texture shared by several models is
    // written once.
    ModelWriter out(root, names);
    for (const PlayerBody& b : kPlayerBodies)
        if (!out.model(b.file, HumanoidBody(Look(b.prefix, b.height, b.girth, b.colour, true)), error)) return false;
    // Hair and manes (animated attachments on the player skeleton), sized for each race.
    for (const DemoHair& h : kDemoHair) {
        // The size is copied from the race's body so that the hair's skeleton fits it. The look's
        // own colour keeps its default, as the hair's colour is passed separately.
        HumanoidLook look;
        for (const PlayerBody& b : kPlayerBodies)
            if (std::strcmp(b.prefix, h.race) == 0) look.height = b.height, look.girth = b.girth;
        look.prefix = h.race;
        if (!out.file(std::string("grn_model/") + h.file, GlbBytes(HumanoidHair(look, h.texture, h.colour)), error))
            return false;
    }
    for (const char* prefix : kAnimationPrefixes) {
        // The size comes from the body with the same prefix, found as for the hair. Elf bodies
        // differ in size but have no pass here, so they play motions built to human measure.
        HumanoidLook look;
        for (const PlayerBody& b : kPlayerBodies)
            if (std::strcmp(b.prefix, prefix) == 0) look.height = b.height, look.girth = b.girth;
        look.prefix = prefix;
        if (!out.animations(look, kPlayerAnimations, std::size(kPlayerAnimations), prefix, error)) return false;
    }
    // Height 250 and girth 1 stay at their defaults. The body, helmet and motions below all use
    // this one look, which keeps their skeletons equal.
    HumanoidLook generic;
    generic.prefix = "GZEM";
    const uint8_t green[3] = {90, 150, 80};
    std::memcpy(generic.colour, green, 3);
    if (!out.model("GZEM_basemodel", HumanoidBody(generic), error)) return false;
    // Goes through file and not model, so the helmet gets no ".LOD" file.
    if (!out.file("grn_model/GZEM_basemodel_helm.gr2", GlbBytes(HumanoidHelmet(generic)), error)) return false;
    // The empty prefix keeps the listed names. The summoned and bestiary kinds play motions from
    // this set as well.
    if (!out.animations(generic, kGenericAnimations, std::size(kGenericAnimations), "", error)) return false;

    HumanoidLook ogre;
    ogre.prefix = "OGRE";
    ogre.height = 300;
    ogre.girth = 1.5f;
    const uint8_t grey[3] = {130, 120, 100};
    std::memcpy(ogre.colour, grey, 3);
    ogre.faceTexture = "ogreheadtex.png";  // the head the ogre's hair substitute paints over
    if (!out.model("OGRE_basemodel", HumanoidBody(ogre), error)) return false;
    if (!out.animations(ogre, kOgreAnimations, std::size(kOgreAnimations), "", error)) return false;

    // The stem is passed as the look's prefix, which gives each monster its own texture names. No
    // animations are written for them.
    for (const SummonedMonster& s : SummonedMonsters())
        if (!out.model(s.modelStem, HumanoidBody(Look(s.modelStem, s.bodyHeight, s.girth, s.colour)), error))
            return false;
    for (const BestiaryBody& b : kBestiaryBodies)
        if (!out.model(b.stem, HumanoidBody(Look(b.stem, b.height, b.girth, b.colour)), error)) return false;

    if (!out.model("PROP_CHEST", ChestProp(), error)) return false;
    // Not a model but the lid's animation, which the chest's kind names in slot 100.
    if (!out.file("grn_model/PROP_CHEST_open.gr2", GlbBytes(ChestOpening()), error)) return false;
    if (!out.model("PROP_BRIDGE", BridgeProp(), error)) return false;
    if (!out.model("ITEM_SWORD", SwordItem(), error)) return false;
    const uint8_t steel[3] = {170, 175, 185};
    // The file that SwordItem's image path points to; without this line the sword would have no
    // texture, since model skipped its empty image.
    if (!out.file("CacheTex/ITEM_SWORD.png", CheckerPng(16, steel), error)) return false;
    return true;
}

VX_DEMO_STEP(models, 40, WriteModelsStep);

}  // namespace kit

// Rebuilding what a creature shows from what it wears: items hung on the skeleton, armour
// textures on player-style bodies, the creature texture groups of the ogre, and for heroes
// the head textures and the weapon-style animation set.
#include <cstdio>
#include <cstring>

#include "characters/item_def.h"
#include "characters/pc_inventory.h"
#include "characters/pc_record.h"
#include "creatures/combat_events.h"
#include "creatures/combat_visuals.h"
#include "creatures/creature_anims.h"
#include "creatures/creature_appearance.h"
#include "creatures/creature_models.h"
#include "creatures/monster_records.h"
#include "creatures/pc_body_textures.h"
#include "objects/gobj.h"
#include "objects/object_attach.h"
#include "render/image_load.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "screens/pc_views.h"
#include "shell/random.h"

namespace {

// Rebuilds a creature's look from nothing: old attachments and texture substitutions are removed,
// the equipped items are walked once, and what they choose is painted at the end. The two entry
// points share the part numbering and the way items are hung, but store different things. The
// monster one also refills the hand, shield, ammunition and armour indexes and the armour values
// that combat reads, even when there is no model. The hero one keeps the last painted armour set
// and weapon style in globals, so that textures and animations are exchanged only on a change.
constexpr int kCarriedRules = 10;
constexpr int kFirstEquipSlot = 120, kLastEquipSlot = 139;
constexpr int kSpecialFaceItem = 936;
constexpr int kStyleSecondWeapon = 3;
constexpr int kStyleBrawl = 0, kStyleMartialArts = 6;
constexpr int kMartialArtsSkill = 46;

// Body-part choices: torso, leggings, gloves, boots, belt.
constexpr int kPartOfArmourSubtype[5] = {0, 1, -1, 2, 3};  // subtypes 0, 1, 3, 4 -> parts 0..3
constexpr int kBeltPart = 4;

// The creature texture groups of the ogre (kind 25): hair, torso, leggings, boots, gloves,
// belt and the two random groups; per group the model texture and substitutes 1..8.
constexpr int kOgreKind = 25;
constexpr int kTextureGroups = 8;
const char* const kOgreTextures[kTextureGroups][9] = {{"ogreheadtex", "ogreheadhairtex"}};
// Gloves and boots swap places between the two numberings: part 2 goes to group 4 and part 3 to
// group 3.
constexpr int kGroupOfPart[5] = {1, 2, 4, 3, 5};  // torso, leggings, gloves, boots, belt
constexpr int kHairGroup = 0, kRandomGroup1 = 6, kRandomGroup2 = 7;

bool ItemOk(int id) { return id >= 1 && id <= kMaxItemId; }
bool Visible(const ItemDef& d) { return (d.flags & ITEM_VISIBLE) != 0; }

// Hangs item `id` on the row at `code`; a body without a model shows nothing.
void Hang(int row, int id, int code) {
    const GOBJ* body = Monster[row].obj;
    if (body && body->model && code >= 0) ZEMAttachItem(row, id, code);
}

// The slot is set apart from the other defaults because -1, not 0, stands for no texture slot.
void ResetFace(FaceState& f) {
    f = FaceState{};
    f.textureSlot = -1;
}

bool PlayerTextureKind(int kind) { return kind == 78 || kind == 80 || kind == 81 || kind == 82; }

// The scarred faces and outfits a few named characters show with the special-face item.
void SpecialFace(MonsterData& m) {
    if (m.npcNumber == 50 || m.npcNumber == 99) {
        AddMonsterTexSub(&m, "PCEM_Emindor_FaceScarred", "PCEM_Emindor_Face");
        AddMonsterTexSub(&m, "PCEM_Emindor_Eyes_Scarred", "PCEM_Emindor_Eyes_O");
    } else if (m.npcNumber == 155 || m.monsterNumber == 814) {
        AddMonsterTexSub(&m, "PCWM_Maloke_Torso", "PCWM_DEFAULT_TORSO");
    } else if (m.monsterNumber == 813) {
        AddMonsterTexSub(&m, "PCZM_DarkLeather_Torso", "PCZM_DEFAULT_TORSO");
    }
}

// Player-style NPC bodies: the armour textures as substitutions of the instance.
void PaintNPCArmour(ZEMModel* instance, int kind, const int* choice) {
    char model[kPCTextureNameBytes], folder[kPCTextureNameBytes], sub[kPCTextureNameBytes];
    for (int part = 0; part < kPCBodyParts; ++part) {
        const int set = choice[part] >= 0 && choice[part] < kPCArmourSets ? choice[part] : 0;
        if (set == 0) continue;
        GetPCArmourTextureName(kind, 0, set, part, model, folder, sub);
        const int index = CreateGrannyTexSub(instance, folder, model, sub);
        if (index != -1) ZEMModel_AddTexSub(instance, index);
    }
}

// The ogre's texture groups: the hair choice, the body parts and the random group.
void PaintOgre(MonsterData& m, ZEMModel* instance, const int* choice, int hairChoice) {
    int group[kTextureGroups] = {};
    group[kHairGroup] = hairChoice;
    for (int part = 0; part < kPCBodyParts; ++part) group[kGroupOfPart[part]] = choice[part];
    const MonRecData* d = m.rec ? &m.rec->data : nullptr;
    if (d && d->randomTexture != 0) {
        // The field packs two decimal parts: 23 means base 2 and range 3, so the pick is 2, 3 or
        // 4. A range of 0 gives the base itself. The roll is made on each rebuild, so a change of
        // equipment can change the look.
        const int base = d->randomTexture / 10, range = d->randomTexture % 10;
        const int pick = base + static_cast<int>(Rand_Below(range > 0 ? static_cast<uint32_t>(range) : 1u));
        group[kRandomGroup1] = pick;
        if (d->randomTexture2 != 0) group[kRandomGroup2] = pick;
    }
    for (int g = 0; g < kRandomGroup2; ++g) {  // the second random group is never applied
        const int c = group[g];
        // Column 0 holds the name to be replaced, so only 1..8 are valid choices; larger picks
        // from the random roll end here too.
        if (c < 1 || c > 8) continue;
        const char* model = kOgreTextures[g][0];
        const char* sub = kOgreTextures[g][c];
        if (!model || !sub || !model[0] || !sub[0]) continue;
        const int index = CreateGrannyTexSub(instance, "grn_texture/monster/", model, sub);
        if (index != -1) ZEMModel_AddTexSub(instance, index);
    }
}

}  // namespace

// Call this whenever the carried items or their equipped flags change, since the indexes stored
// here point into m.items. The items are visited in order, so of two that claim the same place the
// later one is kept.
void SetMonsterEquipmentVisuals(int row) {
    if (!Monster_RowInTable(row)) return;
    MonsterData& m = Monster[row];
    DetachCreatureAttachments(row);
    // -1 marks an empty hand or slot, because 0 is a valid index into the carried items.
    for (int16_t& v : m.weaponHands) v = -1;
    for (int16_t& v : m.ammunition) v = -1;
    m.shield = -1;
    for (int16_t& v : m.armourSlots) v = -1;
    // Value 2 restarts from the record's base armour and value 3 from zero. Without this reset
    // each rebuild would add the same items' armour again.
    m.combatValues[2] = m.rec ? m.rec->data.baseArmour : 0;
    m.combatValues[3] = 0;
    for (int16_t& v : m.bonusTotals) v = 0;
    const int kind = m.modelKind;
    ZEMModel* instance = m.obj ? m.obj->model : nullptr;
    if (instance) instance->texSubCount = 0;
    ResetFace(m.face);

    int choice[kPCBodyParts] = {};
    int hairChoice = 0, helmetCode = 0;
    bool specialFace = false;
    for (int i = 0; i < kCarriedRules; ++i) {
        const ItemInstance& item = m.items[i];
        if (item.itemId == 0 || !(item.flags & INST_EQUIPPED) || !ItemOk(item.itemId)) continue;
        const int id = item.itemId;
        const ItemDef& d = gItemData[id];
        const bool visible = Visible(d);
        switch (d.itemClass) {
            case ITEMCLASS_ARMOUR:
                // The index is recorded whether or not the item is visible; visibility decides
                // only what is hung.
                if (d.subtype >= 0 && d.subtype < 12) m.armourSlots[d.subtype] = static_cast<int16_t>(i);
                switch (d.subtype) {
                    case 5:
                        // Value 3 sums the armour of subtypes 5, 7, 8 and 9 and of shields; the
                        // body parts below only choose textures.
                        m.combatValues[3] = static_cast<int16_t>(m.combatValues[3] + d.armourValue);
                        if (visible) {
                            Hang(row, id, kAttachHelmet);
                            helmetCode = d.gripStyle;
                        }
                        break;
                    case 7:
                        m.combatValues[3] = static_cast<int16_t>(m.combatValues[3] + d.armourValue);
                        if (!visible) break;
                        // One item is hung twice, once per shoulder. Subtypes 8 and 9 below are
                        // single pieces, 8 on the side that comes first here.
                        Hang(row, id, d.textureId == 6 ? kAttachSamuraiRight : GetShoulderAttachCode(kind, 1));
                        Hang(row, id, d.textureId == 6 ? kAttachSamuraiLeft : GetShoulderAttachCode(kind, 0));
                        break;
                    case 8:
                    case 9:
                        m.combatValues[3] = static_cast<int16_t>(m.combatValues[3] + d.armourValue);
                        if (visible) Hang(row, id, GetShoulderAttachCode(kind, d.subtype == 8));
                        break;
                    case 6:
                        // The hair choice is used only by the ogre's texture groups, and is taken
                        // even when the item itself is not visible.
                        hairChoice = d.textureId;
                        if (visible) Hang(row, id, d.flags & ITEM_HAIR ? ATTACH_ANIMATED : kAttachHelmet);
                        break;
                    case 0:
                    case 1:
                    case 3:
                    case 4:
                        choice[kPartOfArmourSubtype[d.subtype]] = d.textureId;
                        break;
                    default:
                        break;
                }
                break;
            case ITEMCLASS_WEAPON: {
                const int hand = GetMonRecWeaponHand(row, id);
                // Hands above 1 are recorded for the fight code, which reads index 2 as the second
                // weapon set, but nothing is hung for them.
                m.weaponHands[hand] = static_cast<int16_t>(i);
                if (visible && hand < 2) Hang(row, id, hand == 0 ? kAttachMainHand : kAttachOffHand);
                break;
            }
            case ITEMCLASS_ARROW:
                m.ammunition[0] = static_cast<int16_t>(i);
                break;
            case ITEMCLASS_SHIELD:
                m.shield = i;
                m.combatValues[3] = static_cast<int16_t>(m.combatValues[3] + d.armourValue);
                if (visible) Hang(row, id, GetShieldAttachPoint(row));
                break;
            case ITEMCLASS_JEWEL:
                if (d.subtype == 2) choice[kBeltPart] = d.textureId;
                break;
            case ITEMCLASS_SPECIAL:
            case ITEMCLASS_KEY:
                // The special-face item counts only while it is not visible; a visible one is hung
                // like any other.
                if (visible)
                    Hang(row, id, d.subtype == 1 ? kAttachQuestItem : kAttachOffHand);
                else if (id == kSpecialFaceItem)
                    specialFace = true;
                break;
            case ITEMCLASS_USABLE16:
                if (visible) Hang(row, id, kAttachOffHand);
                break;
            default:
                break;
        }
    }
    // All values that don't need a model are complete by now; the rest paints the instance.
    if (!instance) return;
    if (specialFace) SpecialFace(m);
    if (PlayerTextureKind(kind)) {
        PaintNPCArmour(instance, kind, choice);
        AttachPCHairModel(row, helmetCode);
    } else if (kind == kOgreKind) {
        PaintOgre(m, instance, choice, hairChoice);
    }
}

// The order matters: old controls, pending attachments and substitutions go first, then the items
// are hung, then textures, animations and hair follow from what the loop collected.
void SetPCEquipmentVisuals(int row) {
    if (row < 0 || row >= kPartyRows) return;
    MonsterData& m = Monster[row];
    PCRecord& pc = gPCData[row];
    UI_MarkPortraitStale(row);
    ZEMModel* instance = m.obj ? m.obj->model : nullptr;
    if (instance) FreeZEMModelControls(instance);
    AnimateMonsterAttachments(row, 0, 4, 0, 0.0f, 0.0f);
    // A thrown weapon queues an attach event for later. If it stayed queued, it would hang an item
    // on the hero after this rebuild.
    ZEMEvent_RemoveEvents(row, ZEMEV_ATTACH, -1);
    DetachCreatureAttachments(row);
    if (instance) instance->texSubCount = 0;
    ResetFace(m.face);

    const int kind = pc.modelKind;
    const bool altBody = kind == 1;
    int choice[kPCBodyParts] = {};
    int helmetCode = 0, headPiece = 0, style = -1;
    for (int slot = kFirstEquipSlot; slot <= kLastEquipSlot; ++slot) {
        const ItemInstance& item = pc.inventory[slot];
        if (item.itemId == 0 || !(item.flags & INST_EQUIPPED) || !ItemOk(item.itemId)) continue;
        const int id = item.itemId;
        const ItemDef& d = gItemData[id];
        const bool visible = Visible(d);
        switch (d.itemClass) {
            case ITEMCLASS_ARMOUR:
                if (d.subtype == 0 || d.subtype == 1 || d.subtype == 3 || d.subtype == 4) {
                    // Body kind 1 takes no armour textures and no shoulder pieces, so its choices
                    // stay 0.
                    if (!altBody) choice[kPartOfArmourSubtype[d.subtype]] = d.textureId;
                } else if (d.subtype == 5 && visible) {
                    // A head piece flagged as hair is only remembered here and hung after the hair
                    // model; any other helmet is hung at once.
                    if (d.flags & ITEM_HAIR)
                        headPiece = id;
                    else
                        Hang(row, id, kAttachHelmet);
                    helmetCode = d.gripStyle;
                } else if (d.subtype == 7 && visible && !altBody) {
                    Hang(row, id, d.textureId == 6 ? kAttachSamuraiRight : 16);
                    Hang(row, id, d.textureId == 6 ? kAttachSamuraiLeft : 17);
                }
                break;
            case ITEMCLASS_WEAPON:
                // The first melee weapon met, or the first staff that can be used in melee, sets
                // the style, visible or not.
                if (style == -1 && (d.subtype == 0 || (d.subtype == 3 && (d.flags & ITEM_STAFF_MELEE))))
                    style = d.gripStyle;
                if (!visible) break;
                if (slot == pc.weaponSlots[1]) {
                    // A visible weapon in the second weapon slot overrides the grip style,
                    // whichever of the two is met first, because a style once set is not replaced
                    // by the test above.
                    style = kStyleSecondWeapon;
                    Hang(row, id, kAttachOffHand);
                } else if (slot == pc.weaponSlots[0]) {
                    Hang(row, id, kAttachMainHand);
                }
                break;
            case ITEMCLASS_SHIELD:
                if (visible) Hang(row, id, GetShieldAttachPoint(row));
                break;
            case ITEMCLASS_JEWEL:
                if (d.subtype == 2 && !altBody) choice[kBeltPart] = d.textureId;
                break;
            case ITEMCLASS_USABLE16:
                if (visible) Hang(row, id, kAttachOffHand);
                break;
            default:
                break;
        }
    }

    // Body parts are repainted only when their set changed.
    char model[kPCTextureNameBytes], folder[kPCTextureNameBytes], sub[kPCTextureNameBytes];
    for (int part = 0; part < kPCBodyParts; ++part) {
        // Unlike on NPC bodies, set 0 is painted too: the face texture stays on the model, so
        // taking armour off has to paint the bare part back.
        const int set = choice[part] >= 0 && choice[part] < kPCArmourSets ? choice[part] : 0;
        if (set == gPCArmourTextureSet[row][part]) continue;
        gPCArmourTextureSet[row][part] = set;
        if (!instance) continue;
        GetPCArmourTextureName(kind, pc.skinVariant, set, part, model, folder, sub);
        char path[2 * kPCTextureNameBytes + 8];
        // The buffer holds both names plus the extension and the terminator, so the path is not
        // cut short.
        std::snprintf(path, sizeof path, "%s%s.bmp", folder, sub);
        Bmp16* image = Bmp16_Load(path);
        SetZEMModelFaceTexture(instance, image, model);
        Bitmap_Free(image);
    }
    SetPCHeadTextures(row, m.obj, kind, pc.skinVariant, pc.hairColour);

    // No weapon gave a style, so the hero fights bare-handed: one level of the skill is enough for
    // the martial arts set.
    if (style == -1) style = pc.skills[kMartialArtsSkill].level > 0 ? kStyleMartialArts : kStyleBrawl;
    // The exchange needs both the old and the new style, so the global is updated only after the
    // call.
    if (style != gPCWeaponStyle[row]) {
        if (instance) ChangePCWeaponStyleAnims(instance->modelIndex, kind, gPCWeaponStyle[row], style);
        gPCWeaponStyle[row] = style;
    }
    AttachPCHairModel(row, helmetCode);
    if (headPiece) Hang(row, headPiece, ATTACH_ANIMATED);
    SetMonsterStateAnim(row, 0, 0, 1.0f);  // the new stance shows at once
}

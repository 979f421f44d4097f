// Character creation's 3D preview: the hero's body model with armour textures on its body
// parts, its face, eyes and head for skin and hair colour, and a hair or mane model, drawn
// beside the screen's panel in a fixed view with one light of its own.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "characters/char_create.h"
#include "characters/char_create_local.h"
#include "characters/item_def.h"
#include "creatures/creature_models.h"
#include "creatures/pc_body_textures.h"
#include "objects/gobj.h"
#include "objects/object_defs.h"
#include "objects/script_object_services.h"
#include "render/card_state.h"
#include "render/frame_lights.h"
#include "render/image_load.h"
#include "render/model_collision.h"
#include "render/model_draw.h"
#include "render/model_manager.h"
#include "render/model_texture.h"
#include "render/object_draw.h"
#include "render/screen.h"
#include "render/shadow_volumes.h"
#include "render/translucent_queue.h"
#include "render/view.h"
#include "shell/game_math.h"

// Loads, paints, poses and frees the hero model shown beside the panel, keeping the objects and
// their placement in gCharCreatePreview. CharCreate_LoadPreview makes the body, paints its skin
// and then adds the hair, which needs the body's model to attach to. CharCreate_DrawPreview places
// and lights the body each frame and then puts the hair on it. Freeing runs the other way, hair
// before body. A new body or hair overwrites the stored pointer, so the old one must be freed
// first.
CharCreatePreview gCharCreatePreview;

namespace {

constexpr int32_t kPreviewObjectFlags = 0x80000;  // no shadow
// Hair flags take one of three forms: this bit, the bone bit with an index in the low 16 bits, or
// a plain small number that indexes gAttachPointNames.
constexpr int32_t kHairShared = 0x20000;          // the hair shares the body's skeleton
constexpr int32_t kHairBone = 0x10000;            // + bone index
constexpr int32_t kHelmBase = 10;                 // the attachment point of a head piece
constexpr int kManeItemModel = 312;
constexpr float kPreviewX = 675.0f, kPreviewY = -1008.0f;
constexpr float kPreviewZBase = 2810.0f;
constexpr float kPreviewYaw = 567.0f;
constexpr float kPreviewZoom = 1.3f;
constexpr float kCameraPitch = 13.0f;
constexpr float kLightRange = 65536.0f;
constexpr float kLightColour[3] = {255.0f, 240.0f, 224.0f};
// Armour sets of the preview's body parts (torso, leggings, gloves, boots, belt).
constexpr int kPreviewArmour[kPCBodyParts] = {2, 2, 0, 2, 2};

bool SharesSkeleton(int kind) { return kind == 30 || kind == 32 || kind == 49 || kind == 65 || kind == 66; }

// The table check comes before gItemData is indexed; an item outside the table gives 0, which
// CharCreate_PreviewHair treats as no hair.
int ItemModel(int item) { return Item_IdInTable(item) ? gItemData[item].modelId : 0; }

// A vector of zero length is left as it is, which avoids a division by zero.
void Normalise(float* v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
        for (int k = 0; k < 3; ++k) v[k] /= len;
}

// The pointer is taken by reference and cleared, so a second call does nothing.
void FreeObject(GOBJ*& obj) {
    if (!obj) return;
    GOBJ_Free(obj);
    obj = nullptr;
}

}  // namespace

void CharCreate_InitPreviewView(CardView* view) {
    CharCreatePreview& p = gCharCreatePreview;
    const float aspect =
        gScreenWidth > 0 ? static_cast<float>(gScreenHeight) / static_cast<float>(gScreenWidth) : 0.75f;
    p.position[0] = kPreviewX;
    p.position[1] = kPreviewY;
    // The depth follows the screen's shape. At 1024 by 768 the aspect is 0.75, giving 2810 + 0.05
    // * 5 * 648 = 2972; a wider 16:9 screen has 0.5625 and gives 3579.5.
    p.position[2] = kPreviewZBase + (0.8f - aspect) * 5.0f * 648.0f;
    p.yaw = kPreviewYaw;
    // The view stays at the origin with a fixed pitch and the model is placed before it. Position
    // and angles must be set before the matrix is built.
    for (float& v : view->position) v = 0.0f;
    view->angles[0] = kCameraPitch;
    view->angles[1] = view->angles[2] = 0.0f;
    Card_ViewBuildMatrix(view);
    Card_ViewSetZoom(view, kPreviewZoom);
}

void CharCreate_SetLight() {
    CharCreatePreview& p = gCharCreatePreview;
    if (!p.body) return;
    float light[3];
    for (int k = 0; k < 3; ++k) light[k] = p.position[k] + p.lightOffset[k];
    // Clearing the count drops lights left from other models and makes the pushed light entry 0,
    // the one whose kind is changed below.
    gModelLightCount = 0;
    Card_PushModelLight(p.position, light, kLightRange, kLightColour, kPortraitLightValue);
    gModelLights[0].kind = 2;
    gModelAmbientAdd = 0.0f;
}

// Picks the hair model and the way it attaches from the body's kind. Kind 75 takes a fixed model
// whatever the hair item is, and kinds not handled here get none. attachFlags may be null.
int CharCreate_PreviewHair(int modelKind, int skinVariant, int hairStyle, int hairColour, int* attachFlags) {
    int flags = 0, model = 0;
    const int item = GetPCHairItem(modelKind, 0, skinVariant, hairStyle, hairColour);
    if (SharesSkeleton(modelKind)) {
        model = ItemModel(item);
        flags = kHairShared;
    } else if (modelKind == 64) {
        model = ItemModel(item);
        flags = kHelmBase;
    } else if (modelKind == 75) {
        model = kManeItemModel;
        flags = kHelmBase;
    }
    // No model also means no flags, so a caller sees missing hair as zero in both results.
    if (model <= 0) flags = model = 0;
    if (attachFlags) *attachFlags = flags;
    return model;
}

void CharCreate_SetPreviewSkin(int modelKind, int skinVariant, int hairColour) {
    GOBJ* body = gCharCreatePreview.body;
    if (!body || !body->model) return;
    char modelTexture[kPCTextureNameBytes], folder[kPCTextureNameBytes], substitute[kPCTextureNameBytes];
    char path[2 * kPCTextureNameBytes + 8];
    for (int part = 0; part < kPCBodyParts; ++part) {
        const int set = kPreviewArmour[part];
        // Set 0 with skin 0 keeps the texture the model came with. Only the gloves have set 0
        // here, so they are repainted just for the other skin variants.
        if (set == 0 && skinVariant == 0) continue;
        GetPCArmourTextureName(modelKind, skinVariant, set, part, modelTexture, folder, substitute);
        std::snprintf(path, sizeof path, "%s%s.bmp", folder, substitute);
        Bmp16* image = Bmp16_Load(path);
        SetZEMModelFaceTexture(body->model, image, modelTexture);
        Bitmap_Free(image);
    }
    // These keys record what head is painted for row 0, which the preview borrows; -1 makes the
    // next call paint it anew.
    for (int32_t& key : gPCHeadTextureKeys[0]) key = -1;
    SetPCHeadTextures(0, body, modelKind, skinVariant, hairColour);
}

void CharCreate_LoadPreviewHair(int hairModel, int attachFlags) {
    CharCreatePreview& p = gCharCreatePreview;
    if (hairModel <= 0 || !p.body || !p.body->model) return;
    GOBJ* hair = GOBJ_New();
    hair->tag = OBJTAG_ATTACH + hairModel;
    hair->flags |= kPreviewObjectFlags;
    const float scale = GetItemModelScale(hairModel);
    // Hair on the shared skeleton is loaded against the body's model, while other hair is loaded
    // on its own and placed at each draw.
    if (attachFlags & kHairShared)
        hair->model =
            LoadItemAttachModel(hairModel, kModelInfoItemFirst + hairModel, p.body->model, scale, hair->tag, 1);
    else
        hair->model = LoadItemModel(hairModel, hair->tag, scale, 1);
    p.hair = hair;
    p.hairModel = hairModel;
    p.hairFlags = attachFlags;
    if (hair->model) SetZEMModelBaseAnimation(hair->model, 0, 0, 0.0f, 1.0f);
    // The body's animation is restarted with the same arguments as the hair's, so the two begin
    // together.
    SetZEMModelBaseAnimation(p.body->model, 0, 0, 0.0f, 1.0f);
}

// The model slot is worked out from p.hairModel, so that number may be cleared only after the slot
// has been unloaded and marked undefined.
void CharCreate_FreePreviewHair() {
    CharCreatePreview& p = gCharCreatePreview;
    if (!p.hair) return;
    FreeObject(p.hair);
    UnloadGrannyModel(kModelInfoItemFirst + p.hairModel);
    gModelInfoDefined[kModelInfoItemFirst + p.hairModel] = 0;
    p.hairModel = p.hairFlags = 0;
}

void CharCreate_LoadPreview(int modelKind, int modelInfoIndex, int hairModel, int hairAttachFlags, int skinVariant,
                            int hairColour) {
    CharCreatePreview& p = gCharCreatePreview;
    GOBJ* body = GOBJ_New();
    body->tag = OBJTAG_MONSTER;
    body->flags |= kPreviewObjectFlags;
    // The flag is up only for the body's load; the hair is loaded after it is down.
    gLoadingPreviewModel = 1;
    body->model = LoadMonsterModel(modelInfoIndex, modelKind, body->tag, 1);
    gLoadingPreviewModel = 0;
    // The body must be stored before the skin and hair calls, because both fetch it from
    // gCharCreatePreview.
    p.body = body;
    p.kind = modelKind;
    p.infoIndex = modelInfoIndex;
    CharCreate_SetPreviewSkin(modelKind, skinVariant, hairColour);
    CharCreate_LoadPreviewHair(hairModel, hairAttachFlags);
}

// The slot released is the one passed in, not p.infoIndex, so it must be the index given to
// CharCreate_LoadPreview.
void CharCreate_FreePreview(int modelInfoIndex) {
    CharCreatePreview& p = gCharCreatePreview;
    CharCreate_FreePreviewHair();
    if (!p.body) return;
    FreeObject(p.body);
    UnloadGrannyModel(modelInfoIndex);
    gModelInfoDefined[modelInfoIndex] = 0;
    p.kind = -1;
    // The preview painted its head under party row 0's keys: the row's own model must paint
    // its head afresh.
    for (int32_t& key : gPCHeadTextureKeys[0]) key = -1;
}

void CharCreate_DrawPreviewHair() {
    CharCreatePreview& p = gCharCreatePreview;
    if (!p.hair || !p.hair->model || !p.body || !p.body->model) return;
    ZEMModel* owner = p.body->model;
    ZEMModel* hair = p.hair->model;
    float pos[3], mat[9];
    if (p.hairFlags & kHairShared) {
        // The shared skeleton poses the hair: it stands where the body stands.
        pos[0] = owner->position[0];
        // The model's stored position has its axes in another order than SetZEMModelMatrix is
        // given here: a stored 1, 2, 3 is passed as 1, 3, -2.
        pos[1] = owner->position[2];
        pos[2] = -owner->position[1];
        std::memcpy(mat, owner->matrix, sizeof mat);
    } else {
        // An attachment number is checked against kAttachPointNames before it is used as an index.
        // If no bone is found, the hair is not drawn this frame.
        const bool placed =
            (p.hairFlags & kHairBone)
                ? GetZEMModelBonePosition(owner, p.hairFlags & 0xFFFF, pos, mat) != 0
                : p.hairFlags < kAttachPointNames &&
                      GetZEMModelBonePositionByName(owner, gAttachPointNames[p.hairFlags], pos, mat) != 0;
        if (!placed) return;
        // For a named point the matrix rows are brought back to unit length and then given the
        // hair's own scale, so a scaled body does not resize the hair a second time.
        if (!(p.hairFlags & kHairBone) && owner->scale != 0.0f) {
            for (int axis = 0; axis < 3; ++axis) {
                float* row = mat + 3 * axis;
                for (int k = 0; k < 3; ++k) row[k] /= owner->scale;
                Normalise(row);
            }
            for (float& v : mat) v *= hair->scale;
        }
    }
    SetZEMModelMatrix(hair, pos, mat);
    hair->shadowMode = 2;
    // Raised for this one draw and lowered at once, so that later models are not drawn as
    // attachments.
    gModelAttachDraw = 1;
    DrawZEMModel(hair);
    gModelAttachDraw = 0;
}

void CharCreate_DrawPreview() {
    CharCreatePreview& p = gCharCreatePreview;
    if (!p.body || !p.body->model) return;
    ZEMModel* m = p.body->model;
    const float angles[3] = {0.0f, p.yaw, 0.0f};
    std::memcpy(p.body->base, p.position, sizeof p.body->base);
    std::memcpy(p.body->angles, angles, sizeof angles);
    // The placement is set before the bounds and controls are updated, and the hair comes after
    // the body because it reads the body's position and bones.
    SetZEMModelPlacement(m, p.position, angles);
    UpdateObjectModelBounds(p.body);
    UpdateZEMModelControls(m);
    Card_EnableFog(0);
    CharCreate_SetLight();
    m->shadowMode = 2;
    DrawZEMModel(m);
    CharCreate_DrawPreviewHair();
    Shadow_DrawVolumes();
    // The queued translucent parts are drawn before fog returns, so they go without it like the
    // rest of the preview.
    FlushTranslucentQueue();
    Card_EnableFog(1);
}

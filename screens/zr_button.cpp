// CZRButton: construction, copying, images and texts, drawing, mouse fields and clicks.
#include "screens/zr_button.h"

#include <cstdio>
#include <cstring>

#include "render/gui_page.h"
#include "render/gui_text.h"
#include "render/image_load.h"
#include "render/mouse_fields.h"
#include "render/virtual_screen.h"

namespace {

constexpr int kButtonArtPage = 26;
constexpr int kAreaImagePressed = 199;
constexpr int kAreaImage = 200;
constexpr int kDrawLit = 2;  // QRTZ_GUI_DrawButton: the highlighted art

// A heap copy of the text, owned by the button.
char* CopyText(const char* text) {
    // Counts the terminator, so "abc" needs 4 bytes.
    const size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

// Replaces *slot with a copy of the text; null leaves it alone and gives 0, else the length + 1.
int32_t ReplaceText(char** slot, const char* text) {
    if (!text) return 0;
    // The copy is made before the old text is freed, so `text` may point into the old text itself,
    // as in SetCaption(GetCaption()).
    char* copy = CopyText(text);
    delete[] *slot;
    *slot = copy;
    return static_cast<int32_t>(std::strlen(copy) + 1);
}

// The path of a button image: a name holding "MULTIGFX" is taken as it is.
void ImagePath(const char* name, char* out) {
    // This test lets stored names be loaded again: LoadImages keeps the full path, and operator=
    // passes it back through here without a second "MULTIGFX/" being put in front. Either form is
    // cut to 255 characters.
    if (std::strstr(name, "MULTIGFX"))
        std::snprintf(out, kZRButtonNameBytes, "%s", name);
    else
        std::snprintf(out, kZRButtonNameBytes, "MULTIGFX/%s", name);
}

}  // namespace

int32_t CZRButton::s_nextId = 1;

// m_fieldId is computed from m_id, so m_id must stay declared before it in the class. The first
// button gets 0xCA0001; id 257 gives 0xCA0001 again, as only the low 8 bits are used.
CZRButton::CZRButton() : m_id(s_nextId++), m_fieldId(kZRButtonFieldBase | (m_id & 0xFF)) {}

// The default member initialisers have already set the text and image pointers to null, which
// operator= relies on when it frees the old ones. The field id made here is then overwritten with
// the source's, so a copy answers to the same mouse field until SetFieldId gives it another.
CZRButton::CZRButton(const CZRButton& source) : m_id(s_nextId++), m_fieldId(kZRButtonFieldBase | (m_id & 0xFF)) {
    *this = source;
}

CZRButton& CZRButton::operator=(const CZRButton& source) {
    // Besides sparing two image loads, this keeps the memcpy calls below from copying a buffer
    // onto itself.
    if (this == &source) return *this;
    m_originX = source.m_originX;
    m_originY = source.m_originY;
    m_x = source.m_x;
    m_y = source.m_y;
    m_w = source.m_w;
    m_h = source.m_h;
    m_state = source.m_state;
    m_centred = source.m_centred;
    m_centreOffset = source.m_centreOffset;
    m_fieldId = source.m_fieldId;
    m_type = source.m_type;
    m_layout = source.m_layout;
    m_font = source.m_font;
    std::memcpy(m_imageName, source.m_imageName, sizeof m_imageName);
    std::memcpy(m_image2Name, source.m_image2Name, sizeof m_image2Name);
    // ReplaceText ignores null, so a source without a caption needs the else branch; otherwise the
    // old caption of this button would survive the assignment. The second line is handled the same
    // way.
    if (source.m_caption) ReplaceText(&m_caption, source.m_caption);
    else {
        delete[] m_caption;
        m_caption = nullptr;
    }
    if (source.m_subText) ReplaceText(&m_subText, source.m_subText);
    else {
        delete[] m_subText;
        m_subText = nullptr;
    }
    // Through local copies: LoadImages writes the name buffers it reads from.
    char first[kZRButtonNameBytes], second[kZRButtonNameBytes];
    std::memcpy(first, m_imageName, sizeof first);
    std::memcpy(second, m_image2Name, sizeof second);
    LoadImages(first, second);
    return *this;
}

CZRButton::~CZRButton() { Release(); }

void CZRButton::OnClick() {}

void CZRButton::OnHover() {}

// The pointers are set to null so that the destructor can follow an explicit Release without
// freeing anything twice. Position, size, state and field id stay, so a released button that is
// not disabled still registers its mouse field.
void CZRButton::Release() {
    delete[] m_caption;
    m_caption = nullptr;
    delete[] m_subText;
    m_subText = nullptr;
    Bitmap_Free(m_image);
    m_image = nullptr;
    Bitmap_Free(m_image2);
    m_image2 = nullptr;
    m_imageName[0] = '\0';
    m_image2Name[0] = '\0';
}

// A new button is disabled and neither draws nor takes clicks; the normal state set here switches
// it on. The centring offset is taken from the width given, 100 for a width of 200, and is not
// recomputed when LoadImages later changes the size to that of the image.
void CZRButton::Setup(int32_t x, int32_t y, int32_t w, int32_t h, int32_t kind, const char* caption,
                      int32_t fieldId) {
    SetPos(x, y);
    SetSize(w, h);
    SetCentred(1, w / 2);
    SetState(kZRButtonNormal);
    SetFieldId(fieldId);
    SetType(kind);
    SetCaption(caption);
}

void CZRButton::SetupLabel(int32_t layout, int32_t x, int32_t y, int32_t w, int32_t h, const char* second,
                           const char* caption, int32_t fieldId) {
    Setup(x, y, w, h, kZRButtonLabel, caption, fieldId);
    SetLayout(layout);
    SetSubText(second);
}

void CZRButton::LoadImages(const char* name, const char* secondName) {
    if (name && *name) {
        char path[kZRButtonNameBytes];
        ImagePath(name, path);
        // The new image is loaded before the old one is freed. Its size is read below without a
        // null test because a missing file is fatal.
        Bmp16* image = Bmp16_MaskLoad(path, kImageMaskKey);
        Bitmap_Free(m_image);
        m_image = image;
        std::memcpy(m_imageName, path, sizeof m_imageName);
        m_w = image->width;
        m_h = image->height;
    }
    Bitmap_Free(m_image2);
    m_image2 = nullptr;
    if (secondName && *secondName) {
        char path[kZRButtonNameBytes];
        ImagePath(secondName, path);
        m_image2 = Bmp16_MaskLoad(path, kImageMaskKey);
        std::memcpy(m_image2Name, path, sizeof m_image2Name);
    } else {
        m_image2Name[0] = '\0';
    }
}

int32_t CZRButton::SetCaption(const char* text) { return ReplaceText(&m_caption, text); }

int32_t CZRButton::SetSubText(const char* text) { return ReplaceText(&m_subText, text); }

void CZRButton::SetSize(int32_t w, int32_t h) {
    m_w = w;
    m_h = h;
}

void CZRButton::SetPos(int32_t x, int32_t y) {
    m_originX = m_x = x;
    m_originY = m_y = y;
}

void CZRButton::SetCentred(uint8_t centred, int32_t centreOffset) {
    m_centred = centred;
    m_centreOffset = centreOffset;
}

void CZRButton::SetState(int32_t state) {
    if (m_state != state) m_state = state;
}

void CZRButton::SetType(int32_t kind) { m_type = kind; }

void CZRButton::SetLayout(int32_t layout) { m_layout = layout; }

// HandleHover does nothing for a button the pointer is not on, so without this call each frame a
// button would stay lit after the pointer had left it.
void CZRButton::ClearHover() {
    if (m_state == kZRButtonHovered) m_state = kZRButtonNormal;
}

void CZRButton::SetFieldId(int32_t fieldId) { m_fieldId = fieldId; }

void CZRButton::SetFont(int32_t font) { m_font = font; }

void CZRButton::Draw() {
    if (m_state == kZRButtonDisabled) return;
    // Menu buttons and labels draw a 256-byte working copy of the caption.
    char caption[kZRButtonNameBytes];
    std::snprintf(caption, sizeof caption, "%s", m_caption ? m_caption : "");
    switch (m_type) {
    case kZRButtonMenu:
        // Only the hovered state lights the art; a pressed menu button looks like a normal one.
        QRTZ_GUI_DrawButton(m_fieldId, m_state == kZRButtonHovered ? kDrawLit : 0, m_x, m_y, caption, -1);
        break;
    case kZRButtonText:
        // Text buttons pass the stored caption itself, so the 255-character cut of the working
        // copy does not apply to them.
        if (m_centred) GUIText_DrawCentred(m_font, m_caption, m_x, m_y, m_w);
        else GUIText_DrawWhite(m_font, m_caption, m_x, m_y);
        break;
    case kZRButtonImage:
        // Hovering changes nothing for this kind: states 0 and 2 both draw area 200.
        QRTZ_GUI_DrawAreaId(kButtonArtPage, m_state == kZRButtonPressed ? kAreaImagePressed : kAreaImage, m_x, m_y);
        break;
    case kZRButtonLabel:
        // Layout 0 centres on x + 134, layout 1 on x + 94; any other draws nothing.
        if (m_layout == 0 || m_layout == 1) GUIText_DrawButtonLabel(m_layout, m_x, m_y, caption, m_subText);
        break;
    default:
        break;
    }
}

int32_t CZRButton::AddMouseField(int32_t n) { return AddMouseFieldAt(n, 0, 0); }

// Handing n back unchanged keeps the numbering free of gaps. Three buttons started at 0 with the
// middle one disabled take numbers 0 and 1, and the page ends up with 2.
int32_t CZRButton::AddMouseFieldAt(int32_t n, int32_t dx, int32_t dy) {
    if (m_state == kZRButtonDisabled) return n;
    return MouseButton_Add(n, m_fieldId, GUI_ScaleX(m_x + dx), GUI_ScaleY(m_y + dy), GUI_ScaleW(m_w),
                           GUI_ScaleY(m_h));
}

// A page can pass the clicked id to all its buttons: the one that owns it becomes pressed and the
// other enabled ones fall back to normal, which leaves a single selected cell in a table with
// distinct ids. OnClick runs after the state is set, so an override may choose another state and
// it will stay.
int32_t CZRButton::HandleClick(int32_t fieldId) {
    if (m_state == kZRButtonDisabled) return 0;
    if (fieldId != m_fieldId) {
        m_state = kZRButtonNormal;
        return 0;
    }
    m_state = kZRButtonPressed;
    OnClick();
    return 1;
}

int32_t CZRButton::HandleHover(int32_t fieldId) {
    if (m_state == kZRButtonDisabled || fieldId != m_fieldId) return 0;
    OnHover();
    return 1;
}

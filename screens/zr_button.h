// CZRButton: the button of the class-based screens (the multiplayer front end and its
// session page). A button knows its rectangle on the virtual 1280 x 1024 screen, how it is
// drawn, its state and the id of its mouse field. Each frame a page calls ClearHover and
// HandleHover on its buttons, then Draw, then AddMouseField (threading the next mouse-button
// number through), and on a click HandleClick with the clicked field id. Subclasses give a
// button its behaviour by overriding OnClick and OnHover (a hover handler sets state 2).
#pragma once

#include <cstdint>

struct Bmp16;

// Draw kinds.
constexpr int32_t kZRButtonMenu = 0;   // the menu-button art of GUI page 26 with its caption
constexpr int32_t kZRButtonText = 1;   // the caption in white in the button's font
constexpr int32_t kZRButtonImage = 2;  // the small image button of GUI page 26 (areas 199 / 200)
constexpr int32_t kZRButtonLabel = 3;  // two-line label: title-cased caption over a second line

// States.
constexpr int32_t kZRButtonDisabled = -1;
constexpr int32_t kZRButtonNormal = 0;
constexpr int32_t kZRButtonPressed = 1;  // pressed, or the selected cell of a table
constexpr int32_t kZRButtonHovered = 2;

constexpr int32_t kZRButtonDefaultFont = 34;
constexpr int32_t kZRButtonDefaultSize = 16;
constexpr int32_t kZRButtonFieldBase = 0xCA0000;  // default field id: this OR (id AND 0xFF)
constexpr int kZRButtonNameBytes = 256;           // image path buffers

class CZRButton {
public:
    // Takes the next id; disabled (state -1), kind 0, at 0, 0, 16 x 16, font 34, no images
    // and no texts; field id 0xCA0000 OR (id AND 0xFF).
    CZRButton();
    // Takes a new id, then copies as operator= does (the images are loaded again).
    CZRButton(const CZRButton& source);
    // Copies origin, position, size, state, centring, field id, kind, layout, font and both
    // image names; the texts become copies of the source's; both images are loaded again from
    // the copied names (LoadImages; a missing file is fatal). The id stays.
    CZRButton& operator=(const CZRButton& source);
    virtual ~CZRButton();

    // Called by HandleClick after the state became 1. Empty here.
    virtual void OnClick();
    // Called by HandleHover for the button's own field. Empty here; the state is left to it.
    virtual void OnHover();

    // Frees both texts and both images and empties both image names.
    void Release();
    // SetPos, SetSize, centred with offset w / 2, state 0, the field id and the kind; the
    // caption when it is not null.
    void Setup(int32_t x, int32_t y, int32_t w, int32_t h, int32_t kind, const char* caption, int32_t fieldId);
    // As Setup with kind 3 and the layout; the caption and second line each set when not null.
    void SetupLabel(int32_t layout, int32_t x, int32_t y, int32_t w, int32_t h, const char* second,
                    const char* caption, int32_t fieldId);
    // Loads the images, colour-keyed on pure green, from "MULTIGFX/<name>" (a name holding
    // "MULTIGFX" is the path as it is). The first image sets the size; a null or empty first
    // name keeps the first image, its name and the size; a null or empty second name drops
    // the second image. A missing file is fatal.
    void LoadImages(const char* name, const char* secondName);
    // Null: nothing, returns 0. Else keeps a copy and returns strlen(text) + 1.
    int32_t SetCaption(const char* text);
    // The same for the second line.
    int32_t SetSubText(const char* text);
    void SetSize(int32_t w, int32_t h);
    // Sets the origin and the current position.
    void SetPos(int32_t x, int32_t y);
    void SetCentred(uint8_t centred, int32_t centreOffset);
    void SetState(int32_t state);
    void SetType(int32_t kind);
    void SetLayout(int32_t layout);
    // State 2 becomes 0; other states stay.
    void ClearHover();
    void SetFieldId(int32_t fieldId);
    void SetFont(int32_t font);

    // Nothing while disabled; else draws by kind. Per frame.
    void Draw();
    // Disabled: returns n. Else registers mouse button n with the field id over the button's
    // rectangle mapped to the screen and returns n + 1 (n of 256 or more is fatal).
    int32_t AddMouseField(int32_t n);
    // The same with the rectangle moved by (dx, dy) before it is mapped.
    int32_t AddMouseFieldAt(int32_t n, int32_t dx, int32_t dy);
    // Disabled: 0, nothing changes. Another field: state 0, returns 0. Its own field: state 1,
    // OnClick, returns 1.
    int32_t HandleClick(int32_t fieldId);
    // Disabled or another field: 0. Its own field: OnHover, returns 1.
    int32_t HandleHover(int32_t fieldId);

    int32_t GetId() const { return m_id; }
    int32_t GetType() const { return m_type; }
    int32_t GetLayout() const { return m_layout; }
    int32_t GetFont() const { return m_font; }
    int32_t GetOriginX() const { return m_originX; }
    int32_t GetOriginY() const { return m_originY; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetW() const { return m_w; }
    int32_t GetH() const { return m_h; }
    int32_t GetState() const { return m_state; }
    uint8_t IsCentred() const { return m_centred; }
    int32_t GetCentreOffset() const { return m_centreOffset; }
    int32_t GetFieldId() const { return m_fieldId; }
    const Bmp16* GetImage() const { return m_image; }
    const Bmp16* GetSecondImage() const { return m_image2; }
    const char* GetImageName() const { return m_imageName; }
    const char* GetSecondImageName() const { return m_image2Name; }
    // Null when no caption (or second line) was given.
    const char* GetCaption() const { return m_caption; }
    const char* GetSubText() const { return m_subText; }

protected:
    int32_t m_id;
    int32_t m_type = kZRButtonMenu;
    int32_t m_layout = 0;  // kind 3: 0 centred 134 right of x, 1 centred 94 right of x
    int32_t m_font = kZRButtonDefaultFont;
    int32_t m_originX = 0, m_originY = 0;  // the position last given to SetPos
    int32_t m_x = 0, m_y = 0;
    int32_t m_w = kZRButtonDefaultSize, m_h = kZRButtonDefaultSize;
    int32_t m_state = kZRButtonDisabled;
    uint8_t m_centred = 0;
    int32_t m_centreOffset = 0;
    int32_t m_fieldId;
    Bmp16* m_image = nullptr;
    Bmp16* m_image2 = nullptr;
    char m_imageName[kZRButtonNameBytes] = {};
    char m_image2Name[kZRButtonNameBytes] = {};
    char* m_caption = nullptr;
    char* m_subText = nullptr;  // kind 3 only

private:
    static int32_t s_nextId;  // 1 at start; every constructed button, copies included, takes one
};

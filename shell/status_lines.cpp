/*
 * Shows short-lived texts over the 3D image: two queues of status lines at fixed heights and a
 * list of texts that rise above creatures. The add functions copy a text in with its font;
 * OnScreenText_Draw ages, draws and removes, and must run once a frame because it counts by
 * gFrameMs. A queue draws its first line alone, then waits out a pause before the next. The queues
 * and the list are arrays packed from index 0, so a removal moves the later entries down.
 */
#include "shell/status_lines.h"

#include <cstdio>
#include <cstring>

#include "creatures/monster_data.h"
#include "objects/gobj.h"
#include "render/gui_text.h"
#include "render/screen.h"
#include "render/view.h"
#include "render/virtual_screen.h"
#include "shell/frame_clock.h"
#include "shell/world_to_screen.h"

StatusQueue gStatusBottom;
StatusQueue gStatusUpper;
FloatText gFloatText[kFloatTexts];
int32_t gFloatTextCount = 0;

namespace {
constexpr int kFontUpper = 27;
constexpr int kFontBottom = 28;
constexpr int kFontAlert = 29;
constexpr int kPartyTextRows = 8;
constexpr int32_t kBottomDuration = 2000;
constexpr int32_t kUpperDuration = 3500;
constexpr int32_t kFadeMs = 500;
constexpr int32_t kBottomPause = 200;
constexpr int32_t kUpperPause = 500;
constexpr int kBottomY = 944;
constexpr int kUpperY = 262;
constexpr int kCentreX = 640;
constexpr float kMaxRise = 200.0f;
constexpr uint32_t kWhite = 0xFFFFFF;

char s_last[kOnScreenTextBytes] = {};

void CopyText(char* dst, const char* text) { std::snprintf(dst, kOnScreenTextBytes, "%s", text ? text : ""); }

StatusLineMsg* Append(StatusQueue& q, const char* text, int font, int32_t duration) {
    if (q.count >= kStatusQueueLines) return nullptr;
    StatusLineMsg& m = q.lines[q.count++];
    CopyText(m.text, text);
    m.font = font;
    m.duration = duration;
    m.elapsed = 0;
    return &m;
}

void DrawCentred(int font, const char* text, int x, int y, int alpha) {
    const uint32_t argb = static_cast<uint32_t>(alpha) << 24 | kWhite;
    GUIText_DrawFaded(font, text, x - GUIText_Width(font, text) / 2, y, argb);
}

void RunQueue(StatusQueue& q, int32_t removalPause, bool hurry, int y) {
    // Nothing is drawn during a pause. It starts when a line is removed: 200 ms for the bottom
    // queue, 500 ms for the upper one.
    if (q.pause > gFrameMs) {
        q.pause -= gFrameMs;
        return;
    }
    q.pause = 0;
    if (q.count <= 0) return;
    StatusLineMsg& m = q.lines[0];
    // With three or more lines in the queue, the bottom line ages twice as fast.
    m.elapsed += hurry && q.count > 2 ? 2 * gFrameMs : gFrameMs;
    if (m.elapsed >= m.duration) {
        --q.count;
        std::memmove(&q.lines[0], &q.lines[1], sizeof(StatusLineMsg) * static_cast<size_t>(q.count));
        q.pause = removalPause;
        return;
    }
    DrawCentred(m.font, m.text, kCentreX, y, StatusLine_Alpha(m.elapsed, m.duration));
}

void RemoveFloatText(int i) {
    --gFloatTextCount;
    std::memmove(&gFloatText[i], &gFloatText[i + 1], sizeof(FloatText) * static_cast<size_t>(gFloatTextCount - i));
}

void RunFloatTexts() {
    int i = 0;
    while (i < gFloatTextCount) {
        FloatText& t = gFloatText[i];
        const MonsterData& m = Monster[t.row];
        if (t.rise > kMaxRise || !m.inUse) {
            RemoveFloatText(i);
            // The index stays put, because the next text has moved into this place.
            continue;
        }
        const int32_t before = t.age;
        t.age += gFrameMs;
        // The speed grows with age: 0.2 times the age in ms, so 200 virtual pixels a second at
        // 1000 ms.
        t.rise += static_cast<float>(before) * 0.2f * gFrameSec;
        float anchor[3] = {m.position[0], m.position[1], m.position[2]};
        if (m.obj) anchor[1] += 1.5f * m.obj->halfHeight;
        int sx, sy;
        if (!WorldToScreenClamped(&gMainView, anchor, &sx, &sy, 1) && gScreenHeight > 0) {
            const int vx = GUI_UnscaleX(sx);
            // Scales to 1024 virtual rows with rounding: row 384 of 768 gives 512.
            const int vy = (sy * 1024 + gScreenHeight / 2) / gScreenHeight;
            DrawCentred(t.font, t.text, vx, vy - static_cast<int>(t.rise), 255);
        }
        ++i;
    }
}
}  // namespace

int StatusLine_Alpha(int32_t elapsed, int32_t duration) {
    // Of a 2000 ms line the first and last 500 ms fade: 250 and 1750 both give 127.
    if (elapsed < kFadeMs) return 255 * elapsed / kFadeMs;
    if (elapsed > duration - kFadeMs) return 255 * (duration - elapsed) / kFadeMs;
    return 255;
}

void OnScreenText_Clear() {
    gStatusBottom = StatusQueue{};
    gStatusUpper = StatusQueue{};
    gFloatTextCount = 0;
}

int StatusText_Add(const char* text) {
    if (!Append(gStatusBottom, text, kFontBottom, kBottomDuration)) return 0;
    CopyText(s_last, text);
    return 1;
}

int StatusText_AddAlert(const char* text) {
    if (!StatusText_Add(text)) return 0;
    // The line just added is the last one, so its font can still be changed here.
    gStatusBottom.lines[gStatusBottom.count - 1].font = kFontAlert;
    return 1;
}

int StatusText_AddLong(const char* text) { return Append(gStatusUpper, text, kFontUpper, kUpperDuration) ? 1 : 0; }

int FloatText_Add(int row, const char* text, int font) {
    if (!Monster_RowInTable(row) || gFloatTextCount >= kFloatTexts) return 0;
    FloatText& t = gFloatText[gFloatTextCount++];
    CopyText(t.text, text);
    // With -1, rows below 8 get the alert font and other creatures the bottom font.
    t.font = font != -1 ? font : row < kPartyTextRows ? kFontAlert : kFontBottom;
    t.row = row;
    t.rise = 0.0f;
    t.age = 0;
    return 1;
}

const char* StatusText_Last() { return s_last; }

void OnScreenText_Draw() {
    RunFloatTexts();
    RunQueue(gStatusBottom, kBottomPause, true, kBottomY);
    RunQueue(gStatusUpper, kUpperPause, false, kUpperY);
}

// The OpenGL 3.3 core backend of the device.
//
// The back buffer is a framebuffer object whose rows are kept top-down, the order the
// game addresses pixels in; textures are uploaded top-down as well, so render targets
// and textures agree without flips, and only the present flips the picture onto the
// window. User-pointer draws are gathered into one stream buffer and drawn as one
// triangle list per run of unchanged state.
#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "platform/gfx/gfx.h"
#include "platform/gfx/gfx_local.h"
#include "platform/gfx/gl_program.h"
#include "platform/sys/sys.h"

namespace plat {
namespace {

// Also the cap on a gathered batch, so Flush can hand a full batch to StreamWrite in one piece. 4u
// << 20 is 4,194,304 bytes.
constexpr size_t kStreamBytes = 4u << 20;  // the user-pointer vertex stream
// OnSurfaceLocked fills a page with this for a writing lock, and the page shader drops texels
// whose alpha byte is not 0. A pixel therefore shows up only if the writer left its top byte 0:
// 0x00FF0000 is copied as red, 0xFF000000 is skipped.
constexpr uint32_t kUntouched = 0xFF000000u;  // back-buffer page pixel nobody wrote

// How one game format is stored and uploaded. alphaOne marks formats with no alpha of their own;
// their textures get a swizzle that makes alpha sample as 1, whatever the unused bits hold.
struct GlFormat {
    GLint internal;
    GLenum format, type;
    bool alphaOne;
};

// The packed _REV types with GL_BGRA read a pixel as one integer with alpha in the top bits, so
// 0xAARRGGBB uploads without reordering. A format not listed is treated as A8R8G8B8.
GlFormat GlFormatOf(Format f, bool renderTarget) {
    switch (f) {
    case FMT_A8R8G8B8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    case FMT_X8R8G8B8:
        // A swizzle changes what sampling returns but not what blending reads from the target. An
        // X8 render target therefore gets storage without alpha, so destination alpha reads as 1
        // there too.
        return {renderTarget ? GL_RGB8 : GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true};
    case FMT_R8G8B8: return {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, true};
    case FMT_R5G6B5: return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true};
    case FMT_X1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true};
    case FMT_A1R5G5B5: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
    case FMT_A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
    // Two signed bytes, normalised to -1..1. The creation code also swizzles blue to 1, so a
    // sample reads (u, v, 1, 1).
    case FMT_V8U8: return {GL_RG8_SNORM, GL_RG, GL_BYTE, true};
    default: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false};
    }
}

// Values outside the listed ones compare as GL_ALWAYS, so an unset or odd state lets pixels
// through.
GLenum GlCompare(uint32_t f) {
    switch (f) {
    case CMP_NEVER: return GL_NEVER;
    case CMP_LESS: return GL_LESS;
    case CMP_EQUAL: return GL_EQUAL;
    case CMP_LESSEQUAL: return GL_LEQUAL;
    case CMP_GREATER: return GL_GREATER;
    case CMP_NOTEQUAL: return GL_NOTEQUAL;
    case CMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// An unlisted factor becomes GL_ONE, for source and destination alike.
GLenum GlBlend(uint32_t b) {
    switch (b) {
    case BLEND_ZERO: return GL_ZERO;
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRCCOLOR: return GL_SRC_COLOR;
    case BLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRCALPHA: return GL_SRC_ALPHA;
    case BLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DESTALPHA: return GL_DST_ALPHA;
    case BLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DESTCOLOR: return GL_DST_COLOR;
    case BLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    default: return GL_ONE;
    }
}

GLenum GlBlendOp(uint32_t op) {
    switch (op) {
    case BLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case BLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case BLENDOP_MIN: return GL_MIN;
    case BLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// The names cross over: the saturating operations are GL's plain INCR and DECR, which clamp at 0
// and 255, while the plain ones are GL's _WRAP forms, where 255 + 1 gives 0.
GLenum GlStencilOp(uint32_t op) {
    switch (op) {
    case STENCILOP_ZERO: return GL_ZERO;
    case STENCILOP_REPLACE: return GL_REPLACE;
    case STENCILOP_INCRSAT: return GL_INCR;
    case STENCILOP_DECRSAT: return GL_DECR;
    case STENCILOP_INVERT: return GL_INVERT;
    case STENCILOP_INCR: return GL_INCR_WRAP;
    case STENCILOP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// Used for draws that keep their topology. Batched user-pointer triangles don't come through here,
// since AppendRange has already turned them into a list.
GLenum GlPrimitive(PrimitiveType t) {
    switch (t) {
    case PT_POINTLIST: return GL_POINTS;
    case PT_LINELIST: return GL_LINES;
    case PT_LINESTRIP: return GL_LINE_STRIP;
    case PT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
    }
}

// The inverse transpose of the upper 3 x 3 of a row-vector matrix, as a GLSL mat3
// (column-major) that turns object normals into view space.
void NormalMatrix(const Matrix4& wv, float out[9]) {
    const float(*m)[4] = wv.m;
    float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0], h = m[2][1],
          i = m[2][2];
    float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (std::fabs(det) < 1e-20f) det = 1e-20f;
    // The adjugate over the determinant, which is the plain inverse. For a matrix that scales x by
    // 2 and leaves y and z, inv[0][0] is 0.5, so a normal's x shrinks where positions stretch,
    // which keeps it perpendicular to the surface.
    float inv[3][3] = {{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det},
                       {(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det},
                       {(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
    // Row vectors: n' = n * M, normals take n * inverse(M)^T. As a column-major GLSL
    // matrix N with n'_col = N * n_col we need N = inverse(M) (rows of inv become the
    // columns of the transposed...), stored column-major: column j = inv[j][*]^T.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) out[col * 3 + row] = inv[row][col];
}

// Draws take effect late: a batch holds only vertices, and the state it is drawn with is read from
// the device when Flush runs. Whatever changes state, textures or the target must therefore flush
// before the change, or triangles already handed in would be drawn with the new values.
// m_stateApplied tells whether GL still matches the device's state.
class GlDevice final : public GfxDevice {
public:
    // The context must already be current, as the body makes GL calls from its first line. The
    // base constructor runs first, and BuildBackBuffer at the end reads the size of its
    // backBuffer.
    GlDevice(SDL_Window* window, SDL_GLContext context, const Caps& c, const PresentParams& p)
        : GfxDevice(c, p), m_window(window), m_windowHandle(p.deviceWindow), m_context(context) {
        glGenVertexArrays(1, &m_vao);
        // A core profile draws nothing without a vertex array object. This one object serves every
        // draw, and it also holds the index buffer binding, so code that binds an index buffer
        // makes sure it is bound first.
        glBindVertexArray(m_vao);
        glGenBuffers(1, &m_stream);
        glBindBuffer(GL_ARRAY_BUFFER, m_stream);
        glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
        glGenBuffers(1, &m_streamIndex);
        glGenSamplers(kGfxStages, m_samplers);
        // A stage with no texture samples opaque white.
        glGenTextures(1, &m_white);
        // One texel is a complete mip chain, so this texture stays valid under whatever mip filter
        // the stage's sampler asks for.
        glBindTexture(GL_TEXTURE_2D, m_white);
        uint32_t white = 0xFFFFFFFFu;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenTextures(1, &m_pageTex);
        // Without the extension, or on a renderer judged too slow for it, ApplyState leaves the
        // anisotropy setting of the samplers alone and anisotropic filtering falls back to linear.
        m_anisoExt = (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) &&
                     !Gl_AnisotropyTooSlow(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        // With the default alignment of 4, GL would round row lengths up. With 1 it adds no
        // padding, so the row length settings alone decide the step from row to row.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Flat shading then takes its colour from a primitive's first vertex. GL's default is the
        // last one.
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        glEnable(GL_PROGRAM_POINT_SIZE);
        BuildBackBuffer();
    }

    // A batch still pending is dropped, not drawn. The context goes last because the delete calls
    // need it; the window itself is not destroyed here.
    ~GlDevice() override {
        Window_SetPictureSize(m_windowHandle, 0, 0);
        // Another context may be current by now, and GL deletes names in whichever context is
        // current.
        SDL_GL_MakeCurrent(m_window, m_context);
        for (auto& [key, prog] : m_programs) glDeleteProgram(prog.program);
        for (auto& [tex, fbo] : m_targetFbos) glDeleteFramebuffers(1, &fbo);
        glDeleteProgram(m_pageProgram);
        glDeleteProgram(m_cursorProgram);
        glDeleteTextures(1, &m_white);
        glDeleteTextures(1, &m_pageTex);
        glDeleteTextures(1, &m_cursorTex);
        glDeleteSamplers(kGfxStages, m_samplers);
        glDeleteBuffers(1, &m_stream);
        glDeleteBuffers(1, &m_streamIndex);
        glDeleteVertexArrays(1, &m_vao);
        DeleteBackBuffer();
        SDL_GL_DeleteContext(m_context);
    }

    // ------------------------------------------------------------ frame

    Result Present(const Rect*, const Rect*) override {
        // Triangles still in the batch belong to the frame being presented, so they are drawn even
        // when the device turns out to be lost.
        Flush();
        if (lost) return GFXERR_DEVICELOST;
        if (Gfx_TakeInjectedLoss()) {
            lost = true;
            return GFXERR_DEVICELOST;
        }
        // The frame is complete now and the back buffer still holds it. On the lost paths above
        // the request stays queued for a later Present.
        if (!m_pendingSnap.empty()) {
            WriteSnap(m_pendingSnap);
            m_pendingSnap.clear();
        }
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(m_window, &dw, &dh);
        int w = backBuffer->width(), h = backBuffer->height();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (m_drawing && m_offscreen) {
            // No one sees the window of the offscreen driver: the frame is finished in the back
            // buffer, where snaps and read-backs take it from.
            glFinish();
        } else if (m_drawing) {
            // The destination's top and bottom are swapped to turn the top-down rows into the
            // window's bottom-up ones: with dh = 480, row 0 of the picture lands on window row
            // 479. Filtering is needed only when the sizes differ.
            glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, dw == w && dh == h ? GL_NEAREST : GL_LINEAR);
            if (cursorShown && cursorImage) DrawCursor(dw, dh);
            SDL_GL_SwapWindow(m_window);
        }
        m_boundFbo = ~0u;
        // From here until the next draw or clear the back buffer still equals the presented frame,
        // so RequestSnap may write at once.
        m_drawnSincePresent = false;
        ++m_stats.presents;
        return GFX_OK;
    }

    Result Reset(const PresentParams& p) override {
        // The batch has to be drawn while the old state and the old back buffer are still in
        // place.
        Flush();
        Result r = GfxDevice::Reset(p);
        if (r == GFX_OK) {
            // The old objects go first, since BuildBackBuffer overwrites their names. The size is
            // read after the base class has accepted the new parameters; if it refuses them, the
            // old back buffer stays.
            DeleteBackBuffer();
            BuildBackBuffer();
        }
        return r;
    }

    // Clears the viewport when count is 0, otherwise the part of each rectangle inside the
    // viewport. It changes the write masks and the clear values, so the next draw has to set up
    // its state again.
    Result Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) override {
        if (count && !rects) return GFXERR_INVALIDCALL;
        // Pending triangles were handed in before this clear and must lie beneath it. The flush
        // also makes the device forget the last known clear before SkipKnownClear looks at it.
        Flush();
        flags = SkipKnownClear(count, flags, color, z, stencil);
        // Set even when the clear is about to be skipped: a new frame has begun, and a snap asked
        // for now should wait for it to be presented.
        m_drawnSincePresent = true;
        if (!(flags & (CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL))) return GFX_OK;
        BindTarget();
        GLbitfield mask = 0;
        if (flags & CLEAR_TARGET) {
            mask |= GL_COLOR_BUFFER_BIT;
            // GL clears obey the write masks. A draw that had switched off some colour channels,
            // depth writes or stencil bits would otherwise leave those parts uncleared, so each
            // buffer's mask is opened before its clear.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // The colour is 0xAARRGGBB: 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128 /
            // 255, about 0.5.
            glClearColor(((color >> 16) & 255) / 255.0f, ((color >> 8) & 255) / 255.0f, (color & 255) / 255.0f,
                         (color >> 24) / 255.0f);
        }
        if (flags & CLEAR_ZBUFFER) {
            mask |= GL_DEPTH_BUFFER_BIT;
            glDepthMask(GL_TRUE);
            glClearDepth(z);
        }
        if (flags & CLEAR_STENCIL) {
            mask |= GL_STENCIL_BUFFER_BIT;
            glStencilMask(0xFF);
            glClearStencil(static_cast<GLint>(stencil));
        }
        // Clears keep to the viewport, as the original interface does.
        glEnable(GL_SCISSOR_TEST);
        if (count == 0) {
            glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
            glClear(mask);
        }
        for (uint32_t i = 0; i < count; ++i) {
            const Rect& r = rects[i];
            // With a viewport starting at x = 50, a rectangle from 10 to 100 is cut to 50..100, a
            // scissor of width 50. No vertical flip is needed, since rows are kept top-down.
            int l = std::max(r.left, viewport.x), t = std::max(r.top, viewport.y);
            int rr = std::min(r.right, viewport.x + viewport.width), b = std::min(r.bottom, viewport.y + viewport.height);
            // Nothing is left inside the viewport. A negative width or height would also be a GL
            // error in glScissor.
            if (rr <= l || b <= t) continue;
            glScissor(l, t, rr - l, b - t);
            glClear(mask);
        }
        // The draw paths never set the scissor, so leaving it on would clip whatever is drawn
        // next.
        glDisable(GL_SCISSOR_TEST);
        m_stateApplied = false;
        return GFX_OK;
    }

    // Returns the back buffer as 0xAARRGGBB pixels, tightly packed and top row first, because GL's
    // row 0 is the picture's top here. The device cursor is not in it; WriteSnap adds that itself.
    bool ReadPresentedFrame(std::vector<uint32_t>* pixels, int* w, int* h) override {
        Flush();
        *w = backBuffer->width();
        *h = backBuffer->height();
        pixels->assign(static_cast<size_t>(*w) * static_cast<size_t>(*h), 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, *w, *h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels->data());
        for (uint32_t& p : *pixels) p |= 0xFF000000u;
        return true;
    }

    void SetDrawing(bool on) override {
        if (on == m_drawing) return;
        // Triangles gathered so far belong to the old setting and must be drawn, or discarded,
        // under it.
        Flush();
        GfxDevice::SetDrawing(on);
        if (on) glDisable(GL_RASTERIZER_DISCARD);
        else glEnable(GL_RASTERIZER_DISCARD);
    }

    void RequestSnap(const std::string& path) override {
        // If something was drawn since the last Present, the snap waits for the next one so that
        // it shows a finished frame. Otherwise the back buffer still holds the presented frame and
        // is written now. A second request before that Present replaces the first path.
        if (m_drawnSincePresent) m_pendingSnap = path;
        else WriteSnap(path);
    }

    // ------------------------------------------------------------ resources

    void OnTextureCreated(GfxTexture* t) override {
        GLuint name = 0;
        glGenTextures(1, &name);
        t->glName = name;
        GlFormat f = GlFormatOf(t->format(), t->renderTarget());
        if (t->isArray()) {
            glBindTexture(GL_TEXTURE_2D_ARRAY, name);
            // Arrays get their storage at once and have a single mip level. The deferred path
            // below is for 2D textures.
            glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, f.internal, t->width(), t->height(), t->layerCount(), 0, f.format,
                         f.type, nullptr);
            for (int i = 0; i < t->layerCount(); ++i) t->layerSurface(i)->glName = name;
            glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
            if (f.alphaOne) glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            if (t->format() == FMT_V8U8) glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_SWIZZLE_B, GL_ONE);
            m_stateApplied = false;
            return;
        }
        for (int i = 0; i < t->levelCount(); ++i) t->levelSurface(i)->glName = name;
        m_stateApplied = false;
        // A texture's storage is made when it is first written, drawn into or sampled: the
        // screen-sized render targets made at start-up cost nothing until the world is drawn,
        // and a picture uploaded whole is stored once, with its pixels, not cleared first.
        m_storageLater.insert(name);
    }

    // Makes the storage of every level; `level0` (or null) gives the first level's pixels,
    // laid out as the unpack settings say.
    void BuildStorage(GfxTexture* t, const void* level0 = nullptr) {
        GlFormat f = GlFormatOf(t->format(), t->renderTarget());
        glBindTexture(GL_TEXTURE_2D, t->glName);
        for (int i = 0; i < t->levelCount(); ++i) {
            GfxSurface* s = t->levelSurface(i);
            glTexImage2D(GL_TEXTURE_2D, i, f.internal, s->width(), s->height(), 0, f.format, f.type,
                         i == 0 ? level0 : nullptr);
        }
        // GL expects mip levels down to 1 x 1 unless told otherwise. A texture of 3 levels sets 2
        // here; without it, a mip filter would find the texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t->levelCount() - 1);
        if (f.alphaOne) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        if (t->format() == FMT_V8U8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
        m_stateApplied = false;
    }

    // Before a 2D texture is used: its storage, where that was left for later.
    void EnsureStorage(GfxTexture* t) {
        // Erasing from the set is both the test and the mark, so storage is built at most once per
        // texture. A null texture or an array is left alone.
        if (t && !t->isArray() && m_storageLater.erase(t->glName)) BuildStorage(t);
    }

    void OnBufferCreated(GfxBuffer* b) override {
        GLuint name = 0;
        glGenBuffers(1, &name);
        b->glName = name;
        GLenum target = GL_ARRAY_BUFFER;
        // The index buffer binding belongs to the bound vertex array object, so m_vao is bound
        // before the buffer is.
        glBindVertexArray(m_vao);
        if (b->isIndex()) target = GL_ELEMENT_ARRAY_BUFFER;
        glBindBuffer(target, name);
        glBufferData(target, b->length(), b->data(), (b->usage() & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        m_stateApplied = false;
    }

    void OnBufferUnlocked(GfxBuffer* b) override {
        // Uploaded when next drawn; a pending batch never reads buffers.
        (void)b;
    }

    // The flush comes first because the pending batch may still sample this texture. Afterwards
    // the entries kept under its name are removed along with it.
    void OnResourceDestroyed(GfxResource* r) override {
        Flush();
        if (auto* t = dynamic_cast<GfxTexture*>(r)) {
            auto it = m_targetFbos.find(t->glName);
            // GL may hand the same texture name out again. A framebuffer left in the map would
            // then be found for the new texture while still attached to the old one.
            if (it != m_targetFbos.end()) {
                glDeleteFramebuffers(1, &it->second);
                m_targetFbos.erase(it);
            }
            GLuint name = t->glName;
            m_storageLater.erase(name);
            glDeleteTextures(1, &name);
        } else if (auto* b = dynamic_cast<GfxBuffer*>(r)) {
            GLuint name = b->glName;
            glDeleteBuffers(1, &name);
        }
        m_stateApplied = false;
    }

    // Fills the locked part of the back buffer's memory before the caller sees it: with the real
    // picture for a read-only lock, with the untouched marker for a writing one. Other kinds of
    // surface need nothing here. Pending triangles are drawn first so that a read sees them.
    void OnSurfaceLocked(GfxSurface* s) override {
        if (s->kind() != GfxSurface::BackBuffer) return;
        Flush();
        const Rect& r = s->lockedRect;
        int rw = r.right - r.left, rh = r.bottom - r.top;
        // Address of the first locked pixel, at 4 bytes each. With a pitch of 2560, top 10 and
        // left 5 this is 10 * 2560 + 5 * 4 = 25,620 bytes into the surface.
        uint8_t* base = s->bits() + static_cast<size_t>(r.top) * static_cast<size_t>(s->pitch()) + static_cast<size_t>(r.left) * 4;
        if (s->lockFlags & LOCK_READONLY) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo);
            // Rows land a full surface pitch apart although only rw pixels of each are written, so
            // memory outside the locked rectangle keeps its contents.
            glPixelStorei(GL_PACK_ROW_LENGTH, s->pitch() / 4);
            glReadPixels(r.left, r.top, rw, rh, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, base);
            glPixelStorei(GL_PACK_ROW_LENGTH, 0);
            for (int y = 0; y < rh; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(s->pitch()));
                // Forces the top byte to 255, which the page shader reads as untouched. Unlocking
                // after a read therefore copies nothing back over the picture.
                for (int x = 0; x < rw; ++x) row[x] |= 0xFF000000u;
            }
        } else {
            for (int y = 0; y < rh; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(s->pitch()));
                // The caller does not get the old pixels on a writing lock; it starts from
                // markers, and DrawBackBufferPage later lays just the changed pixels over the
                // picture.
                std::fill(row, row + rw, kUntouched);
            }
        }
    }

    // Sends the locked rectangle to GL: back-buffer pages are drawn as a quad, texture levels and
    // array layers are uploaded. A surface that has no GL name yet is skipped.
    void OnSurfaceUnlocked(GfxSurface* s) override {
        if (s->kind() == GfxSurface::BackBuffer) {
            DrawBackBufferPage(s);
            return;
        }
        if (s->kind() != GfxSurface::TextureLevel || !s->glName) return;
        // The batch may sample this texture and must see its old contents, so it is drawn before
        // the upload.
        Flush();
        const Rect& r = s->lockedRect;
        GlFormat f = GlFormatOf(s->format(), s->texture()->renderTarget());
        int bpp = Gfx_FormatBytes(s->format());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, s->pitch() / bpp);
        const uint8_t* base = s->bits() + static_cast<size_t>(r.top) * static_cast<size_t>(s->pitch()) + static_cast<size_t>(r.left * bpp);
        GfxTexture* t = s->texture();
        const bool whole = r.left == 0 && r.top == 0 && r.right == s->width() && r.bottom == s->height();
        // A texture with one level, written in full and still without storage, gets storage and
        // pixels in a single call. The erase stands last in the chain so that the name leaves the
        // set only when the other conditions hold; otherwise EnsureStorage below would find
        // nothing to do and the partial upload would have no storage to go into.
        if (!t->isArray() && t->levelCount() == 1 && whole && m_storageLater.erase(s->glName)) {
            BuildStorage(t, base);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            return;
        }
        // The row length set above does no harm here: BuildStorage passes no pixels on this path,
        // so GL reads none.
        EnsureStorage(t);
        if (t->isArray()) {
            glBindTexture(GL_TEXTURE_2D_ARRAY, s->glName);
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, r.left, r.top, s->layer(), r.right - r.left, r.bottom - r.top, 1,
                            f.format, f.type, base);
        } else {
            glBindTexture(GL_TEXTURE_2D, s->glName);
            glTexSubImage2D(GL_TEXTURE_2D, s->level(), r.left, r.top, r.right - r.left, r.bottom - r.top, f.format,
                            f.type, base);
        }
        // Row length is global GL state. Code such as the upload in OnBufferCreated ignores it,
        // but a later texture upload that doesn't set it would step through its rows wrongly.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        m_stateApplied = false;
    }

protected:
    bool ShaderTextCompiles(bool pixel, const std::string& source) override {
        Flush();
        bool ok = Gl_ShaderTextCompiles(pixel, source);
        m_stateApplied = false;
        return ok;
    }

    // Must run before the device's state takes its new value, because the flush reads the current
    // state. This is what lets a batch span many draws without storing any state of its own.
    void BeforeStateChange() override {
        Flush();
        m_stateApplied = false;
    }

    void OnRenderTargetChanged() override {
        Flush();
        m_stateApplied = false;
    }

    void DoDraw(PrimitiveType type, uint32_t count, const uint8_t* vertices, uint32_t stride, uint32_t vertexCount,
                const void* indices, Format indexFormat, GfxBuffer* vb, GfxBuffer* ib, int32_t baseVertex,
                uint32_t firstVertex, uint32_t startIndex) override {
        m_drawnSincePresent = true;
        // No vertex buffer means the vertices are the caller's own memory. They are copied before
        // this returns, so the caller may reuse that memory at once. Triangles go into the batch;
        // points and lines are drawn right away, after the batch, to keep the order.
        if (!vb) {
            bool triangles = type == PT_TRIANGLELIST || type == PT_TRIANGLESTRIP || type == PT_TRIANGLEFAN;
            if (!triangles) {
                Flush();
                DrawImmediate(type, count, vertices, stride, vertexCount, indices, indexFormat);
                return;
            }
            AppendTriangles(type, count, vertices, stride, indices, indexFormat);
            return;
        }
        // Buffer draws are not batched. Flushing first keeps them behind the triangles handed in
        // earlier.
        Flush();
        ForgetClear();
        if (!ApplyState(stride)) return;
        UploadDirty(vb);
        // UploadDirty binds the buffer only when it has something to send, so the binding is made
        // here in either case. SetAttribs records whichever array buffer is bound at that moment.
        glBindBuffer(GL_ARRAY_BUFFER, vb->glName);
        SetAttribs(m_layout, stride, streamOffset);
        uint32_t n = static_cast<uint32_t>(Gfx_PrimitiveVertexCount(type, static_cast<int>(count)));
        if (ib) {
            UploadDirty(ib);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->glName);
            uint32_t isz = indexFormat == FMT_INDEX32 ? 4 : 2;
            // The start is passed as a byte offset into the index buffer: startIndex 6 with 16-bit
            // indices is 12. GL adds baseVertex to each index after reading it.
            glDrawElementsBaseVertex(GlPrimitive(type), static_cast<GLsizei>(n),
                                     isz == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * isz), baseVertex);
        } else {
            glDrawArrays(GlPrimitive(type), static_cast<GLint>(firstVertex), static_cast<GLsizei>(n));
        }
        ++m_stats.backendDraws;
    }

private:
    // ------------------------------------------------------------ batching

    void AppendTriangles(PrimitiveType type, uint32_t count, const uint8_t* v, uint32_t stride, const void* indices,
                         Format indexFormat) {
        // Size once expanded to a list, at three whole vertices per triangle with no sharing.
        size_t bytes = static_cast<size_t>(count) * 3 * stride;
        if (bytes > kStreamBytes) {
            // Too large for the stream in one go: split into runs of triangles.
            uint32_t per = static_cast<uint32_t>(kStreamBytes / (3 * stride));
            for (uint32_t first = 0; first < count; first += per) {
                uint32_t n = std::min(per, count - first);
                AppendRange(type, first, n, v, stride, indices, indexFormat);
            }
            return;
        }
        AppendRange(type, 0, count, v, stride, indices, indexFormat);
    }

    // Expands triangles first .. first + count - 1 of the primitive into m_batch as a plain list.
    // Because strips, fans and indexed draws all end up as lists, draws of different kinds can
    // share one GL call. The count must fit the stream by itself, which AppendTriangles sees to.
    void AppendRange(PrimitiveType type, uint32_t first, uint32_t count, const uint8_t* v, uint32_t stride,
                     const void* indices, Format indexFormat) {
        // One batch has one stride and never outgrows the stream buffer. The new stride is stored
        // only after this call, since Flush lays out the old vertices by the old stride.
        if (m_batchStride != stride || m_batch.size() + static_cast<size_t>(count) * 3 * stride > kStreamBytes) Flush();
        m_batchStride = stride;
        auto index = [&](uint32_t i) -> uint32_t {
            if (!indices) return i;
            return indexFormat == FMT_INDEX32 ? static_cast<const uint32_t*>(indices)[i]
                                              : static_cast<const uint16_t*>(indices)[i];
        };
        auto put = [&](uint32_t i) {
            // Indices are resolved here on the CPU, so the list that reaches GL needs no index
            // buffer. Any index format other than FMT_INDEX32 is read as 16-bit.
            const uint8_t* src = v + static_cast<size_t>(index(i)) * stride;
            m_batch.insert(m_batch.end(), src, src + stride);
        };
        for (uint32_t t = first; t < first + count; ++t) {
            switch (type) {
            case PT_TRIANGLESTRIP:
                // Each second triangle of a strip winds the other way, so its first two vertices
                // are swapped to keep one facing for culling: triangle 0 is 0, 1, 2 and triangle 1
                // is 2, 1, 3. The parity comes from the position in the whole strip, so a run that
                // starts at an odd triangle still comes out right.
                if (t & 1) { put(t + 1); put(t); put(t + 2); }
                else { put(t); put(t + 1); put(t + 2); }
                break;
            // Every triangle of a fan shares vertex 0; triangle 2 is 0, 3, 4.
            case PT_TRIANGLEFAN: put(0); put(t + 1); put(t + 2); break;
            default: put(t * 3); put(t * 3 + 1); put(t * 3 + 2); break;
            }
        }
        m_batchVerts += count * 3;
    }

    // Draws the gathered triangles with the device's present state and empties the batch. With an
    // empty batch it does nothing and leaves GL untouched, so it is cheap to call before anything
    // that needs the picture or the state to be settled.
    void Flush() {
        if (m_batchVerts == 0) return;
        ForgetClear();
        uint32_t stride = m_batchStride;
        uint32_t verts = m_batchVerts;
        m_batchVerts = 0;
        // If no program could be built for this state the triangles are dropped, and the batch is
        // emptied all the same.
        if (ApplyState(stride)) {
            uint32_t at = StreamWrite(m_batch.data(), m_batch.size());
            SetAttribs(m_layout, stride, at);
            // Starts at vertex 0 because the attribute pointers already include the batch's offset
            // in the stream.
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts));
            ++m_stats.backendDraws;
        }
        m_batch.clear();
    }

    // Draws points and lines from caller memory without batching. The caller has flushed already.
    // ApplyState comes before the index buffer is bound, since it binds the vertex array object
    // that records that binding.
    void DrawImmediate(PrimitiveType type, uint32_t count, const uint8_t* v, uint32_t stride, uint32_t vertexCount,
                       const void* indices, Format indexFormat) {
        ForgetClear();
        if (!ApplyState(stride)) return;
        size_t bytes = static_cast<size_t>(vertexCount) * stride;
        if (bytes > kStreamBytes) return;
        uint32_t at = StreamWrite(v, bytes);
        SetAttribs(m_layout, stride, at);
        uint32_t n = static_cast<uint32_t>(Gfx_PrimitiveVertexCount(type, static_cast<int>(count)));
        if (indices) {
            uint32_t isz = indexFormat == FMT_INDEX32 ? 4 : 2;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamIndex);
            // New storage for each draw, so indices an earlier draw may still be reading are not
            // overwritten.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(n) * isz, indices, GL_STREAM_DRAW);
            glDrawElements(GlPrimitive(type), static_cast<GLsizei>(n), isz == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        } else {
            glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(n));
        }
        ++m_stats.backendDraws;
    }

    // Appends bytes to the stream buffer and returns their offset; a full buffer is
    // orphaned and refilled from the start, so data in flight is never overwritten.
    uint32_t StreamWrite(const void* data, size_t bytes) {
        glBindBuffer(GL_ARRAY_BUFFER, m_stream);
        // Rounds up to a multiple of 256: 1000 becomes 1024, and 1024 stays.
        size_t at = (m_streamAt + 255) & ~static_cast<size_t>(255);
        // At 4,194,048 a write of 512 bytes would pass the end, so the buffer gets fresh storage
        // and the write goes to offset 0. Callers keep bytes within kStreamBytes, without which
        // even an empty buffer would be too small. The stream is left bound for the SetAttribs
        // that follows.
        if (at + bytes > kStreamBytes) {
            glBufferData(GL_ARRAY_BUFFER, kStreamBytes, nullptr, GL_STREAM_DRAW);
            at = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(bytes), data);
        m_streamAt = at + bytes;
        return static_cast<uint32_t>(at);
    }

    // Sends the bytes changed since the last upload, the range dirtyFrom to dirtyTo, and then
    // empties the range. Doing it at draw time means several locks between two draws cost one
    // upload. For an index buffer the bind goes into the current vertex array object.
    void UploadDirty(GfxBuffer* b) {
        if (b->dirtyTo <= b->dirtyFrom) return;
        GLenum target = b->isIndex() ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        glBindBuffer(target, b->glName);
        glBufferSubData(target, b->dirtyFrom, b->dirtyTo - b->dirtyFrom, b->data() + b->dirtyFrom);
        b->dirtyFrom = b->dirtyTo = 0;
    }

    // ------------------------------------------------------------ state

    void SetAttribs(const VertexLayout& l, uint32_t stride, uint32_t offset) {
        auto ptr = [&](int off) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + static_cast<uint32_t>(off))); };
        glEnableVertexAttribArray(ATTR_POS);
        glVertexAttribPointer(ATTR_POS, l.posSize, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), ptr(l.posOffset));
        auto opt = [&](GLuint attr, int off, GLint size, GLenum type, GLboolean norm) {
            // A negative offset means the layout lacks this attribute. Left enabled, it would go
            // on reading from where an earlier draw pointed it.
            if (off < 0) {
                glDisableVertexAttribArray(attr);
                return;
            }
            glEnableVertexAttribArray(attr);
            glVertexAttribPointer(attr, size, type, norm, static_cast<GLsizei>(stride), ptr(off));
        };
        opt(ATTR_NORMAL, l.normalOffset, 3, GL_FLOAT, GL_FALSE);
        // Colours are 0xAARRGGBB integers, which lie in memory as blue, green, red, alpha. GL_BGRA
        // as the size puts them in order, and GL accepts it only with normalised values.
        opt(ATTR_DIFFUSE, l.diffuseOffset, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        opt(ATTR_SPECULAR, l.specularOffset, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE);
        opt(ATTR_TEX0, l.texOffset[0], 2, GL_FLOAT, GL_FALSE);
        opt(ATTR_TEX1, l.texOffset[1], 2, GL_FLOAT, GL_FALSE);
        opt(ATTR_LAYER, l.tex0LayerOffset, 1, GL_FLOAT, GL_FALSE);
    }

    // Binds the framebuffer for the current render target, or the back buffer when none is set,
    // and skips the GL call when it is bound already.
    void BindTarget() {
        GLuint fbo = m_fbo;
        if (renderTarget) fbo = TargetFbo(renderTarget);
        if (fbo != m_boundFbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            m_boundFbo = fbo;
        }
    }

    // Makes the framebuffer for a render-target texture on first use and finds it by texture name
    // afterwards. A new one is left bound and noted in m_boundFbo, so BindTarget need not bind it
    // again.
    GLuint TargetFbo(GfxSurface* s) {
        GfxTexture* t = s->texture();
        auto it = m_targetFbos.find(t->glName);
        if (it != m_targetFbos.end()) return it->second;
        // A texture without storage can't be drawn into; the framebuffer would be incomplete.
        EnsureStorage(t);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->glName, s->level());
        // A target the size of the back buffer shares its depth and stencil, so their contents
        // carry over between the two. Other sizes get no depth attachment, and GL then lets every
        // depth and stencil test pass. Because m_depth is attached here, DeleteBackBuffer has to
        // drop these framebuffers too.
        if (s->width() == backBuffer->width() && s->height() == backBuffer->height())
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        m_targetFbos[t->glName] = fbo;
        m_boundFbo = fbo;
        return fbo;
    }

    // Finds the program for a key, building it the first time. The returned pointer stays good
    // while others are added, since unordered_map does not move its elements and nothing erases
    // them during the device's life.
    GlProgram* ProgramFor(const GlProgramKey& key) {
        std::string bytes = key.Bytes();
        auto it = m_programs.find(bytes);
        // A failed build is kept with program 0, so a combination that doesn't compile costs one
        // attempt and not one per draw.
        if (it != m_programs.end()) return it->second.program ? &it->second : nullptr;
        const std::string* vs = vertexShader ? &vertexShader->source() : nullptr;
        const std::string* ps = pixelShader ? &pixelShader->source() : nullptr;
        GlProgram p;
        p.program = Gl_BuildProgram(Gl_VertexSource(key, vs), Gl_FragmentSource(key, ps));
        if (p.program) {
            // Uniforms the compiled program doesn't use come back as -1, and GL ignores writes to
            // -1. That is why ApplyState can set most of them without asking.
            auto loc = [&](const char* n) { return glGetUniformLocation(p.program, n); };
            p.uViewport = loc("u_viewport");
            p.uTFactor = loc("u_tfactor");
            p.uAlphaRef = loc("u_alphaRef");
            p.uFogColor = loc("u_fogColor");
            p.uFogRange = loc("u_fogRange");
            p.uWorld = loc("u_world");
            p.uView = loc("u_view");
            p.uProj = loc("u_proj");
            p.uNormalMat = loc("u_normalMat");
            p.uMatDiffuse = loc("u_matDiffuse");
            p.uMatAmbient = loc("u_matAmbient");
            p.uMatSpecular = loc("u_matSpecular");
            p.uMatEmissive = loc("u_matEmissive");
            p.uMatPower = loc("u_matPower");
            p.uAmbient = loc("u_ambient");
            p.uLightPos = loc("u_lightPos");
            p.uLightDiffuse = loc("u_lightDiffuse");
            p.uLightAmbient = loc("u_lightAmbient");
            p.uLightSpecular = loc("u_lightSpecular");
            p.uLightAtten = loc("u_lightAtten");
            p.uBump = loc("u_bump");
            p.uBumpLum = loc("u_bumpLum");
            p.uVsConst = -1;
            p.uPsConst = -1;
            if (vs) p.uVsConst = loc("vx_vc");
            if (ps) p.uPsConst = loc("vx_pc");
            // glUniform1i works on the program in use. The sampler units are part of the program,
            // so setting them once here is enough.
            glUseProgram(p.program);
            const char* samplers[kGfxStages] = {"s0", "s1", "s2"};
            for (int s = 0; s < kGfxStages; ++s) {
                p.uSampler[s] = loc(samplers[s]);
                if (p.uSampler[s] >= 0) glUniform1i(p.uSampler[s], s);
            }
        }
        auto [pos, ok] = m_programs.emplace(bytes, p);
        return pos->second.program ? &pos->second : nullptr;
    }

    // Gathers whatever the program's source depends on. Values that travel as uniforms, such as
    // colours and matrices, stay out, so changing them never builds a new program.
    GlProgramKey MakeKey(const VertexLayout& l) const {
        GlProgramKey k;
        k.pretransformed = l.pretransformed;
        k.hasNormal = l.normalOffset >= 0;
        k.hasDiffuse = l.diffuseOffset >= 0;
        k.hasSpecular = l.specularOffset >= 0;
        k.texSets = static_cast<uint8_t>(l.texSets);
        k.hasLayer = l.texSets > 0 && l.tex0LayerOffset >= 0;
        k.arrayStage0 = textures[0] && textures[0]->isArray() && !pixelShader;
        k.specularEnable = rs[RS_SPECULARENABLE] != 0;
        k.flat = rs[RS_SHADEMODE] == SHADE_FLAT;
        k.colorVertex = rs[RS_COLORVERTEX] != 0 && rs[RS_DIFFUSEMATERIALSOURCE] == MCS_COLOR1;
        if (!l.pretransformed && rs[RS_LIGHTING]) {
            k.lighting = 1;
            // Lights that are on are packed into at most three slots in index order: with lights 1
            // and 4 on, slot 0 is light 1 and slot 1 is light 4. ApplyState fills the uniforms by
            // the same rule, and the two loops must stay in step or a slot would get another
            // light's type.
            for (int i = 0; i < kGfxMaxLights && k.lightCount < 3; ++i)
                if (lightOn[i]) k.lightDirectional[k.lightCount++] = lights[i].type == LIGHT_DIRECTIONAL;
        }
        if (rs[RS_FOGENABLE]) {
            // Pretransformed vertices use mode 1. Others need linear vertex fog, with mode 3 for
            // range fog and 2 without.
            if (l.pretransformed) k.fogMode = 1;
            else if (rs[RS_FOGVERTEXMODE] == FOG_LINEAR) k.fogMode = rs[RS_RANGEFOGENABLE] ? 3 : 2;
        }
        if (rs[RS_ALPHATESTENABLE]) {
            k.alphaTest = 1;
            // Stored only when the test is on, so states that differ just in an unused comparison
            // share a program.
            k.alphaFunc = static_cast<uint8_t>(rs[RS_ALPHAFUNC]);
        }
        for (int s = 0; s < kGfxStages; ++s) {
            k.colorOp[s] = static_cast<uint8_t>(tss[s][TSS_COLOROP]);
            k.colorArg1[s] = static_cast<uint8_t>(tss[s][TSS_COLORARG1]);
            k.colorArg2[s] = static_cast<uint8_t>(tss[s][TSS_COLORARG2]);
            k.alphaOp[s] = static_cast<uint8_t>(tss[s][TSS_ALPHAOP]);
            k.alphaArg1[s] = static_cast<uint8_t>(tss[s][TSS_ALPHAARG1]);
            k.alphaArg2[s] = static_cast<uint8_t>(tss[s][TSS_ALPHAARG2]);
            k.texCoordIndex[s] = static_cast<uint8_t>(tss[s][TSS_TEXCOORDINDEX] & 1);
        }
        k.vertexShader = vertexShader ? vertexShader->id() : 0;
        k.pixelShader = pixelShader ? pixelShader->id() : 0;
        return k;
    }

    static void Color4(GLint loc, uint32_t argb) {
        glUniform4f(loc, ((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f,
                    (argb >> 24) / 255.0f);
    }

    // Brings GL in line with the device's state and picks the program; false means there is none
    // and the draw must be skipped. The full pass runs only when m_stateApplied is clear. It
    // leaves m_vao bound and unit 0 active, which the draw and upload code rely on.
    bool ApplyState(uint32_t stride) {
        // Done on every call, even when the state still stands, because a declaration's layout is
        // worked out with the stride and SetAttribs needs it for this draw.
        m_layout = decl ? Gfx_LayoutOfDecl(decl->elements(), stride) : Gfx_LayoutOfFvf(fvf);
        if (m_stateApplied) {
            glBindVertexArray(m_vao);
            // The last full pass may have found no program; that answer holds until the state
            // changes.
            return m_program != nullptr;
        }
        glBindVertexArray(m_vao);
        BindTarget();
        glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
        glDepthRange(viewport.minZ, viewport.maxZ);
        // Depth.
        if (rs[RS_ZENABLE]) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GlCompare(rs[RS_ZFUNC]));
            glDepthMask(rs[RS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        } else {
            // Switching the test off in GL also stops depth writes, whatever the depth mask says.
            glDisable(GL_DEPTH_TEST);
        }
        // Stencil: the plain states serve the faces that are clockwise on screen, which
        // are GL's front faces here; the CCW states serve the others in two-sided mode.
        if (rs[RS_STENCILENABLE]) {
            glEnable(GL_STENCIL_TEST);
            GLint ref = static_cast<GLint>(rs[RS_STENCILREF] & 0xFF);
            GLuint mask = rs[RS_STENCILMASK] & 0xFF;
            glStencilMask(rs[RS_STENCILWRITEMASK] & 0xFF);
            bool two = rs[RS_TWOSIDEDSTENCILMODE] != 0;
            glStencilFuncSeparate(GL_FRONT, GlCompare(rs[RS_STENCILFUNC]), ref, mask);
            glStencilOpSeparate(GL_FRONT, GlStencilOp(rs[RS_STENCILFAIL]), GlStencilOp(rs[RS_STENCILZFAIL]),
                                GlStencilOp(rs[RS_STENCILPASS]));
            // Without two-sided mode the other faces take the plain states too, so facing makes no
            // difference. Reference and masks are shared by both sides in either mode.
            RenderState f = two ? RS_CCW_STENCILFUNC : RS_STENCILFUNC;
            RenderState sf = two ? RS_CCW_STENCILFAIL : RS_STENCILFAIL;
            RenderState zf = two ? RS_CCW_STENCILZFAIL : RS_STENCILZFAIL;
            RenderState sp = two ? RS_CCW_STENCILPASS : RS_STENCILPASS;
            glStencilFuncSeparate(GL_BACK, GlCompare(rs[f]), ref, mask);
            glStencilOpSeparate(GL_BACK, GlStencilOp(rs[sf]), GlStencilOp(rs[zf]), GlStencilOp(rs[sp]));
        } else {
            glDisable(GL_STENCIL_TEST);
        }
        // Blending.
        if (rs[RS_ALPHABLENDENABLE]) {
            glEnable(GL_BLEND);
            glBlendFunc(GlBlend(rs[RS_SRCBLEND]), GlBlend(rs[RS_DESTBLEND]));
            glBlendEquation(GlBlendOp(rs[RS_BLENDOP]));
        } else {
            glDisable(GL_BLEND);
        }
        uint32_t cw = rs[RS_COLORWRITEENABLE];
        // Bits 0 to 3 stand for red, green, blue and alpha: 7 writes colour but leaves alpha, 15
        // writes all four.
        glColorMask(cw & 1, (cw >> 1) & 1, (cw >> 2) & 1, (cw >> 3) & 1);
        // Culling: clockwise on screen is GL's counter-clockwise here (rows top-down).
        if (rs[RS_CULLMODE] == CULL_CCW) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else if (rs[RS_CULLMODE] == CULL_CW) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
        glFrontFace(GL_CCW);
        glPolygonMode(GL_FRONT_AND_BACK, rs[RS_FILLMODE] == FILL_WIREFRAME ? GL_LINE
                                         : rs[RS_FILLMODE] == FILL_POINT  ? GL_POINT
                                                                          : GL_FILL);
        glPointSize(std::max(1.0f, Gfx_BitsFloat(rs[RS_POINTSIZE])));
        // Textures and samplers.
        for (int s = 0; s < kGfxStages; ++s) {
            glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + s));
            // Comes before the bind below, because building storage binds the texture to the unit
            // that is active now. It also clears m_stateApplied, which is set again at the end of
            // this pass.
            EnsureStorage(textures[s]);
            // Only stage 0 samples arrays (the program declares the matching sampler).
            if (s == 0 && textures[s] && textures[s]->isArray()) {
                glBindTexture(GL_TEXTURE_2D_ARRAY, textures[s]->glName);
            } else {
                // An array on stage 1 or 2 counts as no texture and samples white.
                glBindTexture(GL_TEXTURE_2D, textures[s] && !textures[s]->isArray() ? textures[s]->glName : m_white);
            }
            GLuint sm = m_samplers[s];
            auto filter = [](uint32_t f) { return f == TEXF_POINT || f == TEXF_NONE ? GL_NEAREST : GL_LINEAR; };
            GLint mag = filter(samp[s][SAMP_MAGFILTER]);
            GLint min = filter(samp[s][SAMP_MINFILTER]);
            uint32_t mip = samp[s][SAMP_MIPFILTER];
            // GL folds both choices into one filter: linear within a level and point between
            // levels is GL_LINEAR_MIPMAP_NEAREST. With no mip filter, min stays as it is and only
            // the base level is read.
            if (mip == TEXF_POINT) min = min == GL_NEAREST ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
            else if (mip >= TEXF_LINEAR) min = min == GL_NEAREST ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
            glSamplerParameteri(sm, GL_TEXTURE_MAG_FILTER, mag);
            glSamplerParameteri(sm, GL_TEXTURE_MIN_FILTER, min);
            auto wrap = [](uint32_t a) {
                return a == TADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : a == TADDRESS_MIRROR ? GL_MIRRORED_REPEAT : GL_REPEAT;
            };
            glSamplerParameteri(sm, GL_TEXTURE_WRAP_S, wrap(samp[s][SAMP_ADDRESSU]));
            glSamplerParameteri(sm, GL_TEXTURE_WRAP_T, wrap(samp[s][SAMP_ADDRESSV]));
            if (m_anisoExt) {
                bool aniso = samp[s][SAMP_MAGFILTER] == TEXF_ANISOTROPIC || samp[s][SAMP_MINFILTER] == TEXF_ANISOTROPIC;
                // Written as 1 when the stage isn't anisotropic, since the sampler object would
                // otherwise keep an earlier level. GL rejects values below 1.
                float level = aniso ? static_cast<float>(std::max<uint32_t>(1, samp[s][SAMP_MAXANISOTROPY])) : 1.0f;
                glSamplerParameterf(sm, GL_TEXTURE_MAX_ANISOTROPY_EXT, level);
            }
            // A bound sampler object overrides the filter and wrap settings stored in the texture,
            // so one texture can be sampled differently on two stages.
            glBindSampler(static_cast<GLuint>(s), sm);
        }
        glActiveTexture(GL_TEXTURE0);
        // Program and its constants.
        m_program = ProgramFor(MakeKey(m_layout));
        // Set even when no program was found, so the following draws take the short way out above.
        m_stateApplied = true;
        if (!m_program) return false;
        GlProgram& p = *m_program;
        glUseProgram(p.program);
        // Width and height are sent as at least 1, so an empty viewport never reaches the program
        // as zero.
        glUniform4f(p.uViewport, static_cast<float>(viewport.x), static_cast<float>(viewport.y),
                    static_cast<float>(std::max(1, viewport.width)), static_cast<float>(std::max(1, viewport.height)));
        Color4(p.uTFactor, rs[RS_TEXTUREFACTOR]);
        // Sent on the 0 to 255 scale, not divided by 255: a reference of 128 arrives as 128.0.
        glUniform1f(p.uAlphaRef, static_cast<float>(rs[RS_ALPHAREF] & 0xFF));
        Color4(p.uFogColor, rs[RS_FOGCOLOR]);
        // Float-valued states are kept as the bits of the float inside an integer: 0x3F800000
        // stands for 1.0.
        glUniform4f(p.uFogRange, Gfx_BitsFloat(rs[RS_FOGSTART]), Gfx_BitsFloat(rs[RS_FOGEND]), 0, 0);
        // The matrices are stored by rows for row vectors. Handed over untransposed, GL reads each
        // row as a column, so M * v in GLSL gives the same result as v * M on the CPU.
        glUniformMatrix4fv(p.uWorld, 1, GL_FALSE, &transforms[TS_WORLD].m[0][0]);
        glUniformMatrix4fv(p.uView, 1, GL_FALSE, &transforms[TS_VIEW].m[0][0]);
        glUniformMatrix4fv(p.uProj, 1, GL_FALSE, &transforms[TS_PROJECTION].m[0][0]);
        if (p.uNormalMat >= 0 || p.uLightPos >= 0) {
            Matrix4 wv;
            Gfx_MultiplyMatrix(transforms[TS_WORLD], transforms[TS_VIEW], &wv);
            float nm[9];
            NormalMatrix(wv, nm);
            glUniformMatrix3fv(p.uNormalMat, 1, GL_FALSE, nm);
            // Unused slots stay zero. The loop fills the others in the packing order of MakeKey.
            float pos[3][3] = {}, dif[3][4] = {}, amb[3][4] = {}, spe[3][4] = {}, att[3][4] = {};
            int n = 0;
            const Matrix4& v = transforms[TS_VIEW];
            for (int i = 0; i < kGfxMaxLights && n < 3; ++i) {
                if (!lightOn[i]) continue;
                const Light& L = lights[i];
                // A directional light has no position, so its direction is turned by the view
                // rotation and negated: (0, 0, 1) under an identity view becomes (0, 0, -1). Other
                // lights are points and also take the view's translation from row 3.
                if (L.type == LIGHT_DIRECTIONAL) {
                    // Towards the light, in view space.
                    for (int c = 0; c < 3; ++c)
                        pos[n][c] = -(L.direction.x * v.m[0][c] + L.direction.y * v.m[1][c] + L.direction.z * v.m[2][c]);
                } else {
                    for (int c = 0; c < 3; ++c)
                        pos[n][c] = L.position.x * v.m[0][c] + L.position.y * v.m[1][c] + L.position.z * v.m[2][c] + v.m[3][c];
                }
                float d[4] = {L.diffuse.r, L.diffuse.g, L.diffuse.b, L.diffuse.a};
                float a[4] = {L.ambient.r, L.ambient.g, L.ambient.b, L.ambient.a};
                float sp[4] = {L.specular.r, L.specular.g, L.specular.b, L.specular.a};
                float at[4] = {L.attenuation0, L.attenuation1, L.attenuation2, L.range};
                std::memcpy(dif[n], d, 16);
                std::memcpy(amb[n], a, 16);
                std::memcpy(spe[n], sp, 16);
                std::memcpy(att[n], at, 16);
                ++n;
            }
            glUniform3fv(p.uLightPos, 3, &pos[0][0]);
            glUniform4fv(p.uLightDiffuse, 3, &dif[0][0]);
            glUniform4fv(p.uLightAmbient, 3, &amb[0][0]);
            glUniform4fv(p.uLightSpecular, 3, &spe[0][0]);
            glUniform4fv(p.uLightAtten, 3, &att[0][0]);
        }
        auto cv = [](GLint loc, const ColorValue& c) { glUniform4f(loc, c.r, c.g, c.b, c.a); };
        cv(p.uMatDiffuse, material.diffuse);
        cv(p.uMatAmbient, material.ambient);
        cv(p.uMatSpecular, material.specular);
        cv(p.uMatEmissive, material.emissive);
        glUniform1f(p.uMatPower, material.power);
        Color4(p.uAmbient, rs[RS_AMBIENT]);
        if (p.uBump >= 0) {
            float bump[3][4], lum[3];
            for (int s = 0; s < kGfxStages; ++s) {
                // Column-major mat2: du' = M00 du + M10 dv, dv' = M01 du + M11 dv.
                bump[s][0] = Gfx_BitsFloat(tss[s][TSS_BUMPENVMAT00]);
                bump[s][1] = Gfx_BitsFloat(tss[s][TSS_BUMPENVMAT01]);
                bump[s][2] = Gfx_BitsFloat(tss[s][TSS_BUMPENVMAT10]);
                bump[s][3] = Gfx_BitsFloat(tss[s][TSS_BUMPENVMAT11]);
                // Scale and offset are summed up front, which is L * scale + offset with L at 1.
                // The program then needs one number per stage.
                lum[s] = Gfx_BitsFloat(tss[s][TSS_BUMPENVLSCALE]) + Gfx_BitsFloat(tss[s][TSS_BUMPENVLOFFSET]);
            }
            glUniformMatrix2fv(p.uBump, 3, GL_FALSE, &bump[0][0]);
            glUniform1fv(p.uBumpLum, 3, lum);
        }
        // Sends the whole register file, 256 vectors for the vertex shader and 32 for the pixel
        // shader. The location is -1 when the source doesn't use its constants.
        if (p.uVsConst >= 0 && vertexShader) glUniform4fv(p.uVsConst, 256, &vsConst[0][0]);
        if (p.uPsConst >= 0 && pixelShader) glUniform4fv(p.uPsConst, 32, &psConst[0][0]);
        return true;
    }

    // ------------------------------------------------------------ back buffer, helpers

    // A clear of the whole back buffer to values it already holds from the last such clear,
    // with nothing drawn since, changes no pixel: those parts of it are dropped from `flags`.
    // What a whole clear leaves is remembered; any other clear or draw forgets it.
    uint32_t SkipKnownClear(uint32_t count, uint32_t flags, uint32_t color, float z, uint32_t stencil) {
        // Drawing must be on, because a discarded clear changes nothing and must not be
        // remembered. A render target rules it out as well: it may share the back buffer's depth
        // and stencil, so clearing it can alter what was known.
        const bool whole = !renderTarget && count == 0 && m_drawing && viewport.x == 0 && viewport.y == 0 &&
                           static_cast<int>(viewport.width) >= backBuffer->width() &&
                           static_cast<int>(viewport.height) >= backBuffer->height();
        if (!whole) {
            ForgetClear();
            return flags;
        }
        uint32_t zBits = 0;
        // Depth is compared bit for bit. Equal values with different bits, such as 0.0 and -0.0,
        // just cost one needless clear.
        std::memcpy(&zBits, &z, sizeof zBits);
        KnownClear& k = m_known;
        // Each part is judged alone. If colour and depth were cleared last and the same call comes
        // with a new depth value, colour is dropped and depth is still cleared.
        if ((flags & CLEAR_TARGET) && k.color && k.colorValue == color) flags &= ~CLEAR_TARGET;
        if ((flags & CLEAR_ZBUFFER) && k.depth && k.depthBits == zBits) flags &= ~CLEAR_ZBUFFER;
        if ((flags & CLEAR_STENCIL) && k.stencil && k.stencilValue == stencil) flags &= ~CLEAR_STENCIL;
        if (flags & CLEAR_TARGET) k.color = true, k.colorValue = color;
        if (flags & CLEAR_ZBUFFER) k.depth = true, k.depthBits = zBits;
        if (flags & CLEAR_STENCIL) k.stencil = true, k.stencilValue = stencil;
        return flags;
    }

    void ForgetClear() { m_known = KnownClear{}; }

    void BuildBackBuffer() {
        // New buffers have undefined contents, so nothing may be assumed about what a clear would
        // find.
        ForgetClear();
        int w = backBuffer->width(), h = backBuffer->height();
        glGenRenderbuffers(1, &m_color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);  // no alpha: DESTALPHA reads 1
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glGenFramebuffers(1, &m_fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
        m_boundFbo = m_fbo;
        m_stateApplied = false;
        // The window shows this picture stretched over it (Present), and the pointer is
        // counted in its pixels.
        Window_SetPictureSize(m_windowHandle, w, h);
    }

    // The render-target framebuffers go too, as they may have the old depth buffer attached;
    // TargetFbo makes them again when needed.
    void DeleteBackBuffer() {
        for (auto& [tex, fbo] : m_targetFbos) glDeleteFramebuffers(1, &fbo);
        m_targetFbos.clear();
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteRenderbuffers(1, &m_color);
        glDeleteRenderbuffers(1, &m_depth);
        m_fbo = m_color = m_depth = 0;
        // No framebuffer has this name, so the next BindTarget binds whatever it is asked for.
        m_boundFbo = ~0u;
    }

    // The two helper programs, each compiled when it is first drawn with (the offscreen
    // driver never draws the cursor).
    GLuint PageProgram() {
        if (!m_pageProgram) m_pageProgram = BuildHelperProgram(false);
        return m_pageProgram;
    }
    GLuint CursorProgram() {
        if (!m_cursorProgram) m_cursorProgram = BuildHelperProgram(true);
        return m_cursorProgram;
    }

    // The page program lays a page of the back buffer over the picture: texels whose alpha
    // byte is 0 were written and are copied exactly; the rest were not touched.
    GLuint BuildHelperProgram(bool cursor) {
        // Needs no vertex data: vertex numbers 0 to 3 give the corners (0,0), (1,0), (0,1), (1,1)
        // of a strip. Pixels map to -1..1 without a flip, so on the back buffer y = 0 is the top
        // row, and x = 320 of 640 lands on 0.
        const char* vs =
            "#version 330 core\n"
            "uniform vec4 u_rect; uniform vec2 u_size;\n"
            "out vec2 v_uv;\n"
            "void main() {\n"
            "  vec2 corner = vec2(gl_VertexID & 1, gl_VertexID >> 1);\n"
            "  vec2 px = u_rect.xy + corner * u_rect.zw;\n"
            "  v_uv = corner;\n"
            "  gl_Position = vec4(px / u_size * 2.0 - 1.0, 0.0, 1.0);\n"
            "}\n";
        // The quad covers as many pixels as the page has texels, so texelFetch takes exactly one
        // texel per pixel and no filter can blend a marker with a written pixel.
        const char* pageFs =
            "#version 330 core\n"
            "uniform sampler2D u_tex; in vec2 v_uv; out vec4 out_color;\n"
            "void main() {\n"
            "  vec4 t = texelFetch(u_tex, ivec2(v_uv * vec2(textureSize(u_tex, 0))), 0);\n"
            "  if (t.a != 0.0) discard;\n"
            "  out_color = vec4(t.rgb, 1.0);\n"
            "}\n";
        const char* cursorFs =
            "#version 330 core\n"
            "uniform sampler2D u_tex; in vec2 v_uv; out vec4 out_color;\n"
            "void main() { out_color = texture(u_tex, v_uv); }\n";
        if (cursor) return Gl_BuildProgram(vs, cursorFs);
        return Gl_BuildProgram(vs, pageFs);
    }

    // Draws a w by h rectangle at x, y on a surface of sw by sh pixels; a negative h turns it
    // upside down. Framebuffer, viewport and blending are the caller's job. It replaces program,
    // texture, sampler and attributes, so the next draw must apply its state in full.
    void DrawQuadWith(GLuint program, GLuint texture, float x, float y, float w, float h, float sw, float sh) {
        glUseProgram(program);
        glUniform4f(glGetUniformLocation(program, "u_rect"), x, y, w, h);
        glUniform2f(glGetUniformLocation(program, "u_size"), sw, sh);
        glUniform1i(glGetUniformLocation(program, "u_tex"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // With no sampler object bound, the nearest filters set on the texture itself apply.
        glBindSampler(0, 0);
        glBindVertexArray(m_vao);
        // The corners come from the vertex number, so no array may stay enabled and read from a
        // buffer that no longer fits.
        for (GLuint a = 0; a <= ATTR_LAYER; ++a) glDisableVertexAttribArray(a);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        m_stateApplied = false;
    }

    void DrawBackBufferPage(GfxSurface* s) {
        // Triangles handed in before the unlock belong beneath the page.
        Flush();
        ForgetClear();
        const Rect& r = s->lockedRect;
        int rw = r.right - r.left, rh = r.bottom - r.top;
        glBindTexture(GL_TEXTURE_2D, m_pageTex);
        // The texture has a single level, and GL's default minifying filter expects a full mip
        // chain, so it would be incomplete without this.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, s->pitch() / 4);
        const uint8_t* base = s->bits() + static_cast<size_t>(r.top) * static_cast<size_t>(s->pitch()) + static_cast<size_t>(r.left) * 4;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rw, rh, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, base);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // The page goes to the back buffer even while a render target is set. Noting the
        // framebuffer in m_boundFbo lets the next BindTarget switch back.
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        m_boundFbo = m_fbo;
        int w = backBuffer->width(), h = backBuffer->height();
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        DrawQuadWith(PageProgram(), m_pageTex, static_cast<float>(r.left), static_cast<float>(r.top),
                     static_cast<float>(rw), static_cast<float>(rh), static_cast<float>(w), static_cast<float>(h));
        m_drawnSincePresent = true;
    }

    // Draws the cursor straight onto the window after the picture was copied there, so it never
    // enters the back buffer. The image is uploaded anew each time, so a changed cursor needs no
    // tracking.
    void DrawCursor(int dw, int dh) {
        if (!m_cursorTex) glGenTextures(1, &m_cursorTex);
        glBindTexture(GL_TEXTURE_2D, m_cursorTex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, cursorImage->pitch() / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, cursorImage->width(), cursorImage->height(), 0, GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, cursorImage->bits());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, dw, dh);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The cursor is placed and sized in back-buffer pixels and stretched with the picture: a
        // 640-wide picture in a 1280-wide window gives 2.
        float sx = static_cast<float>(dw) / static_cast<float>(backBuffer->width());
        float sy = static_cast<float>(dh) / static_cast<float>(backBuffer->height());
        // The default framebuffer keeps rows bottom-up: flip the quad.
        float x = static_cast<float>(cursorX - cursorHotX) * sx;
        // With window and picture both 480 high, a cursor 32 high at y = 100 with its hot spot at
        // 0 starts at 380 and runs down to 348, because h is passed negated. Its first row comes
        // out on top.
        float y = static_cast<float>(dh) - static_cast<float>(cursorY - cursorHotY) * sy;
        float w = static_cast<float>(cursorImage->width()) * sx, h = static_cast<float>(cursorImage->height()) * sy;
        DrawQuadWith(CursorProgram(), m_cursorTex, x, y, w, -h, static_cast<float>(dw), static_cast<float>(dh));
        m_boundFbo = 0;
    }

    // The presented frame as the window shows it: the back buffer with the device cursor
    // over it.
    void WriteSnap(const std::string& path) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        if (!ReadPresentedFrame(&pixels, &w, &h)) return;
        if (cursorShown && cursorImage) BlendCursorInto(&pixels, w, h);
        Gfx_WritePng(path, pixels, w, h);
    }

    // Does on the CPU what DrawCursor does on the window, but at the back buffer's size. Parts of
    // the cursor beyond the edges are skipped pixel by pixel.
    void BlendCursorInto(std::vector<uint32_t>* pixels, int w, int h) const {
        const int x0 = cursorX - cursorHotX, y0 = cursorY - cursorHotY;
        for (int j = 0; j < cursorImage->height(); ++j) {
            const int y = y0 + j;
            if (y < 0 || y >= h) continue;
            const auto* row = reinterpret_cast<const uint32_t*>(
                cursorImage->bits() + static_cast<size_t>(j) * static_cast<size_t>(cursorImage->pitch()));
            for (int i = 0; i < cursorImage->width(); ++i) {
                const int x = x0 + i;
                if (x < 0 || x >= w) continue;
                const uint32_t src = row[i], a = src >> 24;
                uint32_t& dst = (*pixels)[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t s = (src >> shift) & 255, d = (dst >> shift) & 255;
                    // Source over destination in whole numbers, rounding down: s = 200, a = 128, d
                    // = 100 gives (25,600 + 12,700) / 255 = 150. Alpha 255 gives s and alpha 0
                    // gives d exactly.
                    out |= ((s * a + d * (255 - a)) / 255) << shift;
                }
                dst = out;
            }
        }
    }

    SDL_Window* m_window;
    uint32_t m_windowHandle;  // plat::WindowHandle
    SDL_GLContext m_context;
    GLuint m_vao = 0, m_stream = 0, m_streamIndex = 0, m_white = 0, m_pageTex = 0, m_cursorTex = 0;
    GLuint m_samplers[kGfxStages] = {};
    GLuint m_fbo = 0, m_color = 0, m_depth = 0, m_boundFbo = ~0u;
    GLuint m_pageProgram = 0, m_cursorProgram = 0;
    bool m_anisoExt = false;
    bool m_stateApplied = false;
    bool m_drawnSincePresent = false;
    std::unordered_set<GLuint> m_storageLater;  // 2D textures not yet given storage
    struct KnownClear {
        bool color = false, depth = false, stencil = false;
        uint32_t colorValue = 0, depthBits = 0, stencilValue = 0;
    } m_known;
    const bool m_offscreen = Sys_IsOffscreen();  // the window is never shown
    std::string m_pendingSnap;
    // Points into m_programs, or is null when the last full state pass found no program. Owned by
    // the map.
    GlProgram* m_program = nullptr;
    VertexLayout m_layout;
    // Keyed by the bytes of the program key; failed builds are kept with program 0.
    std::unordered_map<std::string, GlProgram> m_programs;
    // From texture name to the framebuffer that draws into it.
    std::unordered_map<GLuint, GLuint> m_targetFbos;
    // Vertices waiting for Flush, already expanded to a triangle list; m_batchVerts of them,
    // m_batchStride bytes each.
    std::vector<uint8_t> m_batch;
    uint32_t m_batchStride = 0, m_batchVerts = 0;
    // First free byte of the stream buffer; StreamWrite rounds it up before use.
    size_t m_streamAt = 0;
};

// The replay sink is added once per process, not once per device.
bool s_snapSinkInstalled = false;

}  // namespace

// Makes the GL context for a window and wraps it in a new device, which the caller owns and whose
// destructor deletes the context. On failure it returns null with the reason in *result.
GfxDevice* Gfx_CreateGlDevice(uint32_t window, const Caps& caps, const PresentParams& params, Result* result) {
    auto* sdl = static_cast<SDL_Window*>(Window_Native(window));
    if (!sdl) {
        *result = GFXERR_INVALIDCALL;
        return nullptr;
    }
    // SDL reads these attributes when the context is created, so they have to be set before that.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) {
        *result = GFXERR_NOTAVAILABLE;
        return nullptr;
    }
    // The swap interval applies to the current context, and so do the GL calls in the device's
    // constructor. An interval of 0 makes swaps return without waiting for the display's refresh.
    SDL_GL_MakeCurrent(sdl, context);
    SDL_GL_SetSwapInterval(0);
    Sys_KeepLibrariesLoaded();  // the GL driver is loaded now
    if (!params.windowed) {
        // Full screen covers the desktop, whatever the picture's size. The offscreen driver
        // has no desktop of its own: the window takes the size the layer reports.
        if (Sys_IsOffscreen()) {
            int w = 0, h = 0;
            GetDesktopSize(&w, &h);
            SDL_SetWindowSize(sdl, w, h);
        } else {
            SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }
    if (!s_snapSinkInstalled) {
        s_snapSinkInstalled = true;
        // The sink holds no device; it looks up the current one for each event, so it keeps
        // working after a device is replaced and does nothing while there is none.
        Replay_AddSink([](const ReplayEvent& e) {
            GfxDevice* d = Gfx_CurrentDevice();
            if (!d) return;
            if (e.kind == ReplayKind::Snap) d->RequestSnap(e.text);
            else if (e.kind == ReplayKind::Draw) d->SetDrawing(e.a != 0);
        });
    }
    *result = GFX_OK;
    return new GlDevice(sdl, context, caps, params);
}

}  // namespace plat

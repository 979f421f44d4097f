// A GUI font "Fonts/QRTZ_FontNN.FNT", loaded and used to measure and break a text.
#include "render/gui_text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"Fonts/QRTZ_Font05.FNT"});
    fuzz::WriteInput("Fonts/QRTZ_Font05.FNT", data, size);
    // Shared by both lambdas. It is null again after every reset, so a load that ends in a fatal
    // error before assigning it cannot make the reset free the previous font twice.
    static GUIFont* font = nullptr;
    return fuzz::RunInput(
        [] {
            font = GUIFont_Load("Fonts\\QRTZ_Font05.FNT", 5, -9, 1);
            gGUIFonts[5] = font;
            const char* text = "The quick brown fox: 0123456789 !?\xE9\xFF";
            GUIText_Width(5, text);
            GUIText_CharsInWidth(5, text, 60);
            GUIText_WordBreak(5, text, 60);
        },
        [] {
            // Emptied before the free, so the table does not point at a freed font.
            gGUIFonts[5] = nullptr;
            GUIFont_Free(font);
            font = nullptr;
        });
}

// A GUI page picture under "interface_VX5150/", made into its texture.
#include "render/gui_page.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({"interface_VX5150/CoolDown_VX5150_GUI_V0.bmp"});
    fuzz::OpenRecordingCard();
    fuzz::WriteInput("interface_VX5150/CoolDown_VX5150_GUI_V0.bmp", data, size);
    return fuzz::RunInput([] { VX5150_LoadGUI(0, "CoolDown_VX5150_GUI_V0.bmp"); }, [] { VX5150_ReleaseGUI(0); });
}

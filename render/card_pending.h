// Renderer services the shell calls whose full forms arrive with the views of the
// renderer (and the headers of the input and GUI parts their callers use).
#pragma once

#include <cstdint>

#include "render/cursor.h"        // pointers and the cursor
#include "render/gui_page.h"      // GUI pages, areas and icons
#include "render/input_frame.h"   // the frame's input step
#include "render/mouse_fields.h"  // mouse fields, buttons and mouse look
#include "render/typed_text.h"    // typed characters
#include "render/modal_frame.h"   // the frames of a modal screen

// ---- views of the start-up and the loading screen ----
#include "render/image_load.h"
struct CardView;
#include "screens/text_entry_box.h"  // the message box: a title and a text line
extern int32_t gTwoLineBoxHeight;  // the box's height word

#include "render/light_grid.h"   // colour lights, frame lights and the light-list grid
extern int32_t gModelLightListRebuild;  // asks the model drawing to rebuild its light lists

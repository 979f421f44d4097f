// The automap's map pictures of the demo spokes, under "maps/" with the names the area table
// gives (tools/kit/automap_files.cpp).
#pragma once

#include <string>

namespace kit {

bool WriteAutomapPictures(const std::string& root, std::string* error);

}  // namespace kit

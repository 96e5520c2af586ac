#pragma once
// A contact sheet of every described model, drawn by the game's renderer in a
// hidden window: the buildings as a town seen by the town camera at the size a
// 540 x 960 phone shows it, then each building at 1080 x 1920; the special balls,
// props and markers on the board at 540 x 960 with their values on, then each
// close up. Needs a display (xvfb-run).
#include <string>

#include "tools/models/Describe.h"

namespace tt::models {

// Writes the sheet as a PNG. The templates are read from the asset root, so run
// it after the outputs are written.
bool DrawContactSheet(const Library& lib, const std::string& path, std::string& error);

}  // namespace tt::models

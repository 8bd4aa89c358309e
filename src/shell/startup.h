#pragma once

#include <string_view>

namespace kb {

// Start-up up to the editor main loop: video.cfg, screen, palettes, cursor
// shapes, menu bar, default set, logo, band choice. With open_file (a DOS
// path on a mapped drive) the file is read after the logo as Open reads it,
// instead of the band choice; the band window follows only when it is not
// a programming file.
void StartUp(std::string_view open_file = {});
void ReadVideoConfig();  // step 1: VIDEOMODE from video.cfg
void LogoDisplay();

}  // namespace kb

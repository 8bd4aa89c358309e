#pragma once

namespace kb {

// Start-up up to the editor main loop: video.cfg, screen, palettes, cursor
// shapes, menu bar, default set, logo, band choice.
void StartUp();
void ReadVideoConfig();  // step 1: VIDEOMODE from video.cfg
void LogoDisplay();

}  // namespace kb

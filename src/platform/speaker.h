// The speaker services chosen by --sound: a terminal bell per tone, silence,
// or the Linux PC-speaker input device.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kb::platform {

// mode is "bell", "none" or "pcspkr"; pcspkr falls back to the bell when the
// device cannot be opened for writing. ring sounds one terminal bell.
std::unique_ptr<Speaker> MakeSpeaker(const std::string& mode, Clock& clock,
                                     std::function<void()> ring);

// The PC speaker's input device (an event device that takes EV_SND
// SND_TONE), or "" when there is none.
std::string FindPcSpeakerDevice();

}  // namespace kb::platform

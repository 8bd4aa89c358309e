// The sYstem menu's small dialogs for the home channel, the priority channel
// and the serial number. Each opens over the menu and writes its confirmed
// value into the set and into its menu line.
#pragma once

#include <string>
#include <string_view>

namespace kb {

void SetHomeCh();
void SetPriCh();
void SetSerNo();

// The channel a refused entry is replaced by: the lowest channel with a
// valid transmit frequency, "01" when there is none.
std::string ProposedChannel();

// The decimal value of a text's leading digits; 0 when it starts otherwise.
int DecimalValue(std::string_view text);

}  // namespace kb

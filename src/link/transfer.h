// Radio transfers: read a radio (F7) and write radios (F8).
#pragma once

namespace kb {

void UpLoad();
void DownLoad();

}  // namespace kb

// Conversion between the radio's memory bytes and the image entries: each
// byte travels as its binary value and is kept in the image in the text form
// of its address. The header's blocks and the two halves of a channel record
// differ only in those forms, which the image layout gives by address, so
// one routine serves each direction for every block.
#pragma once

#include "protocol/protocol.h"
#include "model/program_data.h"

namespace kb {

// Stores the received block at adds into image entries adds to adds + 3.
void StoreBlock(Image& eep, unsigned adds, const Block& buf);

// Builds the write request for the block at adds in buf and copies its four
// data bytes into chbuf, for the confirmation.
void BuildWriteRequest(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf);

}  // namespace kb

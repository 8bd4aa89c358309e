/*
 * Turns a block's four bytes into image entries and back, looking up the form address by address;
 * on a write, the confirmation bytes are the very values placed in the request.
 */
#include "link/packing.h"

#include "link/framing.h"
#include "model/image_layout.h"
#include "model/image_text.h"

namespace kb {

void StoreBlock(Image& eep, unsigned adds, const Block& buf) {
  for (unsigned i = 0; i < buf.size(); ++i) eep[adds + i] = EntryText(EntryForm(adds + i), buf[i]);
}

void BuildWriteRequest(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf) {
  buf[0] = protocol::kWrite;
  buf[1] = SHADDR(static_cast<int>(adds));
  buf[2] = SLADDR(static_cast<int>(adds));
  for (unsigned i = 0; i < chbuf.size(); ++i) {
    chbuf[i] = EntryValue(EntryForm(adds + i), eep[adds + i]);
    buf[3 + i] = chbuf[i];
  }
}

}  // namespace kb

#include "link/packing.h"

#include "link/framing.h"

namespace kb {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The form of header byte k (0 to 15).
Encoding HeaderForm(unsigned k) {
  if (k >= 4 && k <= 6) return Encoding::Decimal;
  if (k == 10 || k == 11) return Encoding::Hex;
  return Encoding::Nibble;
}

// A channel record's first three bytes are hex text, the rest nibble text.
Encoding RecordForm(unsigned i) { return i < 3 ? Encoding::Hex : Encoding::Nibble; }

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  return v < base ? v : -1;
}

// The entry read as a number in base, stopping at the first character that
// is not one of its digits.
std::uint8_t Parse(const EepEntry& entry, int base) {
  unsigned value = 0;
  for (char c : entry) {
    int d = DigitValue(c, base);
    if (d < 0) break;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  return static_cast<std::uint8_t>(value);
}

template <typename FormOf>
void Store(Image& eep, unsigned adds, const Block& buf, FormOf form_of) {
  for (unsigned i = 0; i < 4; ++i) eep[adds + i] = EntryText(form_of(i), buf[i]);
}

template <typename FormOf>
void Build(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf, FormOf form_of) {
  buf[0] = 0x57;
  buf[1] = SHADDR(static_cast<int>(adds));
  buf[2] = SLADDR(static_cast<int>(adds));
  for (unsigned i = 0; i < 4; ++i) {
    chbuf[i] = EntryValue(form_of(i), eep[adds + i]);
    buf[3 + i] = chbuf[i];
  }
}

}  // namespace

EepEntry EntryText(Encoding form, std::uint8_t value) {
  switch (form) {
    case Encoding::Hex:
      return {kHexDigits[value >> 4], kHexDigits[value & 0x0F]};
    case Encoding::Decimal: {
      // Two places only: a value above 99 keeps its last two digits.
      unsigned v = value % 100u;
      return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    }
    case Encoding::Nibble:
      break;
  }
  return {static_cast<char>(0x30 + (value >> 4)), static_cast<char>(0x30 + (value & 0x0F))};
}

std::uint8_t EntryValue(Encoding form, const EepEntry& entry) {
  switch (form) {
    case Encoding::Hex: return Parse(entry, 16);
    case Encoding::Decimal: return Parse(entry, 10);
    case Encoding::Nibble: break;
  }
  return static_cast<std::uint8_t>(((entry[0] & 0x0F) << 4) | (entry[1] & 0x0F));
}

int PackVariant(unsigned addr) {
  if (addr <= 15) return 1;
  unsigned m = addr % 16;
  return (m <= 3 || (m >= 8 && m <= 11)) ? 2 : 3;
}

void MakRevData1(Image& eep, unsigned adds, const Block& buf) {
  Store(eep, adds, buf, [adds](unsigned i) { return HeaderForm(adds + i); });
}

void MakRevData2(Image& eep, unsigned adds, const Block& buf) { Store(eep, adds, buf, RecordForm); }

void MakRevData3(Image& eep, unsigned adds, const Block& buf) {
  Store(eep, adds, buf, [](unsigned) { return Encoding::Nibble; });
}

void StoreBlock(Image& eep, unsigned adds, const Block& buf) {
  switch (PackVariant(adds)) {
    case 1: MakRevData1(eep, adds, buf); break;
    case 2: MakRevData2(eep, adds, buf); break;
    default: MakRevData3(eep, adds, buf); break;
  }
}

void MakSendData1(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf) {
  Build(eep, adds, buf, chbuf, [adds](unsigned i) { return HeaderForm(adds + i); });
}

void MakSendData2(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf) {
  Build(eep, adds, buf, chbuf, RecordForm);
}

void MakSendData3(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf) {
  Build(eep, adds, buf, chbuf, [](unsigned) { return Encoding::Nibble; });
}

void BuildWriteRequest(const Image& eep, unsigned adds, WriteRequest& buf, Block& chbuf) {
  switch (PackVariant(adds)) {
    case 1: MakSendData1(eep, adds, buf, chbuf); break;
    case 2: MakSendData2(eep, adds, buf, chbuf); break;
    default: MakSendData3(eep, adds, buf, chbuf); break;
  }
}

}  // namespace kb

/*
 * Turns a tone's kind and number into its text and its image byte, and the byte back into kind and
 * number. ChooseTone builds a complete choice from a list position, while GetTonStr updates a
 * channel record using the kind already stored there. An inverted DCS code is held as its
 * partner's number, so the byte carries no inversion flag.
 */
#include "model/tones.h"

#include "model/program_data.h"

namespace kb {

std::string ToneText(int kind, int number) {
  switch (kind) {
    case kToneNone:
      return std::string(kToneTextNone);
    case kToneCtcss:
      if (number < 1 || number > kCtcssCount) return {};
      return std::string(kCtcssPrefix) + std::string(kCtcssText[number - 1]);
    case kToneDcs:
      if (number < 1 || number > kDcsCount) return {};
      return std::string(kDcsPrefix) + std::string(kDcsText[number - 1]);
    case kToneExternal:
      return std::string(kToneTextExternal);
    default:
      return {};
  }
}

unsigned char ToneCode(int kind, int number) {
  int code = 0;
  switch (kind) {
    case kToneCtcss:
      code = number;
      break;
    case kToneDcs:
      code = number + kDcsCodeBase;
      break;
    case kToneExternal:
      return kExternalCode;
    default:
      return 0;
  }
  // A number no byte can hold is written as no tone, not wrapped into another tone.
  return code >= 0 && code <= 0xFF ? static_cast<unsigned char>(code) : 0;
}

Tone ToneFromCode(int code) {
  if (code >= 1 && code <= kCtcssCount) return {kToneCtcss, code};
  // CTCSS ends where the DCS base lies, so the ranges meet without overlap: 50 is CTCSS 50 and 51
  // is DCS 1.
  if (code > kDcsCodeBase && code <= kDcsCodeBase + kDcsCount) {
    return {kToneDcs, code - kDcsCodeBase};
  }
  if (code == kExternalCode) return {kToneExternal, 0};
  return {};
}

// pos indexes the lists unchecked, so it must lie within the list of the given kind.
ToneChoice ChooseTone(int kind, int pos, bool inverted) {
  switch (kind) {
    case kToneDcs: {
      std::string text = std::string(kDcsPrefix) + std::string(kDcsText[pos]);
      // Index 7 is the second blank of the list text, just before the code: "DCS    +023".
      text[7] = inverted ? '-' : '+';
      // For 023 inverted, pos 0 gives 57 - 50 = 7, the number of 047.
      return {kToneDcs, inverted ? 1 : 0, DcsNumber(pos, inverted), text};
    }
    case kToneCtcss:
      return {kToneCtcss, 0, pos + 1, std::string(kCtcssPrefix) + std::string(kCtcssText[pos])};
    case kToneExternal:
      return {kToneExternal, 0, 0, std::string(kToneTextExternal)};
    default:
      return {kToneNone, 0, 0, std::string(kToneTextNone)};
  }
}

void GetTonStr(unsigned char txtflg, int curch, int toneno, ProgramData& set) {
  data_buffer& ch = set.ChBuf[curch];
  int kind = txtflg == 0 ? ch.RxTKind : ch.TxTKind;
  (txtflg == 0 ? ch.RxTNo : ch.TxTNo) = toneno;
  if (txtflg != 0 && (kind == kToneNone || kind == kToneExternal)) ch.TxTRvs = 0;
  // A number without a list entry keeps the old text rather than read past a list.
  std::string text = ToneText(kind, toneno);
  if (!text.empty()) (txtflg == 0 ? ch.RxTStr : ch.TxTStr) = text;
}

void GetTonStr(unsigned char txtflg, int curch, int toneno) { GetTonStr(txtflg, curch, toneno, data); }

}  // namespace kb

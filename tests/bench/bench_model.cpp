// Times one full conversion each way between a programming set with every
// channel in use and the radio image.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/new_set.h"
#include "files/drives.h"
#include "editor/band_window.h"
#include "model/image_codec.h"
#include "model/program_data.h"
#include "model/tones.h"
#include "support/fixture.h"

namespace {

// Median time of one call, in microseconds, over rounds of runs calls.
template <typename Op>
double MedianMicros(int rounds, int runs, Op op) {
  // Holds one mean per round; a round disturbed by other work on the machine then shifts one
  // entry, not the result.
  std::vector<double> per_call;
  for (int r = 0; r < rounds; ++r) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) op();
    std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    per_call.push_back(took.count() / runs);
  }
  // Only the middle element has to land in its sorted place, so a full sort is not needed. With 21
  // rounds that is index 10, with ten values on either side; rounds must be at least 1.
  std::nth_element(per_call.begin(), per_call.begin() + rounds / 2, per_call.end());
  return per_call[static_cast<std::size_t>(rounds / 2)];
}

void FullSet() {
  kb::MakeDefaultSet(kb::GetCurDirText());
  for (int k = 0; k < kb::data.MaxChNo; ++k) {
    auto& ch = kb::data.ChBuf[static_cast<std::size_t>(k)];
    ch.RxFStr = std::to_string(150 + k % 25) + ".0125";
    ch.TxFStr = std::to_string(150 + k % 25) + ".5375";
    ch.RxTKind = kb::kToneCtcss;
    // Tone numbers start at 1 and wrap after the last: k = kCtcssCount gives 1 again.
    ch.RxTNo = 1 + k % kb::kCtcssCount;
    ch.TxTKind = kb::kToneDcs;
    ch.TxTNo = 1 + k % kb::kDcsCount;
    ch.RxInhibit = ch.TxInhibit = ch.RefFreq = 1;
  }
  kb::data.SerNo = "123456";
  kb::data.ScanEd = 1;
}

}  // namespace

int main() {
  kb::test::ResetAll();
  FullSet();
  constexpr int kRounds = 21, kRuns = 2000;
  double encode = MedianMicros(kRounds, kRuns, [] { kb::ConParaEep(); });
  // Runs after the encoding, whose image it decodes. The band and directory lookups are inside the
  // timed call, so their cost counts in this figure.
  double decode = MedianMicros(kRounds, kRuns, [] { kb::ConEepPara(kb::BandQuestion(kb::GetCurDirText())); });
  std::printf("ConParaEep (set -> image, 100 records): %.2f us\n", encode);
  std::printf("ConEepPara (image -> set, 100 records): %.2f us\n", decode);
  return 0;
}

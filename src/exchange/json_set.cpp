// The whole set as JSON: the radio-wide options by name, then every channel
// with the columns of the CSV (and the hidden "receive frequency entered"
// flag, so that nothing the image carries is left to a default).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

#include <nlohmann/json.hpp>

#include "exchange/channel_row.h"
#include "exchange/csv.h"
#include "exchange/exchange.h"
#include "exchange/fields.h"
#include "exchange/json_lines.h"
#include "exchange/set_files.h"
#include "model/image_text.h"
#include "platform/visible_text.h"

namespace kb::exchange {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::size_t kMaxText = 4 << 20;
constexpr std::string_view kRxInhibit = "RxInhibit";
// The radio's own switch for power saving, which the picker keeps in step
// with the time (off exactly when the time is 0); a radio that was never
// programmed holds it out of step, and only then is it written.
constexpr std::string_view kPowerSavingSwitch = "PowerSavingSwitch";

bool PowerSavingInStep(const ProgramData& s) { return s.PSavEd == (s.PSavTim == 0 ? 1 : 0); }

// A value as JSON text in plain ASCII: a set read from a file may hold bytes
// that are no UTF-8 in its serial number, written as U+FFFD.
std::string Dumped(const ordered_json& j) { return j.dump(-1, ' ', true, json::error_handler_t::replace); }

ordered_json Options(const ProgramData& s) {
  ordered_json j;
  j["Model"] = ModelName(s.MODEL);
  j["SerialNumber"] = s.SerNo;
  j["HomeChannel"] = ChannelNumber(s.HomeChStr);  // 0: none
  j["PriorityChannel"] = ChannelNumber(s.PriChStr);  // 0 in a radio never programmed
  j["PriorityScan"] = OnOffField(s.PScanEd == 1);
  j["PrioritySample"] = 0.5 * (s.PriSTime + 1);  // seconds
  j["PowerSaving"] = s.PSavTim < kPowerSaveMs.size() ? kPowerSaveMs[s.PSavTim] : 0;  // ms, 0 off
  if (!PowerSavingInStep(s)) j[std::string(kPowerSavingSwitch)] = OnOffField(s.PSavEd == 0);
  j["TimeOutStep"] = s.TOTTime;  // 0 off
  j["Beep"] = OnOffField(s.BeepEd == 0);
  j["Scan"] = OnOffField(s.ScanEd == 1);
  j["ScanAttack"] = s.ScanWTime;  // seconds, 0 off
  j["ScanResume"] = s.ScanDTime;
  j["LastChannel"] = ChannelNumber(s.LastChStr);
  j["ComPort"] = s.ComPort == 2 ? "COM2" : "COM1";
  return j;
}

// k counts from 0, the Channel key from 1. The loop skips field 0 because the channel number is
// written as a JSON number, which Whole requires on import; the other fields stay texts.
ordered_json ChannelObject(const data_buffer& ch, int k) {
  auto fields = ChannelFields(ch, k);
  ordered_json j;
  j[std::string(kChannelColumns[0])] = k + 1;
  for (std::size_t i = 1; i < fields.size(); ++i) j[std::string(kChannelColumns[i])] = fields[i];
  j[std::string(kRxInhibit)] = OnOffField(ch.RxInhibit == 1);
  return j;
}

// The text of a value as the CSV would have it: a text as it is, a number
// as JSON writes it.
std::optional<std::string> FieldText(const json& v) {
  // Lets a hand-written 12.5 stand for "12.5". Booleans, null, lists and objects give nullopt,
  // which the caller reports.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return std::nullopt;
}

// A radio-wide key, which a hand-written set may leave out: the starting
// set (the base, or a new set of the band) keeps its value then.
bool MayBeLeftOut(const std::string& pointer) {
  return pointer != "/Channels" && pointer.find('/', 1) == std::string::npos;
}

class JsonImport {
 public:
  JsonImport(const JsonText& text, const ImportOptions& options, ImportResult& result)
      : text_(text), options_(options), result_(result) {}

  void Run() {
    const json& root = text_.value;
    if (!root.is_object()) {
      Unreadable(1, "JSON", "the text holds no JSON object");
      return;
    }
    for (const auto& [p, line] : text_.repeated) {
      result_.problems.push_back({line, p.substr(p.rfind('/') + 1), "given twice"});
    }
    auto model = Text("/Model", "Model");
    char band = ImportBand(options_, ChannelFrequencies());
    if (model && *model == "KB300U") {
      band = kUhf;
    } else if (model && *model == "KB300V") {
      band = kVhf;
    } else if (model) {
      Report("/Model", "Model", Quoted(*model) + " is not a model (KB300V or KB300U)");
    }
    result_.set = options_.base ? *options_.base : NewSet(band);
    result_.set.MODEL = band;
    ReadOptions(result_.set);
    ReadChannels(result_.set);
  }

 private:
  void Unreadable(int line, std::string column, std::string problem) {
    result_.problems.push_back({line, std::move(column), std::move(problem)});
    result_.unreadable = true;
  }
  void Report(const std::string& pointer, std::string_view key, std::string problem) {
    result_.problems.push_back({text_.LineOf(pointer), std::string(key), std::move(problem)});
  }
  const json* Get(const std::string& pointer, std::string_view key) {
    json::json_pointer p(pointer);
    if (!text_.value.contains(p)) {
      std::string parent = pointer.substr(0, pointer.rfind('/'));
      if (!MayBeLeftOut(pointer)) Report(parent, key, "missing");
      return nullptr;
    }
    return &text_.value.at(p);
  }
  // The frequency texts of the channels, for the band of a set that names
  // no model.
  std::vector<std::string> ChannelFrequencies() const {
    std::vector<std::string> freqs;
    const json& root = text_.value;
    if (!root.contains("Channels") || !root["Channels"].is_array()) return freqs;
    for (const json& ch : root["Channels"]) {
      for (std::string_view key : {kChannelColumns[1], kChannelColumns[2]}) {
        if (!ch.is_object() || !ch.contains(std::string(key))) continue;
        if (auto t = FieldText(ch[std::string(key)])) freqs.push_back(*t);
      }
    }
    return freqs;
  }
  std::optional<std::string> Text(const std::string& pointer, std::string_view key) {
    const json* v = Get(pointer, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_string()) {
      Report(pointer, key, "must be a text");
      return std::nullopt;
    }
    return v->get<std::string>();
  }
  std::optional<int> Whole(const std::string& pointer, std::string_view key, int low, int high) {
    const json* v = Get(pointer, key);
    if (v == nullptr) return std::nullopt;
    if (!v->is_number_integer() || v->get<long long>() < low || v->get<long long>() > high) {
      Report(pointer, key, platform::VisibleValue(v->dump()) + " is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
      return std::nullopt;
    }
    return static_cast<int>(v->get<long long>());
  }
  // The position of a number in a list of allowed values.
  std::optional<int> OneOf(const std::string& pointer, std::string_view key, const std::vector<double>& values,
                           const std::string& words) {
    const json* v = Get(pointer, key);
    if (v == nullptr) return std::nullopt;
    for (std::size_t i = 0; v->is_number() && i < values.size(); ++i) {
      if (std::fabs(v->get<double>() - values[i]) < 1e-9) return static_cast<int>(i);
    }
    Report(pointer, key, platform::VisibleValue(v->dump()) + " is not " + words);
    return std::nullopt;
  }
  std::optional<bool> Flag(const std::string& pointer, std::string_view key) {
    auto t = Text(pointer, key);
    if (!t) return std::nullopt;
    auto on = ParseOnOffField(*t);
    if (!on.ok()) Report(pointer, key, on.problem);
    return on.ok() ? std::optional<bool>(on.value) : std::nullopt;
  }

  template <class T, class V>
  void Set(std::optional<V> v, T& field) {
    // An empty v has been reported by its reader; the field then keeps what NewSet put there.
    if (v) field = static_cast<T>(*v);
  }

  void ReadOptions(ProgramData& set) {
    if (auto serial = Text("/SerialNumber", "SerialNumber")) {
      // Each character is a nibble of the image, as the radio holds it.
      bool storable = std::all_of(serial->begin(), serial->end(), IsNibbleCharacter);
      if (serial->size() > 6 || !storable) {
        Report("/SerialNumber", "SerialNumber", Quoted(*serial) + " is not a serial number (at most six of 0 to 9, : to ? and _)");
      } else {
        set.SerNo = *serial;
      }
    }
    if (auto home = Whole("/HomeChannel", "HomeChannel", 0, 99)) {
      set.HomeChStr = TwoDigits(*home);
      set.HomeChEd = *home != 0 ? 1 : 0;
    }
    if (auto pri = Whole("/PriorityChannel", "PriorityChannel", 0, 99)) set.PriChStr = TwoDigits(*pri);
    Set(Flag("/PriorityScan", "PriorityScan"), set.PScanEd);
    Set(OneOf("/PrioritySample", "PrioritySample", {0.5, 1.0, 1.5, 2.0, 2.5}, "a sample period (0.5 to 2.5 s in steps of 0.5)"),
        set.PriSTime);
    if (auto ps = OneOf("/PowerSaving", "PowerSaving", {kPowerSaveMs.begin(), kPowerSaveMs.end()}, "a power saving time (0, 300, 600, 900 or 1200 ms)")) {
      set.PSavTim = static_cast<std::uint8_t>(*ps);
      set.PSavEd = *ps == 0 ? 1 : 0;  // as the power saving picker keeps them
    }
    const std::string switch_key(kPowerSavingSwitch);
    if (text_.value.contains(switch_key)) {
      if (auto on = Flag("/" + switch_key, kPowerSavingSwitch)) set.PSavEd = *on ? 0 : 1;
    }
    Set(Whole("/TimeOutStep", "TimeOutStep", 0, 15), set.TOTTime);
    if (auto beep = Flag("/Beep", "Beep")) set.BeepEd = *beep ? 0 : 1;
    Set(Flag("/Scan", "Scan"), set.ScanEd);
    Set(Whole("/ScanAttack", "ScanAttack", 0, 4), set.ScanWTime);
    Set(Whole("/ScanResume", "ScanResume", 0, 4), set.ScanDTime);
    if (auto last = Whole("/LastChannel", "LastChannel", 0, 99)) set.LastChStr = TwoDigits(*last);
    if (auto port = Text("/ComPort", "ComPort")) {
      if (*port == "COM1" || *port == "COM2") {
        set.ComPort = *port == "COM2" ? 2 : 1;
      } else {
        Report("/ComPort", "ComPort", Quoted(*port) + " is not a port (COM1 or COM2)");
      }
    }
  }

  void ReadChannels(ProgramData& set) {
    const json* channels = Get("/Channels", "Channels");
    if (channels == nullptr) return;
    if (!channels->is_array()) {
      Report("/Channels", "Channels", "must be a list of channels");
      return;
    }
    std::vector<bool> listed(kChannelSlots - 1, false);
    std::vector<int> listed_on(kChannelSlots - 1, 0);
    for (std::size_t i = 0; i < channels->size(); ++i) {
      std::string at = "/Channels/" + std::to_string(i);
      const json& obj = (*channels)[i];
      std::size_t before = result_.problems.size();
      if (!obj.is_object()) {
        Report(at, "Channels", "a channel must be an object");
        ++result_.left_out;
        continue;
      }
      auto number = Whole(at + "/Channel", "Channel", 1, 99);
      std::size_t k = number ? static_cast<std::size_t>(*number - 1) : 0;
      if (number && listed[k]) {
        Report(at + "/Channel", "Channel", "channel " + std::to_string(*number) + " is listed already, on line " +
                                              std::to_string(listed_on[k]));
      }
      // A key missing or not a text is reported once, not again by its check.
      std::vector<std::string_view> reported;
      auto field = [&](int c) -> std::string {
        std::string_view key = kChannelColumns[static_cast<std::size_t>(c)];
        const json* v = Get(at + "/" + std::string(key), key);
        auto t = v == nullptr ? std::nullopt : FieldText(*v);
        if (v != nullptr && !t) Report(at + "/" + std::string(key), key, "must be a text");
        if (!t) reported.push_back(key);
        return t.value_or("");
      };
      data_buffer ch;
      auto report = [&](std::string_view key, std::string problem) {
        if (std::find(reported.begin(), reported.end(), key) != reported.end()) return;
        Report(at + "/" + std::string(key), key, std::move(problem));
      };
      bool built = ChannelFromFields(field, set.MODEL, set.ChBuf[k], ch, report);
      std::optional<bool> rx_inhibit;
      if (obj.contains(std::string(kRxInhibit))) rx_inhibit = Flag(at + "/" + std::string(kRxInhibit), kRxInhibit);
      if (!built || result_.problems.size() != before) {
        ++result_.left_out;
        continue;
      }
      if (rx_inhibit) ch.RxInhibit = *rx_inhibit ? 1 : 0;
      set.ChBuf[k] = ch;
      ++result_.taken;
      listed[k] = true;
      listed_on[k] = text_.LineOf(at);
    }
    EmptyUnlisted(set, listed);
  }

  const JsonText& text_;
  const ImportOptions& options_;
  ImportResult& result_;
};

}  // namespace

std::string ExportJson(const ProgramData& set) {
  // One channel a line, so that a change to a channel is one changed line.
  std::string out = "{\n";
  const ordered_json options = Options(set);
  for (const auto& [key, value] : options.items()) out += "  " + json(key).dump() + ": " + Dumped(value) + ",\n";
  out += "  \"Channels\": [\n";
  int count = std::min(set.MaxChNo, kChannelSlots - 1);
  for (int k = 0; k < count; ++k) {
    out += "    " + Dumped(ChannelObject(set.ChBuf[static_cast<std::size_t>(k)], k));
    out += k + 1 < count ? ",\n" : "\n";
  }
  out += "  ]\n}\n";
  return out;
}

ImportResult ImportJson(std::string_view text, const ImportOptions& options) {
  ImportResult result;
  result.kind = TextKind::Json;
  if (text.size() > kMaxText) {
    result.problems.push_back({1, "file", "larger than any programming set (" + std::to_string(kMaxText >> 20) + " MiB)"});
    result.unreadable = true;
    return result;
  }
  if (TextFault fault = FirstTextFault(text); fault.line != 0) {
    result.problems.push_back({fault.line, "file", fault.what});
    result.unreadable = true;
    return result;
  }
  JsonText parsed = ParseJsonText(text);
  if (parsed.error_line != 0) {
    result.problems.push_back({parsed.error_line, "JSON", parsed.error});
    result.unreadable = true;
    return result;
  }
  JsonImport(parsed, options, result).Run();
  result.writable = !result.unreadable && (result.problems.empty() || options.skip_bad);
  return result;
}

}  // namespace kb::exchange

// What a write does before its first block: the radio's first block read
// (the model and the serial number), a radio that holds the other band's
// set refused, the backup saved (the whole radio read for it) and the
// serial number chosen.
#pragma once

#include <optional>
#include <string>

#include "cli/radio_job.h"

namespace kb::cli {

// "KB300V (VHF)" or "KB300U (UHF)" for the model entry of a set.
std::string BandName(const EepEntry& model);

// Whether a write reads the radio's first block (its model and serial
// number) before anything else: for the band guard, and for the number a
// radio keeps.
bool ReadsFirstBlock(const RadioJob& job);

// The checks on that block (held): false, with the outcome filled, when
// the radio is not to be written. They come before the backup, so that a
// radio refused costs no whole read.
bool RadioTakesTheSet(const RadioJob& job, const RadioMemory& held, const std::string& device,
                      RadioOutcome& out);

// What the radio's first block says of the band, for a radio the checks
// let through: "the radio holds a KB300V (VHF) set, as IN.RPD", "the radio
// was never programmed", or what --any-band writes over.
std::string BandVerdict(const RadioJob& job, const RadioMemory& held);

// The image this radio gets, once nothing before the write has refused it:
// the backup of held (the whole radio) saved (for a dry run only named),
// then the serial number taken. nullopt, with the outcome filled, when it
// is not to be written. Sets the outcome's serial number and backup.
std::optional<Image> ImageForRadio(const RadioJob& job, const RadioMemory& held,
                                   const std::string& device, RadioOutcome& out);

}  // namespace kb::cli

// What a write does before its first block: the radio read first (its
// first block, with the model and the serial number, or all of it for a
// backup), a radio that holds the other band's set refused, the serial
// number chosen and the backup saved.
#pragma once

#include <optional>
#include <string>

#include "cli/radio_job.h"

namespace kb::cli {

// "KB300V (VHF)" or "KB300U (UHF)" for the model entry of a set.
std::string BandName(const EepEntry& model);

enum class ReadFirst { Nothing, FirstBlock, Whole };
ReadFirst WhatToReadFirst(const RadioJob& job);

// Before the radio is touched: false, with the outcome filled, when its
// numbered serial lies past the last one.
bool SerialLeft(const RadioJob& job, const std::string& device, RadioOutcome& out);

// The image this radio gets, given what was read of it (held): nullopt,
// with the outcome filled, when it is not to be written. Sets the
// outcome's serial number and backup.
std::optional<Image> ImageForRadio(const RadioJob& job, const RadioMemory& held,
                                   const std::string& device, RadioOutcome& out);

}  // namespace kb::cli

#pragma once

// Single host values, and questions to the host. A failure of the host passes through as its exception.

#include <fmx/Wrappers.h>

#include <string>

namespace quilvane {

/// The text up to its first NUL.
std::string TextAsUTF8String(const fmx::Text& text);

/// The host writes one half as ".5"; this gives "0.5".
std::string TextAsNumberString(const fmx::Text& text);

/// A new host text from UTF-8, up to its first NUL.
fmx::TextUniquePtr MakeText(const std::string& text);

std::string DataAsUTF8String(const fmx::Data& value);
/// The host's 32-bit reading of the value.
long DataAsLong(const fmx::Data& value);
double DataAsDouble(const fmx::Data& value);

/// The host's temporary path without the volume that it begins with; empty when nothing follows the volume.
std::string GetFileMakerTemporaryDirectory(const fmx::ExprEnv& environment);

/// Throws a code other than 0 that the host has answered.
void CheckHostAnswer(fmx::errcode answer);

} // namespace quilvane

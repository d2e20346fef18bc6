#pragma once

// The readers of an external function's parameters. Indexes count from 0. An absent parameter gives the default, or
// nothing where there is none; a failure of the host is never taken for an absent parameter.

#include "Core/QVFileContents.h"
#include "Core/QVValueList.h"

#include <fmx/Wrappers.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quilvane {

bool ParameterAsBoolean(const fmx::DataVect& parameters, unsigned index, bool default_value = false);
double ParameterAsDouble(const fmx::DataVect& parameters, unsigned index, double default_value = 0);
/// The host's 32-bit reading of the value.
long ParameterAsLong(const fmx::DataVect& parameters, unsigned index, long default_value = 0);
/// A position counted from 1 as an index counted from 0. A position below 1 gives an index beyond any list.
std::size_t ParameterAsIndex(const fmx::DataVect& parameters, unsigned index, long default_position = 0);

std::string ParameterAsUTF8String(const fmx::DataVect& parameters, unsigned index, std::string_view default_value = {});
/// One wide character per UTF-16 unit: surrogate pairs are not joined.
std::wstring ParameterAsWideString(const fmx::DataVect& parameters, unsigned index,
                                   std::wstring_view default_value = {});
QVValueList<std::string> ParameterAsStringValueList(const fmx::DataVect& parameters, unsigned index,
                                                    bool case_sensitive, bool retain_empty);
/// One number for each line that is not empty.
std::vector<double> ParameterAsVectorDouble(const fmx::DataVect& parameters, unsigned index);

/// The text as it is: nothing is trimmed, resolved or translated.
Path ParameterAsPath(const fmx::DataVect& parameters, unsigned index, const Path& default_value = {});

/// Whether the parameter is a container with at least one stream.
bool BinaryDataAvailable(const fmx::DataVect& parameters, unsigned index);

/// A container's content, expanded if it is compressed, or else the UTF-8 bytes of the value's text. A container that
/// cannot be read records its error without throwing; see StopIfErrorRecorded().
Bytes ParameterAsVectorChar(const fmx::DataVect& parameters, unsigned index);

/// A container's file name, or the last component of a path.
std::string ParameterFileName(const fmx::DataVect& parameters, unsigned index);

/// The text of a file or of a container: a range of its lines when there is an `eol` (see ReadFileAsUTF8Extract()),
/// else a range of its bytes, or all of it for an open range. A file is converted from the thread's encoding; a
/// container is taken as UTF-8.
std::string ParameterPathOrContainerAsUTF8(const fmx::DataVect& parameters, unsigned index, QVRange range = {},
                                           std::string_view eol = {});

/// Without parameters clears the map; a name alone erases its entry; a name and a value, even an empty one, set it.
/// Both go through `clean` first, which may refuse them by throwing.
void set_name_value_pair(const fmx::DataVect& parameters, std::map<std::string, std::string>& map,
                         const std::function<std::string(std::string)>& clean = std::identity());

} // namespace quilvane

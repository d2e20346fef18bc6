/*
 * Reads the parameters of a call as C++ values. An index past the last parameter gives the
 * default, and the host is not asked for it; a parameter that is present but empty is used as it
 * is. Where a parameter may be a container or a text, BinaryDataAvailable decides which. Container
 * content then comes through ParameterAsVectorChar, while the text is taken as content or as a
 * path, depending on the method.
 */
#include "Bridge/QVParameters.h"

#include "Bridge/QVContainer.h"
#include "Bridge/QVHostHelpers.h"
#include "Core/QVError.h"
#include "Core/QVGzip.h"
#include "Core/QVTextEncoding.h"

#include <algorithm>

namespace quilvane {

namespace {

/// Goes through a file, so that containers and files share one line reader.
std::string LinesOf(ByteView content, QVRange lines, std::string_view eol)
{
    // ParameterAsVectorChar only records that content is missing and gives no bytes. This check
    // comes before those would be written out as an empty file.
    StopIfErrorRecorded();
    QVTemporaryFile copy;
    copy.file().write(EncodeText(ConvertTextToUTF8(content, kUTF8)));
    // Closed before the file is read again by its path, so that everything written has reached it.
    copy.file().close();
    return ReadFileAsUTF8Extract(copy.path(), lines, eol);
}

} // namespace

bool ParameterAsBoolean(const fmx::DataVect& parameters, unsigned index, bool default_value)
{
    return index < parameters.Size() ? parameters.AtAsBoolean(index) : default_value;
}

double ParameterAsDouble(const fmx::DataVect& parameters, unsigned index, double default_value)
{
    return index < parameters.Size() ? parameters.AtAsNumber(index).AsFloat() : default_value;
}

long ParameterAsLong(const fmx::DataVect& parameters, unsigned index, long default_value)
{
    return index < parameters.Size() ? parameters.AtAsNumber(index).AsLong() : default_value;
}

std::size_t ParameterAsIndex(const fmx::DataVect& parameters, unsigned index, long default_position)
{
    // Turns a position counted from 1, as the default is too, into an index from 0. Position 0
    // wraps to the largest std::size_t, so it fails a comparison with a size as any position past
    // the end does.
    return static_cast<std::size_t>(ParameterAsLong(parameters, index, default_position) - 1);
}

std::string ParameterAsUTF8String(const fmx::DataVect& parameters, unsigned index, std::string_view default_value)
{
    return index < parameters.Size() ? TextAsUTF8String(parameters.AtAsText(index)) : std::string(default_value);
}

std::wstring ParameterAsWideString(const fmx::DataVect& parameters, unsigned index, std::wstring_view default_value)
{
    if (index >= parameters.Size())
        return std::wstring(default_value);
    const auto& text = parameters.AtAsText(index);
    const auto size = text.GetSize();
    std::u16string units(size, u'\0');
    text.GetUnicode(units.data(), size);
    // Ends at the first NUL, or at the end if there is none. Each unit is widened by itself, so a
    // surrogate pair stays two wide characters.
    return {units.begin(), std::ranges::find(units, u'\0')};
}

QVValueList<std::string> ParameterAsStringValueList(const fmx::DataVect& parameters, unsigned index,
                                                    bool case_sensitive, bool retain_empty)
{
    return {ParameterAsUTF8String(parameters, index), case_sensitive, retain_empty};
}

std::vector<double> ParameterAsVectorDouble(const fmx::DataVect& parameters, unsigned index)
{
    return ParameterAsStringValueList(parameters, index, true, false).get_as_vector_double();
}

Path ParameterAsPath(const fmx::DataVect& parameters, unsigned index, const Path& default_value)
{
    return ParameterAsUTF8String(parameters, index, default_value.native());
}

bool BinaryDataAvailable(const fmx::DataVect& parameters, unsigned index)
{
    // The index is tested first, so the host is not asked for a parameter that was not passed. A
    // container without streams counts as no container, and callers then read the parameter as
    // text.
    return index < parameters.Size() && parameters.AtAsBinaryData(index).GetCount() > 0;
}

Bytes ParameterAsVectorChar(const fmx::DataVect& parameters, unsigned index)
{
    if (!BinaryDataAvailable(parameters, index)) {
        // A text parameter gives its UTF-8 bytes, and a missing one gives none.
        const auto text = ParameterAsUTF8String(parameters, index);
        return {text.begin(), text.end()};
    }

    const auto& container = parameters.AtAsBinaryData(index);
    const int stream = PreferredContainerType(container);
    if (stream == kNoStream) {
        // Recorded, not thrown: the caller gets empty bytes and has to look at the recorded error
        // to tell them from empty content.
        RecordError(kMissingDataError);
        return {};
    }
    auto bytes = DataAsVectorChar(container, stream);
    // Asks about the container as a whole, not about the stream chosen above.
    if (StreamIsCompressed(container))
        return UncompressContainerStream(bytes);
    return bytes;
}

std::string ParameterFileName(const fmx::DataVect& parameters, unsigned index)
{
    if (BinaryDataAvailable(parameters, index))
        return ContainerFileName(parameters.AtAsBinaryData(index));
    // For text, the last part of the path: "/tmp/a.txt" gives "a.txt".
    return ParameterAsPath(parameters, index).filename().native();
}

std::string ParameterPathOrContainerAsUTF8(const fmx::DataVect& parameters, unsigned index, QVRange range,
                                           std::string_view eol)
{
    if (BinaryDataAvailable(parameters, index)) {
        const auto content = ParameterAsVectorChar(parameters, index);
        // With a line ending, `range` counts lines; without one, it counts bytes. The same holds
        // for files below.
        if (!eol.empty())
            return LinesOf(content, range, eol);
        // An open range takes the whole content. Otherwise the offset and count are in bytes, so
        // an extract can begin or end inside a UTF-8 character.
        const auto [offset, count] = range.is_open() ? QVExtent{0, content.size()} : SelectBytes(range, content.size());
        return std::string(AsText(content).substr(offset, count));
    }

    const auto path = ParameterAsPath(parameters, index);
    if (!eol.empty())
        return ReadFileAsUTF8Extract(path, range, eol);
    return range.is_open() ? ReadFileAsUTF8(path) : ReadFileAsUTF8Extract(path, range);
}

// The number of parameters chooses the action: none clears the map, one removes that name, and two
// or more set the name to the value, replacing an earlier one. Parameters after the second are
// ignored.
void set_name_value_pair(const fmx::DataVect& parameters, std::map<std::string, std::string>& map,
                         const std::function<std::string(std::string)>& clean)
{
    // Names are cleaned for removal as well as for storing, or a name that `clean` changes could
    // not be found again. Both calls in the last branch may run in either order, so `clean` must
    // not depend on it.
    const auto text = [&](unsigned index) { return clean(ParameterAsUTF8String(parameters, index)); };
    const auto count = parameters.Size();
    if (count == 0)
        map.clear();
    else if (count == 1)
        map.erase(text(0));
    else
        map.insert_or_assign(text(0), text(1));
}

} // namespace quilvane

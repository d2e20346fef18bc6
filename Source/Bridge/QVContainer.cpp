/*
 * Chooses the stream that counts as a container's content, reads streams as bytes and builds new
 * containers. PreferredContainerType asks IndexForStream for the favoured types in order and scans
 * the other streams only when none is there. The index it gives is meant for DataAsVectorChar,
 * once kNoStream has been ruled out.
 */
#include "Bridge/QVContainer.h"

#include "Bridge/QVHostHelpers.h"
#include "Core/QVMemory.h"

#include <cstdint>
#include <utility>

namespace quilvane {

namespace {

/// The host's size calls take each side, a number from 0 to 65,535, as the 16 bits of a short.
short SizeForHost(long side)
{
    return static_cast<short>(static_cast<std::uint16_t>(side));
}

} // namespace

int IndexForStream(const fmx::BinaryData& container, std::string_view type, bool follow_main)
{
    if (type.size() != 4)
        return kNoStream;
    const int index = container.GetIndex(*QVQuadChar(type).get_type());
    if (index == kNoStream || !follow_main || type != "MAIN")
        return index;

    // A "MAIN" stream names another stream by its four-character type, so a shorter one names
    // nothing.
    if (container.GetSize(index) < 4)
        return kNoStream;
    char named[5] = {};
    CheckHostAnswer(container.GetData(index, 0, 4, named));
    // A "MAIN" that names itself must not pass as content. Passing false limits the search to one
    // step, so streams cannot lead it in a circle.
    return named == type ? kNoStream : IndexForStream(container, named, false);
}

int PreferredContainerType(const fmx::BinaryData& container)
{
    // The order decides when several are present. If "MAIN" names a stream that is missing, the
    // search goes on with "FILE".
    for (const auto type : {"MAIN", "FILE", "ZLIB", "snd "}) {
        if (const int index = IndexForStream(container, type, true); index != kNoStream)
            return index;
    }

    // Beside other content, a JPEG is only the host's preview of it.
    int last_jpeg = kNoStream;
    // The first stream of real content wins at once, even after a JPEG: with a JPEG at 1 and other
    // content at 2, the answer is 2.
    for (int index = 0, count = container.GetCount(); index < count; ++index) {
        const QVQuadChar type(container, index);
        if (type.is_jpeg())
            last_jpeg = index;
        else if (!type.is_image_attribute() && !type.is_fork() && !type.is_type("MAIN"))
            return index;
    }
    return last_jpeg;
}

bool StreamIsCompressed(const fmx::BinaryData& container)
{
    return IndexForStream(container, "ZLIB", true) != kNoStream;
}

Bytes DataAsVectorChar(const fmx::BinaryData& container, int index)
{
    const auto size = container.GetSize(index);
    Bytes bytes;
    ReserveLarge(bytes, size);
    bytes.resize(size);
    if (size > 0)
        CheckHostAnswer(container.GetData(index, 0, size, bytes.data()));
    return bytes;
}

std::string ContainerFileName(const fmx::BinaryData& container)
{
    const fmx::TextUniquePtr text;
    container.GetFNAMData(*text);
    auto name = TextAsUTF8String(*text);
    // Only the first colon counts: "image:a:b.png" gives "a:b.png".
    if (const auto colon = name.find(':'); colon != std::string::npos)
        name.erase(0, colon + 1);
    return name;
}

long SizeFromHost(short side)
{
    // Without the unsigned step, a side of 40,000 would arrive as -25,536.
    return static_cast<std::uint16_t>(side);
}

fmx::BinaryDataUniquePtr MakeContainer(const std::string& file_name, ByteView stream, const QVQuadChar& type,
                                       long width, long height)
{
    // Checked before anything is built, because the cast to 32 bits below would cut a larger size
    // short.
    if (!std::in_range<std::uint32_t>(stream.size()))
        throw std::bad_alloc();

    fmx::BinaryDataUniquePtr container;
    CheckHostAnswer(container->AddFNAMData(*MakeText(file_name)));
    const auto fits = [](long side) { return std::in_range<std::uint16_t>(side); };
    // kNoSize is negative and so never fits, which leaves the "SIZE" stream out.
    if (type.is_image() && fits(width) && fits(height))
        CheckHostAnswer(container->AddSIZEData(SizeForHost(width), SizeForHost(height)));
    CheckHostAnswer(container->Add(*type.get_type(), static_cast<std::uint32_t>(stream.size()),
                                   stream.empty() ? nullptr : stream.data()));
    return container;
}

} // namespace quilvane

#pragma once

// How the plug-in sees a container: which stream is its content, and how the containers that it makes are framed.

#include "Bridge/QVQuadChar.h"
#include "Core/QVBytes.h"

#include <fmx/Wrappers.h>

#include <string>
#include <string_view>

namespace quilvane {

inline constexpr int kNoStream = -1;
/// As a width or a height: leave the "SIZE" stream out, as for any side that the stream's 16 bits cannot hold.
inline constexpr long kNoSize = -1;

/// The index of the stream of that type, or kNoStream. With `follow_main`, "MAIN" finds the stream that it names.
int IndexForStream(const fmx::BinaryData& container, std::string_view type, bool follow_main);

/// The index of the stream that is the container's content, or kNoStream.
int PreferredContainerType(const fmx::BinaryData& container);

/// A "ZLIB" stream anywhere marks the whole container as compressed.
bool StreamIsCompressed(const fmx::BinaryData& container);

/// The bytes of one stream, as they are stored.
Bytes DataAsVectorChar(const fmx::BinaryData& container, int index);

/// The container's file name without the host's prefix, which ends at the first colon. Empty when it has none.
std::string ContainerFileName(const fmx::BinaryData& container);

/// A side of a picture as the host's size calls give it: 16 bits, for a number from 0 to 65,535.
long SizeFromHost(short side);

/// A container of the file name, the size if `type` is a picture's and both sides fit the "SIZE" stream, and `stream`
/// as it is.
fmx::BinaryDataUniquePtr MakeContainer(const std::string& file_name, ByteView stream, const QVQuadChar& type,
                                       long width, long height);

} // namespace quilvane

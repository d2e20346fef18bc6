/*
 * Lets a calculation look at the streams of a container and pack or unpack its content. Every
 * entry point runs its work inside Guarded(), so an exception becomes the returned error code
 * instead of reaching the host. A stream asked for by type is found by IndexForStream and handed
 * to SetStreamAsResult, which chooses between text, bare bytes and a new container. The
 * compressing functions read the content first and settle the file name from parameter 1 or, if
 * that is empty, from the container.
 */
#include "Functions/QVContainerFunctions.h"

#include "Bridge/QVContainer.h"
#include "Bridge/QVHostHelpers.h"
#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVGzip.h"
#include "Documents/QVJPEG.h"

#include <utility>

namespace quilvane {

namespace {

constexpr std::string_view kGzipExtension = ".gz";

/// The size of a picture whose container has none: what a JPEG's frame header gives, and for any other picture none
/// rather than a made-up one.
std::pair<long, long> OwnSize(const QVQuadChar& type, ByteView bytes)
{
    // Only the JPEG type has its bytes parsed. If no frame header can be read, the picture falls
    // through to kNoSize like the other types.
    if (type.is_type("JPEG")) {
        if (const auto size = JPEGFrameSize(bytes))
            return {size->width, size->height};
    }
    return {kNoSize, kNoSize};
}

/// One stream of a container, as text when it describes the content and else as a container of its own.
fmx::errcode SetStreamAsResult(const fmx::BinaryData& container, int index, fmx::Data& result)
{
    // Name and size are fetched up front because they serve two purposes: as the answer when their
    // own stream is asked for, and as labels for a container built from another stream. Their
    // errors are kept apart, so a missing name or size fails the call only when it was the thing
    // requested.
    const fmx::TextUniquePtr name;
    const auto name_error = container.GetFNAMData(*name);
    short host_width = 0;
    short host_height = 0;
    const auto size_error = container.GetSIZEData(host_width, host_height);
    const auto width = SizeFromHost(host_width);
    const auto height = SizeFromHost(host_height);

    const QVQuadChar type(container, index);
    if (type.is_type("SIZE")) {
        // Width and height are separated by a carriage return, so a picture of 640 by 480 gives
        // the text "640\r480".
        SetResult(std::to_string(width) + '\r' + std::to_string(height), result);
        return size_error;
    }
    if (type.is_type("FNAM")) {
        SetResult(*name, result);
        return name_error;
    }
    const auto bytes = DataAsVectorChar(container, index);
    // The MAIN stream is returned without a name or type of its own.
    if (type.is_type("MAIN")) {
        SetResult(bytes, result);
    } else {
        // Without a stored name the type code serves as the file name. The container's recorded
        // size wins over the one in the picture, which is consulted only when GetSIZEData failed.
        const auto file_name = name->GetSize() > 0 ? TextAsUTF8String(*name) : type.as_string();
        const auto [kept_width, kept_height] = size_error == kNoError ? std::pair{width, height} : OwnSize(type, bytes);
        SetResult(*MakeContainer(file_name, bytes, type, kept_width, kept_height), result);
    }
    return kNoError;
}

} // namespace

fmx::errcode QV_ContainerIsCompressed(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        // The native type is checked before the data is read as binary, so text or a number is
        // refused with an error rather than answered with false.
        if (parameters.At(0).GetNativeType() != fmx::NativeType::kContainer)
            throw QVPlugin_Exception(kNotAContainerError);
        SetResult(StreamIsCompressed(parameters.AtAsBinaryData(0)), result);
    });
}

fmx::errcode QV_ContainerCompress(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto bytes = ParameterAsVectorChar(parameters, 0);
        auto name = ParameterAsUTF8String(parameters, 1);
        // The container's own name is looked up only if parameter 1 gave none and parameter 0
        // really holds binary data.
        if (name.empty() && BinaryDataAvailable(parameters, 0))
            name = ParameterFileName(parameters, 0);

        // Empty content is tested before the name, so compressing nothing succeeds even without a
        // name. Content that has no name is an error.
        if (bytes.empty()) {
            SetResult(name, bytes, result, "ZLIB");
        } else if (name.empty()) {
            throw QVPlugin_Exception(kMissingDataError);
        } else {
            bytes = CompressContainerStream(bytes); // Frees the original before the host makes its copy.
            SetResult(*MakeContainer(name, bytes, QVQuadChar("ZLIB"), kNoSize, kNoSize), result);
        }
    });
}

fmx::errcode QV_ContainerUncompress(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded(
        [&] { SetResult(ParameterAsUTF8String(parameters, 1), ParameterAsVectorChar(parameters, 0), result); });
}

fmx::errcode QV_ContainerListTypes(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto& container = parameters.AtAsBinaryData(0);
        QVValueList<std::string> types;
        for (int index = 0, count = container.GetCount(); index < count; ++index)
            types.values.push_back(QVQuadChar(container, index).as_string());
        SetResult(types, result);
    });
}

fmx::errcode QV_ContainerGetType(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto& container = parameters.AtAsBinaryData(0);
        const int index = IndexForStream(container, ParameterAsUTF8String(parameters, 1), false);
        // A type that the container lacks is not an error: the result is left untouched and
        // kNoError is returned.
        return index == kNoStream ? kNoError : SetStreamAsResult(container, index, result);
    });
}

fmx::errcode QV_Gzip(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto bytes = ParameterAsVectorChar(parameters, 0);
        // Empty content ends the call without an error and without setting a result.
        if (bytes.empty())
            return;
        bytes = CompressContainerStream(bytes);
        // A name given by the caller is used exactly as it is. The extension is added only to a
        // name taken from the container, so "a.txt" becomes "a.txt.gz".
        auto name = ParameterAsUTF8String(parameters, 1);
        if (name.empty())
            name = ParameterFileName(parameters, 0).append(kGzipExtension);
        SetResult(name, bytes, result);
    });
}

fmx::errcode QV_UnGzip(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        auto bytes = ParameterAsVectorChar(parameters, 0);
        if (bytes.empty())
            return;
        bytes = UncompressContainerStream(bytes);
        auto name = ParameterAsUTF8String(parameters, 1);
        if (name.empty()) {
            name = ParameterFileName(parameters, 0);
            // Only a trailing extension is cut: "report.txt.gz" has 13 characters and is resized
            // to 10, leaving "report.txt". A name with another ending is kept whole.
            if (name.ends_with(kGzipExtension))
                name.resize(name.size() - kGzipExtension.size());
        }
        SetResult(name, bytes, result);
    });
}

} // namespace quilvane

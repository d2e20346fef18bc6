/*
 * Recompresses JPEG pictures, rewraps containers and joins, counts or extracts PDF pages. The
 * functions that produce a PDF build the document in memory and pass it to Deliver, which writes
 * it to a path or returns it as a container. Results that go back as a container take their name
 * from the first parameter. The PDF functions name filesystem_error and PdfError for Guarded(),
 * since both opening files and handling the documents can throw.
 */
#include "Functions/QVMediaFunctions.h"

#include "Bridge/QVContainer.h"
#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Documents/PDF/QVPDF.h"
#include "Documents/PDF/QVPDFPages.h"
#include "Documents/QVJPEG.h"

#include <boost/filesystem/exception.hpp>

#include <algorithm>

namespace quilvane {

using boost::filesystem::filesystem_error;

namespace {

/// The first parameter's file name. Without one the result would be the bytes mangled into text.
std::string ResultFileName(const fmx::DataVect& parameters)
{
    auto name = ParameterFileName(parameters, 0);
    if (name.empty())
        throw QVPlugin_Exception(kMissingDataError);
    return name;
}

/// Writes the document to `destination`, or makes it the result when that is empty.
void Deliver(PDFDocument document, const Path& destination, const fmx::DataVect& parameters, fmx::Data& result)
{
    if (!destination.empty()) {
        QVOutputFile output(destination);
        // The document goes to a work file first, and commit() is reached only if writing did not
        // throw.
        WritePDF(*document, output.work_file().file());
        output.commit();
        return;
    }

    // By way of a file, so that the document and its bytes are never in memory together.
    QVTemporaryFile work;
    WritePDF(*document, work.file());
    // Closing flushes what is still buffered; the file is then read back by its path, which would
    // otherwise miss the end of the document.
    work.file().close();
    // Deliver owns the document, so this really frees it before the bytes are loaded. A caller
    // that still held a reference would defeat that.
    document.reset();
    SetResult(ResultFileName(parameters), ReadFileAsBinary(work.path()), result);
}

} // namespace

fmx::errcode QV_JPEGRecompress(short id, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        QVJPEG jpeg(ParameterAsVectorChar(parameters, 0), -1, -1);
        // Empty content ends the call without a result or an error.
        if (jpeg.bytes.empty())
            return;
        jpeg.set_compression_level(static_cast<int>(ParameterAsLong(parameters, 1, QVJPEG::kDefaultQuality)));
        // One function serves two registrations: under this ID the third parameter is a scaling
        // factor, under the other the third and fourth are the width and height in pixels.
        if (id == kJPEGRecompressID) {
            jpeg.set_scaling(ParameterAsDouble(parameters, 2));
        } else {
            jpeg.width = static_cast<int>(ParameterAsLong(parameters, 2));
            jpeg.height = static_cast<int>(ParameterAsLong(parameters, 3));
        }
        // Has to follow the settings above, which it applies, and precede the result, which takes
        // the new bytes and size from the same object.
        jpeg.recompress();
        SetResult(ResultFileName(parameters), jpeg, result);
    });
}

fmx::errcode QV_ConvertContainer(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        // Checked first because the parameter could otherwise be read as text and wrapped as if it
        // were a file.
        if (!BinaryDataAvailable(parameters, 0))
            throw QVPlugin_Exception(kNotAContainerError);
        const auto content = ParameterAsVectorChar(parameters, 0);
        const auto type = ParameterAsUTF8String(parameters, 1, "FILE");
        const auto width = ParameterAsLong(parameters, 2, kNoSize);
        const auto height = ParameterAsLong(parameters, 3, kNoSize);
        SetResult(ParameterFileName(parameters, 0), content, type, width, height, result);
    });
}

fmx::errcode QV_PDFAppend(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded<filesystem_error, PdfError>([&] {
        auto document = ParameterAsPDF(parameters, 0);
        // The second parameter is either one PDF in a container or a list of paths, whose
        // documents are appended in list order.
        if (BinaryDataAvailable(parameters, 1)) {
            AppendPages(*document, *ParameterAsPDF(parameters, 1));
        } else {
            // Binding the loop to a member of the temporary list keeps the whole list alive until
            // the loop ends. Each document is loaded and released in turn, so only one is held
            // besides the target.
            for (const auto& path : ParameterAsStringValueList(parameters, 1, true, false).values)
                AppendPages(*document, *LoadPDF(path));
        }
        Deliver(std::move(document), ParameterAsPath(parameters, 2), parameters, result);
    });
}

fmx::errcode QV_PDFPageCount(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded<filesystem_error, PdfError>(
        [&] { SetResult(static_cast<double>(CountPages(*ParameterAsPDF(parameters, 0))), result); });
}

fmx::errcode QV_PDFGetPages(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded<filesystem_error, PdfError>([&] {
        auto source = ParameterAsPDF(parameters, 0);
        // Pages count from 1 for the caller, and a missing, zero or negative first page means page
        // 1.
        const long first = std::max(ParameterAsLong(parameters, 2), 1L);
        const long to = ParameterAsLong(parameters, 3);
        // A last page of 0 means up to the end. Any other number below the first page selects
        // nothing, and the call ends without a result or an error.
        if (to != 0 && to < first)
            return;

        auto pages = NewPDF();
        // AppendPages takes a start counted from 0 and a number of pages: pages 3 to 5 become
        // start 2 and count 3.
        AppendPages(*pages, *source, first - 1, to == 0 ? kAllPages : to - first + 1);
        // The source is no longer needed once its pages are copied, and releasing it here keeps it
        // out of memory while the new document is written.
        source.reset();
        Deliver(std::move(pages), ParameterAsPath(parameters, 1), parameters, result);
    });
}

} // namespace quilvane

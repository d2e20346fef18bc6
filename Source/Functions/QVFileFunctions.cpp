/*
 * Gives calculations access to files, folders and zip archives. Functions that change something on
 * disk mostly answer with an error code, which SetCodeAsResult also records as the last error;
 * functions that ask a question answer with the value and report failure through Guarded().
 * Operations on one or two paths share PathOperation, which takes the actual work as a function
 * pointer. Guarded() and Attempt() handle Boost's filesystem_error where it is named as their
 * template argument, so code that can throw it has to run under one that names it.
 */
#include "Functions/QVFileFunctions.h"

#include "Bridge/QVParameters.h"
#include "Bridge/QVResults.h"
#include "Core/QVError.h"
#include "Core/QVText.h"
#include "Core/QVTime.h"
#include "Files/QVFileSystem.h"
#include "Files/QVTextFiles.h"
#include "Files/QVZlib.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cerrno>

namespace quilvane {

namespace {

using boost::filesystem::filesystem_error;

/// Reports the outcome of an operation twice: as the result and as the last error.
void SetCodeAsResult(short code, fmx::Data& result)
{
    RecordError(code);
    SetResult(code, result);
}

/// The end of a line: a text of one character is that whole character, and a longer one its first byte.
std::string_view LineEnd(std::string_view eol)
{
    // Continuation bytes after the first byte mean that the text is a single UTF-8 character. "é"
    // (C3 A9) is therefore kept whole, while "\r\n" is cut to "\r" because "\n" is no continuation
    // byte. Empty text stays empty: min() keeps substr() in range and all_of() is true for
    // nothing. The returned view points into the argument, which must outlive it.
    const auto after_first_byte = eol.substr(std::min<std::size_t>(eol.size(), 1));
    return std::ranges::all_of(after_first_byte, IsUTF8Continuation) ? eol : eol.substr(0, 1);
}

/// The whole body of a function that does something with one or two paths.
fmx::errcode PathOperation(const fmx::DataVect& parameters, fmx::Data& result,
                           void (*operation)(const Path&, const Path&))
{
    return Guarded([&] {
        const auto first = ParameterAsPath(parameters, 0);
        // The second path is read even for operations that take one path and ignore it, so that
        // both kinds fit one pointer type.
        const auto second = ParameterAsPath(parameters, 1);
        // Attempt turns a failed operation into a code, so the result is set on failure as well as
        // on success.
        SetCodeAsResult(Attempt<filesystem_error>([&] { operation(first, second); }), result);
    });
}

/// As rm does, refuses what would be emptied before its own removal failed: "." or ".." at the end, and the root.
void RemoveAll(const Path& path, const Path&)
{
    auto text = std::string_view(path.native());
    // Trailing slashes are dropped first so that "a/../" is recognised by its last name "..". For
    // "/" alone find_last_not_of gives npos, which plus one wraps to 0 and leaves the text empty;
    // the comparison with the root below catches that case.
    text = text.substr(0, text.find_last_not_of('/') + 1);
    const auto name = text.substr(text.find_last_of('/') + 1);
    boost::system::error_code unknown;
    // equivalent() compares what the paths refer to, so "//" or a link to the root is refused too.
    // The error code overload keeps a path that does not exist from throwing here, and it goes on
    // to remove_all.
    if (name == "." || name == ".." || (!path.empty() && equivalent(path, "/", unknown)))
        throw QVPlugin_Exception(EINVAL);
    remove_all(path);
}

// Clamps negative numbers to 0 before the conversion to unsigned, where -1 would otherwise become
// the largest 64-bit position.
std::uint64_t ParameterAsPosition(const fmx::DataVect& parameters, unsigned index)
{
    return std::max(ParameterAsLong(parameters, index), 0L);
}

} // namespace

fmx::errcode QV_FolderCreate(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    // Missing parent folders are created along with the last one.
    return PathOperation(parameters, result, [](const Path& path, const Path&) { create_directories(path); });
}

fmx::errcode QV_FileDelete(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return PathOperation(parameters, result, RemoveAll);
}

fmx::errcode QV_FileMove(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    // rename is overloaded; the type of PathOperation's parameter selects the version that throws,
    // which Attempt relies on.
    return PathOperation(parameters, result, boost::filesystem::rename);
}

fmx::errcode QV_FileCopy(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return PathOperation(parameters, result, recursive_directory_copy);
}

fmx::errcode QV_FileExists(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    // The result is the answer itself, so a failed lookup shows up only as an error code and
    // leaves the result unset.
    return Guarded<filesystem_error>([&] { SetResult(exists(ParameterAsPath(parameters, 0)), result); });
}

fmx::errcode QV_FileSize(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    // The host's numbers are set from a double, which holds whole byte counts exactly up to 2 to
    // the power of 53.
    return Guarded<filesystem_error>(
        [&] { SetResult(static_cast<double>(file_or_directory_size(ParameterAsPath(parameters, 0))), result); });
}

fmx::errcode QV_FileModificationTimestamp(short, const fmx::ExprEnv&, const fmx::DataVect& parameters,
                                          fmx::Data& result)
{
    return Guarded<filesystem_error>([&] {
        const auto modified = last_write_time(ParameterAsPath(parameters, 0));
        SetResult(static_cast<double>(std_time_to_timestamp(modified)), result);
    });
}

fmx::errcode QV_FileListFolder(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded<filesystem_error>([&] {
        const auto folder = ParameterAsPath(parameters, 0);
        const ListingType type{ParameterAsLong(parameters, 1, static_cast<long>(ListingType::kFiles))};
        const bool subfolders = ParameterAsBoolean(parameters, 2);
        const bool full_paths = ParameterAsBoolean(parameters, 3);
        // Hidden files are included unless the fifth parameter turns them off.
        const bool hidden = ParameterAsBoolean(parameters, 4, true);

        auto list = list_files_in_directory(folder, type, subfolders, hidden);
        // Short paths are made by cutting as many characters as the folder's path has, which
        // relies on each entry starting with that path as given. For the folder "/data/in" the
        // entry "/data/in/a.txt" becomes "/a.txt", with its slash kept. With full paths, zero
        // characters are erased.
        for (auto& path : list.values)
            path.erase(0, full_paths ? 0 : folder.size());
        SetResult(list, result);
    });
}

fmx::errcode QV_FileReadText(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded<filesystem_error>([&] {
        const QVRange range{ParameterAsPosition(parameters, 1), ParameterAsPosition(parameters, 2)};
        // Held in a variable because LineEnd() returns a view into it that is still used during
        // the read below.
        const auto eol = ParameterAsUTF8String(parameters, 3);
        SetResult(ParameterPathOrContainerAsUTF8(parameters, 0, range, LineEnd(eol)), result);
    });
}

fmx::errcode QV_FileWriteText(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        // Without the third parameter set to true, existing text is replaced.
        const auto mode = ParameterAsBoolean(parameters, 2) ? WriteMode::kAppend : WriteMode::kTruncate;
        SetCodeAsResult(WriteTextFile(ParameterAsPath(parameters, 0), ParameterAsUTF8String(parameters, 1), mode),
                        result);
    });
}

fmx::errcode QV_WriteTextFileToContainer_Deprecated(short, const fmx::ExprEnv&, const fmx::DataVect& parameters,
                                                    fmx::Data& result)
{
    return Guarded([&] {
        // The name is required before any content is read, since the result is set as a named
        // file.
        const auto name = ParameterFileName(parameters, 0);
        if (name.empty())
            throw QVPlugin_Exception(kMissingDataError);
        // Appending needs something to append to: if parameter 0 holds no binary data, the content
        // starts out empty even when appending was asked for.
        const bool append = ParameterAsBoolean(parameters, 2) && BinaryDataAvailable(parameters, 0);
        auto content = append ? ParameterPathOrContainerAsUTF8(parameters, 0) : "";
        // A failed read may be recorded instead of thrown. Going on would produce a file holding
        // only the new text, as if the old content had been empty.
        StopIfErrorRecorded();

        content = WithTextAppended(std::move(content), ParameterAsUTF8String(parameters, 1));
        // When old and new text are both empty, the result is left unset.
        if (!content.empty())
            SetResult(name, content, result);
    });
}

fmx::errcode QV_FilePatternCount(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto paths = ParameterAsStringValueList(parameters, 0, true, true);
        auto patterns = ParameterAsStringValueList(parameters, 1, true, true);
        // Patterns and file texts are both put in lower case, which makes the count ignore case.
        patterns.to_lower();
        // No patterns gives a single "0" instead of an empty list, and no file is opened.
        if (patterns.values.empty()) {
            SetResult(std::string("0"), result);
            return kNoError;
        }

        // One total per pattern, summed over all the files. If "a" occurs 2 times in the first
        // file and 1 time in the second, and "b" 0 and 4 times, the list is 3 and 4, in the order
        // of the patterns.
        std::vector<std::uint64_t> counts(patterns.values.size());
        // The first unreadable file ends the loop, but its error is held back until the totals so
        // far have been set as the result. The caller then gets partial counts together with the
        // error.
        const auto error = Attempt<filesystem_error>([&] {
            for (const auto& path : paths.values) {
                const auto text = ToLower(ReadFileAsUTF8(path));
                for (std::size_t i = 0; i < counts.size(); ++i)
                    counts[i] += CountOccurrences(text, patterns.values[i]);
            }
        });
        QVValueList<std::string> list;
        for (const auto count : counts)
            list.values.push_back(std::to_string(count));
        SetResult(list, result);
        return error;
    });
}

fmx::errcode QV_StripInvalidUTF16CharactersFromXMLFile(short, const fmx::ExprEnv&, const fmx::DataVect& parameters,
                                                       fmx::Data& result)
{
    return Guarded<filesystem_error>([&] {
        const auto input = ParameterAsPath(parameters, 0);
        // Without a second path the input is also the output, so the file is changed in place.
        const auto removed = StripInvalidUTF16Characters(input, ParameterAsPath(parameters, 1, input));
        SetResult(static_cast<double>(removed), result);
    });
}

fmx::errcode QV_ExportFieldContents(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto content = ParameterAsVectorChar(parameters, 0);
        // Stops before a file is created if the field's content could not be read.
        StopIfErrorRecorded();
        // The result comes first: no file is left behind whose name the caller was not told.
        if (parameters.Size() > 1) {
            const auto path = ParameterAsPath(parameters, 1);
            SetResult(path.native(), result);
            // The code is returned as the error only; the result already holds the path and is not
            // overwritten with it.
            return write_to_file(path, content);
        }
        // Everyone may read the shared temporary folder, and the content may be private.
        QVTemporaryFile file;
        SetResult(file.path().native(), result);
        // The order matters: keep() is reached only if neither writing nor closing threw, so an
        // incomplete export is not marked for keeping.
        file.file().write(content);
        file.file().close();
        file.keep();
        return kNoError;
    });
}

fmx::errcode QV_FileImport(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded<filesystem_error>([&] {
        const auto path = ParameterAsPath(parameters, 0);
        const auto type = ParameterAsBoolean(parameters, 1) ? "ZLIB" : "FILE";
        // Only the last component of the path becomes the container's file name, without its
        // folders. The second parameter selects the type code under which the bytes are stored.
        SetResult(path.filename().native(), ReadFileAsBinary(path), result, type);
    });
}

fmx::errcode QV_Zip(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded([&] {
        const auto items = ParameterAsStringValueList(parameters, 0, true, true);
        // Zip() returns its outcome as a code, which becomes both the result and the last error.
        // The first parameter may list several items for one archive.
        SetCodeAsResult(Zip(items, ParameterAsPath(parameters, 1)), result);
    });
}

fmx::errcode QV_Unzip(short, const fmx::ExprEnv&, const fmx::DataVect& parameters, fmx::Data& result)
{
    return Guarded(
        [&] { SetCodeAsResult(UnZip(ParameterAsPath(parameters, 0), ParameterAsPath(parameters, 1)), result); });
}

} // namespace quilvane

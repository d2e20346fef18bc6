#include "Documents/PDF/QVPDFStructure.h"

#include "Core/QVError.h"
#include "Documents/PDF/QVPDF.h"
#include "Documents/PDF/QVPDFEncryption.h"
#include "Documents/PDF/QVPDFStreams.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace quilvane {

using namespace PoDoFo;

namespace {

/// How far before the last "%%EOF" PoDoFo looks for the keyword of the last trailer.
constexpr std::size_t kTrailerSearch = 512;
/// The size of the buffer that PoDoFo's parser reads tokens into at first; a longer run of regular characters makes two
/// tokens. Where it looks for a table that is not where the file says, it makes the buffer smaller.
constexpr std::size_t kTokenBuffer = 4096;

/// The parser's table and the number of entries that it reads objects for are private to it. An explicit
/// instantiation may name a private member, and so hands the pointer to it to a friend function, through which they
/// are read exactly as the parser has them.
using Table = PdfParser::TVecOffsets;
struct TableTag {
    friend Table PdfParser::*MemberOf(TableTag);
};
struct CountTag {
    friend long PdfParser::*MemberOf(CountTag);
};
template <typename Tag, auto member>
struct Expose {
    friend decltype(member) MemberOf(Tag) { return member; }
};
template struct Expose<TableTag, &PdfParser::m_offsets>;
template struct Expose<CountTag, &PdfParser::m_nNumObjects>;

/// Throws the error that a call of PoDoFo's ended with, once the call has returned: a PoDoFo error, or lack of memory.
void Rethrow(short error)
{
    if (error == kLowMemoryError)
        throw std::bad_alloc();
    if (error != kNoError)
        throw PdfError(static_cast<EPdfError>(error));
}

/// What PoDoFo spends on loading a document. It copies each dictionary and array that it reads into the one around it,
/// again at every level, reads an object again for every entry of a table that leads to it, and decodes the streams of
/// tables and of objects whole. A file may spend what its size warrants, and the content of its object streams pays
/// for its own reading; real documents, nesting a few levels and decoding to less than twice their size, spend less
/// than three quarters of it.
class Budget {
public:
    explicit Budget(std::uint64_t bytes)
        : left_(kFixed + kPerByte * bytes), decodable_(kFixedDecoded + kDecodedPerByte * bytes)
    {
    }

    /// Content decoded from a stream of a table or of objects. Throws PdfError, with the code of PoDoFo's for a value
    /// out of range, beyond what the file's size warrants.
    void decode(std::uint64_t bytes)
    {
        if (bytes > decodable_)
            throw PdfError(ePdfError_ValueOutOfRange);
        decodable_ -= bytes;
    }

    /// The content of an object stream, whose values are read as well.
    void add(std::uint64_t bytes) { left_ += bytes; }

    /// PoDoFo looks for each object of an object stream in a list, and moves objects to insert it in order: each step
    /// takes it about a thousandth of what a unit does.
    void step(std::uint64_t steps) { spend(steps / kStepsPerUnit + 1); }

    /// Throws PdfError, with the code that PoDoFo gives arrays nested too deeply, where reading a value `times` times
    /// costs more than is left.
    void spend(std::uint64_t cost, std::uint64_t times = 1)
    {
        if (cost != 0 && (times > left_ / cost))
            throw PdfError(ePdfError_InvalidXRef);
        left_ -= cost * times;
    }

private:
    /// Units are bytes read; one copy of a value costs kCopyCost of them. PoDoFo takes up to about 0.2 µs for each, so
    /// that what a file of a megabyte may spend takes it less than 2 s.
    static constexpr std::uint64_t kFixed = 8'000'000;
    static constexpr std::uint64_t kPerByte = 2;
    static constexpr std::uint64_t kFixedDecoded = std::uint64_t{2} << 20;
    static constexpr std::uint64_t kDecodedPerByte = 4;
    static constexpr std::uint64_t kStepsPerUnit = 1024;

    std::uint64_t left_;
    std::uint64_t decodable_;
};

/// Reads one value as PoDoFo will, token by token with PoDoFo's own tokenizer: numbers, names, strings, hex strings and
/// comments are read by its code exactly as it reads them. Only its arrays and dictionaries recurse, so this counts
/// their nesting itself and builds nothing.
class ValueScanner : public PdfTokenizer {
public:
    /// Copying a value into the array or dictionary around it costs about as much as reading this many bytes.
    static constexpr std::uint64_t kCopyCost = 4;

    struct Scan {
        std::uint64_t cost = 0;
        /// Where the data of a stream begins, for a dictionary that the keyword "stream" follows.
        std::optional<std::streamoff> stream;
    };

    ValueScanner(const PdfRefCountedInputDevice& device, std::size_t token_buffer, QVPDFStructure::Named& named)
        : PdfTokenizer(device, PdfRefCountedBuffer(token_buffer)), named_(named)
    {
    }

    /// The value at `at`; of an object, the value after its number, generation and keyword, and none where PoDoFo
    /// would read none. Throws PdfError, with the code that PoDoFo gives arrays nested too deeply, for nesting deeper
    /// than kDeepestPDFNesting.
    Scan scan(std::streamoff at, bool object)
    {
        Scan result;
        bool too_deep = false;
        const auto error = Attempt([&] {
            m_device.Device()->Clear();
            m_device.Device()->Seek(at);
            if (object) {
                GetNextNumber();
                GetNextNumber();
                if (!IsNextToken("obj"))
                    return;
            }
            read_value(result, too_deep);
        });
        m_device.Device()->Clear();
        if (too_deep)
            throw PdfError(ePdfError_InvalidXRef);
        if (error == kLowMemoryError)
            throw std::bad_alloc();
        // Elsewhere PoDoFo fails where this did, and reads no further; what it read until then is counted.
        return result;
    }

private:
    /// Tokens that PoDoFo takes for a value of their own: null, true and false (by their first letters), numbers,
    /// and the R of a reference.
    static bool IsPlainValue(std::string_view token)
    {
        if (token.starts_with("null") || token.starts_with("true") || token.starts_with("false") || token == "R")
            return true;
        return std::ranges::all_of(token,
                                   [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; });
    }

    static bool IsInteger(std::string_view token)
    {
        return !token.empty() && token.find('.') == token.npos && IsPlainValue(token) && token != "R";
    }

    void read_value(Scan& result, bool& too_deep)
    {
        std::uint64_t depth = 0;
        do {
            const auto before = m_device.Device()->Tell();
            const char* token = nullptr;
            EPdfTokenType type{};
            if (!GetNextToken(token, &type))
                return;
            const std::string_view text(token);
            if (type == ePdfTokenType_Delimiter) {
                numbers_ = 0;
                if (text == "<<" || text == "[") {
                    if (++depth > kDeepestPDFNesting) {
                        too_deep = true;
                        return;
                    }
                } else if (text == ">>" || text == "]") {
                    if (depth == 0)
                        return;
                    --depth;
                } else if (text == "(") {
                    ReadString(scratch_, nullptr);
                } else if (text == "<") {
                    ReadHexString(hex_);
                } else if (text == "/") {
                    ReadName(scratch_);
                } else {
                    return; // PoDoFo reads no value that begins so.
                }
            } else if (IsPlainValue(text)) {
                note_reference(text);
            } else {
                return; // PoDoFo fails on a keyword where a value should be.
            }
            const auto after = m_device.Device()->Tell();
            result.cost += static_cast<std::uint64_t>(std::max<std::streamoff>(after - before, 1)) + depth * kCopyCost;
        } while (depth > 0);

        const char* token = nullptr;
        if (GetNextToken(token, nullptr) && std::string_view(token) == "stream")
            result.stream = m_device.Device()->Tell();
    }

    /// Keeps what a reference names.
    void note_reference(std::string_view token)
    {
        if (token == "R") {
            if (numbers_ >= 2 && numbers_before_[0] >= 0) {
                const auto number = static_cast<std::uint64_t>(numbers_before_[0]);
                if (numbers_before_[1] == 0)
                    named_.highest = std::max(named_.highest, number);
                else // As PoDoFo reads a reference's numbers.
                    named_.others.emplace(static_cast<pdf_objnum>(number), static_cast<pdf_gennum>(numbers_before_[1]));
            }
            numbers_ = 0;
        } else if (IsInteger(token)) {
            numbers_before_[0] = numbers_before_[1];
            numbers_before_[1] = std::strtol(std::string(token).c_str(), nullptr, 10);
            ++numbers_;
        } else {
            numbers_ = 0;
        }
    }

    QVPDFStructure::Named& named_;
    std::int64_t numbers_before_[2] = {0, 0};
    int numbers_ = 0;
    PdfVariant scratch_;
    std::vector<char> hex_;
};

/// Reads the values of one device, each once however often PoDoFo reads it, and spends what PoDoFo spends on them.
class Values {
public:
    Values(const PdfRefCountedInputDevice& device, Budget& budget, QVPDFStructure::Named& named)
        : device_(device), budget_(budget), named_(named)
    {
    }

    /// The value at `at`, which PoDoFo reads `times` times.
    ValueScanner::Scan value_at(std::streamoff at, std::uint64_t times = 1) { return read(at, false, times); }
    /// The value of the object at `at`, which PoDoFo reads `times` times; 0 to look at one read before.
    ValueScanner::Scan object_at(std::streamoff at, std::uint64_t times = 1) { return read(at, true, times); }

    Budget& budget() { return budget_; }

    /// Reads tokens into a buffer of this size from now on, as PoDoFo does.
    void read_tokens_into(std::size_t token_buffer) { token_buffer_ = token_buffer; }

private:
    ValueScanner::Scan read(std::streamoff at, bool object, std::uint64_t times)
    {
        const auto key = std::tuple{at, object, token_buffer_};
        auto found = read_.find(key);
        if (found == read_.end()) {
            // A tokenizer of its own for each value, since one that failed may hold tokens back.
            ValueScanner scanner(device_, token_buffer_, named_);
            found = read_.emplace(key, scanner.scan(at, object)).first;
        }
        budget_.spend(found->second.cost, times);
        return found->second;
    }

    const PdfRefCountedInputDevice& device_;
    Budget& budget_;
    QVPDFStructure::Named& named_;
    std::size_t token_buffer_ = kTokenBuffer;
    std::map<std::tuple<std::streamoff, bool, std::size_t>, ValueScanner::Scan> read_;
};

/// Where PoDoFo begins to read the data of a stream whose keyword ends at `keyword`: after spaces, and one line end.
std::size_t StreamStart(std::string_view file, std::size_t keyword)
{
    auto at = std::min(keyword, file.size());
    while (at < file.size() && file[at] == ' ')
        ++at;
    if (at < file.size() && PdfTokenizer::IsWhitespace(static_cast<unsigned char>(file[at])))
        at += file.substr(at, 2) == "\r\n" ? 2 : 1;
    return at;
}

/// Throws PdfError where PoDoFo would read a stream past the end of the file, as with a negative length, for which it
/// allocates without end. PoDoFo's own rule for a length that is not a number, or leads nowhere, is left to it.
void CheckLength(const PdfObject* length, std::string_view file, std::optional<std::streamoff> keyword)
{
    if (!keyword || !length || !(length->IsNumber() || length->IsReal()))
        return;
    const auto start = StreamStart(file, static_cast<std::size_t>(std::max<std::streamoff>(*keyword, 0)));
    const auto bytes = length->GetReal();
    if (!(bytes >= 0 && bytes <= static_cast<double>(file.size() - start)))
        throw PdfError(ePdfError_InvalidStreamLength);
}

/// A dictionary read where its value was checked.
std::unique_ptr<PdfVariant> DictionaryAt(const PdfRefCountedInputDevice& device, std::streamoff at,
                                         std::size_t token_buffer)
{
    auto value = std::make_unique<PdfVariant>();
    const auto error = Attempt([&] {
        device.Device()->Clear();
        device.Device()->Seek(at);
        PdfTokenizer(device, PdfRefCountedBuffer(token_buffer)).GetNextVariant(*value, nullptr);
    });
    device.Device()->Clear();
    if (error == kLowMemoryError)
        throw std::bad_alloc();
    return error == kNoError && value->IsDictionary() ? std::move(value) : nullptr;
}

/// PoDoFo's parser reading the structure of a document, its tables and trailers, which it follows from the end of the
/// file on through /Prev and /XRefStm. Every token that the parser reads passes through here first, and with it the
/// value that the parser may read next: the trailer after the keyword, or the object, such as a table's stream,
/// that begins where the token does. Where one of them cannot be read safely, the parser is given the end of the file,
/// on which it stops.
class CheckingParser : public PdfParser {
public:
    CheckingParser(PdfVecObjects& objects, const PdfRefCountedInputDevice& device, std::string_view file,
                   Values& values)
        : PdfParser(&objects), file_(file), values_(values)
    {
        m_device = device;
        const auto error = Attempt<PdfError>([&] {
            if (!IsPdfFile())
                throw PdfError(ePdfError_NoPdfFile);
            ReadDocumentStructure();
        });
        if (refused_)
            throw PdfError(static_cast<EPdfError>(*refused_));
        Rethrow(error);
    }

    const Table& table() const { return this->*MemberOf(TableTag{}); }
    /// The size of the buffer that the objects read after the structure read their tokens into.
    std::size_t token_buffer() const { return m_buffer.GetSize(); }
    /// How many entries of the table the parser reads objects for.
    std::size_t entries() const
    {
        return static_cast<std::size_t>(std::clamp<long>(this->*MemberOf(CountTag{}), 0, std::ssize(table())));
    }

    bool GetNextToken(const char*& token, EPdfTokenType* type) override
    {
        if (refused_) {
            token = nullptr;
            return false;
        }
        const auto before = m_device.Device()->Tell();
        if (!PdfTokenizer::GetNextToken(token, type))
            return false;
        const auto after = m_device.Device()->Tell();
        if (after == before)
            return true; // One that the parser had put back, and has been checked.
        // This runs inside PoDoFo's parser, which nothing of the checks may unwind.
        const auto error = Attempt<PdfError>([&] {
            check(std::string(token), before, after);
            m_device.Device()->Clear();
            m_device.Device()->Seek(after);
        });
        if (error != kNoError) {
            refused_ = error; // Lack of memory stays 7, the plug-in's code for it.
            token = nullptr;
            return false;
        }
        token = m_buffer.GetBuffer(); // The checks read with buffers of their own.
        return true;
    }

private:
    void check(const std::string& token, std::streamoff before, std::streamoff after)
    {
        values_.read_tokens_into(m_buffer.GetSize());
        if (token == "trailer") {
            values_.value_at(after);
            // PoDoFo reads the table's stream that a trailer names by /XRefStm at the offset that it takes for it.
            const auto trailer = DictionaryAt(m_device, after, m_buffer.GetSize());
            if (trailer && trailer->GetDictionary().HasKey("XRefStm"))
                check_object(static_cast<std::streamoff>(trailer->GetDictionary().GetKeyAsLong("XRefStm", 0)));
        } else if (after_startxref_) {
            // Where there is no trailer, PoDoFo reads the object at the offset that follows "startxref".
            char* end = nullptr;
            const auto offset = std::strtol(token.c_str(), &end, 10);
            if (end != token.c_str())
                check_object(offset);
        }
        after_startxref_ = token == "startxref" || token == "startref";
        // Where a table does not begin, PoDoFo reads the stream of one.
        check_object(before);
    }

    void check_object(std::streamoff at)
    {
        if (!checked_.emplace(at, m_buffer.GetSize()).second)
            return;
        const auto scan = values_.object_at(at);
        if (!scan.stream)
            return;
        const auto dictionary = DictionaryAt(m_device, ObjectValueAt(at), m_buffer.GetSize());
        if (!dictionary)
            return;
        // A table's stream may not have its length elsewhere: PoDoFo has read no other object yet.
        CheckLength(dictionary->GetDictionary().GetKey("Length"), file_, scan.stream);
        if (dictionary->GetDictionary().GetKeyAsName("Type") == "XRef")
            check_decoded(at);
    }

    /// PoDoFo decodes a table's stream whole, however much it gives.
    void check_decoded(std::streamoff at)
    {
        PdfVecObjects none;
        PdfParserObject table(&none, m_device, PdfRefCountedBuffer(m_buffer.GetSize()), at);
        const auto read = Attempt([&] {
            table.ParseFile(nullptr);
            table.HasStream();
        });
        m_device.Device()->Clear();
        if (read == kLowMemoryError)
            throw std::bad_alloc();
        if (read != kNoError || !table.HasStream())
            return; // PoDoFo fails on it too.
        std::size_t decoded = 0;
        Rethrow(Attempt<PdfError>([&] {
            DecodeStream(
                table, decoded, [&](std::string_view piece) { values_.budget().decode(piece.size()); },
                DecodeParameters::Loading);
        }));
    }

    /// Where the value of the object at `at` begins.
    std::streamoff ObjectValueAt(std::streamoff at)
    {
        std::streamoff value = at;
        Attempt([&] {
            m_device.Device()->Clear();
            m_device.Device()->Seek(at);
            PdfTokenizer tokenizer(m_device, PdfRefCountedBuffer(m_buffer.GetSize()));
            tokenizer.GetNextNumber();
            tokenizer.GetNextNumber();
            tokenizer.IsNextToken("obj");
            value = m_device.Device()->Tell();
        });
        m_device.Device()->Clear();
        return value;
    }

    std::string_view file_;
    Values& values_;
    std::optional<short> refused_;
    bool after_startxref_ = false;
    std::set<std::pair<std::streamoff, std::size_t>> checked_;
};

/// The decoder that PoDoFo's parser creates for the document: the dictionary must have been checked.
std::unique_ptr<PdfEncrypt> Decryption(const PdfObject& dictionary, const PdfObject& trailer)
{
    std::unique_ptr<PdfEncrypt> encrypt(PdfEncrypt::CreatePdfEncrypt(&dictionary));
    const auto* id = trailer.GetDictionary().GetKey("ID");
    const auto* first = id && id->IsArray() && !id->GetArray().empty() ? &id->GetArray().front() : nullptr;
    const auto document_id = first && (first->IsString() || first->IsHexString()) ? first->GetString() : PdfString();
    if (!encrypt->Authenticate("", document_id))
        throw PdfError(ePdfError_InvalidPassword);
    return encrypt;
}

/// The objects that PoDoFo's parser holds as it reads a document, built as it builds them, in a collection of its own
/// type, so that every object that it looks up by number is the one that it will find. Each object's value is checked
/// before anything reads it; those of object streams are read only when an object stream needs them.
class Replica {
public:
    Replica(const PdfRefCountedInputDevice& device, std::string_view file, const Table& table, std::size_t entries,
            std::size_t token_buffer, PdfEncrypt* decryption, Values& values, Budget& budget,
            QVPDFStructure::Named& named)
        : device_(device), file_(file), table_(table), entries_(entries), buffer_(token_buffer),
          decryption_(decryption), values_(values), budget_(budget), named_(named)
    {
        objects_.SetAutoDelete(true);
        read_objects();
        read_object_streams();
    }

    /// The numbers of the objects that PoDoFo will have read from object streams.
    std::unordered_set<pdf_objnum> compressed() const
    {
        std::unordered_set<pdf_objnum> numbers;
        for (const auto* object : objects_) {
            if (!dynamic_cast<const PdfParserObject*>(object) && object->Reference().GenerationNumber() == 0)
                numbers.insert(object->Reference().ObjectNumber());
        }
        return numbers;
    }

private:
    /// An object of an object stream, read when it is needed.
    struct Member {
        std::size_t content;
        std::streamoff at;
    };

    /// Every object at an offset of the table, read as far as PoDoFo reads it on loading: its number and generation,
    /// with the value checked for when it is needed. PoDoFo leaves out those whose number it cannot read.
    void read_objects()
    {
        std::unordered_map<pdf_long, std::uint64_t> entries_at;
        for (std::size_t index = 0; index < entries_; ++index) {
            const auto& entry = table_[index];
            if (entry.bParsed && entry.cUsed == 'n' && entry.lOffset > 0)
                ++entries_at[entry.lOffset];
        }
        std::vector<std::pair<pdf_long, std::uint64_t>> offsets(entries_at.begin(), entries_at.end());
        std::ranges::sort(offsets);
        for (const auto& [offset, times] : offsets)
            values_.object_at(offset, times);

        for (std::size_t index = 0; index < entries_; ++index) {
            const auto& entry = table_[index];
            if (!(entry.bParsed && entry.cUsed == 'n' && entry.lOffset > 0))
                continue;
            auto object = std::make_unique<PdfParserObject>(&objects_, device_, buffer_, entry.lOffset);
            object->SetLoadOnDemand(true);
            const auto error = Attempt([&] { object->ParseFile(decryption_); });
            device_.Device()->Clear();
            if (error == kLowMemoryError)
                throw std::bad_alloc();
            if (error != kNoError)
                continue;
            offsets_[object.get()] = entry.lOffset;
            objects_.push_back(object.release());
        }
    }

    /// Reads each object stream that an entry of the table names, in the order in which PoDoFo reads them.
    void read_object_streams()
    {
        std::map<pdf_long, std::vector<pdf_int64>> members;
        for (std::size_t index = 0; index < entries_; ++index) {
            if (table_[index].bParsed && table_[index].cUsed == 's')
                members[table_[index].lGeneration].push_back(static_cast<pdf_int64>(index));
        }
        std::set<int> read;
        for (std::size_t index = 0; index < entries_; ++index) {
            const auto& entry = table_[index];
            if (!(entry.bParsed && entry.cUsed == 's') || !read.insert(static_cast<int>(entry.lGeneration)).second)
                continue;
            // For each object stream, PoDoFo goes through the whole table for the objects that it holds.
            budget_.step(entries_);
            const PdfReference reference(static_cast<int>(entry.lGeneration), 0);
            if (auto* stream = dynamic_cast<PdfParserObject*>(resolve(reference)))
                read_object_stream(*stream, members[entry.lGeneration]);
        }
    }

    /// PoDoFo's own look-up, with the value of what it finds read first.
    PdfObject* resolve(const PdfReference& reference)
    {
        auto* object = objects_.GetObject(reference);
        if (const auto member = members_.find(object); member != members_.end()) {
            const auto& content = contents_[member->second.content];
            const PdfRefCountedInputDevice device(new ViewDevice(content));
            device.Device()->Seek(member->second.at);
            PdfVariant value;
            PdfTokenizer(device, buffer_).GetNextVariant(value, nullptr); // Decrypted with the whole stream.
            static_cast<PdfVariant&>(*object) = value;
            members_.erase(member);
        } else if (auto* stored = dynamic_cast<PdfParserObject*>(object)) {
            // A value that cannot be read fails PoDoFo's look-up too. Of an encrypted document PoDoFo reads every
            // value on loading and leaves out an object whose value fails, which is refused here, not followed.
            Rethrow(Attempt<PdfError>([&] { stored->IsDictionary(); }));
            device_.Device()->Clear();
        }
        return object;
    }

    /// Reads the values of a dictionary's entries that lead elsewhere, as PoDoFo's look-ups will find them.
    void resolve_entries(const PdfDictionary& dictionary)
    {
        for (const auto* key : {"Length", "Filter", "N", "First"}) {
            const auto* value = dictionary.GetKey(key);
            if (value && value->IsReference())
                resolve(value->GetReference());
            if (value && value->IsArray()) {
                for (const auto& element : value->GetArray()) {
                    if (element.IsReference())
                        resolve(element.GetReference());
                }
            }
        }
    }

    void read_object_stream(PdfParserObject& found, const std::vector<pdf_int64>& list)
    {
        PdfParserObject* stream = &found;
        // Of an encrypted document, PoDoFo reads a table's stream again without decrypting it.
        std::unique_ptr<PdfParserObject> plain;
        if (decryption_ && stream->IsDictionary() && stream->GetDictionary().GetKeyAsName("Type") == "XRef") {
            plain = std::make_unique<PdfParserObject>(&objects_, device_, buffer_, offsets_.at(stream));
            Rethrow(Attempt<PdfError>([&] { plain->ParseFile(nullptr); }));
            stream = plain.get();
        }
        const auto& dictionary = stream->GetDictionary();
        resolve_entries(dictionary);
        const auto count = stream->GetIndirectKeyAsLong("N", 0);
        const auto first = stream->GetIndirectKeyAsLong("First", 0);

        std::string content;
        const auto scan = values_.object_at(offsets_.at(&found), 0);
        if (stream->HasStreamToParse()) {
            const auto* length = dictionary.GetKey("Length");
            if (length && length->IsReference())
                length = objects_.GetObject(length->GetReference());
            CheckLength(length, file_, scan.stream);
            Rethrow(Attempt<PdfError>([&] {
                DecodeStream(
                    *stream, decoded_,
                    [&](std::string_view piece) {
                        budget_.decode(piece.size());
                        content.append(piece);
                    },
                    DecodeParameters::Loading);
            }));
            device_.Device()->Clear();
        }
        budget_.add(content.size());

        // PoDoFo reads the header with a tokenizer of its own, and each object with another.
        const auto index = contents_.size();
        contents_.push_back(std::move(content));
        const auto& bytes = contents_.back();
        const PdfRefCountedInputDevice device(new ViewDevice(bytes));
        Values members(device, budget_, named_);
        members.read_tokens_into(buffer_.GetSize());
        PdfTokenizer header(device, buffer_);
        std::vector<std::pair<pdf_int64, std::streamoff>> read;
        for (pdf_int64 member = 0; member < count; ++member) {
            const pdf_int64 number = header.GetNextNumber();
            const pdf_int64 offset = header.GetNextNumber();
            const auto position = device.Device()->Tell();
            // PoDoFo's own check of the sum overflows for an offset below 0, which it cannot be trusted to refuse.
            if (offset < 0 || first >= std::numeric_limits<pdf_int64>::max() - offset)
                throw PdfError(ePdfError_BrokenFile);
            const auto at = static_cast<std::streamoff>(first + offset);
            members.value_at(at);
            read.emplace_back(number, at);
            device.Device()->Clear();
            device.Device()->Seek(position);
        }
        budget_.step(read.size() * list.size());
        const std::unordered_set<pdf_int64> listed(list.begin(), list.end());
        for (const auto& [number, at] : read) {
            if (!listed.contains(number))
                continue;
            const PdfReference reference(static_cast<int>(number), 0);
            auto* earlier = objects_.GetObject(reference);
            // PoDoFo would free the object stream that it is reading, and read it after.
            if (earlier == &found)
                throw PdfError(ePdfError_BrokenFile);
            if (earlier) {
                members_.erase(earlier);
                offsets_.erase(earlier);
                delete objects_.RemoveObject(reference, false);
            }
            auto object = std::make_unique<PdfObject>(reference, PdfVariant());
            const auto later = std::lower_bound(
                objects_.begin(), objects_.end(), reference,
                [](const PdfObject* stored, const PdfReference& sought) { return stored->Reference() < sought; });
            budget_.step(static_cast<std::uint64_t>(objects_.end() - later));
            members_[object.get()] = Member{index, at};
            objects_.insert_sorted(object.release());
        }
        if (auto* removed = objects_.RemoveObject(found.Reference())) {
            members_.erase(removed);
            offsets_.erase(removed);
            delete removed;
        }
    }

    const PdfRefCountedInputDevice& device_;
    std::string_view file_;
    const Table& table_;
    std::size_t entries_;
    PdfRefCountedBuffer buffer_;
    PdfEncrypt* decryption_;
    Values& values_;
    Budget& budget_;
    QVPDFStructure::Named& named_;
    PdfVecObjects objects_;
    std::unordered_map<const PdfObject*, pdf_long> offsets_;
    std::unordered_map<const PdfObject*, Member> members_;
    std::vector<std::string> contents_;
    std::size_t decoded_ = 0;
};

/// The number after the last keyword "startxref" before `end`.
std::optional<std::size_t> LastTableOffset(std::string_view file, std::size_t end)
{
    const auto keyword = file.rfind("startxref", end);
    if (keyword == file.npos)
        return std::nullopt;
    auto digits = file.substr(keyword + 9);
    while (!digits.empty() && PdfTokenizer::IsWhitespace(static_cast<unsigned char>(digits.front())))
        digits.remove_prefix(1);
    std::size_t offset = 0;
    const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), offset);
    if (error != std::errc() ||
        (last != digits.data() + digits.size() && PdfTokenizer::IsRegular(static_cast<unsigned char>(*last))))
        return std::nullopt;
    return offset;
}

bool BeginsTable(std::string_view file, std::size_t offset)
{
    auto rest = file.substr(std::min(offset, file.size()));
    while (!rest.empty() && PdfTokenizer::IsWhitespace(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    return rest.starts_with("xref") &&
           (rest.size() == 4 || !PdfTokenizer::IsRegular(static_cast<unsigned char>(rest[4])));
}

} // namespace

void AddFindableTrailer(Bytes& bytes)
{
    const auto file = AsText(bytes);
    const auto end = file.rfind("%%EOF");
    if (end == file.npos || end < kTrailerSearch)
        return;
    const auto last = LastTableOffset(file, end);
    if (!last || *last >= file.size() || !BeginsTable(file, *last) ||
        file.find("trailer", end - kTrailerSearch) < end || file.find("trailer", *last) > end)
        return;
    // PoDoFo takes what this trailer lacks from that of the table before.
    const auto trailer = "\ntrailer\n<<>>\nstartxref\n" + std::to_string(*last) + "\n%%EOF\n";
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
}

QVPDFStructure::QVPDFStructure(const PdfRefCountedInputDevice& device, std::string_view file)
{
    Budget budget(file.size());
    Values values(device, budget, named_);
    PdfVecObjects objects;
    objects.SetAutoDelete(true);
    const CheckingParser parser(objects, device, file, values);
    const auto& table = parser.table();
    values.read_tokens_into(parser.token_buffer());

    // The encryption dictionary is in the trailer, or at the offset of the table's entry for its number, whatever
    // the entry says of itself and whatever number the object there bears.
    const auto* trailer = parser.GetTrailer();
    const auto* encryption = trailer ? trailer->GetDictionary().GetKey("Encrypt") : nullptr;
    std::unique_ptr<PdfObject> found;
    if (encryption && encryption->IsReference()) {
        const auto number = encryption->GetReference().ObjectNumber();
        if (number == 0 || number >= table.size())
            throw PdfError(ePdfError_InvalidEncryptionDict);
        // Of an offset below 0, PoDoFo reads where its last read ended.
        const auto offset = table[number].lOffset;
        if (offset < 0)
            throw PdfError(ePdfError_InvalidEncryptionDict);
        const auto scan = values.object_at(offset);
        PdfParserObject object(&objects, device, PdfRefCountedBuffer(parser.token_buffer()), offset);
        Rethrow(Attempt<PdfError>([&] { object.ParseFile(nullptr); }));
        device.Device()->Clear();
        if (object.IsDictionary()) {
            CheckLength(object.GetDictionary().GetKey("Length"), file, scan.stream);
            found = std::make_unique<PdfObject>(object);
        }
    } else if (encryption && encryption->IsDictionary()) {
        found = std::make_unique<PdfObject>(*encryption);
    }
    if (found)
        CheckEncryption(found->GetDictionary(), trailer->GetDictionary());
    const auto decryption = found ? Decryption(*found, *trailer) : nullptr;

    const Replica replica(device, file, table, parser.entries(), parser.token_buffer(), decryption.get(), values,
                          budget, named_);
    compressed_ = replica.compressed();
    token_buffer_ = parser.token_buffer();
}

} // namespace quilvane

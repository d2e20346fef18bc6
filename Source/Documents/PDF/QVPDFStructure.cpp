#include "Documents/PDF/QVPDFStructure.h"

#include "Core/QVError.h"
#include "Documents/PDF/QVPDFEncryption.h"
#include "Documents/PDF/QVPDFStreams.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace quilvane {

using namespace PoDoFo;

namespace {

/// How far before the last "%%EOF" PoDoFo looks for the keyword of the last trailer.
constexpr std::size_t kTrailerSearch = 512;
/// PoDoFo follows as many earlier tables.
constexpr std::size_t kMostTables = 256;

/// The table that PoDoFo's parser reads is private to it. An explicit instantiation may name a private member, and so
/// gives the pointer to it to the friend function, through which the table is read exactly as the parser has it.
using Table = PdfParser::TVecOffsets;
using TableMember = Table PdfParser::*;
struct TableTag {
    friend TableMember TableOf(TableTag);
};
template <TableMember member>
struct ExposeTable {
    friend TableMember TableOf(TableTag) { return member; }
};
template struct ExposeTable<&PdfParser::m_offsets>;

/// Reads tokens as PoDoFo's tokenizer does, far enough to tell how deeply a value nests, without building it.
class Scanner {
public:
    enum class Token { Open, Close, Value, Stop };

    Scanner(std::string_view text, std::size_t at) : text_(text), at_(std::min(at, text.size())) {}

    Token next()
    {
        skip_space();
        if (at_ == text_.size())
            return Token::Stop;
        const char first = text_[at_++];
        const bool doubled = at_ < text_.size() && text_[at_] == first;
        switch (first) {
        case '[':
            return Token::Open;
        case ']':
            return Token::Close;
        case '<':
            if (doubled)
                return ++at_, Token::Open;
            return skip_past('>') ? Token::Value : Token::Stop;
        case '>':
            return doubled ? (++at_, Token::Close) : Token::Stop;
        case '(':
            return skip_string() ? Token::Value : Token::Stop;
        case '/':
            skip_name();
            return Token::Value;
        case ')':
        case '{':
        case '}':
            return Token::Stop;
        default:
            --at_;
            return ends_reading(regular()) ? Token::Stop : Token::Value;
        }
    }

    /// The next token, if it is a run of regular characters.
    std::string_view regular()
    {
        skip_space();
        const auto start = at_;
        skip_regular();
        return text_.substr(start, at_ - start);
    }

private:
    /// Keywords that stand between objects, where PoDoFo stops reading a value.
    static bool ends_reading(std::string_view keyword)
    {
        return keyword.empty() || keyword == "obj" || keyword == "endobj" || keyword == "stream" ||
               keyword == "endstream" || keyword == "trailer" || keyword == "xref" || keyword == "startxref";
    }

    void skip_space()
    {
        while (at_ < text_.size()) {
            const auto byte = static_cast<unsigned char>(text_[at_]);
            if (byte == '%') {
                at_ = std::min(text_.find_first_of("\r\n", at_), text_.size());
            } else if (PdfTokenizer::IsWhitespace(byte)) {
                ++at_;
            } else {
                return;
            }
        }
    }

    /// A name ends where a character that is not regular follows. PoDoFo reads one that a comment follows at once as
    /// the token after the comment, even a keyword.
    void skip_name()
    {
        if (at_ < text_.size() && text_[at_] == '%')
            skip_space();
        skip_regular();
    }

    void skip_regular()
    {
        while (at_ < text_.size() && PdfTokenizer::IsRegular(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }

    bool skip_past(char end)
    {
        const auto found = text_.find(end, at_);
        at_ = found == text_.npos ? text_.size() : found + 1;
        return found != text_.npos;
    }

    /// Strings nest their parentheses, which PoDoFo counts without recursion.
    bool skip_string()
    {
        for (std::size_t open = 1; at_ < text_.size();) {
            const char byte = text_[at_++];
            if (byte == '\\')
                ++at_;
            else if (byte == '(')
                ++open;
            else if (byte == ')' && --open == 0)
                return true;
        }
        at_ = text_.size();
        return false;
    }

    std::string_view text_;
    std::size_t at_;
};

/// PoDoFo copies each dictionary and array that it reads into the one around it, again at every level, so that reading
/// a value costs about the sum of the squares of the depths at which its dictionaries and arrays open. A file may
/// spend on this what its size warrants, which real documents, nesting a few levels, never come near.
class NestingBudget {
public:
    explicit NestingBudget(std::size_t bytes) : left_(kFixed) { add(bytes); }

    /// Decoded content gives more to spend.
    void add(std::size_t bytes) { left_ += kPerByte * bytes; }

    /// Throws PdfError where the value at `at` nests deeper than PoDoFo can read it, or deeper than the file can spend.
    /// An object is read after its number, its generation and the keyword "obj", as PoDoFo reads one where its table
    /// points.
    void check(std::string_view text, std::size_t at, bool object)
    {
        Scanner scanner(text, at);
        // PoDoFo takes any token that begins with a number for a number, and does not read on where "obj" is missing.
        if (object && (scanner.regular().empty() || scanner.regular().empty() || scanner.regular() != "obj"))
            return;
        std::uint64_t depth = 0;
        do {
            switch (scanner.next()) {
            case Scanner::Token::Open:
                // PoDoFo's own error for arrays nested too deeply.
                if (++depth > kDeepestPDFNesting || depth * depth > left_)
                    throw PdfError(ePdfError_InvalidXRef);
                left_ -= depth * depth;
                break;
            case Scanner::Token::Close:
                --depth;
                break;
            case Scanner::Token::Value:
                break;
            case Scanner::Token::Stop:
                return;
            }
        } while (depth > 0);
    }

private:
    /// A little more than one value nested as deeply as PoDoFo reads costs, which takes it a tenth of a second.
    static constexpr std::uint64_t kFixed = 8'000'000;
    /// Real content spends less than one for each of its bytes; this many keep a hostile file's cost to a third of a
    /// second for each megabyte.
    static constexpr std::uint64_t kPerByte = 16;

    std::uint64_t left_;
};

/// The number after the last keyword "startxref" before `end`.
std::optional<std::size_t> LastTableOffset(std::string_view file, std::size_t end)
{
    const auto keyword = file.rfind("startxref", end);
    if (keyword == file.npos)
        return std::nullopt;
    auto digits = Scanner(file, keyword + 9).regular();
    std::size_t offset = 0;
    const auto [last, error] = std::from_chars(digits.data(), digits.data() + digits.size(), offset);
    if (error != std::errc() || last != digits.data() + digits.size())
        return std::nullopt;
    return offset;
}

bool BeginsTable(std::string_view file, std::size_t offset)
{
    return Scanner(file, offset).regular() == "xref";
}

/// Reads a file's dictionaries and objects where PoDoFo will, each once.
class Reader {
public:
    Reader(const PdfRefCountedInputDevice& device, std::string_view file) : device_(device), file_(file) {}

    /// The value that follows at `at`, or null.
    std::unique_ptr<PdfVariant> value_at(std::size_t at)
    {
        auto value = std::make_unique<PdfVariant>();
        const auto error = Attempt([&] {
            device_.Device()->Clear();
            device_.Device()->Seek(static_cast<std::streamoff>(at));
            PdfTokenizer tokenizer(device_, buffer_); // One of its own, since one that failed may hold tokens back.
            tokenizer.GetNextVariant(*value, nullptr);
        });
        device_.Device()->Clear();
        return error == kNoError ? std::move(value) : nullptr;
    }

    /// The object whose number, generation and keyword "obj" are at `at`: its value, its number, and where its stream
    /// begins when it has one.
    struct Object {
        PdfReference reference;
        std::unique_ptr<PdfVariant> value;
        std::optional<std::size_t> stream;
    };
    std::optional<Object> object_at(std::size_t at)
    {
        Object object;
        const auto error = Attempt([&] {
            device_.Device()->Clear();
            device_.Device()->Seek(static_cast<std::streamoff>(at));
            PdfTokenizer tokenizer(device_, buffer_);
            const auto number = tokenizer.GetNextNumber();
            const auto generation = tokenizer.GetNextNumber();
            if (!tokenizer.IsNextToken("obj"))
                throw PdfError(ePdfError_NoObject);
            object.reference = PdfReference(static_cast<pdf_objnum>(number), static_cast<pdf_gennum>(generation));
            object.value = std::make_unique<PdfVariant>();
            tokenizer.GetNextVariant(*object.value, nullptr);
            const char* token = nullptr;
            EPdfTokenType type{};
            if (object.value->IsDictionary() && tokenizer.GetNextToken(token, &type) &&
                std::string_view(token) == "stream") {
                std::size_t start = device_.Device()->Tell();
                start += file_.substr(start, 2) == "\r\n" ? 2 : file_.substr(start, 1) == "\n";
                object.stream = start;
            }
        });
        device_.Device()->Clear();
        if (error == kLowMemoryError)
            throw std::bad_alloc();
        return error == kNoError ? std::optional(std::move(object)) : std::nullopt;
    }

    /// The length that a stream states, where it is a number. Throws PdfError where PoDoFo would read past the end of
    /// the file, as with a negative length, for which it allocates without end. `resolve` gives the number that a
    /// reference leads to.
    std::optional<std::int64_t> check_length(const Object& object,
                                             const std::function<std::optional<double>(PdfReference)>& resolve)
    {
        if (!object.stream)
            return std::nullopt;
        const auto* length = object.value->GetDictionary().GetKey("Length");
        std::optional<double> bytes;
        // PoDoFo takes a real number for the integer that it rounds to.
        if (length && (length->IsNumber() || length->IsReal()))
            bytes = length->GetReal();
        else if (length && length->IsReference())
            bytes = resolve(length->GetReference());
        if (!bytes)
            return std::nullopt;
        if (!(*bytes >= 0 && *bytes <= static_cast<double>(file_.size() - *object.stream)))
            throw PdfError(ePdfError_InvalidStreamLength);
        return static_cast<std::int64_t>(*bytes);
    }

    const PdfRefCountedInputDevice& device() const { return device_; }
    const PdfRefCountedBuffer& buffer() const { return buffer_; }

private:
    const PdfRefCountedInputDevice& device_;
    std::string_view file_;
    PdfRefCountedBuffer buffer_{4096};
};

/// Checks the trailers and the streams of tables that PoDoFo reads before any object, from the end of the file on
/// through /Prev and /XRefStm, and the first object, which it reads to learn whether the file is linearized.
void CheckTables(Reader& reader, std::string_view file, NestingBudget& budget)
{
    // PoDoFo looks for the last trailer and table before the last "%%EOF"; where there is none, elsewhere.
    const auto end = file.rfind("%%EOF");
    std::vector<std::size_t> pending;
    for (const auto before : {end, file.npos}) {
        if (const auto keyword = file.rfind("trailer", before); keyword != file.npos)
            budget.check(file, keyword + 7, false);
        if (const auto last = LastTableOffset(file, before))
            pending.push_back(*last);
    }
    if (const auto first = file.substr(0, 1024).find("obj"); first != file.npos)
        budget.check(file, first + 3, false);

    std::set<std::size_t> seen;
    while (!pending.empty() && seen.size() < kMostTables) {
        const auto offset = pending.back();
        pending.pop_back();
        if (offset >= file.size() || !seen.insert(offset).second)
            continue;
        const PdfDictionary* entries = nullptr;
        std::unique_ptr<PdfVariant> trailer;
        std::optional<Reader::Object> stream;
        if (BeginsTable(file, offset)) {
            const auto keyword = file.find("trailer", offset);
            if (keyword == file.npos)
                continue;
            budget.check(file, keyword + 7, false);
            trailer = reader.value_at(keyword + 7);
            entries = trailer && trailer->IsDictionary() ? &trailer->GetDictionary() : nullptr;
        } else {
            budget.check(file, offset, true);
            stream = reader.object_at(offset);
            if (!stream || !stream->value->IsDictionary())
                continue;
            // A table's stream may not have its length elsewhere.
            reader.check_length(*stream, [](PdfReference) { return std::nullopt; });
            entries = &stream->value->GetDictionary();
        }
        for (const auto key : {"Prev", "XRefStm"}) {
            if (const auto* earlier = entries ? entries->GetKey(key) : nullptr;
                earlier && earlier->IsNumber() && earlier->GetNumber() >= 0)
                pending.push_back(static_cast<std::size_t>(earlier->GetNumber()));
        }
    }
}

/// Reads the structure of a document without decrypting it or reading its objects.
class PlainParser : public PdfParser {
public:
    PlainParser(PdfVecObjects& objects, const PdfRefCountedInputDevice& device) : PdfParser(&objects)
    {
        m_device = device;
        if (!IsPdfFile())
            throw PdfError(ePdfError_NoPdfFile);
        ReadDocumentStructure();
    }

    const Table& table() const { return this->*TableOf(TableTag{}); }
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

/// Adds the numbers of the objects that PoDoFo reads from the object stream `number` to `compressed`, after checking
/// how each of them nests: PoDoFo reads them all, and keeps those that the table puts there. Where the stream cannot be
/// read here, which PoDoFo may manage in its own way, all those that the table puts there are added.
void ReadObjectStream(Reader& reader, const Table& table, std::size_t offset, const Reader::Object& found,
                      std::optional<std::int64_t> length, PdfEncrypt* decryption, std::size_t& decoded,
                      NestingBudget& budget, std::unordered_set<pdf_objnum>& compressed)
{
    const auto number = found.reference.ObjectNumber();
    const auto put_there = [&](std::int64_t object) {
        return object >= 0 && static_cast<std::size_t>(object) < table.size() && table[object].cUsed == 's' &&
               table[object].lGeneration == number;
    };
    PdfVecObjects objects;
    objects.SetAutoDelete(true);
    PdfParserObject stream(&objects, reader.device(), reader.buffer(), static_cast<pdf_long>(offset));
    stream.SetLoadOnDemand(false);
    // PoDoFo finds a length given by reference among the objects that it has read.
    if (const auto* stated = found.value->GetDictionary().GetKey("Length"); stated && stated->IsReference() && length)
        objects.push_back(new PdfObject(stated->GetReference(), PdfVariant(static_cast<pdf_int64>(*length))));
    std::string content;
    const auto error = Attempt([&] {
        stream.ParseFile(decryption);
        DecodeStream(stream, decoded, [&](std::string_view piece) { content.append(piece); });
    });
    if (error == kLowMemoryError)
        throw std::bad_alloc();
    if (decoded > kMostDecodedPDFBytes)
        throw PdfError(ePdfError_ValueOutOfRange);
    reader.device().Device()->Clear();
    if (error != kNoError) {
        for (std::size_t object = 0; object < table.size(); ++object) {
            if (put_there(static_cast<std::int64_t>(object)))
                compressed.insert(static_cast<pdf_objnum>(object));
        }
        return;
    }

    budget.add(content.size());
    const auto count = stream.GetDictionary().GetKeyAsLong("N"), first = stream.GetDictionary().GetKeyAsLong("First");
    Scanner header(content, 0);
    for (pdf_int64 index = 0; index < count; ++index) {
        std::int64_t object = 0, at = 0;
        const auto object_token = header.regular(), at_token = header.regular();
        if (std::from_chars(object_token.data(), object_token.data() + object_token.size(), object).ec != std::errc() ||
            std::from_chars(at_token.data(), at_token.data() + at_token.size(), at).ec != std::errc())
            break;
        if (put_there(object))
            compressed.insert(static_cast<pdf_objnum>(object));
        if (first >= 0 && at >= 0 &&
            static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(at) < content.size())
            budget.check(content, static_cast<std::size_t>(first + at), false);
    }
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
    Reader reader(device, file);
    NestingBudget budget(file.size());
    CheckTables(reader, file, budget);
    device.Device()->Clear();
    device.Device()->Seek(0);
    PdfVecObjects objects;
    objects.SetAutoDelete(true);
    PlainParser parser(objects, device);
    const auto& table = parser.table();

    std::vector<std::size_t> offsets;
    for (const auto& entry : table) {
        if (entry.cUsed == 'n' && entry.lOffset > 0)
            offsets.push_back(static_cast<std::size_t>(entry.lOffset));
    }
    std::ranges::sort(offsets);
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    for (const auto offset : offsets)
        budget.check(file, offset, true);

    // The encryption dictionary is in the trailer, or at the offset of the table's entry for its number, whatever
    // the entry says of itself and whatever number the object there bears.
    const auto* trailer = parser.GetTrailer();
    const auto* encryption = trailer ? trailer->GetDictionary().GetKey("Encrypt") : nullptr;
    std::unique_ptr<PdfObject> found;
    if (encryption && encryption->IsReference()) {
        const auto number = encryption->GetReference().ObjectNumber();
        if (number > 0 && number < table.size()) {
            const auto offset = static_cast<std::size_t>(std::max<pdf_long>(table[number].lOffset, 0));
            budget.check(file, offset, true);
            if (auto object = reader.object_at(offset); object && object->value->IsDictionary()) {
                reader.check_length(*object, [](PdfReference) { return std::nullopt; });
                found = std::make_unique<PdfObject>(*object->value);
            }
        }
    } else if (encryption && encryption->IsDictionary()) {
        found = std::make_unique<PdfObject>(*encryption);
    }
    if (found)
        CheckEncryption(found->GetDictionary(), trailer->GetDictionary());
    const auto decryption = found ? Decryption(*found, *trailer) : nullptr;

    // The objects of an object stream, which PoDoFo reads while it loads the document.
    const auto number_at = [&](PdfReference reference) -> std::optional<double> {
        const auto number = reference.ObjectNumber();
        if (number >= table.size() || table[number].cUsed != 'n')
            return std::nullopt;
        const auto object = reader.object_at(static_cast<std::size_t>(std::max<pdf_long>(table[number].lOffset, 0)));
        const auto* value = object ? object->value.get() : nullptr;
        return value && (value->IsNumber() || value->IsReal()) ? std::optional(value->GetReal()) : std::nullopt;
    };
    std::set<pdf_objnum> streams;
    for (const auto& entry : table) {
        if (entry.cUsed == 's')
            streams.insert(static_cast<pdf_objnum>(entry.lGeneration));
    }
    std::size_t decoded = 0;
    for (const auto number : streams) {
        if (number >= table.size() || table[number].cUsed != 'n')
            continue;
        const auto offset = static_cast<std::size_t>(std::max<pdf_long>(table[number].lOffset, 0));
        const auto object = reader.object_at(offset);
        // PoDoFo looks the stream up by its number: of one that bears another, no object is read.
        if (!object || object->reference != PdfReference(number, 0) || !object->value->IsDictionary())
            continue;
        const auto length = reader.check_length(*object, number_at);
        ReadObjectStream(reader, table, offset, *object, length, decryption.get(), decoded, budget, compressed_);
    }
}

} // namespace quilvane

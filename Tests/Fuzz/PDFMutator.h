#pragma once

// Changes to PDF documents that changes of single bytes seldom make: dictionaries, arrays and strings nested deeper
// than a reader recurses, opened and never closed or closed and never opened; the /Length of streams and the /Length,
// /N and /First of object streams out of range; and the content of object streams, inflated, changed and deflated
// again. Most of them replace one object in an update appended to the document, whose table and trailer lead to the
// earlier ones, so that the change is read where a reader looks; the others change the document where it stands or
// add to it after its end, where only a scan of the whole file finds them.

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

/// libFuzzer's own mutations, which also insert the tokens of the dictionary.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t max_size);

namespace quilvane::fuzz::pdf {

using Random = std::minstd_rand;
constexpr auto npos = std::string_view::npos;

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

inline bool IsDelimiter(char c)
{
    return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr;
}

inline std::size_t Pick(Random& random, std::size_t count)
{
    return count == 0 ? 0 : random() % count;
}

/// The first byte from `at` on that is neither white space nor in a comment.
inline std::size_t SkipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size()) {
        if (text[at] == '%')
            at = std::min(text.find_first_of("\r\n", at), text.size());
        else if (IsSpace(text[at]))
            ++at;
        else
            break;
    }
    return at;
}

inline std::size_t SkipToken(std::string_view text, std::size_t at)
{
    while (at < text.size() && !IsSpace(text[at]) && !IsDelimiter(text[at]))
        ++at;
    return at;
}

template <typename Number>
std::optional<Number> NumberAt(std::string_view text, std::size_t at)
{
    Number number{};
    const auto* end = text.data() + SkipToken(text, at);
    const auto [stop, error] = std::from_chars(text.data() + at, end, number);
    if (error != std::errc() || stop != end || stop == text.data() + at)
        return std::nullopt;
    return number;
}

/// The end of the value that starts at `at`, or npos where there is none or it nests more than `depth` deep.
inline std::size_t SkipValue(std::string_view text, std::size_t at, int depth = 64)
{
    at = SkipSpace(text, at);
    if (at >= text.size() || depth == 0)
        return npos;
    if (text.substr(at, 2) == "<<") {
        for (at += 2;;) {
            at = SkipSpace(text, at);
            if (text.substr(at, 2) == ">>")
                return at + 2;
            if (at >= text.size() || text[at] != '/')
                return npos;
            at = SkipValue(text, SkipToken(text, at + 1), depth - 1);
            if (at == npos)
                return npos;
        }
    }
    switch (text[at]) {
    case '[':
        for (++at;;) {
            at = SkipSpace(text, at);
            if (at < text.size() && text[at] == ']')
                return at + 1;
            at = SkipValue(text, at, depth - 1);
            if (at == npos)
                return npos;
        }
    case '(':
        for (int open = 0; at < text.size(); ++at) {
            if (text[at] == '\\')
                ++at;
            else if (text[at] == '(')
                ++open;
            else if (text[at] == ')' && --open == 0)
                return at + 1;
        }
        return npos;
    case '<': {
        const auto end = text.find('>', at);
        return end == npos ? npos : end + 1;
    }
    case '/':
        return SkipToken(text, at + 1);
    default:
        break;
    }
    if (IsDelimiter(text[at]))
        return npos;
    const auto end = SkipToken(text, at);
    // A reference is two numbers and R.
    if (NumberAt<unsigned long>(text, at)) {
        const auto generation = SkipSpace(text, end);
        const auto r = SkipSpace(text, SkipToken(text, generation));
        if (NumberAt<unsigned long>(text, generation) && r < text.size() && text[r] == 'R' &&
            SkipToken(text, r) == r + 1)
            return r + 1;
    }
    return end;
}

/// A key of a dictionary, without its slash, and where its value stands.
struct Entry {
    std::string_view key;
    std::size_t value, end;
};

/// The entries of the dictionary that starts at `at`, or nothing where there is none.
inline std::optional<std::vector<Entry>> EntriesOf(std::string_view text, std::size_t at)
{
    at = SkipSpace(text, at);
    if (text.substr(at, 2) != "<<")
        return std::nullopt;
    std::vector<Entry> entries;
    for (at += 2;;) {
        at = SkipSpace(text, at);
        if (text.substr(at, 2) == ">>")
            return entries;
        if (at >= text.size() || text[at] != '/')
            return std::nullopt;
        const auto key_end = SkipToken(text, at + 1);
        const auto value = SkipSpace(text, key_end);
        const auto end = SkipValue(text, value);
        if (end == npos)
            return std::nullopt;
        entries.push_back({text.substr(at + 1, key_end - at - 1), value, end});
        at = end;
    }
}

inline const Entry* Find(const std::vector<Entry>& entries, std::string_view key)
{
    const auto found = std::ranges::find(entries, key, &Entry::key);
    return found == entries.end() ? nullptr : &*found;
}

/// Gives the dictionary that `dictionary` holds, from "<<" to ">>", the entry `key`, or takes it out where `value` is
/// empty.
inline bool SetEntry(std::string& dictionary, std::string_view key, std::string_view value)
{
    const auto entries = EntriesOf(dictionary, 0);
    if (!entries)
        return false;
    if (const auto* entry = Find(*entries, key)) {
        if (value.empty()) {
            const auto start = static_cast<std::size_t>(entry->key.data() - dictionary.data()) - 1;
            dictionary.erase(start, entry->end - start);
        } else {
            dictionary.replace(entry->value, entry->end - entry->value, value);
        }
    } else if (!value.empty()) {
        dictionary.insert(dictionary.rfind(">>"), "/" + std::string(key) + " " + std::string(value));
    }
    return true;
}

/// An object of the file as it stands, where "N G obj" begins it, after "obj", and at "endobj" or the end.
struct Object {
    unsigned long number, generation;
    std::size_t body, end;
};

inline std::vector<Object> ObjectsOf(std::string_view text)
{
    constexpr std::size_t kMostObjects = 4096;
    std::vector<Object> objects;
    for (auto at = text.find("obj"); at != npos && objects.size() < kMostObjects; at = text.find("obj", at + 3)) {
        if (at + 3 < text.size() && !IsSpace(text[at + 3]) && !IsDelimiter(text[at + 3]))
            continue;
        // Back over the generation and then the number, each with white space after it.
        auto start = at;
        unsigned long numbers[2];
        bool found = true;
        for (auto& number : numbers) {
            const auto after = start;
            auto end = start;
            while (end > 0 && IsSpace(text[end - 1]))
                --end;
            start = end;
            while (start > 0 && end - start < 12 && text[start - 1] >= '0' && text[start - 1] <= '9')
                --start;
            found &= start < end && end < after &&
                     std::from_chars(text.data() + start, text.data() + end, number).ptr == text.data() + end;
            if (!found)
                break;
        }
        if (!found || (start > 0 && !IsSpace(text[start - 1]) && !IsDelimiter(text[start - 1])))
            continue;
        const auto end = std::min(text.find("endobj", at), text.size());
        objects.push_back({numbers[1], numbers[0], at + 3, end});
    }
    return objects;
}

/// An object's dictionary and, where it has one, its stream's data as the file holds it.
struct Parts {
    std::string dictionary;
    std::optional<std::string> data;
};

inline std::optional<Parts> PartsOf(std::string_view text, const Object& object)
{
    const auto body = text.substr(0, object.end);
    const auto start = SkipSpace(body, object.body);
    const auto end = SkipValue(body, start);
    if (body.substr(start, 2) != "<<" || end == npos)
        return std::nullopt;
    Parts parts{std::string(body.substr(start, end - start)), std::nullopt};
    auto data = SkipSpace(body, end);
    if (body.substr(data, 6) != "stream")
        return parts;
    data += 6;
    if (body.substr(data, 2) == "\r\n")
        data += 2;
    else if (body.substr(data, 1) == "\n" || body.substr(data, 1) == "\r")
        data += 1;
    auto stop = body.rfind("endstream");
    if (stop == npos || stop < data)
        stop = body.size();
    // The data is as long as /Length says where that fits; else it runs to "endstream" and the line's end before.
    const auto entries = EntriesOf(parts.dictionary, 0);
    const auto* length = entries ? Find(*entries, "Length") : nullptr;
    const auto stated = length ? NumberAt<std::size_t>(parts.dictionary, length->value) : std::nullopt;
    if (stated && *stated <= stop - data) {
        stop = data + *stated;
    } else {
        const auto before = body.substr(data, stop - data);
        stop -= before.ends_with("\r\n") ? 2 : before.ends_with("\n") ? 1 : 0;
    }
    parts.data = std::string(body.substr(data, stop - data));
    return parts;
}

inline std::string Written(const Parts& parts)
{
    if (!parts.data)
        return parts.dictionary;
    return parts.dictionary + "\nstream\n" + *parts.data + "\nendstream";
}

/// The entries of the trailer of the document's last revision and where that revision's table stands.
struct Trailer {
    std::string entries;
    unsigned long size = 0;
    std::size_t table = 0;
};

inline std::optional<Trailer> LastTrailer(std::string_view text)
{
    const auto keyword = text.rfind("startxref");
    if (keyword == npos)
        return std::nullopt;
    Trailer trailer;
    const auto offset = SkipSpace(text, keyword + 9);
    const auto table = NumberAt<std::size_t>(text, offset);
    if (!table || *table >= text.size())
        return std::nullopt;
    trailer.table = *table;
    // A table of rows has its trailer after it; a table in a stream has it as the stream's dictionary.
    auto at = SkipSpace(text, *table);
    if (text.substr(at, 4) == "xref") {
        at = text.find("trailer", at);
        at = at == npos ? npos : at + 7;
    } else {
        at = text.find("obj", at);
        at = at == npos || at > *table + 32 ? npos : at + 3;
    }
    const auto entries = at == npos ? std::nullopt : EntriesOf(text, at);
    if (!entries)
        return std::nullopt;
    // What describes the table itself or leads to the revision before is the new revision's own.
    constexpr std::string_view kOwn[] = {"Prev",    "Type", "W", "Index",   "Length",       "Filter", "DecodeParms",
                                         "XRefStm", "DL",   "F", "FFilter", "FDecodeParms", "Size"};
    for (const auto& entry : *entries) {
        if (entry.key == "Size")
            trailer.size = NumberAt<unsigned long>(text, entry.value).value_or(0);
        if (std::ranges::find(kOwn, entry.key) == std::end(kOwn))
            trailer.entries +=
                "/" + std::string(entry.key) + " " + std::string(text.substr(entry.value, entry.end - entry.value));
    }
    return trailer;
}

/// Appends a revision in which object `number` is `body`: its table has that object alone, and its trailer repeats
/// the last one's entries and leads to it. False where the document has no trailer to follow.
inline bool AppendRevision(std::string& document, unsigned long number, unsigned long generation, std::string_view body)
{
    const auto trailer = LastTrailer(document);
    if (!trailer)
        return false;
    generation = generation > 65535 ? 0 : generation;
    const auto offset = document.size() + 1;
    document += "\n" + std::to_string(number) + " " + std::to_string(generation) + " obj\n";
    document += body;
    document += "\nendobj\n";
    const auto table = document.size();
    char row[32];
    std::snprintf(row, sizeof row, "%010zu %05lu n \n", offset, generation);
    document += "xref\n0 1\n0000000000 65535 f \n" + std::to_string(number) + " 1\n" + row;
    document += "trailer\n<<" + trailer->entries + "/Size " + std::to_string(std::max(trailer->size, number + 1)) +
                "/Prev " + std::to_string(trailer->table) + ">>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return true;
}

/// A count of repetitions: few, about the limits of readers' recursion, or many; at most `most`.
inline std::size_t Count(Random& random, std::size_t most)
{
    constexpr std::size_t kCounts[] = {64, 255, 256, 257, 1000, 4096, 5000, 20000, 50000, 200000};
    const auto count = random() % 4 == 0 ? 1 + Pick(random, 8) : kCounts[Pick(random, std::size(kCounts))];
    return std::min(count, most);
}

/// Dictionaries, arrays or strings nested in one another, at most `most` bytes of them: opened and closed again,
/// opened alone, closed in part, or closed alone.
inline std::string Nesting(Random& random, std::size_t most)
{
    struct Pair {
        std::string_view open, close;
    };
    constexpr Pair kPairs[] = {{"<<", ">>"}, {"<</A ", ">>"},    {"<</A", ">>"},       {"[", "]"},
                               {"(", ")"},   {"<</A(", ")>>"},   {"[<<", ">>]"},       {"<</A[", "]>>"},
                               {"[(", ")]"}, {"<</A[1 ", "]>>"}, {" obj<</A(", ")>>"}, {"<</Kids[", "]>>"}};
    const auto& pair = kPairs[Pick(random, std::size(kPairs))];
    const auto mode = Pick(random, 5);
    const auto unit = mode == 4 ? pair.close.size() : pair.open.size() + (mode == 1 ? pair.close.size() : 0);
    const auto count = Count(random, most / std::max<std::size_t>(unit + (mode == 2), 1));
    std::string nesting;
    auto repeat = [&](std::string_view text, std::size_t times) {
        for (std::size_t i = 0; i < times; ++i)
            nesting += text;
    };
    if (mode != 4)
        repeat(pair.open, count);
    if (mode == 3)
        nesting += "1";
    if (mode == 1 || mode == 3 || mode == 4)
        repeat(pair.close, count);
    if (mode == 2)
        repeat(pair.close, Pick(random, count));
    return nesting;
}

/// Where an opening of a dictionary, an array or a string stands after a random place, or a random place.
inline std::size_t PlaceToNest(Random& random, std::string_view text)
{
    const auto at = Pick(random, text.size() + 1);
    if (random() % 4 == 0)
        return at;
    const auto opening = text.find_first_of("<[(", at);
    return opening == npos ? at : opening + 1 + (text.substr(opening, 2) == "<<");
}

/// A number from which readers may go astray, often near `current`, or a value of another type.
inline std::string Special(Random& random, std::optional<std::int64_t> current)
{
    constexpr std::string_view kValues[] = {"-1",
                                            "0",
                                            "1",
                                            "2",
                                            "-2147483648",
                                            "2147483647",
                                            "2147483648",
                                            "4294967295",
                                            "4294967296",
                                            "9223372036854775807",
                                            "9223372036854775808",
                                            "-9223372036854775808",
                                            "99999999999999999999",
                                            "1.5",
                                            "-0",
                                            "null",
                                            "1 0 R",
                                            "()"};
    if (current && *current > INT32_MIN && *current < INT32_MAX && random() % 2 == 0) {
        constexpr std::int64_t kChanges[] = {-1, 1, -2, 2, 16, -16};
        const auto changed = random() % 4 == 0 ? *current * 2 : *current + kChanges[Pick(random, std::size(kChanges))];
        return std::to_string(changed);
    }
    return std::string(kValues[Pick(random, std::size(kValues))]);
}

/// The data inflated, or nothing where it is no whole zlib stream of at most `most` bytes.
inline std::optional<std::string> Inflated(std::string_view data, std::size_t most)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    std::string inflated(std::min<std::size_t>(most, data.size() * 4 + 1024), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (stream.total_out == inflated.size()) {
            if (inflated.size() >= most)
                break;
            inflated.resize(std::min(most, inflated.size() * 2));
        }
        stream.next_out = reinterpret_cast<Bytef*>(inflated.data() + stream.total_out);
        stream.avail_out = static_cast<uInt>(inflated.size() - stream.total_out);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    inflated.resize(stream.total_out);
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return inflated;
}

inline std::string Deflated(std::string_view data)
{
    auto size = compressBound(static_cast<uLong>(data.size()));
    std::string deflated(size, '\0');
    compress(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
             static_cast<uLong>(data.size()));
    deflated.resize(size);
    return deflated;
}

/// Nesting inserted where the document stands, so that its tables may lead past it.
inline bool NestInPlace(std::string& document, Random& random, std::size_t room)
{
    const auto nesting = Nesting(random, room - std::min(room, document.size()));
    document.insert(PlaceToNest(random, document), nesting);
    return !nesting.empty();
}

/// Text after the document's end, which no table leads to.
inline bool NestAfterEnd(std::string& document, Random& random, std::size_t room)
{
    constexpr std::string_view kBefore[] = {"", "%", "\n%\n", "\n%\n1 0 obj ", "\n1 0 obj\n", " obj"};
    document += kBefore[Pick(random, std::size(kBefore))];
    const auto nesting = Nesting(random, room - std::min(room, document.size()));
    document += nesting;
    return !nesting.empty();
}

/// A number that the document refers to, which may be that of an object in an object stream.
inline std::optional<unsigned long> Referred(std::string_view document, Random& random)
{
    const auto reference = document.find(" R", Pick(random, document.size()));
    if (reference == npos)
        return std::nullopt;
    auto at = reference;
    while (at > 0 && (IsSpace(document[at - 1]) || (document[at - 1] >= '0' && document[at - 1] <= '9')))
        --at;
    return NumberAt<unsigned long>(document, SkipSpace(document, at));
}

/// A revision that replaces an object by nesting, or adds nesting to the object's dictionary.
inline bool NestInObject(std::string& document, Random& random, std::size_t room)
{
    const auto objects = ObjectsOf(document);
    const auto referred = random() % 3 == 0 ? Referred(document, random) : std::nullopt;
    if (objects.empty() && !referred)
        return false;
    const auto left = room - std::min(room, document.size() + 256);
    if (referred)
        return AppendRevision(document, *referred, 0, Nesting(random, left));

    const auto& object = objects[Pick(random, objects.size())];
    auto body = document.substr(object.body, object.end - object.body);
    if (random() % 3 == 0) {
        body = Nesting(random, left);
    } else {
        // Before any stream, whose data would hide it.
        const auto dictionary = std::string_view(body).substr(0, body.find("stream"));
        body.insert(PlaceToNest(random, dictionary), Nesting(random, left - std::min(left, body.size())));
    }
    return AppendRevision(document, object.number, object.generation, body);
}

/// The objects that have streams, or among them those that are object streams when `object_streams`.
inline std::vector<std::pair<Object, Parts>> StreamsOf(std::string_view document, bool object_streams)
{
    std::vector<std::pair<Object, Parts>> streams;
    for (const auto& object : ObjectsOf(document)) {
        auto parts = PartsOf(document, object);
        if (!parts || !parts->data)
            continue;
        const auto entries = EntriesOf(parts->dictionary, 0);
        const auto* type = entries ? Find(*entries, "Type") : nullptr;
        const auto is_object_stream =
            type && parts->dictionary.substr(type->value, type->end - type->value) == "/ObjStm";
        if (is_object_stream || !object_streams)
            streams.emplace_back(object, std::move(*parts));
    }
    return streams;
}

/// A revision in which a stream's /Length, or an object stream's /Length, /N or /First, is out of range. The data
/// stays as it was, which also keeps it as it was encrypted.
inline bool ChangeStreamNumbers(std::string& document, Random& random, std::size_t room)
{
    auto streams = StreamsOf(document, random() % 4 != 0);
    if (streams.empty())
        streams = StreamsOf(document, false);
    if (streams.empty())
        return false;
    auto& [object, parts] = streams[Pick(random, streams.size())];
    constexpr std::string_view kKeys[] = {"Length", "N", "First"};
    const auto is_object_stream = parts.dictionary.find("/ObjStm") != npos;
    // Now and then two of them.
    for (int changes = random() % 4 == 0 ? 2 : 1; changes > 0; --changes) {
        const auto key = kKeys[is_object_stream ? Pick(random, std::size(kKeys)) : 0];
        const auto entries = EntriesOf(parts.dictionary, 0);
        const auto* entry = entries ? Find(*entries, key) : nullptr;
        const auto current = entry ? NumberAt<std::int64_t>(parts.dictionary, entry->value) : std::nullopt;
        if (!SetEntry(parts.dictionary, key, Special(random, current)))
            return false;
    }
    const auto body = Written(parts);
    return document.size() + body.size() + 256 <= room &&
           AppendRevision(document, object.number, object.generation, body);
}

/// A revision that changes what an object stream holds: a number of the pairs in front that give each object's number
/// and place, nesting inside an object or in place of one, or the end cut off. Its data is inflated first where it is
/// deflated, and deflated again or written as it is; an encrypted one does not inflate.
inline bool ChangeObjectStream(std::string& document, Random& random, std::size_t room)
{
    auto streams = StreamsOf(document, true);
    if (streams.empty())
        return false;
    auto& [object, parts] = streams[Pick(random, streams.size())];
    const auto entries = EntriesOf(parts.dictionary, 0);
    if (!entries || Find(*entries, "DecodeParms"))
        return false;
    const auto* filter = Find(*entries, "Filter");
    const auto filter_name = filter
                                 ? std::string_view(parts.dictionary).substr(filter->value, filter->end - filter->value)
                                 : std::string_view();
    const bool deflated = filter_name == "/FlateDecode" || filter_name == "[/FlateDecode]";
    if (filter && !deflated)
        return false;
    constexpr std::size_t kMostInflated = 4 << 20;
    auto content = deflated ? Inflated(*parts.data, kMostInflated) : parts.data;
    if (!content)
        return false;
    const auto* first_entry = Find(*entries, "First");
    const auto first = std::min(
        first_entry ? NumberAt<std::size_t>(parts.dictionary, first_entry->value).value_or(0) : 0, content->size());
    auto header = content->substr(0, first), objects = content->substr(first);

    // The pairs of numbers in front, where each stands.
    std::vector<std::size_t> numbers;
    for (auto at = SkipSpace(header, 0); at < header.size(); at = SkipSpace(header, SkipToken(header, at + 1)))
        numbers.push_back(at);
    // Offsets after `at` in the objects move by `moved`, or stay where they were, which a reader must survive too.
    const auto move_offsets = [&](std::size_t at, std::size_t moved) {
        if (random() % 4 == 0)
            return;
        for (auto i = numbers.size(); i-- > 0;) {
            const auto offset = NumberAt<std::size_t>(header, numbers[i]);
            if (i % 2 == 1 && offset && *offset > at) {
                header.replace(numbers[i], SkipToken(header, numbers[i]) - numbers[i], std::to_string(*offset + moved));
            }
        }
    };
    const auto most = deflated ? kMostInflated : room - std::min(room, document.size() + parts.dictionary.size() + 256);
    switch (Pick(random, 4)) {
    case 0: {
        if (numbers.empty())
            return false;
        const auto at = numbers[Pick(random, numbers.size())];
        header.replace(at, SkipToken(header, at) - at, Special(random, NumberAt<std::int64_t>(header, at)));
        break;
    }
    case 1: {
        const auto at = PlaceToNest(random, objects);
        const auto nesting = Nesting(random, most - std::min(most, content->size()));
        objects.insert(at, nesting);
        move_offsets(at, nesting.size());
        break;
    }
    case 2: {
        // The object that begins at the offset of one pair, up to the next.
        if (numbers.size() < 2)
            return false;
        const auto pair = Pick(random, numbers.size() / 2);
        const auto start = std::min(NumberAt<std::size_t>(header, numbers[2 * pair + 1]).value_or(0), objects.size());
        auto end = objects.size();
        if (2 * pair + 3 < numbers.size())
            end = std::clamp(NumberAt<std::size_t>(header, numbers[2 * pair + 3]).value_or(end), start, end);
        const auto nesting = Nesting(random, most - std::min(most, content->size()));
        objects.replace(start, end - start, nesting);
        move_offsets(start, nesting.size() - (end - start));
        break;
    }
    default:
        objects.resize(Pick(random, objects.size()));
        break;
    }
    if (random() % 4 != 0 && !SetEntry(parts.dictionary, "First", std::to_string(header.size())))
        return false;
    const auto changed = header + objects;
    const bool deflate = deflated ? random() % 4 != 0 : random() % 4 == 0;
    parts.data = deflate ? Deflated(changed) : changed;
    if (!SetEntry(parts.dictionary, "Filter", deflate ? "/FlateDecode" : "") ||
        !SetEntry(parts.dictionary, "Length", std::to_string(parts.data->size())))
        return false;
    const auto body = Written(parts);
    return document.size() + body.size() + 256 <= room &&
           AppendRevision(document, object.number, object.generation, body);
}

/// One of the changes above, chosen at random; false where it does not apply to the document or would not fit in
/// `room` bytes.
inline bool MutateDocument(std::string& document, Random& random, std::size_t room)
{
    switch (Pick(random, 8)) {
    case 0:
        return NestInPlace(document, random, room);
    case 1:
        return NestAfterEnd(document, random, room);
    case 2:
    case 3:
        return NestInObject(document, random, room);
    case 4:
    case 5:
        return ChangeStreamNumbers(document, random, room);
    default:
        return ChangeObjectStream(document, random, room);
    }
}

/// Where the documents stand in a harness's input: after `parameters` bytes, one document; or, `two`, the first
/// document's length in two bytes, the first and then the second.
struct Layout {
    std::size_t parameters = 0;
    bool two = false;
};

/// A libFuzzer custom mutator: libFuzzer's own mutations for more than a third of the inputs, and for the others one of
/// the changes above to one of the documents, or to the first or the second.
inline std::size_t MutateInput(std::uint8_t* data, std::size_t size, std::size_t max_size, unsigned seed, Layout layout)
{
    Random random(seed);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto front = layout.two ? 2 : layout.parameters;
    if (random() % 8 < 3 || size < front || size > max_size)
        return LLVMFuzzerMutate(data, size, max_size);

    std::string documents[2];
    const auto length = layout.two
                            ? std::min<std::size_t>(std::uint8_t(input[0]) * 256 + std::uint8_t(input[1]), size - front)
                            : size - front;
    documents[0] = input.substr(front, length);
    documents[1] = input.substr(front + length);
    const auto which = layout.two ? Pick(random, 2) : 0;
    auto& document = documents[which];
    constexpr std::size_t kMostFirst = 65535;
    const auto room = std::min(max_size - (size - document.size()), which == 0 && layout.two ? kMostFirst : max_size);
    if (!MutateDocument(document, random, room) || documents[0].size() > (layout.two ? kMostFirst : max_size))
        return LLVMFuzzerMutate(data, size, max_size);

    std::string result(input.substr(0, front));
    if (layout.two) {
        result[0] = static_cast<char>(documents[0].size() >> 8);
        result[1] = static_cast<char>(documents[0].size() & 0xFF);
    }
    result += documents[0];
    result += documents[1];
    if (result.size() > max_size)
        return LLVMFuzzerMutate(data, size, max_size);
    std::memcpy(data, result.data(), result.size());
    return result.size();
}

} // namespace quilvane::fuzz::pdf

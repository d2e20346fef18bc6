/*
 * Builds PDF documents as text, passes them to the plugin's functions that count, append and
 * extract pages, and has qpdf, Poppler's tools and short Python scripts judge the results. The
 * helpers describe a document as a map of numbered objects, which Assemble writes with a classic
 * table and Compressed with object streams and a table that is itself a stream. Others edit a
 * finished file while keeping its offsets right, so that one chosen fault is all that differs. The
 * fixture's inspecting methods write to the scratch folder and run tools there, while the plugin's
 * work files go to a second folder that tests can find empty.
 */
#include "Support/PluginTest.h"

#define ZLIB_CONST
#include <zlib.h>

#include <array>
#include <functional>
#include <map>

namespace quilvane::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// By object number. The catalog is 1.
using Objects = std::map<int, std::string>;

// Writes each object and notes its offset in the table as it goes. Each object gets a table
// section of its own, so numbers may have gaps. The map must not be empty, since /Size comes from
// its highest number.
std::string Assemble(const Objects& objects, const std::string& trailer = "", const std::string& preamble = "")
{
    // The preamble goes in before any offset is taken, so it may have any length.
    std::string pdf = "%PDF-1.6\n" + preamble, table = "xref\n0 1\n0000000000 65535 f \n";
    for (const auto& [number, body] : objects) {
        // An entry has 20 bytes: the offset padded to 10 digits, then 10 more with the generation,
        // the letter n and the line end. Offset 17 becomes 0000000017.
        const auto offset = std::to_string(pdf.size());
        table += std::to_string(number) + " 1\n" + std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
        pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    // The table directly follows the objects, so the size of the text before it is the offset that
    // startxref needs.
    return pdf + table + "trailer\n<</Root 1 0 R/Size " + std::to_string(objects.rbegin()->first + 1) + trailer +
           ">>\nstartxref\n" + std::to_string(pdf.size()) + "\n%%EOF\n";
}

// The length counts the content alone and not the line break before endstream. An entry for a
// filter must match content that is already encoded.
std::string Stream(const std::string& content, const std::string& entries = "")
{
    return "<<" + entries + "/Length " + std::to_string(content.size()) + ">>\nstream\n" + content + "\nendstream";
}

/// The content of a FlateDecode stream that expands to `block` repeated `count` times. Each block is compressed on its
/// own, so that a stream of a gigabyte takes no longer to make than one of a megabyte.
std::string Deflated(const std::string& block, int count = 1)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // The bound covers a stream that is finished, whereas this one is flushed, so a few bytes are
    // added for the flush marker.
    std::string compressed(deflateBound(&stream, block.size()) + 16, '\0');
    stream.next_in = reinterpret_cast<const Bytef*>(block.data());
    stream.avail_in = static_cast<uInt>(block.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = static_cast<uInt>(compressed.size());
    deflate(&stream, Z_FULL_FLUSH); // From here on nothing refers back, so the blocks may follow each other.
    compressed.resize(stream.total_out);
    deflateEnd(&stream);

    // The first two bytes are the zlib header, which may stand only once, while the blocks after
    // it can be repeated.
    const auto header = compressed.substr(0, 2), blocks = compressed.substr(2);
    const auto length = static_cast<z_off_t>(block.size());
    // The checksum covers the expanded bytes. Combining the sum so far with that of one block
    // gives the sum of both in sequence, so the gigabyte is never run through.
    const auto once = adler32(1, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
    auto checksum = once;
    std::string deflated = header + blocks;
    for (int index = 1; index < count; ++index) {
        deflated += blocks;
        checksum = adler32_combine(checksum, once, length);
    }
    // The explicit length keeps the zero byte, at which a plain C string would end.
    deflated += std::string("\x03\x00", 2); // An empty last block.
    // The checksum ends the stream with its highest byte first.
    for (const int shift : {24, 16, 8, 0})
        deflated += static_cast<char>(checksum >> shift);
    return deflated;
}

// The text goes between the parentheses as it is, so it must not contain a backslash or an
// unmatched parenthesis.
std::string Showing(const std::string& text)
{
    return "BT /F 9 Tf 20 20 Td (" + text + ") Tj ET";
}

// The leading blank lets references follow a key or each other directly.
std::string Reference(int number)
{
    return ' ' + std::to_string(number) + " 0 R";
}

/// Pages that read a1, a2 and so on, as the objects 100, 102 and so on. They inherit their size and their font.
Objects Pages(const std::string& prefix, int count, const std::string& inherited = "")
{
    Objects objects{{1, "<</Type/Catalog/Pages 2 0 R>>"}, {3, "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"}};
    std::string kids;
    for (int index = 0; index < count; ++index) {
        // Page objects take the even numbers from 100 and their contents the odd ones after them,
        // so the second page is 102 and its content 103. That leaves the low numbers free for what
        // a test adds.
        const int page = 100 + 2 * index;
        objects[page] = "<</Type/Page/Parent 2 0 R/Contents" + Reference(page + 1) + ">>";
        objects[page + 1] = Stream(Showing(prefix + std::to_string(index + 1)));
        kids += Reference(page);
    }
    // Size and resources stand on the tree's node alone, so a page that is moved into another
    // document loses them unless they are copied to it.
    objects[2] = "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(count) +
                 "/MediaBox[0 0 200 200]/Resources<</Font<</F 3 0 R>>>>" + inherited + ">>";
    return objects;
}

Objects With(Objects objects, Objects changes)
{
    // merge takes over just the keys that are not there yet, so an object in the changes wins over
    // the original of the same number.
    changes.merge(objects);
    return changes;
}

Container Document(const Objects& objects)
{
    return FileContainer("é.pdf", Assemble(objects));
}

/// Three pages with bookmarks, links, named destinations and a form, which share their resources.
Objects Interwoven()
{
    // All pages name object 4 as their resources, so dropping a page does not by itself drop what
    // it alone draws.
    const auto page = [](int contents, const std::string& annotations) {
        return "<</Type/Page/Parent 2 0 R/Resources 4 0 R/Contents" + Reference(contents) + "/Annots[" + annotations +
               "]>>";
    };
    const std::string form = "/Subtype/Form/BBox[0 0 200 200]", link = "<</Subtype/Link/Rect[0 0 9 9]";
    // Page 1 draws One, which draws the form whose name contains a blank and shows a1. Page 2
    // draws a2 and page 3 secret3. Form 5 has no resources of its own and relies on those of the
    // page. The bookmark for page 3 has a child for page 2, and page 1 links to page 3 directly,
    // by name and by an action. The form field has one child on page 1 and one on page 3, so
    // extracting pages 1 and 2 has to cut through each of these structures.
    return With(Pages("a", 3),
                {{1, "<</Type/Catalog/Pages 2 0 R/Outlines 10 0 R/Names<</Dests<</Kids[9 0 R]>>>>>>"},
                 {4, "<</Font<</F 3 0 R>>/XObject<</One 5 0 R/In#20ner 6 0 R/Three 7 0 R/Two 8 0 R>>>>"},
                 {5, Stream("/In#20ner Do", form)},
                 {6, Stream(Showing("a1"), form)},
                 {7, Stream(Showing("secret3"), form)},
                 {8, Stream(Showing("a2"), form + "/Resources 4 0 R")},
                 {9, "<</Names[(three)[104 0 R/Fit](two)[102 0 R/Fit](wrapped)<</D[102 0 R/Fit]>>]>>"},
                 {10, "<</First 11 0 R/Last 13 0 R/Count 3>>"},
                 {11, "<</Title(secret title)/Parent 10 0 R/Dest(three)/Next 13 0 R/First 12 0 R/Last 12 0 R>>"},
                 {12, "<</Title(Second)/Parent 11 0 R/A<</S/GoTo/D(two)>>>>"},
                 {13, "<</Title<FEFF0046006900720073007400E9>/Parent 10 0 R/Dest[100 0 R/Fit]/Prev 11 0 R>>"},
                 {20, link + "/Dest[104 0 R/Fit]>>"},
                 {21, link + "/Dest(wrapped)/Contents(onward)>>"},
                 {22, "<</T(form)/Kids[23 0 R 24 0 R]>>"},
                 {23, "<</Subtype/Widget/Rect[0 0 9 9]/Parent 22 0 R/T(open)/P 100 0 R>>"},
                 {24, "<</T(field)/V(secret value)/Parent 22 0 R/Kids[25 0 R]>>"},
                 {25, "<</Subtype/Widget/Rect[0 0 9 9]/Parent 24 0 R/P 104 0 R>>"},
                 {100, page(101, "20 0 R 21 0 R 23 0 R" + link + "/A<</S/GoTo/D(three)>>>>")},
                 {101, Stream("/One Do")},
                 {102, page(103, "")},
                 {103, Stream("/Two Do")},
                 {104, page(105, "25 0 R")},
                 {105, Stream("/Three Do % secret content")}});
}

/// The document as qpdf writes it, with an edit of its encryption dictionary, which qpdf writes last, before the
/// table: the text `from` of the dictionary becomes `to`. Only the table moves, and its offset is set again.
std::string Edited(std::string pdf, const std::string& from, const std::string& to)
{
    // The last occurrence counts, since the words could also appear in a stream before it.
    const auto table = pdf.rfind("\nxref\n") + 1;
    // Searching backwards from the table finds the encryption dictionary before any like text in
    // other objects. The text must be present.
    pdf.replace(pdf.rfind(from, table), from.size(), to);
    const auto start = pdf.rfind("startxref\n") + 10;
    // Replacing /Length 128 by /Length -28 moves nothing, while removing the 12 characters of an
    // entry moves the table 12 bytes forward in the file.
    return pdf.replace(start, pdf.find('\n', start) - start, std::to_string(table + to.size() - from.size()));
}

/// The same with the table's entry of the encryption dictionary marked free, so that no entry leads to it.
std::string Freed(std::string pdf)
{
    const auto table = pdf.rfind("\nxref\n") + 1;
    // The last object before the table is the encryption dictionary, and its offset is where the
    // line with its number begins.
    auto offset = std::to_string(pdf.rfind('\n', pdf.rfind(" 0 obj", table)) + 1);
    offset.insert(0, 10 - offset.size(), '0');
    // The 10 digits of the offset and the 7 characters of the generation with its blanks put the
    // letter at index 17 of the entry.
    pdf.at(pdf.find(offset + " 00000 n", table) + 17) = 'f';
    return pdf;
}

/// The same with the encryption dictionary written into the trailer, as some tools write it. The trailer follows the
/// table, so that no offset moves.
std::string Inlined(std::string pdf)
{
    const auto trailer = pdf.rfind("trailer");
    const auto reference = pdf.find("/Encrypt ", trailer) + 9;
    const auto number = pdf.substr(reference, pdf.find(" 0 R", reference) - reference);
    // The line break before the number and the 7 characters after it make 8, so this is where the
    // dictionary itself begins. Its object stays in the file, but nothing refers to it any more.
    const auto object = pdf.rfind("\n" + number + " 0 obj\n", trailer) + number.size() + 8;
    const auto dictionary = pdf.substr(object, pdf.find("\nendobj", object) - object);
    return pdf.replace(reference, number.size() + 4, dictionary);
}

/// The document with the number after the first `key` replaced by `value`, padded with blanks, so that no offset moves.
std::string WithNumber(std::string pdf, const std::string& key, const std::string& value)
{
    const auto at = pdf.find(key) + key.size();
    const auto digits = pdf.find_first_not_of("0123456789", at) - at;
    // A 128 replaced by -1 becomes -1 and a blank. A value longer than the old number would move
    // what follows, so callers pass shorter ones.
    return pdf.replace(at, digits, value + std::string(digits - std::min(digits, value.size()), ' '));
}

std::string Repeated(const std::string& text, int count)
{
    std::string repeated;
    for (int index = 0; index < count; ++index)
        repeated += text;
    return repeated;
}

/// The document with an update that adds `body` as object 90, with its own table and trailer.
std::string Updated(const std::string& pdf, const std::string& body)
{
    // The number after the last startxref is the offset of the older table, which the new trailer
    // gives as /Prev.
    const auto start = pdf.rfind("startxref\n") + 10;
    const auto previous = pdf.substr(start, pdf.find('\n', start) - start);
    auto offset = std::to_string(pdf.size());
    // The object's first line has 9 characters and the end after its body 8, which makes the 17.
    const auto table = pdf.size() + body.size() + 17;
    offset.insert(0, 10 - offset.size(), '0');
    return pdf + "90 0 obj\n" + body + "\nendobj\nxref\n90 1\n" + offset +
           " 00000 n \ntrailer\n<</Size 91/Root 1 0 R/Prev " + previous + ">>\nstartxref\n" + std::to_string(table) +
           "\n%%EOF\n";
}

/// An object stream of a document whose table is a stream.
struct Packed {
    int number;
    // Number and value of each object, in the order in which they are stored. An object's index in
    // this list is what its table entry records.
    std::vector<std::pair<int, std::string>> members = {};
    /// Entries of its dictionary beyond /Type, /N, /First and /Length, such as its filters.
    std::string entries = "";
    // Gets the header and the values together and returns the bytes to store. The entries above
    // must name the matching filters.
    std::function<std::string(const std::string&)> encoded = [](const std::string& content) { return content; };
    /// In place of the length of the encoded content.
    std::string length = "";
    /// Written before each offset of the header, and pairs of numbers before those of the members, with how many.
    std::string sign = "";
    std::string pairs = "";
    // Is added to the count in /N, so the dictionary agrees with the header even with the extra
    // pairs.
    int pair_count = 0;
    /// The number that the object bears, and that its members' entries give it, where these are not `number`.
    int bears = 0;
    int named = 0;
};

/// A document whose table is a stream, of the objects `plain`, the first of which bears the number that `bears` gives
/// for it, and of the object streams `packed`. Given a count of mebibytes, the table's stream is deflated, and runs on
/// with as many mebibytes of zeros.
std::string Compressed(const Objects& plain, const std::vector<Packed>& packed, const std::map<int, int>& bears = {},
                       int mebibytes = 0)
{
    std::string pdf = "%PDF-1.6\n";
    // The three fields of each table entry: type 1 with an offset and generation 0, or type 2 with
    // the number of an object stream and the index within it.
    std::map<int, std::array<std::size_t, 3>> entries;
    for (const auto& [number, body] : plain) {
        // The entry stays under the number in the map even if the object itself bears another,
        // which is how a test makes the two disagree.
        entries[number] = {1, pdf.size(), 0};
        pdf += std::to_string(bears.contains(number) ? bears.at(number) : number) + " 0 obj\n" + body + "\nendobj\n";
    }
    for (const auto& stream : packed) {
        std::string header, values;
        for (std::size_t index = 0; index < stream.members.size(); ++index) {
            const auto& [member, value] = stream.members[index];
            // Offsets count from the first value and not from the start of the stream. With values
            // of 3 and 5 characters the second offset is 4, because a line break follows each
            // value.
            header += std::to_string(member) + ' ' + stream.sign + std::to_string(values.size()) + ' ';
            values += value + '\n';
            entries[member] = {2, static_cast<std::size_t>(stream.named ? stream.named : stream.number), index};
        }
        header = stream.pairs + header;
        // Encoding comes after the header is complete. /First counts decoded bytes and so uses the
        // header's size, while /Length counts the encoded ones.
        const auto content = stream.encoded(header + values);
        entries[stream.number] = {1, pdf.size(), 0};
        pdf += std::to_string(stream.bears ? stream.bears : stream.number) + " 0 obj\n<</Type/ObjStm/N " +
               std::to_string(stream.members.size() + stream.pair_count) + "/First " + std::to_string(header.size()) +
               stream.entries + "/Length " + (stream.length.empty() ? std::to_string(content.size()) : stream.length) +
               ">>\nstream\n" + content + "\nendstream\nendobj\n";
    }
    // The table is an object too and takes the next number after the highest, with an entry for
    // itself.
    const int table = entries.rbegin()->first + 1;
    entries[table] = {1, pdf.size(), 0};
    std::string rows;
    for (int number = 0; number <= table; ++number) {
        // Numbers without an object get a row of zeros, which is type 0 for a free entry. The rows
        // must run from 0 without gaps, since a reader finds an entry by its position.
        const auto [type, second, third] = entries.contains(number) ? entries[number] : std::array<std::size_t, 3>{};
        rows += static_cast<char>(type);
        for (const int shift : {24, 16, 8, 0})
            rows += static_cast<char>(second >> shift);
        // One byte of type, four of the second field and two of the third match the widths 1, 4
        // and 2 in /W.
        rows += {static_cast<char>(third >> 8), static_cast<char>(third)};
    }
    // The real rows come first in the expanded data, so the table is complete within /Size and the
    // rest is surplus.
    if (mebibytes > 0)
        rows = Deflated(rows + std::string(1 << 20, '\0'), mebibytes);
    return pdf + std::to_string(table) + " 0 obj\n<</Type/XRef/W[1 4 2]/Size " + std::to_string(table + 1) +
           (mebibytes > 0 ? "/Filter/FlateDecode" : "") + "/Root 1 0 R/Length " + std::to_string(rows.size()) +
           ">>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n" + std::to_string(entries[table][1]) + "\n%%EOF\n";
}

// Holds the plugin's work files apart from the test's own files and turns a document into short
// text that a test can compare.
class PDF : public PluginTest {
protected:
    /// Runs a command on the document as x.pdf, which must be sound.
    std::string inspect(const std::string& pdf, const std::string& command) const
    {
        scratch.write("x.pdf", pdf);
        // The report of the check goes to the error output, so the result is the command's output
        // alone. The command does not run if the check fails.
        return scratch.run("qpdf --check x.pdf >&2 && " + command);
    }
    std::string words(const std::string& pdf) const
    {
        // The form feed after each page becomes a blank, and xargs reduces blanks and line ends to
        // single blanks, which gives a1 a2 for two pages.
        return inspect(pdf, "pdftotext x.pdf - | tr '\\f' ' ' | xargs echo -n");
    }
    std::string everything(const std::string& pdf) const
    {
        // Expands the streams and keeps objects that nothing refers to, so that text left behind
        // anywhere in the file can be found.
        return inspect(pdf, "qpdf --qdf --preserve-unreferenced x.pdf -");
    }
    /// Each bookmark as title:page, with its children in brackets.
    std::string bookmarks(const std::string& pdf) const
    {
        return inspect(pdf, R"py(qpdf --json --json-key=outlines x.pdf | python3 -X utf8 -c 'import json, sys
show = lambda items: "[" + " ".join("%s:%s" % (i["title"], i["destpageposfrom1"]) + (show(i["kids"]) if i["kids"] else "") for i in items) + "]"
print(show(json.load(sys.stdin)["outlines"]), end="")')py");
    }
    /// The strings of each object, as qpdf decrypts them, leaving out the trailer and the dates and producer that a
    /// writer gives: one object a line, as key=value in the order of the keys, a value as u:text or b:hex.
    std::string strings(const std::string& pdf) const
    {
        scratch.write("s.pdf", pdf);
        // Sorting the lines makes the result independent of the objects' numbers, which a
        // rewritten document need not keep. The entries of the encryption dictionary are skipped
        // because they differ between a document and its decrypted copy.
        return scratch.run(R"py(qpdf --json=2 --json-key=qpdf s.pdf | python3 -X utf8 -c 'import json, sys
skip = {"/CreationDate", "/ModDate", "/Producer", "/O", "/U", "/OE", "/UE", "/Perms", "/ID"}
def each(value, key=""):
    if isinstance(value, dict):
        for k in sorted(value): yield from each(value[k], k)
    elif isinstance(value, list):
        for v in value: yield from each(v, key)
    elif isinstance(value, str) and value[:2] in ("u:", "b:") and key not in skip:
        yield key + "=" + value
found = (" ".join(each(o)) for n, o in json.load(sys.stdin)["qpdf"][1].items() if n != "trailer")
print("\n".join(sorted(f for f in found if f)), end="")')py");
    }
    /// For each page, as qpdf finds it, whether it names its parent.
    std::string parents(const std::string& pdf) const
    {
        return inspect(pdf, R"py(qpdf --json=2 --json-key=pages --json-key=qpdf x.pdf | python3 -c 'import json, sys
found = json.load(sys.stdin)
objects = found["qpdf"][1]
print(" ".join(str("/Parent" in objects["obj:" + p["object"]]["value"]) for p in found["pages"]), end="")')py");
    }
    /// The document as qpdf writes it with these options.
    std::string written(const Objects& objects, const std::string& options, const std::string& trailer = "") const
    {
        scratch.write("x.pdf", Assemble(objects, trailer));
        // The document is built without encryption first, so qpdf supplies correct keys and tables
        // for whatever the options ask.
        return scratch.run("qpdf " + options + " x.pdf -");
    }
    Container rewritten(const Objects& objects, const std::string& options) const
    {
        return FileContainer("a.pdf", written(objects, options));
    }
    ScratchFolder temporary;
    // Has to follow the folder above, whose path it takes when the fixture is built.
    EnvironmentVariable temporary_folder{"TMPDIR", temporary.path()};
};

TEST_F(PDF, CountsPagesAndReportsWhatIsNoDocument)
{
    EXPECT_EQ(call("QV_PDFPageCount", Document(Pages("a", 3))).number(), 3);
    // A text argument is a path, which may hold characters beyond the first Unicode plane.
    EXPECT_EQ(call("QV_PDFPageCount", scratch.write("é😀.pdf", Assemble(Pages("a", 2)))).number(), 2);
    EXPECT_THAT(call("QV_PDFPageCount", scratch.write("a.txt", "plain text")), FailsWith(12));
    EXPECT_THAT(call("QV_PDFPageCount", FileContainer("a.pdf", "")), FailsWith(12));
    // Opening a pipe that has no writer would block, so the plugin must find out that it is no
    // regular file before it waits on it.
    scratch.run("mkfifo pipe");
    for (const auto& path : {scratch / "missing", scratch / "pipe", scratch.path(), std::string()})
        EXPECT_THAT(call("QV_PDFPageCount", path), FailsWith(3)) << path;
}

TEST_F(PDF, AppendsAContainerOrAListOfFiles)
{
    // The rotation stands on the page tree's node, so the appended pages must take along what they
    // inherit. Those of b have none and must not pick up that of their new tree.
    const auto base = Document(Pages("a", 2, "/Rotate 180"));
    // Paths are separated by carriage returns, and the empty line between the two is passed over.
    const auto list = scratch.write("b.pdf", Assemble(Pages("b", 1))) + "\r\r" +
                      scratch.write("c.pdf", Assemble(Pages("c", 2, "/Rotate 90")));
    const auto joined = call("QV_PDFAppend", base, list);
    EXPECT_EQ(joined.stream("FNAM"), "é.pdf");
    EXPECT_EQ(words(joined.stream("FILE")), "a1 a2 b1 c1 c2");
    // Reads the x.pdf that the call of words just before has written.
    EXPECT_EQ(scratch.run("pdfinfo -l 5 x.pdf | awk '/rot:/ {print $4}' | xargs"), "180 180 0 90 90\n");
    EXPECT_EQ(words(call("QV_PDFAppend", base, "").stream("FILE")), "a1 a2");
    for (const auto options : {"--object-streams=generate", "--linearize"}) {
        const auto document = rewritten(Pages("b", 2), options);
        EXPECT_EQ(words(call("QV_PDFAppend", document, document).stream("FILE")), "b1 b2 b1 b2") << options;
    }

    // The destination is also the first source, so it must not be overwritten until the sources
    // have been read.
    EXPECT_THAT(call("QV_PDFAppend", scratch / "b.pdf", base, scratch / "b.pdf"), AllOf(Succeeds(), HasNoResult()));
    EXPECT_EQ(words(ReadFile(scratch / "b.pdf")), "b1 a1 a2");
    EXPECT_THAT(ListFolder(temporary.path()), IsEmpty());
}

TEST_F(PDF, AnAppendedDocumentHoldsEachNumberOnce)
{
    // The table's only subsection starts at 100, and leads to objects that bear numbers that it leaves free, one of
    // which PoDoFo gives the properties that it adds, in another generation.
    auto pdf = Assemble(Pages("a", 2));
    const auto start = pdf.rfind("\nxref\n") + 1;
    // The document has seven objects, numbered 1 to 3 and 100 to 103. Listed from 100 on, object 1
    // is reached as 100, object 2 as 101 and so forth.
    std::string table = "xref\n100 7\n";
    // The free entry at the head has another generation and the letter f, so the search passes
    // over it and copies the seven used entries whole.
    for (auto at = pdf.find(" 00000 n", start); at != pdf.npos; at = pdf.find(" 00000 n", at + 1))
        table += pdf.substr(at - 10, 20);
    pdf.replace(start, pdf.find("trailer") - start, table);
    const auto document = FileContainer("a.pdf", pdf);
    EXPECT_EQ(call("QV_PDFPageCount", document).number(), 2);
    EXPECT_EQ(words(call("QV_PDFGetPages", document, "", 1).stream("FILE")), "a1 a2");
    EXPECT_THAT(call("QV_PDFAppend", document, Document(Pages("b", 1))), FailsWith(21));
}

TEST_F(PDF, AppendedBookmarksLeadToTheAppendedPages)
{
    // Both copies have a destination named three, so the names of the second copy must be kept
    // apart from those of the first or its bookmarks would lead to page 3 instead of 6.
    const auto document = Document(Interwoven());
    EXPECT_EQ(bookmarks(call("QV_PDFAppend", document, document).stream("FILE")),
              "[secret title:3[Second:2] Firsté:1 secret title:6[Second:5] Firsté:4]");
}

TEST_F(PDF, TakesARangeOfPages)
{
    const auto document = Document(Pages("a", 5));
    // A start below 1 counts as 1, an end of 0 means the last page, and an end beyond the last
    // page stops there. The largest int shows that the end can be adjusted without overflowing.
    const std::tuple<int, int, const char*> cases[] = {
        {2, 3, "a2 a3"}, {3, 0, "a3 a4 a5"}, {-4, 2, "a1 a2"}, {5, 2'147'483'647, "a5"}, {1, 0, "a1 a2 a3 a4 a5"}};
    for (const auto& [from, to, expected] : cases)
        EXPECT_EQ(words(call("QV_PDFGetPages", document, "", from, to).stream("FILE")), expected);
    // An end before the start is an empty range, which is no failure. A start beyond the last page
    // is one.
    EXPECT_THAT(call("QV_PDFGetPages", document, "", 5, 4), AllOf(Succeeds(), HasNoResult()));
    EXPECT_THAT(call("QV_PDFGetPages", document, "", 6), AllOf(FailsWith(11), HasNoResult()));
}

TEST_F(PDF, NothingOfThePagesLeftOutSurvives)
{
    // Makes sure that the search can find the text in the source, without which its absence below
    // would prove nothing.
    ASSERT_THAT(everything(Assemble(Interwoven())), HasSubstr("secret3"));
    const auto pdf = call("QV_PDFGetPages", rewritten(Interwoven(), ""), "", 1, 2).stream("FILE");
    EXPECT_EQ(words(pdf), "a1 a2");
    // The bookmark of the dropped page goes, and its child, which leads to a page that was kept,
    // moves up into its place.
    EXPECT_EQ(bookmarks(pdf), "[Second:2 Firsté:1]");
    // The link by the name wrapped leads to page 2 and stays with its contents, but the name
    // itself is gone. No reference may be left that reads as null.
    EXPECT_THAT(everything(pdf), AllOf(Not(HasSubstr("secret")), Not(HasSubstr("null")), Not(HasSubstr("wrapped")),
                                       HasSubstr("onward"), HasSubstr("(open)")));
}

TEST_F(PDF, ContentIsDecodedOnceAndAGigabyteAtMostForEachCall)
{
    // Pages 1 and 2 share their content, and page 3 has the same again: a megabyte that expands to 600 MiB, each.
    const auto content = Stream(Deflated(Showing("a1") + std::string(1 << 20, ' '), 600), "/Filter/FlateDecode");
    const auto document = Document(
        With(Pages("a", 3), {{101, content}, {102, "<</Type/Page/Parent 2 0 R/Contents 101 0 R>>"}, {105, content}}));
    // The shared content counts once, so two pages take 600 MiB. Pages 2 and 3 have separate
    // streams and would take 1200 MiB, which is refused below.
    const auto two = call("QV_PDFGetPages", document, "", 1, 2);
    scratch.write("x.pdf", two.stream("FILE"));
    EXPECT_EQ(scratch.run("qpdf --show-npages x.pdf"), "2\n");
    // The content uses the font, so the page must keep it even when its content is this large.
    EXPECT_THAT(two.stream("FILE"), HasSubstr("/Helvetica"));
    EXPECT_THAT(call("QV_PDFGetPages", document, "", 2, 3), AllOf(FailsWith(7), HasNoResult()));
}

TEST_F(PDF, HiddenLayersStayHiddenAndFieldsKeepTheirValues)
{
    // The two forms hide the same layer: one lists it as off, the other turns everything off and
    // lists just the visible one.
    for (const std::string settings : {"/OFF[5 0 R]", "/BaseState/OFF/ON[6 0 R]"}) {
        // Field a is its own widget on page 1 and has no appearance, so its value shows only if
        // the form's font and its request for appearances are kept. Field b has no widget on any
        // page, and its value must not follow an extracted page.
        const auto document = Document(With(
            Pages("a", 2),
            {{1,
              "<</Type/Catalog/Pages 2 0 R/OCProperties<</OCGs[5 0 R 6 0 R]/D<<" + settings +
                  ">>>>/AcroForm<</Fields[7 0 R 8 0 R]/NeedAppearances true/DA(/F 9 Tf)/DR<</Font<</F 3 0 R>>>>>>>>"},
             {4, "<</Font<</F 3 0 R>>/Properties<</Off 5 0 R/On 6 0 R>>>>"},
             {5, "<</Type/OCG/Name(off)>>"},
             {6, "<</Type/OCG/Name(on)>>"},
             {7, "<</Type/Annot/Subtype/Widget/FT/Tx/T(a)/V(filled)/Rect[20 100 90 120]>>"},
             {8, "<</FT/Tx/T(b)/V(secret)>>"},
             {100, "<</Type/Page/Parent 2 0 R/Contents 101 0 R/Resources 4 0 R/Annots[7 0 R]>>"},
             {101, Stream("/OC/Off BDC " + Showing("hidden") + " EMC /OC/On BDC " + Showing("a1") + " EMC")}}));
        const auto page = call("QV_PDFGetPages", document, "", 1, 1).stream("FILE");
        EXPECT_EQ(words(page), "filled a1") << settings;
        EXPECT_THAT(everything(page), Not(HasSubstr("secret")));
        // Both copies have a field of the same name, and each must still show its value.
        EXPECT_EQ(words(call("QV_PDFAppend", document, document).stream("FILE")), "filled a1 a2 filled a1 a2");
    }
}

TEST_F(PDF, AStreamThatStatesAWrongLengthIsKeptWhole)
{
    // The content has 30 bytes. A length of 20 ends just before the shown text, 150 runs on into
    // the objects behind it, the next exceeds the file, and the last refers to an object that does
    // not exist.
    for (const std::string length : {"0", "20", "150", "9999999", "-5", "9 0 R"}) {
        SCOPED_TRACE(length);
        const auto document = Document(
            With(Pages("a", 2), {{101, "<</Length " + length + ">>\nstream\r\n" + Showing("a1") + "\nendstream"}}));
        EXPECT_EQ(words(call("QV_PDFAppend", document, document).stream("FILE")), "a1 a2 a1 a2");
        // Without page 2, its text would show up only if the first page's stream had swallowed the
        // objects after it.
        EXPECT_THAT(everything(call("QV_PDFGetPages", document, "", 1, 1).stream("FILE")),
                    AllOf(HasSubstr("(a1)"), Not(HasSubstr("(a2)"))));
    }
}

TEST_F(PDF, AnEncryptedDocumentIsReadOnlyIfItNeedsNoPassword)
{
    EXPECT_THAT(call("QV_PDFPageCount", rewritten(Pages("a", 1), "--encrypt user owner 256 --")), FailsWith(32));
    // Has the entries that identify the encryption but not those that hold the file's key, which
    // object 9 adds. Each string has the 48 bytes that this revision of the format uses.
    const std::string key = '(' + std::string(48, 'k') + ')',
                      keys = "<</Filter/Standard/V 5/R 5/P -4/O" + key + "/U" + key;
    const auto objects =
        With(Pages("a", 1),
             {{7, "<</Broken ]"}, {8, keys + ">>"}, {9, keys + "/OE" + key + "/UE" + key + "/Perms" + key + ">>"}});
    // The same incomplete dictionary is given once in the trailer itself and once by reference.
    for (const auto& damaged : {"/ID[(a)]/Encrypt" + keys + ">>", "/ID[(a)]/Encrypt" + Reference(8)})
        EXPECT_THAT(call("QV_PDFPageCount", FileContainer("a.pdf", Assemble(objects, damaged))), FailsWith(31));
    // The dictionary of object 9 has its entries, but the document's identifier is an empty array.
    const auto without_id = Assemble(With(objects, {{8, "null"}}), "/ID[]/Encrypt 9 0 R");
    EXPECT_THAT(call("QV_PDFPageCount", FileContainer("a.pdf", without_id)), FailsWith(31));

    // The empty user password lets anyone open the document, while the owner password still makes
    // qpdf encrypt it.
    for (const std::string cipher : {"40", "128 --use-aes=n", "128 --use-aes=y", "256"}) {
        SCOPED_TRACE(cipher);
        const auto document = rewritten(Interwoven(), "--allow-weak-crypto --encrypt '' owner " + cipher + " --");
        // Seeds the generator before the call and compares the next number with a fresh start from
        // the same seed, so a draw by the library would show.
        std::srand(1);
        const auto pdf = call("QV_PDFAppend", document, document).stream("FILE");
        const int next = std::rand();
        std::srand(1);
        EXPECT_EQ(next, std::rand()) << "the host's random numbers";
        EXPECT_EQ(words(pdf), "a1 a2 secret3 a1 a2 secret3");
        EXPECT_EQ(bookmarks(pdf), "[secret title:3[Second:2] Firsté:1 secret title:6[Second:5] Firsté:4]");
    }
}

TEST_F(PDF, EncryptedStringsReadAsTheyWereWritten)
{
    // Empty strings, and strings that end as the padding of a cipher does, in the properties, an annotation and a
    // bookmark.
    const auto objects = With(
        Pages("a", 1),
        {{1, "<</Type/Catalog/Pages 2 0 R/Outlines 10 0 R>>"},
         {5, "<</Subtype/Text/Rect[0 0 9 9]/Contents(0123456789abcd\\002\\002)/NM()>>"},
         {6, "<</Title()/Keywords(0123456789abcde\\001)/Subject(abc)/Author<FEFF00E9>/Creator(0123456789abcdef)>>"},
         {10, "<</First 11 0 R/Last 11 0 R/Count 1>>"},
         {11, "<</Title(\\020\\020)/Parent 10 0 R/Dest[100 0 R/Fit]>>"},
         {100, "<</Type/Page/Parent 2 0 R/Contents 101 0 R/Annots[5 0 R]>>"}});
    const auto sound = Document(Pages("b", 1));
    // In an object stream the strings are not encrypted one by one but with the stream as a whole,
    // so they must not be decrypted twice.
    for (const std::string streams : {"disable", "generate"}) {
        for (const std::string cipher : {"40", "128 --use-aes=n", "128 --use-aes=y", "256 --force-R5", "256"}) {
            SCOPED_TRACE(cipher + ", object streams: " + streams);
            const auto pdf = written(
                objects, "--object-streams=" + streams + " --allow-weak-crypto --encrypt '' owner " + cipher + " --",
                "/Info 6 0 R");
            const auto expected = strings(pdf);
            // Confirms that the string is reported with its final byte 1, which equals the padding
            // of a single byte. Otherwise a loss of that byte could go unnoticed on both sides.
            ASSERT_THAT(expected, HasSubstr("/Keywords=b:30313233343536373839616263646501"));
            // The first document keeps its properties.
            EXPECT_EQ(strings(call("QV_PDFAppend", FileContainer("a.pdf", pdf), sound).stream("FILE")), expected);
        }
    }

    // A string whose padding is wrong is damage, which leaves out its object in both kinds of AES, and the document
    // with its catalog.
    for (const std::string cipher : {"128 --use-aes=y", "256"}) {
        SCOPED_TRACE(cipher);
        const auto damaged = [&](const std::string& key) {
            // The last byte of the first block is the padding's, since the plain text is shorter than a block.
            auto pdf = written(With(objects, {{1, "<</Type/Catalog/Pages 2 0 R/Lang(en)>>"}}),
                               "--encrypt '' owner " + cipher + " --");
            // Behind the key stand a blank and the angle bracket, then 32 hexadecimal digits of
            // the initialization vector. Index 30 is the high digit of its last byte. In CBC mode
            // a change there changes the same bits of the last plain byte of the first block, so a
            // padding of 14 for the text en becomes a number above 16.
            const auto at = pdf.find(key + " <") + key.size() + 2 + 30;
            pdf[at] = pdf[at] == '0' ? '8' : '0';
            return FileContainer("a.pdf", pdf);
        };
        // The damaged string belongs to an annotation, which is dropped while its page stays. The
        // catalog cannot be dropped in the same way, so damage there fails the call.
        const auto pdf = call("QV_PDFGetPages", damaged("/NM"), "", 1, 1).stream("FILE");
        EXPECT_THAT(everything(pdf), AllOf(HasSubstr("/Annots"), Not(HasSubstr("/Subtype /Text"))));
        EXPECT_THAT(call("QV_PDFPageCount", damaged("/Lang")), FailsWith(16));
    }
}

TEST_F(PDF, AnEncryptionDictionaryOutOfRangeIsRefused)
{
    struct Case {
        const char* cipher;
        // Applied one after the other, each to the result of the one before.
        std::vector<std::pair<std::string, std::string>> edits;
        int error; // 0: read as qpdf reads it.
    };
    // A length must be a whole multiple of 8 bits up to 128 where the cipher uses it. The 40-bit
    // cipher and both kinds of AES have fixed key lengths, so -28 does no harm there. For the
    // permissions, 4294967292 is -4 written without a sign and is accepted, while 4294967296 does
    // not fit into 32 bits. The last case leaves /Perms empty and moves its old value to a key
    // without meaning.
    const Case cases[] = {
        {"128 --use-aes=n", {{"/Length 128", "/Length -28"}}, 31},
        {"128 --use-aes=n", {{"/Length 128", "/Length 136"}}, 31},
        {"128 --use-aes=n", {{"/Length 128", "/Length 129"}}, 31},
        {"128 --use-aes=n", {{"/Length 128", "/Length 128.0"}}, 31},
        {"128 --use-aes=n", {{"/Length 128 ", ""}}, 31},
        {"128 --use-aes=n", {{"/V 2", "/V 3"}}, 31},
        {"128 --use-aes=n", {{"/R 3", "/R 2"}}, 31},
        {"128 --use-aes=n", {{"/P -4", "/P 4294967292"}}, 0},
        {"128 --use-aes=n", {{"/P -4", "/P 4294967296"}}, 31},
        {"128 --use-aes=n", {{"/P -4", "/P (-4)"}}, 31},
        {"128 --use-aes=n --force-V4", {{"/Length 128", "/Length -28"}}, 31},
        {"128 --use-aes=n --force-V4", {{"/CFM /V2", "/CFM /V3"}}, 31},
        {"40", {{"/Length 40", "/Length -28"}}, 0},
        {"40", {{"/V 1", "/V 0"}}, 31},
        {"40", {{"/R 2", "/R 3.5"}}, 31},
        {"128 --use-aes=y", {{"/Length 128", "/Length -28"}}, 0},
        {"128 --use-aes=y", {{"/Length 128", "/Length -28"}, {"/CFM /AESV2", "/CFM /V2"}}, 31},
        {"128 --use-aes=y", {{"/CFM /AESV2", "/CFM /AESV3"}}, 31},
        {"128 --use-aes=y", {{"/StmF /StdCF", "/StmF /Other"}}, 31},
        {"128 --use-aes=y", {{"/StrF /StdCF", "/StrF (StdCF)"}}, 31},
        {"128 --use-aes=y", {{"/R 4", "/R 5"}}, 31},
        {"256", {{"/Length 256", "/Length -28"}}, 0},
        {"256", {{"/CFM /AESV3", "/CFM /V2"}}, 31},
        {"256", {{"/V 5", "/V 6"}}, 31},
        {"256", {{"/Perms <", "/Perms <> /X <"}}, 31},
    };

    const auto sound = Document(Pages("b", 1));
    // Whatever a library prints while it reads these documents would end up in the host's error
    // output, so the capture must stay empty to the end.
    testing::internal::CaptureStderr();
    for (const auto& [cipher, edits, error] : cases) {
        auto pdf = written(Pages("a", 2), std::string("--allow-weak-crypto --encrypt '' owner ") + cipher + " --");
        for (const auto& [from, to] : edits)
            pdf = Edited(pdf, from, to);
        SCOPED_TRACE(cipher + (": " + edits.back().second));
        const auto document = FileContainer("a.pdf", pdf);
        if (error == 0) {
            scratch.write("x.pdf", pdf);
            // Confirms that an edited document is still readable at all before the plugin is
            // expected to read it. The warnings are dropped since they are expected.
            EXPECT_EQ(scratch.run("qpdf --show-npages x.pdf 2>/dev/null"), "2\n");
            EXPECT_EQ(call("QV_PDFPageCount", document).number(), 2);
            continue;
        }
        EXPECT_THAT(call("QV_PDFPageCount", document), FailsWith(error));
        EXPECT_THAT(call("QV_PDFGetPages", document, "", 1, 1), FailsWith(error));
        // The document is also checked when it is not the first one given.
        EXPECT_THAT(call("QV_PDFAppend", sound, document), FailsWith(error));
    }

    // PoDoFo reads the dictionary at the offset of its entry even when the table marks that entry free.
    const auto rc4 = written(Pages("a", 2), "--allow-weak-crypto --encrypt '' owner 128 --use-aes=n --");
    // Marking the entry free must not hide the dictionary from the check, because the library
    // still uses it. The sound version below shows that the mark alone is no reason to refuse.
    const auto freed = FileContainer("a.pdf", Freed(Edited(rc4, "/Length 128", "/Length -28")));
    EXPECT_THAT(call("QV_PDFPageCount", freed), FailsWith(31));
    EXPECT_EQ(call("QV_PDFPageCount", FileContainer("a.pdf", Freed(rc4))).number(), 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PDF, PagesFromAnObjectStreamKeepTheirParent)
{
    const auto second = Document(Pages("b", 2));
    for (const std::string encryption :
         {"", "--allow-weak-crypto --encrypt '' owner 128 --", "--encrypt '' owner 256 --"}) {
        SCOPED_TRACE(encryption);
        // Pages may lie in an object stream themselves, and a page moved out of one must still get
        // the entry for its parent.
        const auto first = rewritten(Pages("a", 3), "--object-streams=generate " + encryption);
        EXPECT_EQ(parents(call("QV_PDFAppend", first, second).stream("FILE")), "True True True True True");
        EXPECT_EQ(parents(call("QV_PDFAppend", second, first).stream("FILE")), "True True True True True");
        EXPECT_EQ(parents(call("QV_PDFGetPages", first, "", 2, 3).stream("FILE")), "True True");
    }
}

TEST_F(PDF, ADocumentWithoutItsCatalogOrPageTreeIsAFailure)
{
    const auto damaged_tree = [](std::string pdf) {
        // Overwrites the line break before the closing keyword of the page tree, so that the
        // keyword is no longer recognized. The file keeps its size and its offsets.
        pdf.at(pdf.find("endobj", pdf.find("/Type /Pages")) - 1) = '\xAB';
        return pdf;
    };
    // A digit less moves every object after it, and the table then leads to the wrong places.
    const auto shorter_length = [](std::string pdf) {
        const auto at = pdf.find("/Length ", pdf.find("/Contents")) + 8;
        // Takes away the last digit of the content's length, so what follows stands one byte
        // before the place that the table gives.
        return pdf.erase(pdf.find_first_not_of("0123456789", at) - 1, 1);
    };
    const std::pair<std::string, std::string> cases[] = {
        {"plain", damaged_tree(written(Pages("a", 4), "--object-streams=disable"))},
        {"RC4",
         damaged_tree(written(Pages("a", 4), "--object-streams=disable --allow-weak-crypto --encrypt '' o 128 --"))},
        {"AES", damaged_tree(written(Pages("a", 4), "--object-streams=disable --encrypt '' o 256 --"))},
        {"object streams", shorter_length(written(Pages("a", 4), "--object-streams=generate"))},
    };
    const auto sound = Document(Pages("b", 1));
    for (const auto& [name, pdf] : cases) {
        SCOPED_TRACE(name);
        scratch.write("x.pdf", pdf);
        // qpdf can repair each of these and still counts four pages, though it then exits with an
        // error status, which is ignored here. The plugin must report the failure and not a
        // document with fewer pages.
        ASSERT_EQ(scratch.run("qpdf --show-npages x.pdf 2>/dev/null || true"), "4\n");
        const auto document = FileContainer("a.pdf", pdf);
        EXPECT_THAT(call("QV_PDFPageCount", document), FailsWith(16));
        EXPECT_THAT(call("QV_PDFGetPages", document, "", 1, 1), FailsWith(16));
        EXPECT_THAT(call("QV_PDFAppend", document, sound), FailsWith(16));
        EXPECT_THAT(call("QV_PDFAppend", sound, document), FailsWith(16));
    }
}

TEST_F(PDF, AnEncryptionDictionaryInTheTrailerIsReadAndChecked)
{
    for (const std::string cipher : {"40", "128 --use-aes=n", "128 --use-aes=y", "256"}) {
        SCOPED_TRACE(cipher);
        // The trailer now holds the dictionary itself, so a check that just follows a reference to
        // an object would not see it.
        const auto pdf = Inlined(written(Interwoven(), "--allow-weak-crypto --encrypt '' owner " + cipher + " --"));
        scratch.write("x.pdf", pdf);
        ASSERT_EQ(scratch.run("qpdf --show-npages x.pdf"), "3\n");
        const auto document = FileContainer("a.pdf", pdf);
        EXPECT_EQ(call("QV_PDFPageCount", document).number(), 3);
        EXPECT_EQ(words(call("QV_PDFAppend", document, document).stream("FILE")), "a1 a2 secret3 a1 a2 secret3");
    }
    const auto rc4 = written(Pages("a", 2), "--allow-weak-crypto --encrypt '' owner 128 --use-aes=n --");
    // The edit has to come first. After the move it would reach only the object in front of the
    // table, which nothing refers to any more.
    const auto out_of_range = FileContainer("a.pdf", Inlined(Edited(rc4, "/Length 128", "/Length -28")));
    EXPECT_THAT(call("QV_PDFPageCount", out_of_range), FailsWith(31));
}

TEST_F(PDF, NestingAndLengthsAreBoundedWhereverTheyStand)
{
    const auto plain = Assemble(Pages("a", 2));
    const auto rc4 = written(Pages("a", 2), "--allow-weak-crypto --encrypt '' owner 128 --");
    const auto in_object_stream = [&](const std::string& options) {
        return written(Pages("a", 2), "--object-streams=generate " + options);
    };
    // A string in an object stream that is not compressed, as qpdf writes them for editing, becomes nesting of the
    // same length.
    const std::string string = '(' + std::string(39'998, 'x') + ')';
    // The string takes 40,000 characters with its parentheses, exactly as many as 10,000 opened
    // dictionaries of four characters each, so the exchange below moves no offset.
    auto nested_stream = written(With(Pages("a", 2), {{1, "<</Type/Catalog/Pages 2 0 R/X" + string + ">>"}}),
                                 "--qdf --object-streams=generate");
    nested_stream.replace(nested_stream.find(string), string.size(), Repeated("<</A", 10'000));

    // Object streams that hold the page tree, and a value nested too deeply for PoDoFo, or none.
    const auto nesting = Repeated("<</A", 60'000);
    auto pages = Pages("a", 2);
    // Takes the page tree out of the plain objects, so that it can be reached only through the
    // object stream.
    const auto tree = pages.extract(2).mapped();
    // The tree always comes first in the stream, and nested, if there is any, follows as object
    // 60. The tree thus keeps offset 0, and the value after it starts at the tree's size plus 1.
    const auto packed = [&](Packed stream, const std::string& nested = "") {
        stream.members.insert(stream.members.begin(), {2, tree});
        if (!nested.empty())
            stream.members.emplace_back(60, nested);
        return Compressed(pages, {stream});
    };
    // Returns an encoder that compresses the given number of times, to go with as many names in
    // the filter array.
    const auto deflated = [](int times) {
        return [times](std::string content) {
            for (int time = 0; time < times; ++time)
                content = Deflated(content);
            return content;
        };
    };
    const auto filters = [](int count) { return "/Filter[" + Repeated("/FlateDecode", count) + "]"; };
    auto commented = Assemble(Pages("a", 2), "/X" + Repeated("<</A", 20'000) + " 1" + Repeated(">>", 20'000));
    // The comment stands behind the table, so no offset changes. A search for the first occurrence
    // of the keyword would stop at the comment and miss the real trailer.
    commented.insert(commented.rfind("trailer\n"), "%trailer\n");
    // The value of object 5 reads like the start of object 6, so a reader that looks for headers
    // in the text could mistake one for the other.
    auto misnumbered = Assemble(With(Pages("a", 2), {{5, "6 0 obj << /A 1 >>"}, {6, "<<>>"}}));
    // The line break after the keyword tells the real object 6 from its likeness, which has a
    // blank there.
    const auto sixth = std::to_string(misnumbered.find("6 0 obj\n<<>>"));
    // The new offset also has ten characters, so the entry keeps its width.
    misnumbered.replace(misnumbered.find(std::string(10 - sixth.size(), '0') + sixth + " 00000 n"), 10, "-000000001");

    // PoDoFo reads the tokens of objects into a buffer of 512 bytes once it has looked for a table elsewhere.
    const auto shortened = [](const std::string& body) {
        auto pdf = Assemble(With(Pages("a", 2), {{90, body}}));
        const auto keyword = pdf.rfind("startxref");
        // Misspells the keyword and gives an offset far beyond the end, so that the table has to
        // be looked for elsewhere.
        return pdf.replace(keyword, pdf.size() - keyword, "startref\n99999999\n%%EOF\n");
    };

    // Each case has a name for the messages, a document and the error that all three functions
    // must give, where 0 stands for a document of two pages. Refusals for nesting give 21, and 255
    // dictionaries in an update still pass where 20,000 do not. In the case with the length in
    // object 59, the stream is the nested value plus 6 characters: 5 for its header and 1 for the
    // line break. Text behind the end that is never read must not lead to a refusal.
    const std::tuple<const char*, std::string, int> cases[] = {
        {"an object stream whose header gives offsets with a sign", packed({.number = 50, .sign = "+"}, nesting), 21},
        {"an object stream whose header gives a number beyond 64 bits",
         packed({.number = 50, .pairs = "99999999999999999999 0 ", .pair_count = 1}, nesting), 21},
        {"an object stream that the table reaches under another number",
         Compressed(With(pages, {{7, "<<>>"}}),
                    {{.number = 9, .members = {{2, tree}, {60, nesting}}, .bears = 7, .named = 7}}, {{7, 8}}),
         21},
        {"an object stream whose length is an object of another",
         Compressed(pages, {{.number = 20, .members = {{2, tree}, {59, std::to_string(nesting.size() + 6)}}},
                            {.number = 21, .members = {{60, nesting}}, .length = "59 0 R"}}),
         21},
        {"an object stream of sixteen filters",
         packed({.number = 50, .entries = filters(16), .encoded = deflated(16)}, nesting), 21},
        {"an object stream of more filters than are decoded",
         packed({.number = 50, .entries = filters(17), .encoded = deflated(17)}), 35},
        {"an object stream whose filter is a reference",
         Compressed(With(pages, {{8, "/FlateDecode"}}), {{.number = 50,
                                                          .members = {{2, tree}, {60, nesting}},
                                                          .entries = "/Filter 8 0 R",
                                                          .encoded = deflated(1)}}),
         21},
        {"a sound object stream whose filter is a reference",
         Compressed(With(pages, {{8, "/FlateDecode"}}),
                    {{.number = 50, .members = {{2, tree}}, .entries = "/Filter 8 0 R", .encoded = deflated(1)}}),
         0},
        {"dictionaries in an earlier trailer after a comment that names the keyword", Updated(commented, "null"), 21},
        {"dictionaries in the first object, which a trailer names by a /XRefStm that is no number",
         Assemble(With(Pages("a", 2), {{0, nesting}}), "/XRefStm/X", '%' + std::string(2'000, 'x') + '\n'), 21},
        {"a long array nested deeply",
         Updated(plain, Repeated("[", 250) + Repeated(" 1", 250'000) + Repeated("]", 250)), 21},
        {"long arrays nested deeply in a compressed object stream",
         packed({.number = 50, .entries = "/Filter/FlateDecode", .encoded = deflated(1)},
                Repeated("[", 250) + Repeated("/a", 300'000) + Repeated("]", 250)),
         21},
        {"entries of an object stream that all lead to one long array",
         packed({.number = 50,
                 .pairs = Repeated("61 " + std::to_string(tree.size() + 1) + ' ', 20'000),
                 .pair_count = 20'000},
                '[' + Repeated("1 ", 20'000) + ']'),
         21},
        {"an object stream that is a dictionary without a stream",
         Compressed(With(pages, {{5, "<</Type/ObjStm/N 1/First 4>>"}}),
                    {{.number = 50, .members = {{2, tree}}, .named = 5}}),
         5},
        {"an object whose value begins like another, beside an entry of offset -1", misnumbered, 0},
        {"an object stream that decodes to far more than the file's size",
         packed(
             {.number = 50,
              .entries = "/Filter/FlateDecode",
              .encoded = [](const std::string& content) { return Deflated(content + std::string(1 << 20, ' '), 64); }}),
         7},
        {"the stream of a table that decodes to far more than the file's size",
         Compressed(pages, {{.number = 50, .members = {{2, tree}}}}, {}, 64), 7},
        {"dictionaries after a long number, which PoDoFo reads in pieces after looking for a table that is not where "
         "the file says",
         shortened('[' + std::string(511, '1') + "null " + nesting + ']'), 21},
        {"dictionaries after a long null, where those pieces end what PoDoFo reads",
         shortened("[null" + std::string(600, 'x') + ' ' + nesting + ']'), 0},
        {"an object stream of many objects, each of which PoDoFo looks for in a list as long",
         [&] {
             Packed many{.number = 50, .members = {{2, tree}}, .entries = "/Filter/FlateDecode", .encoded = deflated(1)};
             // Adds 150,000 small objects. A search through a list of that size for each of them
             // would take billions of steps.
             for (int number = 150'100; number > 100; --number)
                 many.members.emplace_back(number, "1");
             return Compressed(pages, {many});
         }(),
         21},
        {"an object stream that holds an object of its own number",
         Compressed(pages, {{.number = 49, .members = {{2, tree}, {50, "<<>>"}}, .bears = 50, .named = 50}}), 10},
        {"strings after the end", rc4 + "%" + Repeated(" obj<</A(", 20'000) + Repeated(")>>", 20'000), 0},
        {"dictionaries after the end", rc4 + "\n%\n1 0 obj " + Repeated("<</A", 20'000), 0},
        {"dictionaries in an update", Updated(plain, Repeated("<</A", 20'000) + " 1" + Repeated(">>", 20'000)), 21},
        {"arrays in an update", Updated(plain, Repeated("[", 20'000) + Repeated("]", 20'000)), 21},
        {"dictionaries as deep as may be", Updated(plain, Repeated("<</A", 255) + " 1" + Repeated(">>", 255)), 0},
        {"many values nested deeply, which would take long to read",
         Updated(plain, '[' + Repeated(Repeated("<</A", 200) + " 1" + Repeated(">>", 200), 100) + ']'), 21},
        {"dictionaries in an object stream", nested_stream, 21},
        // PoDoFo reads a name that a comment follows at once as the token after the comment.
        {"dictionaries after the end, where the trailer runs on",
         Assemble(Pages("a", 2), "/%") + "%\n" + Repeated("<</A ", 20'000), 21},
        {"dictionaries in an earlier trailer",
         Updated(Assemble(Pages("a", 2), "/X" + Repeated("<</A", 20'000) + " 1" + Repeated(">>", 20'000)), "null"), 21},
        {"object stream of length -1", WithNumber(in_object_stream(""), "/ObjStm /Length ", "-1"), 28},
        {"object stream of length -1, RC4",
         WithNumber(in_object_stream("--allow-weak-crypto --encrypt '' owner 128 --"), "/ObjStm /Length ", "-1"), 28},
        {"object stream of length -1, AES",
         WithNumber(in_object_stream("--encrypt '' owner 256 --"), "/ObjStm /Length ", "-1"), 28},
    };
    const auto sound = Document(Pages("b", 1));
    testing::internal::CaptureStderr();
    // The small stack makes a recursion into one of the deep values end the process, so the
    // refusal has to come before a library descends.
    OnStackOf(512 * 1024, [&] {
        for (const auto& [name, pdf, error] : cases) {
            const auto document = FileContainer("a.pdf", pdf);
            const auto count = call("QV_PDFPageCount", document);
            EXPECT_EQ(count.error, error) << name;
            // A failed call has no page count to compare.
            if (error == 0) {
                EXPECT_EQ(count.number(), 2) << name;
            }
            EXPECT_EQ(call("QV_PDFGetPages", document, "", 1, 1).error, error) << name;
            // As the second document it must be refused with the same error, although the first
            // one is sound.
            EXPECT_EQ(call("QV_PDFAppend", sound, document).error, error) << name;
        }
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PDF, TheDestinationMayBeOnAnotherFileSystem)
{
    // A finished work file cannot be renamed onto another file system, so the result has to reach
    // its destination in some other way.
    const EnvironmentVariable elsewhere("TMPDIR", "/dev/shm");
    EXPECT_THAT(call("QV_PDFGetPages", Document(Pages("a", 3)), scratch / "é.pdf", 3),
                AllOf(Succeeds(), HasNoResult()));
    EXPECT_EQ(words(ReadFile(scratch / "é.pdf")), "a3");
}

TEST_F(PDF, AFailureLeavesTheDestinationAndNoWorkFile)
{
    const auto document = Document(Pages("a", 1000));
    const auto destination = scratch.write("old.pdf", "old");
    const auto gzip = OutputOf("gzip", Assemble(Pages("a", 1)));
    // Loses the last four bytes, which hold just the size at the end of the gzip data. The whole
    // document could still be expanded, but it must count as incomplete.
    const Container cut_short{{"FNAM", "a.pdf"}, {"ZLIB", gzip.substr(0, gzip.size() - 4)}};
    EXPECT_THAT(call("QV_PDFAppend", document, cut_short, destination), FailsWith(-5));
    EXPECT_THAT(call("QV_PDFGetPages", cut_short, destination, 1), FailsWith(-5));
    // The first document is read before the second turns out to be missing, so the failure comes
    // when work has already begun.
    EXPECT_THAT(call("QV_PDFAppend", document, scratch / "missing.pdf", destination), FailsWith(3));
    EXPECT_THAT(call("QV_PDFAppend", document, "", scratch / "no/folder.pdf"), FailsWith(ENOENT));
    // The container has content but no name.
    EXPECT_THAT(call("QV_PDFAppend", Container{{"FILE", Assemble(Pages("a", 1))}}, ""), FailsWith(10));
    {
        // No result fits into 100 bytes, so writing fails both for a file and for a container,
        // which an empty path asks for.
        const FileSizeLimit full_disk(100);
        for (const auto& path : {destination, std::string()}) {
            EXPECT_THAT(call("QV_PDFAppend", document, "", path), FailsWith(EFBIG));
            EXPECT_THAT(call("QV_PDFGetPages", document, path, 1, 1), FailsWith(EFBIG));
        }
    }
    EXPECT_EQ(ReadFile(destination), "old");
    // Nothing but the old file may be there, not even a half-written one beside the destination.
    EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("old.pdf"));
    EXPECT_THAT(ListFolder(temporary.path()), IsEmpty());
}

TEST_F(PDF, HostileDocumentsNeitherCrashNorHangNorPrint)
{
    // Makes objects 1000 to 10999, each of which refers to the next, with the given last one as
    // 11000. Code that calls itself for each link would go 10,000 levels deep.
    const auto chain = [](const std::string& before, const std::string& after, const std::string& last) {
        Objects objects{{11'000, last}};
        for (int number = 1000; number < 11'000; ++number)
            objects[number] = before + Reference(number + 1) + after;
        return objects;
    };
    // Bookmarks and named destinations start at the same object, so both are followed through the
    // chain.
    const auto outlined = "<</Type/Catalog/Pages 2 0 R/Outlines<</First 1000 0 R>>/Names<</Dests 1000 0 R>>>>";
    // The changes replace objects of a sound document of two pages. An error of 0 means that the
    // functions cope: a false count or a loop of bookmarks does not stop them, whereas a missing
    // page does. Arrays nested 240 deep pass and 100,000 deep do not. An object number of 500,000
    // is accepted, while one of two billion gives the error for too much memory.
    const std::tuple<const char*, Objects, int> cases[] = {
        {"loop of nodes", {{2, "<</Type/Pages/Kids[100 0 R 2 0 R]/Count 2>>"}}, 10},
        {"missing page", {{2, "<</Type/Pages/Kids[100 0 R 9 0 R]/Count 2>>"}}, 11},
        {"missing page of the next number", {{2, "<</Type/Pages/Kids[100 0 R 102 0 R 104 0 R]/Count 3>>"}}, 11},
        {"loop of references", {{100, "100 0 R"}}, 11},
        {"false count", {{2, "<</Type/Pages/Kids[100 0 R 102 0 R]/Count 2147483647>>"}}, 0},
        {"own parent", {{100, "<</Type/Page/Parent 100 0 R/Annots[100 0 R]>>"}}, 0},
        {"deep tree", With(chain("<</Type/Pages/Kids[", "]>>", "<</Type/Page>>"), {{1, "<</Pages 1000 0 R>>"}}), 0},
        {"loop of bookmarks", With(chain("<</Next", "/Kids[1000 0 R]>>", "<</First 1000 0 R>>"), {{1, outlined}}), 0},
        {"deep arrays", {{100, "<</A" + std::string(100'000, '[') + ">>"}}, 21},
        {"nested arrays", {{100, "<</A" + std::string(240, '[') + std::string(240, ']') + ">>"}}, 0},
        {"own length", {{101, "<</Length 101 0 R>>stream\nx\nendstream"}}, 0},
        {"endless stream", {{101, "<</Length -1>>stream\nx"}}, 28},
        {"broken dictionary", {{100, "<</Type/Page/A 1 2 <</B 3>> >>"}}, 20},
        {"broken resource",
         {{101, Stream(Deflated(Showing("a1") + " /X Do"), "/Filter/FlateDecode")},
          {2, "<</Type/Pages/Kids[100 0 R 102 0 R]/Count 2/Resources<</Font<</F 3 0 R>>/XObject<</X 4 0 R>>>>>>"},
          {4, "<</Type/XObject/Subtype/Form/BBox[0 0 10 10] 64 >>"}},
         20},
        {"unused numbers", {{500'000, "null"}}, 0},
        {"huge number", {{2'000'000'000, "null"}}, 7}};

    const auto sound = Document(Pages("b", 1));
    testing::internal::CaptureStderr();
    // Loops and long chains have to be handled within this stack, whichever function meets them.
    OnStackOf(512 * 1024, [&] {
        for (const auto& [name, changes, error] : cases) {
            const auto document = Document(With(Pages("a", 2), changes));
            EXPECT_EQ(call("QV_PDFGetPages", document, "", 1, 1).error, error) << name;
            // Appending is tried in both orders, because the first document is extended and the
            // second is copied from, and both must end with the same error.
            EXPECT_EQ(call("QV_PDFAppend", document, sound).error, error) << name;
            EXPECT_EQ(call("QV_PDFAppend", sound, document).error, error) << name;
        }
    });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
} // namespace quilvane::test

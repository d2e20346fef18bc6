/*
 * Runs the plugin's XML functions on small documents and compares the results with fixed text or
 * with what xmllint and xsltproc make of the same input. The helpers at the top build nested
 * documents, stylesheets and schemas as strings, and the tests pass these as text or write them to
 * the scratch folder to pass a path. The fixture captures stderr around each test, so a library
 * message has to come back through a function's result or error code. The later tests turn to
 * limits on entities and depth, special files, small stacks and the handlers shared with the host.
 */
#include "Support/PluginTest.h"

#include <sys/stat.h>

#include <libxml/parser.h>
#include <libxslt/xsltutils.h>

#include <filesystem>

namespace quilvane::test {
namespace {

using std::string;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// A count of zero or less gives an empty string.
string Repeated(std::string_view text, int count)
{
    string all;
    while (count-- > 0)
        all += text;
    return all;
}

// The content sits inside the innermost element, so depths add up when it holds elements or entity
// references: Nested(2) is <a><a>x</a></a>.
string Nested(int depth, const string& content = "x")
{
    return Repeated("<a>", depth) + content + Repeated("</a>", depth);
}

// The prefixes are listed as extension prefixes so that exsl:document runs as an instruction
// instead of being copied to the output, and so that their namespace declarations stay out of the
// result.
string Stylesheet(const string& content)
{
    return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'"
           " xmlns:math='http://exslt.org/math' xmlns:str='http://exslt.org/strings'"
           " xmlns:func='http://exslt.org/functions' xmlns:dyn='http://exslt.org/dynamic'"
           " xmlns:exsl='http://exslt.org/common' extension-element-prefixes='math str func dyn exsl'>" +
           content + "</xsl:stylesheet>";
}

// With the text method the result is bare characters without an XML declaration, so tests can
// compare it with plain strings.
string TextTemplate(const string& content)
{
    return "<xsl:output method='text'/><xsl:template match='/'>" + content + "</xsl:template>";
}

// The expression lands inside a double-quoted attribute, so it has to use single quotes for its
// strings and cannot contain a bare less-than sign. That is why a test writes 1 > math:random()
// with the number first.
string ValueOf(const string& expression)
{
    return Stylesheet(TextTemplate("<xsl:value-of select=\"" + expression + "\"/>"));
}

string Schema(const string& content)
{
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + content + "</xs:schema>";
}

class XML : public PluginTest {
protected:
    // Without a handler of their own, libxml2 and libxslt print messages to stderr. Capturing it
    // for the whole test lets TearDown fail a test in which a message went there.
    void SetUp() override { testing::internal::CaptureStderr(); }
    void TearDown() override { EXPECT_EQ(testing::internal::GetCapturedStderr(), ""); }

    // Static, so that lambdas which capture nothing and run on other threads or stacks can call
    // it.
    static string transform(const string& xml, const string& xslt)
    {
        return call("QV_XSLT_ApplyInMemory", xml, xslt).text();
    }

    // Expects success, checks the XML declaration and returns what follows that line. If the
    // output had no line break, find would give npos, adding 1 would wrap to 0, and the whole
    // output would come back. It writes to in.xml, so a caller that keeps a file of that name has
    // to pass the same content.
    string stripped(const string& xml, const string& names)
    {
        EXPECT_EQ(call("QV_XMLStripNodes", scratch.write("in.xml", xml), scratch / "out.xml", names).number(), 0);
        const auto output = ReadFile(scratch / "out.xml");
        EXPECT_THAT(output, StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
        return output.substr(output.find('\n') + 1);
    }

    /// The init call gives its own thread other parser defaults than the rest have.
    static void on_both_kinds_of_thread(auto work)
    {
        // The work runs twice in the same scratch folder, so it has to cope with the files that
        // its first run left.
        work();
        OnNewThread(work);
    }
};

// XSLT

TEST_F(XML, TransformsAsXsltprocDoes)
{
    // Internal entities stand for their text, in the document and in the stylesheet alike.
    const string xml = "<!DOCTYPE l [<!ENTITY z 'zwölf'>]><l><i n='2'>&z;</i><i n='1'>a &amp; b,c</i></l>";
    // The space and the %41 show that a path is taken literally; decoded as a URL, the name would
    // end in A.xml. xsltproc reads the same document under a plain name.
    const auto input = scratch.write("a b%41.xml", xml);
    scratch.write("plain.xml", xml);
    const string body = "<xsl:template match='/'><html><xsl:for-each select='//i'><xsl:sort select='@n'/>"
                        "<p>&sep;<xsl:value-of select=\"str:tokenize(., ',')\"/></p><br/></xsl:for-each></html>"
                        "</xsl:template>";
    for (const string output : {"method='text'", "method='html'", "method='xml' indent='yes' encoding='UTF-8'",
                                "method='xml' encoding='ISO-8859-1'", "method='text' encoding='UTF-16'"}) {
        const auto xslt = "<!DOCTYPE s [<!ENTITY sep '| '>]>" + Stylesheet("<xsl:output " + output + "/>\r" + body);
        scratch.write("s.xsl", xslt);
        const auto expected = scratch.run("xsltproc s.xsl plain.xml");
        EXPECT_EQ(call("QV_XSLTApply", input, xslt, scratch / "out").text(), "");
        EXPECT_EQ(ReadFile(scratch / "out"), expected) << output;
        // Output in ISO-8859-1 or UTF-16 is not UTF-8 text, so those two are compared only as
        // bytes in a file. The other three have to give the same characters as a returned result,
        // from text and from a container.
        if (output.find("ISO") == output.npos && output.find("16") == output.npos) {
            EXPECT_EQ(transform(xml, xslt), expected);
            EXPECT_EQ(call("QV_XSLTApply", FileContainer("a.xml", xml), xslt, "").text(), expected);
        }
    }
    // Host text is read as UTF-8 even after a byte order mark and a conflicting declaration. If
    // ISO-8859-1 were believed, the two bytes of é would come out as two characters.
    EXPECT_EQ(transform("\uFEFF<?xml version='1.0' encoding='ISO-8859-1'?><a>é</a>", ValueOf(".")), "é");
}

TEST_F(XML, ATransformationReadsCDATAAsText)
{
    // Read as text, the section merges with its neighbours into one node, x<y>z. Kept apart, it
    // makes three nodes, and /a/text() would give only the first, x. The counts below tell the two
    // readings apart.
    const string xml = "<a>x<![CDATA[<y>]]>z</a>";
    scratch.write("in.xml", xml);
    const auto loaded = scratch.write("loaded.xml", "<d>p<![CDATA[<q>]]>r</d>");
    const string expressions[] = {"/a/text()", "count(/a/text())", "document('" + loaded + "')/d/text()",
                                  "count(document('" + loaded + "')/d/node())"};
    for (const auto& expression : expressions) {
        // The stylesheet has a CDATA section of its own, next to a plain dot, so the rule is
        // checked there too.
        const auto xslt = Stylesheet(TextTemplate("<xsl:value-of select=\"" + expression + "\"/><![CDATA[&]]>."));
        scratch.write("s.xsl", xslt);
        EXPECT_EQ(transform(xml, xslt), scratch.run("xsltproc s.xsl in.xml")) << expression;
    }
    // A query keeps the section as a node of its own.
    EXPECT_EQ(call("QV_XPath", xml, "count(/a/text())").text() + '\n',
              scratch.run("xmllint --xpath 'count(/a/text())' in.xml"));
}

TEST_F(XML, AFailedTransformationGivesItsReportAndKeepsTheOutputFile)
{
    const auto output = scratch.write("out", "old");
    // The cases fail at different stages: while running, while parsing or compiling the
    // stylesheet, and while parsing the document. In the last one the error follows 300 bytes of
    // three-byte characters, so an excerpt cut by bytes could start inside a character.
    const struct {
        string xml, xslt, report;
    } cases[] = {
        {"<a/>", Stylesheet(TextTemplate("<xsl:message terminate='yes'>Stop</xsl:message>")), "Stop\n"},
        {"<a/>", "<xsl:stylesheet", "Couldn't find end of Start Tag"},
        {"<a/>", ValueOf("1 +"), "could not compile"},
        {"<a/>", "<a/>", "not a stylesheet"},
        {"<a></b>", ValueOf("."), "tag mismatch"},
        {"<a><p:b/><c xmlns='relative'/></a>", ValueOf("."), "prefix p on b is not defined"},
        {"<a>" + Repeated("€", 100) + "&x</a>", ValueOf("."), "expecting ';'"},
    };
    for (const auto& [xml, xslt, report] : cases) {
        const auto input = scratch.write("in put.xml", xml);
        // Only the call that was given a path names the input in a last line; the call in memory
        // has no path to name.
        EXPECT_THAT(call("QV_XSLTApply", input, xslt, output).text(),
                    AllOf(HasSubstr(report), EndsWith("no result for " + input + "\n")));
        EXPECT_THAT(transform(xml, xslt), AllOf(HasSubstr(report), Not(HasSubstr("no result for"))));
        // A good transformation after each failure shows that no message or state is carried over
        // to the next call.
        EXPECT_EQ(transform("<a>next</a>", ValueOf(".")), "next");
    }
    EXPECT_EQ(ReadFile(output), "old");
    // An empty document or an empty stylesheet gives empty text and not a report.
    EXPECT_EQ(transform("", ValueOf("1")) + transform("<a/>", ""), "");
}

TEST_F(XML, AMessageThatIsCutInsideACharacterIsStillText)
{
    // Each é takes two bytes. The expected text holds 5119 of them, 10,238 bytes, and then a
    // question mark in place of the half character at which the message was cut.
    const auto message = "<xsl:message terminate='yes'>" + Repeated("é", 6000) + "</xsl:message>";
    EXPECT_THAT(transform("<a/>", Stylesheet(TextTemplate(message))), StartsWith(Repeated("é", 5119) + "?"));
}

TEST_F(XML, TransformingRecordsTheErrorsOfItsFiles)
{
    const auto missing = call("QV_XSLTApply", scratch / "missing", ValueOf("."), scratch / "out");
    EXPECT_THAT(missing, FailsWith(2));
    // The failure is recorded as an error code and the function still returns a result, unlike
    // QV_XMLParse for a missing file.
    EXPECT_TRUE(missing.has_result());

    const auto input = scratch.write("in.xml", "<a>x</a>");
    EXPECT_THAT(call("QV_XSLTApply", input, ValueOf("."), scratch / "no/out"), FailsWith(ENOENT));
    // On Linux /dev/full can be opened but refuses each write, so this reaches the error of
    // writing, where the line before reaches the error of opening.
    EXPECT_THAT(call("QV_XSLTApply", input, ValueOf("."), "/dev/full"), FailsWith(ENOSPC));
    // The failed calls leave neither a partial output nor a temporary file behind.
    EXPECT_THAT(ListFolder(scratch.path()), ElementsAre("in.xml"));
}

TEST_F(XML, AWarningDoesNotReplaceAResult)
{
    // libxml2 only warns about a relative namespace URI, so the document stays usable and the
    // warning must not take the place of the value.
    const string xml = "<a xmlns='relative'>text</a>";
    EXPECT_EQ(transform(xml, ValueOf(".")), "text");
    EXPECT_EQ(call("QV_XPath", xml, "/*").text(), "text");
    EXPECT_EQ(call("QV_XPath", xml, "/*", "", false).text(), "<a xmlns=\"relative\">text</a>");
    // The last argument asks for the node itself, and a number has no node, so the result is
    // empty.
    EXPECT_EQ(call("QV_XPath", xml, "1", "", false).text(), "");
}

TEST_F(XML, AStylesheetReadsAndWritesOtherDocuments)
{
    scratch.write("sub folder/data.xml", "<!DOCTYPE d [<!ENTITY e 'data'>]><d>&e;</d>");
    scratch.write("inner.xsl", Stylesheet("<xsl:variable name='inner' select='1'/>"));
    scratch.write("outer.xsl", Stylesheet("<xsl:include href='inner.xsl'/>"));
    // The file name comes from a node of the input, so document(/a) resolves it against the folder
    // of that document. The space in the folder's name has to survive the trip through a base URI.
    const auto input = scratch.write("sub folder/in.xml", "<a>data.xml</a>");
    // The stylesheet is text without a folder, so its import uses a full URL. The include inside
    // outer.xsl is relative and resolves against that file. The result 1data is $inner from
    // inner.xsl followed by the entity's text from data.xml.
    const auto xslt =
        Stylesheet("<xsl:import href='file://" + scratch / "outer.xsl" + "'/>" +
                   TextTemplate("<xsl:value-of select='$inner'/><xsl:apply-templates select='document(/a)/d'/>"
                                "<exsl:document method='text' href='" +
                                scratch / "second" + "'>two</exsl:document>"));
    EXPECT_EQ(call("QV_XSLTApply", input, xslt, "").text(), "1data");
    EXPECT_EQ(ReadFile(scratch / "second"), "two");
    // An empty URI means the stylesheet itself, which has to work although it was passed as text
    // and has no file.
    EXPECT_EQ(transform("<a/>", ValueOf("name(document('')/*)")), "xsl:stylesheet");
}

TEST_F(XML, ALoadedDocumentKeepsTheEncodingThatItDeclares)
{
    scratch.write("in.xml", "<a/>");
    scratch.write("latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><d k='\xE9'>caf\xE9</d>");
    // This file is UTF-8 despite its declaration and serves only as input for iconv. The converted
    // utf16.xml is the one whose bytes match what it declares.
    scratch.write("utf8.xml", "<?xml version='1.0' encoding='UTF-16'?><d k='é'>café</d>");
    scratch.run("iconv -f UTF-8 -t UTF-16 utf8.xml > utf16.xml");
    for (const auto* name : {"latin1.xml", "utf16.xml"}) {
        // Reads both the element text and the attribute, since each holds an é that a wrong
        // encoding would change.
        const auto xslt =
            ValueOf("concat(document('" + scratch / name + "')/d, document('" + scratch / name + "')/d/@k)");
        scratch.write("s.xsl", xslt);
        EXPECT_EQ(transform("<a/>", xslt), scratch.run("xsltproc s.xsl in.xml")) << name;
    }
}

TEST_F(XML, AValidityMessageDoesNotReplaceAResult)
{
    // No parse validates, and a document that would not pass validation is still well-formed. xmllint tells the two
    // kinds of message apart: an error of the parser or of namespaces still replaces a result, even where the parse
    // goes on.
    const struct {
        string xml;
        bool fails;
    } cases[] = {
        {"<!DOCTYPE a [<!ATTLIST a k NMTOKEN 'x y'>]><a>text</a>", false},
        {"<!DOCTYPE a [<!ELEMENT a ANY><!ELEMENT a EMPTY>]><a>text</a>", false},
        {"<!DOCTYPE a [<!ATTLIST a k ID #IMPLIED l ID #IMPLIED>]><a>text</a>", false},
        {"<!DOCTYPE a [<!ATTLIST a k CDATA '1' k CDATA '2'>]><a>text</a>", false},
        {"<a xml:id='1x'>text</a>", false},
        {"<!DOCTYPE a [<!ATTLIST a xml:id NMTOKEN #IMPLIED>]><a xml:id='1'>text</a>", false},
        {"<!DOCTYPE a [<!ATTLIST a k (x|x) #IMPLIED l NOTATION (n|n) #IMPLIED>]><a>text</a>", false},
        {"<!DOCTYPE a SYSTEM 'none.dtd'><a>&u;text</a>", true},
        {"<a><p:b/>text</a>", true},
    };
    const auto xslt = ValueOf("/a");
    scratch.write("s.xsl", xslt);
    const string as_entries = R"(sed -n 's/^in.xml:\([0-9]*\): [a-z ]* : \(.*\)/XML at line \1 \2\n/p')";
    // Keeps the last message of the parser or of namespaces. It prints nothing when xmllint had
    // only validity messages, and that decides below whether the case counts as failing.
    const string last_error = R"(sed -n 's/^in.xml:[0-9]*: \(parser\|namespace\) error : //p' | tail -n 1)";
    for (const auto& [xml, fails] : cases) {
        SCOPED_TRACE(xml);
        const auto input = scratch.write("in.xml", xml);
        const auto entries = scratch.run("xmllint --noout in.xml 2>&1 | " + as_entries);
        const auto error = scratch.run("xmllint --noout in.xml 2>&1 | " + last_error);
        // QV_XMLParse is the function that does report validity messages, so both kinds of case
        // have entries here. The check that they are not empty keeps two empty strings from
        // passing as agreement.
        EXPECT_EQ(call("QV_XMLParse", xml).text(), entries);
        EXPECT_NE(entries, "");
        EXPECT_EQ(error != "", fails);
        if (fails) {
            EXPECT_EQ(call("QV_XPath", xml, "/a").text(), error);
            EXPECT_EQ(call("QV_XPathAll", xml, "/a").text(), error);
            // Drops the final line break, so the match does not depend on how the longer report
            // goes on after the message.
            const auto message = error.substr(0, error.size() - 1);
            EXPECT_THAT(transform(xml, xslt), HasSubstr(message));
            EXPECT_THAT(call("QV_XSLTApply", input, xslt, "").text(),
                        AllOf(HasSubstr(message), EndsWith("no result for " + input + "\n")));
        } else {
            const auto value = scratch.run("xmllint --xpath 'string(/a)' in.xml");
            EXPECT_EQ(call("QV_XPath", xml, "/a").text() + '\n', value);
            EXPECT_EQ(call("QV_XPathAll", xml, "/a").text() + '\n', value);
            const auto output = scratch.run("xsltproc s.xsl in.xml");
            EXPECT_EQ(transform(xml, xslt), output);
            EXPECT_EQ(call("QV_XSLTApply", input, xslt, "").text(), output);
        }
    }

    // A query or a stylesheet that fails still gives its error.
    const string marked_xml = "<a xml:id='1x'>text</a>";
    scratch.write("in.xml", marked_xml);
    const auto failure = scratch.run("xmllint --xpath '/p:a' in.xml 2>&1 | sed -n 's/^XPath error : //p'");
    EXPECT_EQ(call("QV_XPath", marked_xml, "/p:a").text(), failure);
    EXPECT_EQ(call("QV_XPathAll", marked_xml, "/p:a").text(), failure);
    EXPECT_THAT(transform(marked_xml, ValueOf("/p:a")), HasSubstr(failure));

    // The stylesheet is a document too.
    const auto marked = Stylesheet("<xsl:template match='/' xml:id='1x'>text</xsl:template>");
    scratch.write("s.xsl", marked);
    scratch.write("in.xml", "<a/>");
    EXPECT_EQ(transform("<a/>", marked), scratch.run("xsltproc s.xsl in.xml"));
}

// XPath

TEST_F(XML, QueriesGiveTextAListOrTheFirstNode)
{
    const string xml = "<l xmlns:n='urn:n'><i k='é'><b>1</b></i><i/><i>3</i><n:j>4</n:j></l>";
    // For each query the columns give the text of the first match, the texts of the matches joined
    // by returns, and the first node as markup. An empty <i/> keeps its place in the list, so //i
    // gives 1, nothing and 3. Counts and comparisons have no node, so their last column is empty.
    const struct {
        string xpath, text, list, first;
    } cases[] = {
        {"//i", "1", "1\r\r3", "<i k=\"é\">\n  <b>1</b>\n</i>"},
        {"//p:j | //b", "1", "1\r4", "<b>1</b>"},
        {"//@k", "é", "é", " k=\"é\""},
        {"/l/namespace::n", "urn:n", "urn:n", " xmlns:n=\"urn:n\""},
        {"//none", "", "", ""},
        {"count(//i)", "3", "3", ""},
        {"1 div 0 > 1", "true", "true", ""},
    };
    // The document calls this namespace n and the query calls it p, so the match has to go by URI.
    // The extra spaces and the word without an equals sign must not disturb the list.
    const string namespaces = " o=urn:o  p=urn:n stray";
    for (const auto& [xpath, text, list, first] : cases) {
        EXPECT_EQ(call("QV_XPath", xml, xpath, namespaces).text(), text);
        EXPECT_EQ(call("QV_XPathAll", xml, xpath, namespaces).text(), list);
        EXPECT_EQ(call("QV_XPath", xml, xpath, namespaces, false).text(), first);
    }
}

TEST_F(XML, AFailedQueryGivesTheLibrarysMessage)
{
    EXPECT_EQ(call("QV_XPath", "<a/>", "//").text(), "Invalid expression\n");
    EXPECT_EQ(call("QV_XPathAll", "<a/>", "/p:a").text(), "Undefined namespace prefix\n");
    EXPECT_EQ(call("QV_XPath", "text", "/").text(), "Start tag expected, '<' not found\n");
    // An empty document gives an empty result, while text that is not XML gives an error.
    EXPECT_EQ(call("QV_XPath", "", "/").text(), "");
}

// Checking and canonical form

TEST_F(XML, ParsingReportsWhereADocumentIsBroken)
{
    EXPECT_EQ(call("QV_XMLParse", " \n<a/>").text(), "");
    // In text the declared encoding is ignored, so an é in UTF-8 passes under a UTF-16
    // declaration. The file further down is read as latin1 because it says so.
    EXPECT_EQ(call("QV_XMLParse", "<?xml version='1.0' encoding='UTF-16'?><é/>").text(), "");
    EXPECT_EQ(call("QV_XMLParse", "<r>\r\r<a></b></r>").text(),
              "XML at line 3 Opening and ending tag mismatch: a line 3 and b\n\n");
    EXPECT_EQ(call("QV_XMLParse", scratch.write("good", "<?xml version='1.0' encoding='latin1'?><\xE9/>")).text(), "");
    // The file cases include an empty file and bytes that are not valid UTF-8. Their entries start
    // with the path, where entries for text start with XML.
    for (const auto* broken : {"<a>", "", "<a>\xE9</a>", "<\xE9\xE9></b>"})
        EXPECT_THAT(call("QV_XMLParse", scratch.write("bad", broken)).text(), StartsWith(scratch / "bad at line 1 "));
    EXPECT_THAT(call("QV_XMLParse", scratch / "missing"), AllOf(FailsWith(2), HasNoResult()));
    // An empty argument fails like a path that does not exist, while an empty file above gets a
    // report.
    EXPECT_THAT(call("QV_XMLParse", ""), FailsWith(2));
}

TEST_F(XML, AMessageWithoutAPlaceIsAnEntryOfItsOwn)
{
    // The library declares entities outside the parser, and xmllint gives such a message no line.
    const string as_entries = R"(sed -n -e 's/^in.xml:\([0-9]*\): [a-z ]* : \(.*\)/XML at line \1 \2\n/p')"
                              R"( -e 's/^error : \(.*\)/XML at line -1 \1\n/p')";
    // XML fixes the meaning of lt, so declaring it as x is an error, but the parse goes on to the
    // end.
    const string redeclared = "<!DOCTYPE a [<!ENTITY lt 'x'>]><a>t&lt;</a>";
    for (const string& xml :
         {redeclared, string("<!DOCTYPE a [\n<!ENTITY amp '&#38;'>\n<!ENTITY gt 'y'>]>\n<a></b>")}) {
        scratch.write("in.xml", xml);
        const auto entries = scratch.run("xmllint --noout --stream in.xml 2>&1 | " + as_entries);
        // Makes sure that xmllint really gave a message without a line; otherwise the comparison
        // below would not test this case.
        EXPECT_THAT(entries, HasSubstr("XML at line -1 xmlAddEntity"));
        EXPECT_EQ(call("QV_XMLParse", xml).text(), entries);
    }

    // A report and a query's message end the line too.
    const auto input = scratch.write("in.xml", redeclared);
    const auto xslt = scratch.write("s.xsl", ValueOf("/a"));
    // The order of the redirections matters: stderr is sent to the pipe first, and only then is
    // the normal output thrown away.
    const auto message = scratch.run("xsltproc s.xsl in.xml 2>&1 >/dev/null | sed -n 's/^error : //p'");
    EXPECT_EQ(call("QV_XSLTApply", input, ReadFile(xslt), "").text(), message + "no result for " + input + "\n");
    EXPECT_EQ(call("QV_XPath", redeclared, "/a").text(), message);
}

TEST_F(XML, ACarriageReturnAndLineFeedEndOneLineOfText)
{
    scratch.write("in.xml", "<a/>");
    // XML reads CR LF as one line end and a lone CR as one too. In the attribute each becomes a
    // space, so k is 1 2 3, and in the text each becomes one line feed.
    const auto xslt = Stylesheet("\r\n<xsl:template match='/'><r k='1\r\n2\r3'><xsl:text>a\r\nb\rc\r\n\r\n</xsl:text>"
                                 "</r></xsl:template>");
    scratch.write("s.xsl", xslt);
    EXPECT_EQ(transform("<a/>", xslt), scratch.run("xsltproc s.xsl in.xml"));

    const string broken = "<a>\r\n<b>\r\n</a>\r\n";
    const auto path = scratch.write("broken.xml", broken);
    // The same document is reported once by path and once as text. Replacing the path with XML
    // makes the two reports comparable, and the search can resume at the same position because the
    // path does not occur in its replacement.
    auto by_path = call("QV_XMLParse", path).text();
    for (auto at = by_path.find(path); at != by_path.npos; at = by_path.find(path, at))
        by_path.replace(at, path.size(), "XML");
    EXPECT_EQ(call("QV_XMLParse", broken).text(), by_path);
    const auto theirs = scratch.run("xmllint broken.xml 2>&1 | sed -n '1s/.*parser error : //p'");
    EXPECT_THAT(by_path, AllOf(HasSubstr(theirs), HasSubstr("b line 2")));
}

TEST_F(XML, ValidationIsSilentOnlyForAValidDocument)
{
    scratch.write("part.xsd", Schema("<xs:element name='a' type='xs:int'/>"));
    // The schema is passed as text and has no folder, so the included part is named by its full
    // path.
    const auto schema = Schema("<xs:include schemaLocation='" + scratch / "part.xsd" + "'/>");
    EXPECT_EQ(call("QV_XMLValidate", "<a>x</a>", schema).text(),
              "Element 'a': 'x' is not a valid value of the atomic type 'xs:int'.\n");
    EXPECT_EQ(call("QV_XMLValidate", "<a>1</a>", schema).text(), "");
    EXPECT_THAT(call("QV_XMLValidate", "<a>1</b>", schema).text(), AllOf(HasSubstr("mismatch"), EndsWith("^\n")));
    EXPECT_THAT(call("QV_XMLValidate", "<a/>", "<xs:schema").text(), HasSubstr("parser error"));
    EXPECT_THAT(call("QV_XMLValidate", "<a/>", Schema("<xs:element/>")).text(), HasSubstr("'name' is required"));
    // Since silence means valid, an empty document and an empty schema each need a message of
    // their own.
    EXPECT_EQ(call("QV_XMLValidate", "", schema).text(), "The document is empty\n");
    EXPECT_EQ(call("QV_XMLValidate", "<a/>", "").text(), "The schema is empty\n");
}

TEST_F(XML, HostTextIsUnicodeWhateverItDeclares)
{
    // xmllint reads the same characters from a file in the encoding that it declares.
    const auto schema = Schema("<xs:element name='a'><xs:simpleType><xs:restriction base='xs:string'>"
                               "<xs:enumeration value='café'/></xs:restriction></xs:simpleType></xs:element>");
    for (const string encoding : {"ISO-8859-1", "UTF-16", "UTF-8"}) {
        const auto declaration = "<?xml version='1.0' encoding='" + encoding + "'?>";
        // The text is UTF-8 whatever the declaration says. iconv then makes files whose bytes do
        // match it, so xmllint reads the same characters from them as the function reads from the
        // text.
        const auto xml = declaration + "<a>café</a>";
        scratch.write("xml", xml);
        scratch.write("xsd", declaration + schema);
        const auto to_encoding = "iconv -f UTF-8 -t " + encoding;
        scratch.run(to_encoding + " xml > in.xml && " + to_encoding + " xsd > in.xsd");
        EXPECT_EQ(call("QV_XML_Canonical", xml).text(), scratch.run("xmllint --c14n11 in.xml")) << encoding;
        EXPECT_EQ(call("QV_XMLValidate", xml, declaration + schema).text(), "") << encoding;
        EXPECT_EQ(scratch.run("xmllint --noout --schema in.xsd in.xml 2>&1"), "in.xml validates\n");
    }
}

TEST_F(XML, ValidationSubstitutesInternalEntities)
{
    // The entity holds a whole element declaration, so the schema declares a only if &a; is
    // replaced before the schema is compiled.
    const auto schema = "<!DOCTYPE xs:schema [<!ENTITY a \"<xs:element xmlns:xs='http://www.w3.org/2001/XMLSchema'"
                        " name='a' type='xs:int'/>\">]>" +
                        Schema("&a;");
    scratch.write("in.xsd", schema);
    const struct {
        string value, report;
    } cases[] = {{"1", ""}, {"x", "Element 'a': 'x' is not a valid value of the atomic type 'xs:int'.\n"}};
    for (const auto& [value, report] : cases) {
        // The value passes through two entities, &f; to &e; to the value, and has to arrive as an
        // int and not as an unresolved reference.
        const auto xml = "<!DOCTYPE a [<!ENTITY e '" + value + "'><!ENTITY f '&e;'>]><a>&f;</a>";
        scratch.write("in.xml", xml);
        EXPECT_EQ(call("QV_XMLValidate", xml, schema).text(), report);
        // xmllint exits with a failure status for an invalid document, and that is an expected
        // outcome here, so the command ends in || true.
        EXPECT_THAT(scratch.run("xmllint --noout --noent --schema in.xsd in.xml 2>&1 || true"),
                    HasSubstr(report.empty() ? "in.xml validates" : report));
    }
}

TEST_F(XML, TheCanonicalFormIsXmllints)
{
    // The canonical form drops the XML declaration, puts namespaces before sorted attributes,
    // turns CR LF into a line feed, leaves out the repeated xmlns:n, writes the empty n:e as a
    // pair of tags and the CDATA section as &lt;.
    const string xml = "<?xml version='1.0'?><!--c--><a z='1' xmlns:n='urn:n' b='é'>\r\n<n:e xmlns:n='urn:n'/>"
                       "<![CDATA[<]]></a>";
    EXPECT_EQ(call("QV_XML_Canonical", xml).text(), OutputOf("xmllint --c14n11 -", xml));
    // A failure gives an error code without a result, so a message cannot be mistaken for a
    // canonical document.
    for (const auto* refused : {"text", "", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"})
        EXPECT_THAT(call("QV_XML_Canonical", refused), AllOf(FailsWith(-1), HasNoResult())) << refused;
}

// Stripping and splitting

TEST_F(XML, StrippingLeavesOutTheNamedElements)
{
    // Names may be separated by a comma, a space or a semicolon, while the underscore, colon,
    // hyphen and dot belong to a name: first_name leaves first and name in place. A named element
    // goes with its whole content, but a parent that becomes empty stays. Entities are expanded
    // first, so the x inside &f; is removed at each of its two uses. Comments, processing
    // instructions and whitespace between elements go too.
    const struct {
        string xml, names, expected;
    } cases[] = {
        {"<r><x>1<x/></x><x>2</x><y/><z><x/></z>t<w/></r>", "x, w", "<r><y/><z/>t</r>\n"},
        {"<r>\n <!--c--><?p?><n:y xmlns:n='urn:n' k='&amp;é'>&lt;<![CDATA[<]]></n:y>\n</r>", "",
         "<r><n:y xmlns:n=\"urn:n\" k=\"&amp;é\">&lt;<![CDATA[<]]></n:y></r>\n"},
        {"<r><x/></r>", "r", "\n"},
        {"<r xmlns:n='urn:n'><first/><name/><first_name/><n:a-b.c/></r>", "first_name;n:a-b.c",
         "<r xmlns:n=\"urn:n\"><first/><name/></r>\n"},
        {"<!DOCTYPE r [<!ENTITY e 'one'><!ENTITY f '<x/><y>&e;</y>'>]><r k='&e;'>&e; &e;&f;&f;</r>", "x",
         "<r k=\"one\">one one<y>one</y><y>one</y></r>\n"},
    };
    for (const auto& [xml, names, expected] : cases)
        EXPECT_EQ(stripped(xml, names), expected);
}

TEST_F(XML, FailedStrippingGivesItsCodeAndKeepsTheOutput)
{
    const auto output = scratch.write("out", "old");
    const auto broken = call("QV_XMLStripNodes", scratch.write("broken", "<a></b>"), output, "x");
    EXPECT_THAT(broken, FailsWith(XML_ERR_TAG_NAME_MISMATCH));
    // The code comes back both as the recorded error and as the function's numeric result.
    EXPECT_EQ(broken.result.number.value, XML_ERR_TAG_NAME_MISMATCH);
    EXPECT_THAT(call("QV_XMLStripNodes", scratch / "missing", output, "x"), FailsWith(2));
    EXPECT_EQ(ReadFile(output), "old");

    const auto warned_about = scratch.write("in", "<a xmlns='relative'><![CDATA[x]]></a>");
    // The document has a relative namespace, yet the error is the one for the output folder, so
    // the warning does not count as a failure.
    EXPECT_THAT(call("QV_XMLStripNodes", warned_about, scratch / "no/out", "x"), FailsWith(ENOENT));
    // Input and output may be the same file, which requires that reading is finished before the
    // file is replaced.
    EXPECT_THAT(call("QV_XMLStripNodes", warned_about, warned_about, "x"), Succeeds());
}

TEST_F(XML, SplittingWritesEachFileElement)
{
    scratch.write("sub/replaced", "old");
    // Neither the undeclared prefix nor the relative namespace may cost a file.
    const auto input = scratch.write("in.xml", R"(<!DOCTYPE r [<!ENTITY e 'entity'>]><r><w xmlns='relative'/>
        <quilvane:file name='a.txt' type='.csv'>1<b>2</b><![CDATA[<]]>&e;</quilvane:file>
        <quilvane:file name='no/folder'>x</quilvane:file>
        <QUILVANE:File name='a' type='csv'>+</QUILVANE:File>
        <quilvane:file name='b.txt' type='XML'><c k='1'><quilvane:file name='empty' type='xml'/></c></quilvane:file>
        <quilvane:file name='/sub/replaced.txt' overwrite='True'>new</quilvane:file></r>)");
    const auto outcome = call("QV_SplitQVFileNodes", input);
    // The element whose folder does not exist records an error, but the result stays 0 and the
    // elements after it are still written.
    EXPECT_THAT(outcome, FailsWith(ENOENT));
    EXPECT_EQ(outcome.result.number.value, 0);
    EXPECT_THAT(ListFolder(scratch.path()),
                ElementsAre("a.csv", "b.XML", "empty.xml", "in.xml", "sub", "sub/replaced"));
    EXPECT_EQ(ReadFile(scratch / "a.csv"), "12<entity+");
    EXPECT_EQ(ReadFile(scratch / "b.XML"), "<c k=\"1\"><quilvane:file name=\"empty\" type=\"xml\"/></c>");
    EXPECT_EQ(ReadFile(scratch / "sub/replaced"), "new");
    EXPECT_EQ(call("QV_SplitQVFileNodes", scratch / "missing").number(), 2);
}

TEST_F(XML, SplittingStaysInsideTheFolderAndOffTheInput)
{
    // The folder d. exists so that the name d with the type /../../out would form a path that
    // resolves, d./../../out, and would leave the folder if it were followed.
    scratch.write("in/d./keep", "");
    scratch.write("in/in.xml", "");
    // Sets up a link to the parent folder, a link whose target outside does not exist yet, and a
    // second hard link to the input.
    scratch.run("cd in && ln -s .. up && ln -s ../new dangling && ln in.xml twin");
    // The cases leave the folder by the name, the type or a link, give no name, or reach the input
    // itself, once as in.xml and once through its twin.
    for (const string attributes : {"name='../in2'", "name='d' type='/../../out'", "type='txt'", "name='up/out'",
                                    "name='dangling'", "name='in' type='xml'", "name='twin'"}) {
        const auto xml = "<r><quilvane:file overwrite='true' " + attributes +
                         ">x</quilvane:file><quilvane:file name='next'>x</quilvane:file></r>";
        EXPECT_THAT(call("QV_SplitQVFileNodes", scratch.write("in/in.xml", xml)), FailsWith(13)) << attributes;
        EXPECT_EQ(ReadFile(scratch / "in/in.xml"), xml);
    }
    // Each of the seven documents also has a valid element after the refused one, and that one
    // appends an x to next. The listing shows that nothing was created beside the folder in.
    EXPECT_EQ(scratch.run("ls; cat in/next"), "in\nxxxxxxx");
}

TEST_F(XML, SplittingKeepsAFileWhoseNewContentIsBroken)
{
    scratch.write("kept", "old");
    // The second element is never closed. Its 20,000 bytes of content come before the error, so
    // output may well have begun when the parse fails, and the old file has to survive that.
    const auto xml = "<r><quilvane:file name='first'>1</quilvane:file><quilvane:file name='kept' overwrite='true'>" +
                     Repeated("<a/>", 5000) + "</r>";
    EXPECT_EQ(call("QV_SplitQVFileNodes", scratch.write("in.xml", xml)).number(), XML_ERR_TAG_NAME_MISMATCH);
    EXPECT_EQ(ReadFile(scratch / "first") + ReadFile(scratch / "kept"), "1old");
}

// Hostile documents

TEST_F(XML, NoDocumentReadsAnExternalEntityOrDTD)
{
    // It shows as text in a document or a template, and as a declaration in a schema.
    const string content = "<element xmlns='http://www.w3.org/2001/XMLSchema' name='leaked'>"
                           "<annotation><documentation>SECRET</documentation></annotation></element>";
    // The entity is declared in three ways below. The file holds an element instead of plain words
    // so that it would be noticed in a schema too.
    const auto secret = "'file://" + scratch.write("secret", content) + "'";
    const auto dtd = "'" + scratch.write("dtd", "<!ENTITY e \"" + content + "\">") + "'";
    // The three forms are an external entity, an external DTD and an external parameter entity. In
    // the last one the first declaration of e counts: if %p; were read, e would be the content of
    // the file, and otherwise the later empty declaration applies.
    for (const auto& doctype : {"<!DOCTYPE a [<!ENTITY e SYSTEM " + secret + ">]>", "<!DOCTYPE a SYSTEM " + dtd + ">",
                                "<!DOCTYPE a [<!ENTITY % p SYSTEM " + dtd + ">%p;<!ENTITY e ''>]>"}) {
        // The text sits in a file element so that the same document can also be split, and the
        // file written from it has to be empty.
        const auto xml = doctype + "<a><quilvane:file xmlns:quilvane='urn:q' name='split'>&e;</quilvane:file></a>";
        const auto path = scratch.write("in.xml", xml);
        const auto xslt = doctype + Stylesheet(TextTemplate("&e;"));
        const auto included = scratch.write("in.xsl", xslt);
        const auto part = scratch.write("in.xsd", doctype + Schema("&e;"));
        on_both_kinds_of_thread([&] {
            EXPECT_THAT(call("QV_XPath", xml, "string(/a)").text(), Not(HasSubstr("SECRET")));
            EXPECT_THAT(transform(xml, ValueOf(".")), Not(HasSubstr("SECRET")));
            EXPECT_THAT(transform("<a/>", xslt), Not(HasSubstr("SECRET")));
            EXPECT_THAT(transform("<a/>", ValueOf("document('" + path + "')")), Not(HasSubstr("SECRET")));
            EXPECT_THAT(transform("<a/>", Stylesheet("<xsl:include href='" + included + "'/>")),
                        Not(HasSubstr("SECRET")));
            // If the included schema had read the entity, it would declare the element leaked and
            // the document would be valid. A report that is not empty shows that the declaration
            // is absent.
            EXPECT_NE(call("QV_XMLValidate", "<leaked/>", Schema("<xs:include schemaLocation='" + part + "'/>")).text(),
                      "");
            // Read, the entity would give the element elements.
            const auto schema = Schema("<xs:element name='a' type='xs:int'/>");
            EXPECT_THAT(call("QV_XMLValidate", doctype + "<a>&e;</a>", schema).text(),
                        AllOf(Not(IsEmpty()), Not(HasSubstr("Element content"))));
            EXPECT_THAT(stripped(xml, ""), Not(HasSubstr("SECRET")));
            EXPECT_EQ(call("QV_SplitQVFileNodes", path).number(), 0);
            EXPECT_EQ(ReadFile(scratch / "split"), "");
        });
    }
}

/// Declares the entities e0 to e`levels`, each of which refers ten times to the one before.
string Multiplying(const string& text, int levels, const string& kind = "", const string& mark = "&")
{
    // The DOCTYPE is left open, so the caller can add declarations before closing it. With lol and
    // 9 levels, &e9; stands for 3 times 10 to the 9th, or 3,000,000,000 characters. For parameter
    // entities the mark is written &#37;, because a bare percent sign may not stand in an entity
    // value.
    auto declarations = "<!ENTITY " + kind + " e0 '" + text + "'>";
    for (int level = 1; level <= levels; ++level)
        declarations += "<!ENTITY " + kind + " e" + std::to_string(level) + " '" +
                        Repeated(mark + "e" + std::to_string(level - 1) + ";", 10) + "'>";
    return "<!DOCTYPE a [" + declarations;
}

TEST_F(XML, EveryFunctionRefusesEntityBombs)
{
    const string message = "Entities expand too far\n";
    const auto kilobyte = Repeated("x", 1000);
    // Expansion is tried in content, in an attribute, in an attribute default, in many small
    // steps, in parameter entities and in a loop. The fourth has just one level: &e1; is 10,000
    // characters, and 1100 uses make 11,000,000.
    for (const auto& bomb : {Multiplying("lol", 9) + "]><a>&e9;</a>", Multiplying(kilobyte, 9) + "]><a k='&e9;'/>",
                             Multiplying(kilobyte, 9) + "<!ATTLIST a k CDATA '&e9;'>]><a/>",
                             Multiplying(kilobyte, 1) + "]><a>" + Repeated("<b>&e1;</b>", 1100) + "</a>",
                             Multiplying("<!--" + kilobyte + "-->", 9, "%", "<?p?>&#37;") + "%e9;]><a/>",
                             string("<!DOCTYPE a [<!ENTITY e '&f;'><!ENTITY f '&e;'>]><a>&e;</a>")}) {
        // Only the end of the document identifies the case, which keeps a failure message
        // readable.
        SCOPED_TRACE(bomb.substr(bomb.size() - 40));
        const auto path = scratch.write("bomb.xml", bomb);
        on_both_kinds_of_thread([&] {
            EXPECT_EQ(call("QV_XPath", bomb, "string(/)").text(), message);
            EXPECT_EQ(call("QV_XMLParse", bomb).text(), "XML at line 1 " + message + "\n");
        });
        EXPECT_EQ(transform(bomb, ValueOf(".")), message);
        // The expansion is refused as well when the document is loaded by a stylesheet or included
        // by a schema, and not only when it is passed directly.
        EXPECT_THAT(transform("<a/>", ValueOf("document('" + path + "')")), HasSubstr(message));
        EXPECT_THAT(call("QV_XMLValidate", "<a/>", Schema("<xs:include schemaLocation='" + path + "'/>")).text(),
                    HasSubstr(message));
        EXPECT_EQ(call("QV_XMLValidate", bomb, Schema("<xs:element name='a'/>")).text(), message);
        EXPECT_THAT(call("QV_XML_Canonical", bomb), FailsWith(-1));
        EXPECT_THAT(call("QV_XMLStripNodes", path, scratch / "out", ""), FailsWith(XML_ERR_ENTITY_LOOP));
        EXPECT_EQ(call("QV_SplitQVFileNodes", path).number(), XML_ERR_ENTITY_LOOP);
    }
}

TEST_F(XML, LargeTextAndModerateExpansionAreAllowed)
{
    // Four levels over 1000 characters make 10,000,000, which is still allowed.
    const auto entities = Multiplying(Repeated("x", 1000), 4) + "]>";
    EXPECT_EQ(call("QV_XPath", entities + "<a>&e4;</a>", "string-length(/a)").text(), "10000000");
    // Two expansions of 10,000,000 and 11,000,000 plain characters add up to 31,000,000, so a
    // total above the refused expansions passes when much of it is written out in the document.
    const auto large = entities + "<a>&e4;&e4;" + Repeated("0123456789", 1'100'000) + "</a>";
    EXPECT_EQ(call("QV_XPath", large, "string-length(/a)").text(), "31000000");
    EXPECT_EQ(call("QV_XMLParse", large).text(), "");
}

TEST_F(XML, ATreeMayBeNested2048Deep)
{
    const string message = "Elements are nested too deeply\n";
    EXPECT_EQ(call("QV_XML_Canonical", Nested(2048)).text(), Nested(2048));
    // The depth counts through entities: 48 elements, then 1000 from f and 1000 from e make
    // exactly 2048.
    const auto through_entities = "<!DOCTYPE a [<!ENTITY e '" + Nested(1000) + "'><!ENTITY f '" + Nested(1000, "&e;") +
                                  "'>]>" + Nested(48, "&f;");
    EXPECT_EQ(call("QV_XPath", through_entities, "/").text(), "x");

    // In the third document the first &e; reaches depth 2001 and is fine, while the second starts
    // 49 deep and reaches 2049. So the depth has to be checked at each use of an entity and not
    // just at its first.
    for (const auto& deep : {Nested(2049), Nested(200'000),
                             "<!DOCTYPE a [<!ENTITY e '" + Nested(2000) + "'>]><a>&e;" + Nested(48, "&e;") + "</a>",
                             "<!DOCTYPE a [<!ENTITY e '" + Nested(200'000) + "'>]><a>&e;&e;</a>"}) {
        EXPECT_THAT(call("QV_XML_Canonical", deep), FailsWith(-1));
        EXPECT_EQ(call("QV_XPath", deep, "/").text(), message);
        EXPECT_EQ(transform(deep, ValueOf(".")), message);
        EXPECT_EQ(call("QV_XMLValidate", deep, Schema("<xs:element name='a'/>")).text(), message);
        EXPECT_THAT(transform("<a/>", ValueOf("document('" + scratch.write("deep", deep) + "')")), HasSubstr(message));
    }

    // The pull reader walks a tree only to copy a file element's content or an entity's.
    const auto file = scratch.write("in", "<quilvane:file name='f' type='xml'>" + Nested(200'000) + "</quilvane:file>");
    EXPECT_EQ(call("QV_SplitQVFileNodes", file).number(), XML_ERR_INTERNAL_ERROR);
    const auto entity = scratch.write("in", "<!DOCTYPE a [<!ENTITY e '" + Nested(200'000) + "'>]><a>&e;</a>");
    EXPECT_THAT(call("QV_XMLStripNodes", entity, scratch / "out", ""), FailsWith(XML_ERR_INTERNAL_ERROR));
    // Checking copies no tree, so a depth that stops the two functions above is accepted here.
    EXPECT_EQ(call("QV_XMLParse", Nested(200'000)).text(), "");
}

// A guest in the host's process

TEST_F(XML, APathNamesAFileAndNothingElse)
{
    // Opening a pipe in the ordinary way would wait for its other end, so a function that did so
    // would hang this test. The codes differ by direction: ESPIPE for reading, and ENXIO for
    // writing with no reader.
    ASSERT_EQ(mkfifo((scratch / "pipe").c_str(), 0666), 0);
    EXPECT_THAT(call("QV_XMLParse", scratch / "pipe"), FailsWith(ESPIPE));
    EXPECT_THAT(call("QV_XMLParse", scratch.path()), FailsWith(EISDIR));
    // A URL is not accepted as a path here, although the file exists. The next line uses the file
    // that this one writes.
    EXPECT_THAT(call("QV_XMLParse", "file://" + scratch.write("a.xml", "<a/>")), FailsWith(2));
    EXPECT_THAT(call("QV_XMLStripNodes", scratch / "a.xml", scratch / "pipe", ""), FailsWith(ENXIO));
    EXPECT_EQ(transform("<a/>", ValueOf("count(document('" + scratch / "pipe" + "'))")), "0");

    const auto folder = std::filesystem::current_path();
    // libxml2 takes a lone hyphen for standard input or output, but here it has to name a file in
    // the current folder. The folder belongs to the whole process, so it is put back before the
    // last check.
    std::filesystem::current_path(scratch.path());
    scratch.write("-", "<a>file</a>");
    EXPECT_EQ(call("QV_XMLParse", "-").text(), "");
    EXPECT_EQ(transform("<a/>", ValueOf("document('-')")), "file");
    transform("<a/>", Stylesheet(TextTemplate("<exsl:document method='text' href='-'>written</exsl:document>")));
    std::filesystem::current_path(folder);
    EXPECT_EQ(ReadFile(scratch / "-"), "written");
}

TEST_F(XML, RandomNumbersDoNotComeFromTheHostsGenerator)
{
    // The same seed gives the same sequence, so the final rand() equals first only if the
    // transformation neither drew from the host's generator nor seeded it. The numbers within the
    // stylesheet still have to differ from each other.
    std::srand(1);
    const int first = std::rand();
    std::srand(1);
    EXPECT_EQ(transform("<a/>", ValueOf("math:random() != math:random() and 1 > math:random()")), "true");
    EXPECT_EQ(std::rand(), first);
}

TEST_F(XML, RunawayRecursionIsReportedOnASmallStack)
{
    // The stack is small so that a missing limit shows up quickly. The cases recurse through
    // templates, through a function, through an expression that evaluates its own text from the
    // document, and through 400 brackets or a sum of 4001 terms in a single expression.
    OnStackOf(256 * 1024, [] {
        const auto brackets = Repeated("(", 400) + "1" + Repeated(")", 400);
        const auto sum = "1" + Repeated("+1", 4000);
        for (const auto& xslt :
             {Stylesheet("<xsl:template match='/'><a><xsl:apply-templates select='/'/></a></xsl:template>"),
              Stylesheet("<func:function name='str:f'><func:result select='1 + str:f()'/></func:function>" +
                         TextTemplate("<xsl:value-of select='str:f()'/>")),
              ValueOf("dyn:evaluate(/a)"), ValueOf(brackets), ValueOf(sum)})
            EXPECT_THAT(transform("<a>dyn:evaluate(/a)</a>", xslt), HasSubstr("ecursion")) << xslt.substr(280, 80);
        for (const auto& xpath : {brackets, sum})
            EXPECT_THAT(call("QV_XPath", "<a/>", xpath).text(), HasSubstr("ecursion"));
        // This depth is accepted on an ordinary stack, but here it has to end in an error and not
        // in an overflow.
        EXPECT_THAT(call("QV_XML_Canonical", Nested(2048)), FailsWith(-1));
    });
}

int host_messages;

// Plays the host's handler and has the signature that libxslt expects for one. It only counts, so
// a test can tell whether a message reached the host.
void CountHostMessage(void*, const char*, ...)
{
    ++host_messages;
}

TEST_F(XML, TheHostKeepsItsOwnHandlers)
{
    host_messages = 0;
    // The order matters: the host's generic handler is in place before the plugin starts, and the
    // structured one is set afterwards, so both an earlier and a later handler are covered.
    plugin.shutdown();
    xsltSetGenericErrorFunc(nullptr, CountHostMessage);
    plugin.init();
    xmlSetStructuredErrorFunc(nullptr, [](void*, xmlError*) { ++host_messages; });

    EXPECT_THAT(transform("<a/>", ValueOf("1 +")), AllOf(HasSubstr("Invalid expression"), HasSubstr("not compile")));
    EXPECT_EQ(host_messages, 0);
    // The failed transformation leaves no last error behind that the host could take for its own.
    EXPECT_EQ(xmlGetLastError(), nullptr);
    xsltGenericError(nullptr, "the host's own");
    // The relative namespace draws one warning in the host's own parse. Together with the direct
    // call above that makes 2, so the handlers still work between plugin calls.
    xmlFreeDoc(xmlReadFile(scratch.write("a.xml", "<a xmlns='relative'/>").c_str(), nullptr, 0));
    EXPECT_EQ(host_messages, 2);

    plugin.shutdown();
    EXPECT_TRUE(xsltGenericError == CountHostMessage);
    // The handlers outlive this test, so they are reset to the defaults before other tests run.
    xsltSetGenericErrorFunc(nullptr, nullptr);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
}

TEST_F(XML, ThreadsKeepTheirMessagesApart)
{
    // A jthread joins when it is destroyed, so the vector waits for the threads before the test
    // ends.
    std::vector<std::jthread> threads;
    for (const string name : {"a", "b", "c", "d"}) {
        // The name is copied, because the loop's own string is gone before the thread is done.
        // Each thread expects its own name in the message, so a report that crossed over would
        // fail the comparison, and valid documents have to stay silent while the other threads
        // fail.
        threads.emplace_back([name] {
            const auto xslt = Stylesheet(TextTemplate("<xsl:message terminate='yes'>" + name + "</xsl:message>"));
            const auto schema = Schema("<xs:element name='" + name + "' type='xs:int'/>");
            for (int round = 0; round < 50; ++round) {
                EXPECT_EQ(call("QV_XMLValidate", "<" + name + ">1</" + name + ">", schema).text(), "");
                EXPECT_EQ(transform("<a/>", xslt), name + "\n");
            }
        });
    }
}

} // namespace
} // namespace quilvane::test

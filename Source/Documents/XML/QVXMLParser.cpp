#include "Documents/XML/QVXMLParser.h"

#include "Core/QVPlatform.h"
#include "Documents/XML/QVXMLScope.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <algorithm>

namespace quilvane {

namespace {

constexpr int kDeepestElement = 2048;
constexpr int kDeepestEntity = 128;
constexpr std::int64_t kExpansionAlwaysAllowed = 10 * 1024 * 1024;
constexpr std::int64_t kExpansionPerByte = 10;

constexpr QVXMLRefusal kTooMuchExpansion = {XML_ERR_ENTITY_LOOP, "Entities expand too far"};

/// On a thread with a small stack, the library's walks of a tree give out before kDeepestElement.
bool IsTooDeep(int depth)
{
    constexpr std::size_t kStackPerElement = 208;
    return depth > kDeepestElement || depth * kStackPerElement > SpareStack();
}

/// How much more text a document's entities may expand to.
class ExpansionBudget {
public:
    explicit ExpansionBudget(std::int64_t document_size)
        : left_(std::max(kExpansionAlwaysAllowed, kExpansionPerByte * document_size))
    {
    }

    /// Following a reference is work even where it yields no text, and more so the longer its name.
    bool spend(std::string_view name, std::size_t text_size)
    {
        left_ -= static_cast<std::int64_t>(1 + name.size() / 16 + text_size);
        return left_ >= 0;
    }

    /// Pays for a general entity and for all that it refers to.
    bool spend_on_entity(const xmlEntity& entity, int depth = 0)
    {
        const auto text = ViewOf(entity.content);
        std::size_t own_size = text.size();
        for (auto start = text.find('&'); start != text.npos; start = text.find('&', start + 1)) {
            const auto end = text.find_first_of("&;", start + 1);
            if (end == text.npos || text[end] != ';')
                continue;
            const std::string name(text.substr(start + 1, end - start - 1));
            if (const auto* inner = xmlGetDocEntity(entity.doc, AsXmlText(name))) {
                own_size -= end + 1 - start;
                if (depth == kDeepestEntity || !spend_on_entity(*inner, depth + 1))
                    return false;
            }
        }
        return spend(ViewOf(entity.name), own_size);
    }

private:
    std::int64_t left_;
};

/// One run of the library's parser, with our guards between it and its tree builder.
///
/// The library parses an entity's text once, in a context of its own whose depth is above 0. The guards let that pass,
/// and judge the entity as a whole wherever the document itself refers to it.
class GuardedParser {
public:
    enum class Purpose { kBuildTree, kCheckEntities };

    GuardedParser(QVXMLSource source, Purpose purpose)
        : source_(std::move(source)), purpose_(purpose), budget_(source_.size()),
          context_(Allocated(xmlNewParserCtxt()))
    {
        context_->_private = this;
        auto& events = *context_->sax;
        events.getEntity = get_entity;
        events.getParameterEntity = get_parameter_entity;
        events.reference = reference;
        events.startElementNs = start_element;
        if (purpose == Purpose::kCheckEntities) {
            events.comment = nullptr;
            events.processingInstruction = nullptr;
        }
    }

    XmlDocument parse(int further_options = 0)
    {
        return XmlDocument(xmlCtxtReadIO(context_.get(), QVXMLSource::read, nullptr, &source_, source_.address(),
                                         source_.encoding(), source_.options() | further_options));
    }

    const std::optional<QVXMLRefusal>& refusal() const { return refusal_; }

private:
    static xmlParserCtxt& context_of(void* context) { return *static_cast<xmlParserCtxt*>(context); }
    static GuardedParser& of(void* context) { return *static_cast<GuardedParser*>(context_of(context)._private); }
    static bool is_within_entity(void* context) { return context_of(context).depth > 0; }

    /// The parser also looks an entity up right after declaring it, to give it its original text.
    static bool is_being_declared(const xmlEntity& entity) { return !entity.orig; }

    static xmlEntity* get_entity(void* context, const xmlChar* name)
    {
        auto* entity = xmlSAX2GetEntity(context, name);
        if (!entity || is_being_declared(*entity) || is_within_entity(context))
            return entity;
        bool affordable = false;
        Attempt([&] { affordable = of(context).budget_.spend_on_entity(*entity); });
        return affordable ? entity : of(context).refuse(kTooMuchExpansion);
    }

    /// Unlike a general entity, this kind is looked up again each time that it is expanded, at every level.
    static xmlEntity* get_parameter_entity(void* context, const xmlChar* name)
    {
        auto* entity = xmlSAX2GetParameterEntity(context, name);
        if (!entity || is_being_declared(*entity) || of(context).budget_.spend(ViewOf(name), entity->length))
            return entity;
        return of(context).refuse(kTooMuchExpansion);
    }

    static void reference(void* context, const xmlChar* name)
    {
        xmlSAX2Reference(context, name);
        const auto& parser = context_of(context);
        const auto* entity = reinterpret_cast<const xmlNode*>(xmlGetDocEntity(parser.myDoc, name));
        if (entity && !is_within_entity(context) && IsTooDeeplyNested(*entity, parser.nodeNr))
            of(context).refuse(kTooDeeplyNested);
    }

    static void start_element(void* context, const xmlChar* name, const xmlChar* prefix, const xmlChar* address,
                              int namespace_count, const xmlChar** namespaces, int attribute_count, int default_count,
                              const xmlChar** attributes)
    {
        if (is_within_entity(context) || of(context).admit_element())
            xmlSAX2StartElementNs(context, name, prefix, address, namespace_count, namespaces, attribute_count,
                                  default_count, attributes);
    }

    bool admit_element()
    {
        if (purpose_ == Purpose::kCheckEntities) {
            const auto* declarations = xmlGetIntSubset(context_->myDoc);
            if (!declarations || !declarations->entities)
                xmlStopParser(context_.get());
            return false;
        }
        if (IsTooDeep(context_->nodeNr + 1))
            refuse(kTooDeeplyNested);
        return !refusal_;
    }

    std::nullptr_t refuse(QVXMLRefusal refusal)
    {
        if (!refusal_) {
            refusal.line = context_->inputTab[0]->line;
            refusal_ = refusal;
        }
        context_->wellFormed = 0;
        context_->sax->error = nullptr; // It would complain of the input that stopping takes away.
        xmlStopParser(context_.get());
        return nullptr;
    }

    QVXMLSource source_;
    Purpose purpose_;
    ExpansionBudget budget_;
    std::optional<QVXMLRefusal> refusal_;
    Owned<xmlParserCtxt, xmlFreeParserCtxt> context_;
};

/// Whether the elements of substituted entities have made the tree deeper than its parser saw.
bool GrewTooDeep(const xmlDoc& document)
{
    // No external DTD is read, so the document itself declares every entity there is.
    const auto* root = xmlDocGetRootElement(&document);
    return document.intSubset && document.intSubset->entities && root && IsTooDeeplyNested(*root, 0);
}

} // namespace

QVXMLSource::QVXMLSource(std::string_view text, Encoding encoding, std::string address)
    : text_(text), size_(text.size()), encoding_(encoding), address_(std::move(address))
{
    // A parser that is told the encoding does not look for the mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (encoding == Encoding::kUTF8 && text.starts_with(kByteOrderMark))
        offset_ = kByteOrderMark.size();
}

QVXMLSource::QVXMLSource(const QVFile& file, std::string address)
    : file_(&file), size_(file.status().st_size), encoding_(Encoding::kAsDeclared), address_(std::move(address))
{
}

int QVXMLSource::read(void* source, char* buffer, int capacity) noexcept
{
    auto& self = *static_cast<QVXMLSource*>(source);
    int count = -1;
    Attempt([&] {
        const std::span space(buffer, capacity);
        count = static_cast<int>(self.file_ ? self.file_->read_at(self.offset_, space).size()
                                            : self.text_.copy(buffer, capacity, self.offset_));
        self.offset_ += count;
    });
    return count;
}

int QVXMLSource::options() const
{
    return XML_PARSE_HUGE | (encoding_ == Encoding::kUTF8 ? XML_PARSE_IGNORE_ENC : 0);
}

XmlDocument ParseXML(QVXMLSource source, int further_options)
{
    // Where entities are substituted, the parser copies their elements into the tree without telling the guards of
    // it. So the entities are judged before, and the tree's depth after.
    const bool substitutes = (further_options & XML_PARSE_NOENT) != 0;
    auto refusal = substitutes ? CheckEntities(source) : std::nullopt;
    if (!refusal) {
        // An external entity that is to be substituted would otherwise be read through whatever opener is in place.
        const Override<xmlParserInputBufferCreateFilenameFunc> no_files(xmlParserInputBufferCreateFilenameValue,
                                                                        OpenNothing);
        GuardedParser parser(std::move(source), GuardedParser::Purpose::kBuildTree);
        auto document = parser.parse(further_options);
        refusal = parser.refusal();
        if (!refusal && substitutes && document && GrewTooDeep(*document))
            refusal = kTooDeeplyNested;
        if (!refusal)
            return document;
    }
    QVXMLScope::current().add_error(refusal->message);
    return nullptr;
}

std::optional<QVXMLRefusal> CheckEntities(QVXMLSource source)
{
    const QVXMLScope quiet;
    GuardedParser parser(std::move(source), GuardedParser::Purpose::kCheckEntities);
    parser.parse();
    return parser.refusal();
}

bool IsTooDeeplyNested(const xmlNode& node, int ancestors)
{
    if (node.type == XML_ENTITY_REF_NODE) // Its one child is the entity, whose siblings are the other declarations.
        return node.children && IsTooDeeplyNested(*node.children, ancestors);

    const int depth = ancestors + (node.type == XML_ELEMENT_NODE);
    if (IsTooDeep(depth))
        return true;
    for (const auto* child = node.children; child; child = child->next) {
        if (IsTooDeeplyNested(*child, depth))
            return true;
    }
    return false;
}

} // namespace quilvane

#pragma once

// What every user of libxml2 needs: its text, its owners and its output.

#include "Core/QVError.h"
#include "Core/QVOwned.h"

#include <libxml/globals.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>

#include <string>
#include <string_view>

namespace quilvane {

using XmlDocument = Owned<xmlDoc, xmlFreeDoc>;
using XmlOutput = Owned<xmlOutputBuffer, xmlOutputBufferClose>;

inline const xmlChar* AsXmlText(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

inline const xmlChar* AsXmlText(const std::string& text)
{
    return AsXmlText(text.c_str());
}

/// A null text is an empty one.
inline std::string_view ViewOf(const xmlChar* text)
{
    return text ? reinterpret_cast<const char*>(text) : "";
}

/// Copies and releases a text that the library has allocated.
inline std::string TakeXmlText(xmlChar* text)
{
    const Owned<xmlChar, [](xmlChar* memory) { xmlFree(memory); }> owner(text);
    return std::string(ViewOf(text));
}

/// An output that appends to `text`, which must outlive it. It takes over the encoder.
inline XmlOutput OutputTo(std::string& text, xmlCharEncodingHandler* encoder = nullptr)
{
    const auto append = [](void* target, const char* bytes, int count) {
        return Attempt([&] { static_cast<std::string*>(target)->append(bytes, count); }) == kNoError ? count : -1;
    };
    return XmlOutput(Allocated(xmlOutputBufferCreateIO(append, nullptr, &text, encoder)));
}

/// Writes what the output holds back, and throws if any of it was lost.
inline void Finish(XmlOutput output)
{
    if (output->error != 0 || xmlOutputBufferClose(output.release()) < 0)
        throw QVPlugin_Exception(kUnexpectedError);
}

} // namespace quilvane

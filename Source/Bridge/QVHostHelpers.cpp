/*
 * Moves single values between host objects and C++ types, with text as UTF-8. Text from the host
 * comes in through TextAsUTF8String, and text for it goes out through MakeText. CheckHostAnswer
 * turns the host's error codes into exceptions.
 */
#include "Bridge/QVHostHelpers.h"

#include "Core/QVError.h"
#include "Core/QVMemory.h"
#include "Core/QVOwned.h"

namespace quilvane {

std::string TextAsUTF8String(const fmx::Text& text)
{
    // A UTF-16 unit takes at most three bytes. With calloc, the room that the text does not need is never touched.
    const std::size_t capacity = 3 * std::size_t{text.GetSize()} + 1;
    const Owned<char, qv_free> buffer(static_cast<char*>(Allocated(std::calloc(capacity, 1))));
    PreferHugePages(buffer.get(), capacity);
    text.GetBytes(buffer.get(), capacity, fmx::Encoding::kUTF8);

    // The buffer starts as zeros and has one byte more than the text can fill, so a NUL always
    // ends this view.
    const std::string_view bytes = buffer.get();
    std::string copy;
    ReserveLarge(copy, bytes.size());
    copy = bytes;
    return copy;
}

std::string TextAsNumberString(const fmx::Text& text)
{
    auto number = TextAsUTF8String(text);
    if (number.starts_with('.'))
        number.insert(0, 1, '0');
    return number;
}

fmx::TextUniquePtr MakeText(const std::string& text)
{
    fmx::TextUniquePtr made;
    made->Assign(text.c_str(), fmx::Encoding::kUTF8);
    return made;
}

std::string DataAsUTF8String(const fmx::Data& value)
{
    return TextAsUTF8String(value.GetAsText());
}

long DataAsLong(const fmx::Data& value)
{
    return value.GetAsNumber().AsLong();
}

double DataAsDouble(const fmx::Data& value)
{
    return value.GetAsNumber().AsFloat();
}

std::string GetFileMakerTemporaryDirectory(const fmx::ExprEnv& environment)
{
    const fmx::DataUniquePtr answer;
    CheckHostAnswer(environment.Evaluate(*MakeText("Get ( TemporaryPath )"), *answer));
    auto path = DataAsUTF8String(*answer);
    // Searching from 1 skips the slash in front of the volume: "/Disk/tmp/" becomes "/tmp/".
    // Without a second slash, find gives npos and erase clears the whole path.
    return path.erase(0, path.find('/', 1));
}

void CheckHostAnswer(fmx::errcode answer)
{
    if (answer != kNoError)
        throw QVPlugin_Exception(answer);
}

} // namespace quilvane

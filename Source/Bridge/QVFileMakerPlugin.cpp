/*
 * Registers functions with the host and takes them back on destruction; `registered_` connects the
 * two. The block of the host's latest call supplies the extension version and the environment
 * callback, so the entry point must have set that pointer before either is needed.
 */
#include "Bridge/QVFileMakerPlugin.h"

#include "Bridge/QVHostHelpers.h"
#include "Core/QVError.h"

namespace quilvane {

namespace {

constexpr short kFirstVersionWithDescriptions = 56;

const ExternCallBlock& LatestCall()
{
    return *gFMX_ExternCallPtr.load(std::memory_order_acquire);
}

} // namespace

QVFileMakerPlugin::QVFileMakerPlugin(const fmx::QuadChar& id, unsigned char application, std::string host_version)
    : id_(id), application_(application), host_version_(std::move(host_version))
{
}

QVFileMakerPlugin::~QVFileMakerPlugin()
{
    for (const short function : registered_)
        Attempt([&] { return fmx::ExprEnv::UnRegisterExternalFunction(*id_, function); });
}

fmx::errcode QVFileMakerPlugin::RegisterFunction(const Function& function)
{
    const std::string text(function.prototype);
    // "Add ( a ; b )" gives the name "Add". Without parentheses, find gives npos and the whole
    // text is the name.
    const auto name = MakeText(text.substr(0, text.find(" (")));
    const auto prototype = MakeText(text);
    const auto flags = static_cast<std::uint32_t>(function.visibility);

    // Once the host has the function, noting it must not fail.
    registered_.reserve(registered_.size() + 1);
    // Hosts from version 56 on also take a description, for which the prototype is passed a second
    // time.
    const auto answer =
        LatestCall().extensionVersion < kFirstVersionWithDescriptions
            ? fmx::ExprEnv::RegisterExternalFunction(*id_, function.id, *name, *prototype, function.minimum,
                                                     function.maximum, flags, function.body)
            : fmx::ExprEnv::RegisterExternalFunctionEx(*id_, function.id, *name, *prototype, *prototype,
                                                       function.minimum, function.maximum, flags, function.body);
    // A refused ID is left out, or the destructor would ask the host to unregister a function that
    // it never accepted from here.
    if (answer == kNoError)
        registered_.push_back(function.id);
    return answer;
}

fmx::ExprEnvUniquePtr CurrentEnvironment()
{
    fmx::ExprEnvUniquePtr environment;
    LatestCall().currentEnvironmentCallback(environment.get());
    return environment;
}

} // namespace quilvane

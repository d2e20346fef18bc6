/*
 * Loads the plug-in library, finds its entry point and sends each call to it through one shared
 * block. init() marks the plug-in as running, so that the destructor knows whether a shutdown is
 * still due.
 */
#include "StandIn/LoadedPlugin.h"

#include "StandIn/Database.h"
#include "StandIn/Registry.h"
#include "StandIn/Session.h"

#include <dlfcn.h>

#include <stdexcept>

namespace host {

namespace {

void* Found(void* answer)
{
    if (!answer)
        throw std::runtime_error(dlerror());
    return answer;
}

fmx::errcode FillEnvironment(fmx::ExprEnv* environment)
{
    static_cast<Environment*>(environment)->session = &CurrentSession();
    return 0;
}

} // namespace

LoadedPlugin::LoadedPlugin()
    : library_(Found(dlopen(file().c_str(), RTLD_NOW | RTLD_LOCAL))),
      entry_point_(reinterpret_cast<decltype(entry_point_)>(Found(dlsym(library_, "FMExternCallProc"))))
{
    block_.parameter2 = u"1.0 (stand-in)";
    block_.currentEnvironmentCallback = FillEnvironment;
}

LoadedPlugin::~LoadedPlugin()
{
    if (initialised_)
        shutdown();
    // The registry holds pointers to functions inside the library, so it is emptied before dlclose
    // can unmap them.
    ClearRegistry();
    CloseDatabase();
    dlclose(library_);
}

std::filesystem::path LoadedPlugin::file()
{
    return std::filesystem::read_symlink("/proc/self/exe").replace_filename("Quilvane.fmx");
}

std::int64_t LoadedPlugin::init(HostDetails details)
{
    block_.extensionVersion = details.extension_version;
    initialised_ = true;
    return send(kExternCallInit, details.application);
}

void LoadedPlugin::shutdown()
{
    // Cleared before sending, so that the destructor does not send a second shutdown.
    initialised_ = false;
    send(kExternCallShutdown);
}

void LoadedPlugin::get_string(std::uint8_t id, std::span<char16_t> buffer)
{
    send(kExternCallGetString, id, buffer.size(), reinterpret_cast<std::int64_t>(buffer.data()));
}

std::int64_t LoadedPlugin::send(std::uint8_t kind, std::uint8_t parameter, std::uint64_t capacity, std::int64_t result)
{
    // Held across the entry point and the reading of the result, since all calls share block_. The
    // mutex is not recursive: send() must not be entered again on the same thread while the
    // plug-in is still answering.
    const std::lock_guard lock(block_mutex_);
    block_.callKind = kind;
    block_.callParameter = parameter;
    block_.parameter3 = capacity;
    block_.callResult = result;
    entry_point_(&block_);
    return block_.callResult;
}

} // namespace host

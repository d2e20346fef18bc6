#include "Bridge/QVFileMakerPlugin.h"
#include "Bridge/QVHostHelpers.h"
#include "Bridge/QVSQLCommand.h"
#include "Core/QVError.h"
#include "Core/QVPlatform.h"
#include "Crypto/QVOpenSSL.h"
#include "Documents/XML/QVXMLLibrary.h"
#include "Functions/QVPluginFunctions.h"
#include "Plugin/QVFunctionTable.h"
#include "Plugin/QVPluginStrings.h"

namespace quilvane {

namespace {

constexpr std::int64_t kExtensionVersion = 62;

std::string HostVersion(const ExternCallBlock& block)
{
    const fmx::TextUniquePtr version;
    if (block.parameter2)
        version->AssignUnicode(block.parameter2);
    return TextAsUTF8String(*version);
}

void Start(const ExternCallBlock& block)
{
    InitialiseForPlatform();
    InitialiseLibXSLT();
    InitialiseOpenSSL();
    g_qv_plugin =
        new QVFileMakerPlugin(*fmx::QuadCharUniquePtr('T', 'd', 'Q', 'V'), block.callParameter, HostVersion(block));

    for (auto function : FunctionTable()) {
        if (block.extensionVersion < function.since_extension_version) {
            function.visibility = QVFileMakerPlugin::Visibility::kHidden;
            function.body = QV_NotImplemented;
        }
        g_qv_plugin->RegisterFunction(function);
    }
}

void Shutdown()
{
    delete g_qv_plugin;
    g_qv_plugin = nullptr;
    CleanupOpenSSL();
    CleanupLibXSLT();
}

/// A plug-in that could not start takes back what it registered, since the host may now unload it.
std::int64_t Init(const ExternCallBlock& block)
{
    if (g_qv_plugin)
        Shutdown();
    if (Attempt([&] { Start(block); }) == kNoError)
        return kExtensionVersion;
    Shutdown();
    return kFunctionFailed;
}

void Dispatch(ExternCallBlock& block)
{
    switch (block.callKind) {
    case kExternCallInit:
        block.callResult = Init(block);
        break;
    case kExternCallIdle:
        if (block.callParameter != kIdleUnsafe)
            QVSQLCommand::execute_waiting();
        break;
    case kExternCallShutdown:
        Shutdown();
        break;
    case kExternCallGetString:
        Do_GetString(block.callParameter, block.parameter3, reinterpret_cast<char16_t*>(block.callResult));
        break;
    }
}

} // namespace

} // namespace quilvane

void FMExternCallProc(ExternCallBlock* block)
{
    quilvane::gFMX_ExternCallPtr.store(block, std::memory_order_release);
    quilvane::Attempt([&] { quilvane::Dispatch(*block); });
}

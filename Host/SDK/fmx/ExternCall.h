#pragma once

#include "fmx/Calls.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::uint8_t kExternCallInit = 0;
inline constexpr std::uint8_t kExternCallIdle = 1;
inline constexpr std::uint8_t kExternCallShutdown = 4;
inline constexpr std::uint8_t kExternCallGetString = 7;

/// The idle level at which a plug-in must not call the host.
inline constexpr std::uint8_t kIdleUnsafe = 4;

/// What the host passes to a plug-in's entry point. The host owns it and keeps it valid after the call.
struct [[gnu::packed]] ExternCallBlock {
    std::int16_t extensionVersion;
    std::byte unused1[13];
    std::uint8_t callKind;
    std::byte unused2[1];
    std::uint8_t callParameter; ///< Init: the application type. Idle: the level. Get-string: the string's ID.
    const char16_t* parameter2; ///< Init: the host's version.
    std::uint64_t parameter3;   ///< Get-string: the capacity of the buffer, in units.
    std::byte unused3[8];
    std::int64_t callResult; ///< Init: receives the plug-in's extension version. Get-string: the buffer's address.
    std::byte unused4[8];
    void (*startScriptCallback)();
    fmx::errcode (*currentEnvironmentCallback)(fmx::ExprEnv* fresh_environment);
};

static_assert(offsetof(ExternCallBlock, callKind) == 0x0F && offsetof(ExternCallBlock, callParameter) == 0x11 &&
              offsetof(ExternCallBlock, parameter3) == 0x1A && offsetof(ExternCallBlock, callResult) == 0x2A &&
              offsetof(ExternCallBlock, currentEnvironmentCallback) == 0x42 && sizeof(ExternCallBlock) == 0x4A);

/// The one symbol that a plug-in exports.
extern "C" [[gnu::visibility("default")]] void FMExternCallProc(ExternCallBlock* block);

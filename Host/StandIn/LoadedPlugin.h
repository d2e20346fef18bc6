#pragma once

#include "fmx/ExternCall.h"

#include <filesystem>
#include <mutex>
#include <span>

namespace host {

inline constexpr std::uint8_t kClientApplication = 1;
inline constexpr std::uint8_t kServerApplication = 3;

struct HostDetails {
    std::int16_t extension_version = 62;
    std::uint8_t application = kClientApplication;
};

/// The plug-in, loaded into this process for as long as the object lives. There is one at a time.
/// Its calls may come from any thread.
class LoadedPlugin {
public:
    /// Loads the Quilvane.fmx that lies beside the running program, or throws.
    LoadedPlugin();
    /// Shuts the plug-in down if that is still due, and unloads it.
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    static std::filesystem::path file();

    /// Gives the plug-in's answer.
    std::int64_t init(HostDetails details = {});
    void idle(std::uint8_t level = 0) { send(kExternCallIdle, level); }
    void shutdown();
    void get_string(std::uint8_t id, std::span<char16_t> buffer);
    /// Makes any call, and gives the block's result field as the plug-in left it.
    std::int64_t send(std::uint8_t kind, std::uint8_t parameter = 0, std::uint64_t capacity = 0,
                      std::int64_t result = 0);

private:
    void* library_;
    decltype(&FMExternCallProc) entry_point_;
    std::mutex block_mutex_;
    ExternCallBlock block_{};
    bool initialised_ = false;
};

} // namespace host

#pragma once

#include <fmx/ExternCall.h>
#include <fmx/Wrappers.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace quilvane {

/// Stands for the plug-in towards the host, from the init call to the shutdown call. Only those two change it, so
/// external functions read it without a lock.
class QVFileMakerPlugin {
public:
    /// A hidden function can be called by name, but the host does not list it.
    enum class Visibility : std::uint32_t { kHidden = 0, kShown = 0xFF00 };

    struct Function {
        short id;
        std::string_view prototype; ///< The name, then any parameters in parentheses.
        short minimum;
        short maximum;
        Visibility visibility;
        fmx::ExternalFunction body;
        /// An older host gets the function hidden and not implemented.
        short since_extension_version = 0;
    };

    QVFileMakerPlugin(const fmx::QuadChar& id, unsigned char application, std::string host_version);
    /// Unregisters the functions that the host accepted.
    ~QVFileMakerPlugin();

    /// Gives the host's answer: 0 when it has accepted the function.
    fmx::errcode RegisterFunction(const Function& function);

    const fmx::QuadChar& id() const { return *id_; }
    unsigned char fmx_application() const { return application_; }
    const std::string& host_version() const { return host_version_; }
    bool running_on_server() const { return application_ == 3 || application_ == 4 || application_ == 7; }

private:
    fmx::QuadCharUniquePtr id_;
    std::vector<short> registered_;
    unsigned char application_;
    std::string host_version_;
};

/// Null outside the time between init and shutdown. A plain pointer, because a destructor that ran when the process
/// exits would call a host that is gone.
inline constinit QVFileMakerPlugin* g_qv_plugin = nullptr;

/// The block of the host's latest call of the entry point, which may have come on any thread.
inline constinit std::atomic<const ExternCallBlock*> gFMX_ExternCallPtr = nullptr;

/// The host's current environment, for work that no calculation has handed one to.
fmx::ExprEnvUniquePtr CurrentEnvironment();

} // namespace quilvane

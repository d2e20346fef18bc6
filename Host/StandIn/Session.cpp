/*
 * Gives each thread its own session, numbered from 1 upwards on first use.
 */
#include "StandIn/Session.h"

#include <atomic>

namespace host {

Session& CurrentSession()
{
    static std::atomic<std::uint64_t> last_id;
    thread_local Session session;
    if (session.id == 0)
        session.id = ++last_id;
    return session;
}

} // namespace host

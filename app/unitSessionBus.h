#pragma once

#include <chrono>
#include <string_view>

namespace kestrix {

// How long the session bus may take to answer the first step of a connection.
inline constexpr std::chrono::milliseconds kSessionBusPatience{3000};

// Whether the session bus at address (one "unix:path=" or "unix:abstract=" entry) answers
// the first step of a connection within patience. Addresses of other forms count as
// answering: the program cannot look at them itself.
[[nodiscard]] bool SessionBusAnswers(std::string_view address,
                                     std::chrono::milliseconds patience = kSessionBusPatience);

// The toolkit connects to the session bus on the user-interface thread (for accessibility)
// and waits for it without a bound: a bus that does not answer in time is turned off for
// this process, before the toolkit starts.
void TurnOffASilentSessionBus();

}  // namespace kestrix

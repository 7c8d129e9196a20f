#pragma once

#include <string>

namespace kestrix {

// Whether the toolkit will take the X display when it starts, as far as that can be told
// before: X named as the platform, or nothing named and no Wayland session to prefer. False
// when the command line names a platform or display: the toolkit decides those itself.
[[nodiscard]] bool ToolkitWillUseX(int argc, const char* const* argv);

// Empty when the X display DISPLAY names can be reached now; otherwise the message to end
// the start with. The toolkit would abort instead.
[[nodiscard]] std::string CheckXDisplay();

}  // namespace kestrix

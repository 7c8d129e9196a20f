#pragma once

#include <cstdint>

namespace kestrix {

// Screen coordinates of the mouse pointer.
struct TPointerPosition
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
};

// Where the entropy collector reads the pointer: the window supplies the desktop's, tests a
// scripted one. Called from the collector's thread only.
class TPointerSource
{
public:
    virtual ~TPointerSource() = default;
    // Throws std::runtime_error when the position cannot be read (no pointer, locked desktop).
    [[nodiscard]] virtual TPointerPosition GetPosition() = 0;
};

// For a process without a desktop: every read fails, so the collector never samples.
class TNoPointerSource final : public TPointerSource
{
public:
    [[nodiscard]] TPointerPosition GetPosition() override;
};

}  // namespace kestrix

/*
 * Each pointer read throws instead of returning a position.
 */
#include "support/unitPointerSource.h"

#include <stdexcept>

namespace kestrix {

TPointerPosition TNoPointerSource::GetPosition()
{
    throw std::runtime_error("No pointer position available");
}

}  // namespace kestrix

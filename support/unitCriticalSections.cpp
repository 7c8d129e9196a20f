/*
 * Backs each section with a recursive mutex, so its holder may lock it again.
 */
#include "support/unitCriticalSections.h"

#include <utility>

namespace kestrix {

TCriticalSection::TCriticalSection(std::string name) : Name(std::move(name)) {}

void TCriticalSection::Enter() { Lock.lock(); }

void TCriticalSection::Leave() { Lock.unlock(); }

}  // namespace kestrix

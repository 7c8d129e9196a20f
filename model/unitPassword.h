#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/unitNamedObject.h"

namespace kestrix {

// One generated password with the strength the analyser gave it.
class TPassword : public TNamedObject
{
public:
    std::string Password;       // single-byte (Windows-1252) text
    std::int32_t Bits = 0;      // whole bits; may be slightly negative
    std::int32_t Quality = 0;   // 0 to 100
    std::int32_t Reserved = 0;  // set by nothing, but copied and stored like the others

    // The password does not outlive the record in memory.
    ~TPassword() override;

    void Clear() override;
    // The own fields are copied only from a TPassword (or a class derived from it).
    void Assign(const TNamedObject* source) override;

    [[nodiscard]] std::int64_t GetStreamSize() const override;
    void SaveToStream(TStream& stream) const override;
    void LoadFromStream(TStream& stream) override;
};

// Holds TPassword records only.
class TPasswordList : public TNamedObjectList
{
public:
    using TNamedObjectList::TNamedObjectList;

    // Make TPassword records; no flags, no update bracket, no load notices: only Add's. Both
    // append (nothing is cleared) and ignore Guarded.
    int LoadFromStream(TStream* stream, int count) override;
    void LoadFromFile(const std::string& fileName) override;
};

// Makes a TPassword and adds it; nothing when passwords is null. A failure to make or add the
// record is dropped (the record is freed).
void AddPassword(TPasswordList* passwords, std::string_view password, std::int32_t bits,
                 std::int32_t quality);

}  // namespace kestrix

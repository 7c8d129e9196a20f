/*
 * Gives TPassword its own fields on top of TNamedObject. Clearing, copying and stream storage each
 * call the base first, then handle Password, Bits, Quality and Reserved in that order.
 * TPasswordList reads such records through the shared ReadRecords with a TPassword factory.
 * AddPassword builds a record from generator output and hands it to the list, swallowing any
 * failure.
 */
#include "model/unitPassword.h"

#include <exception>
#include <memory>

#include "model/unitDataStreaming.h"
#include "model/unitStreams.h"
#include "support/unitSecureWipe.h"

namespace kestrix {

TPassword::~TPassword()
{
    WipeString(Password);
}

void TPassword::Clear()
{
    TNamedObject::Clear();
    WipeString(Password);
    Bits = 0;
    Quality = 0;
    Reserved = 0;
}

void TPassword::Assign(const TNamedObject* source)
{
    TNamedObject::Assign(source);
    // A source of another class still gets the base fields copied above, and the password fields
    // then keep their own values.
    if (const auto* password = dynamic_cast<const TPassword*>(source)) {
        AssignSecret(Password, password->Password);
        Bits = password->Bits;
        Quality = password->Quality;
        Reserved = password->Reserved;
    }
}

std::int64_t TPassword::GetStreamSize() const
{
    // Must match SaveToStream byte for byte: the base part, the password string, then the three
    // integers Bits, Quality and Reserved.
    return TNamedObject::GetStreamSize() + StreamStringSize(Password) + 3 * kStreamIntegerSize;
}

void TPassword::SaveToStream(TStream& stream) const
{
    TNamedObject::SaveToStream(stream);
    StreamWriteString(stream, Password);
    StreamWriteInteger(stream, Bits);
    StreamWriteInteger(stream, Quality);
    StreamWriteInteger(stream, Reserved);
}

void TPassword::LoadFromStream(TStream& stream)
{
    TNamedObject::LoadFromStream(stream);
    // The read order mirrors SaveToStream, so changing either one alone breaks every stored
    // record.
    StreamReadString(stream, Password);
    Bits = StreamReadInteger(stream);
    Quality = StreamReadInteger(stream);
    Reserved = StreamReadInteger(stream);
}

int TPasswordList::LoadFromStream(TStream* stream, int count)
{
    return ReadRecords(stream, count, &MakeRecord<TPassword>);
}

void TPasswordList::LoadFromFile(const std::string& fileName)
{
    TFileStream file(fileName);
    LoadFromStream(&file, -1);
}

void AddPassword(TPasswordList* passwords, std::string_view password, std::int32_t bits,
                 std::int32_t quality)
{
    if (passwords == nullptr) {
        return;
    }
    try {
        auto record = std::make_unique<TPassword>();
        AssignSecret(record->Password, password);
        record->Bits = bits;
        record->Quality = quality;
        std::unique_ptr<TNamedObject> item = std::move(record);
        passwords->Add(item);  // a rejected record is freed by item
    } catch (const std::exception&) {
        // A lost row must not stop the batch that delivered it.
    }
}

}  // namespace kestrix

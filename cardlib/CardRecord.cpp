/*
 * Turns card and registration records into fixed byte layouts and back, one field at a time, so
 * the bytes depend on neither struct padding nor the machine's byte order. Each packing method has
 * an unpacking twin with the same offsets or field order; a change to one must be made in both.
 * Buffers come from the caller with no length passed, so they must hold the full block size.
 */
#include "cardlib/CardRecord.h"

#include <cstring>

namespace {
// Lowest byte first: 300 (0x012C) becomes 2C 01 00 00, and -1 becomes four FF bytes.
void PutInt(std::uint8_t* out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(u);
    out[1] = static_cast<std::uint8_t>(u >> 8);
    out[2] = static_cast<std::uint8_t>(u >> 16);
    out[3] = static_cast<std::uint8_t>(u >> 24);
}

std::int32_t GetInt(const std::uint8_t* in) {
    // Each byte is widened to unsigned before the shift; otherwise it would be promoted to signed
    // int, and a top byte of 0x80 or more would reach the sign bit.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                                     static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24);
}

// Copies fields one after another, in either direction.
template <typename Byte, typename Field>
struct Cursor {
    // Moves on by the field's array size at each call, so the order of the calls is the layout.
    Byte* at;
    template <std::size_t N>
    void Out(const char (&field)[N]) {
        std::memcpy(at, field, N);
        at += N;
    }
    template <std::size_t N>
    void In(char (&field)[N]) {
        std::memcpy(field, at, N);
        at += N;
    }
};
}  // namespace

void CCardRecord::Pack(std::uint8_t* out) const {
    PutInt(out, Type);
    std::memcpy(out + 4, ID, sizeof ID);
    PutInt(out + 16, Party);
    PutInt(out + 20, Level1);
    PutInt(out + 24, Level2);
    PutInt(out + 28, Level3);
    std::memcpy(out + 32, PIN, sizeof PIN);
    out[36] = ByAccLevel;
}

CCardRecord CCardRecord::Unpack(const std::uint8_t* bytes) {
    CCardRecord r;
    r.Type = GetInt(bytes);
    std::memcpy(r.ID, bytes + 4, sizeof r.ID);
    r.Party = GetInt(bytes + 16);
    r.Level1 = GetInt(bytes + 20);
    r.Level2 = GetInt(bytes + 24);
    r.Level3 = GetInt(bytes + 28);
    std::memcpy(r.PIN, bytes + 32, sizeof r.PIN);
    r.ByAccLevel = bytes[36];
    return r;
}

void CRegistrationRecord::PackNames(std::uint8_t* out) const {
    Cursor<std::uint8_t, char> c{out};
    c.Out(Last);
    c.Out(First);
}

// Offsets come out as Middle 0, BirthYear 1, City 5, State 37 and Zip 39, ending at 44. Street
// sits between BirthYear and City in the struct but has its own block, so the struct cannot be
// copied in one piece.
void CRegistrationRecord::PackDetails(std::uint8_t* out) const {
    Cursor<std::uint8_t, char> c{out};
    c.Out(Middle);
    c.Out(BirthYear);
    c.Out(City);
    c.Out(State);
    c.Out(Zip);
}

void CRegistrationRecord::PackStreet(std::uint8_t* out) const {
    std::memcpy(out, Street, sizeof Street);
}

void CRegistrationRecord::UnpackNames(const std::uint8_t* in) {
    Cursor<const std::uint8_t, char> c{in};
    c.In(Last);
    c.In(First);
}

void CRegistrationRecord::UnpackDetails(const std::uint8_t* in) {
    Cursor<const std::uint8_t, char> c{in};
    c.In(Middle);
    c.In(BirthYear);
    c.In(City);
    c.In(State);
    c.In(Zip);
}

void CRegistrationRecord::UnpackStreet(const std::uint8_t* in) {
    std::memcpy(Street, in, sizeof Street);
}

/*
 * Stores and loads values, strings and objects in a binary format held wholly in memory, with
 * numbers least significant byte first. Writes append to the byte string; reads advance a position
 * through it after Need has checked the mode and the bytes left. Objects are preceded by a class
 * record, or by the number of a class already met. Storing and loading must hand out these numbers
 * in the same order, so WriteObject and ReadObject have to change together. Failures are thrown as
 * CArchiveException with the archive's file name.
 */
#include "platform/Archive.h"

#include <cstring>

#include "platform/Windows1252.h"

namespace {

std::string CauseText(int cause) {
    switch (cause) {
    case CArchiveException::none:
        return "No error occurred.";
    case CArchiveException::readOnly:
        return "An attempt was made to write to the reading %1.";
    case CArchiveException::endOfFile:
        return "An attempt was made to access %1 past its end.";
    case CArchiveException::writeOnly:
        return "An attempt was made to read from the writing %1.";
    case CArchiveException::badIndex:
        return "%1 has a bad format.";
    case CArchiveException::badClass:
        return "%1 contained an unexpected object.";
    case CArchiveException::badSchema:
        return "%1 contains an incorrect schema.";
    default:
        return "An unknown error occurred while accessing %1.";
    }
}

}  // namespace

std::string CArchiveException::GetMessage() const {
    std::string text = CauseText(m_cause);
    const std::string name = m_strFileName.empty() ? "an unnamed file" : m_strFileName;
    std::size_t at = text.find("%1");
    // The text for no error has no placeholder and stays as it is.
    if (at != std::string::npos)
        text.replace(at, 2, name);
    if (!m_strDetail.empty())
        text += " " + m_strDetail;
    return text;
}

CArchive::CArchive(Mode mode, std::string fileName, std::string loadBytes)
    : m_mode(mode), m_fileName(std::move(fileName)) {
    // loadBytes is used only for loading; a storing archive starts empty.
    if (mode == load) {
        m_bytes = std::move(loadBytes);
        m_loadedClasses.push_back(nullptr);  // number 0: no object
    }
}

void CArchive::Throw(int cause, const std::string& detail) const {
    throw CArchiveException(cause, m_fileName, detail);
}

void CArchive::ThrowBadFormat(const std::string& detail) const {
    Throw(CArchiveException::badIndex, detail);
}

void CArchive::RequireStoring() const {
    if (m_mode != store)
        Throw(CArchiveException::readOnly);
}

void CArchive::RequireLoading() const {
    if (m_mode != load)
        Throw(CArchiveException::writeOnly);
}

void CArchive::Need(std::size_t count) const {
    RequireLoading();
    // Compared with what is left rather than added to the position, so a huge count from a damaged
    // file cannot overflow the sum.
    if (count > GetRemaining())
        Throw(CArchiveException::endOfFile);
}

void CArchive::Write(const void* data, std::size_t count) {
    // The other writers end up here, so this one check covers them all.
    RequireStoring();
    m_bytes.append(static_cast<const char*>(data), count);
}

void CArchive::WriteByte(std::uint8_t value) {
    Write(&value, 1);
}

void CArchive::WriteWord(std::uint16_t value) {
    // 0x1234 is stored as 34 12, whatever the byte order of the host.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
    Write(bytes, 2);
}

void CArchive::WriteDWord(std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    Write(bytes, 4);
}

std::string CArchive::ReadBytes(std::size_t count) {
    Need(count);
    std::string bytes = m_bytes.substr(m_position, count);
    m_position += count;
    return bytes;
}

std::uint8_t CArchive::ReadByte() {
    Need(1);
    return static_cast<std::uint8_t>(m_bytes[m_position++]);
}

std::uint16_t CArchive::ReadWord() {
    Need(2);
    // Read as unsigned bytes, since a plain char may be signed and would spread its sign over the
    // higher bits.
    const auto* p = reinterpret_cast<const std::uint8_t*>(m_bytes.data() + m_position);
    m_position += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t CArchive::ReadDWord() {
    Need(4);
    const auto* p = reinterpret_cast<const std::uint8_t*>(m_bytes.data() + m_position);
    m_position += 4;
    // Each byte is widened before the shift; a byte promoted to int could run into the sign bit
    // when shifted by 24.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void CArchive::WriteCount(std::uint32_t count) {
    // 0xFFFF announces a 32-bit count, so that count itself needs the long form: 65534 is stored
    // as FE FF, 65535 as FF FF FF FF 00 00.
    if (count < 0xFFFF) {
        WriteWord(static_cast<std::uint16_t>(count));
    } else {
        WriteWord(0xFFFF);
        WriteDWord(count);
    }
}

std::uint32_t CArchive::ReadCount() {
    std::uint16_t count = ReadWord();
    if (count != 0xFFFF)
        return count;
    return ReadDWord();
}

void CArchive::WriteString(const std::string& text) {
    const std::size_t length = text.size();
    if (length > 0xFFFFFFFFu)
        Throw(CArchiveException::genericException, "A string is too long to be stored.");
    // The length takes the shortest of three forms, and ReadStringLength undoes them: 254 is the
    // byte FE, 255 is FF FF 00. The second form stops before 0xFFFE because the reader takes that
    // word as the mark of a wide string, so 65534 is stored as FF FF FF FE FF 00 00.
    if (length < 0xFF) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length < 0xFFFE) {
        WriteByte(0xFF);
        WriteWord(static_cast<std::uint16_t>(length));
    } else {
        WriteByte(0xFF);
        WriteWord(0xFFFF);
        WriteDWord(static_cast<std::uint32_t>(length));
    }
    Write(text.data(), length);
}

std::uint32_t CArchive::ReadStringLength(bool& wide) {
    wide = false;
    std::uint8_t byteLength = ReadByte();
    if (byteLength < 0xFF)
        return byteLength;
    std::uint16_t wordLength = ReadWord();
    if (wordLength == 0xFFFE) {
        // The wide form: the length that follows counts 16-bit characters.
        wide = true;
        // After the mark the length starts afresh in its byte, word or double word form.
        byteLength = ReadByte();
        if (byteLength < 0xFF)
            return byteLength;
        wordLength = ReadWord();
    }
    if (wordLength < 0xFFFF)
        return wordLength;
    return ReadDWord();
}

std::string CArchive::ReadString() {
    bool wide = false;
    const std::uint32_t length = ReadStringLength(wide);
    if (!wide)
        return ReadBytes(length);
    // Halving what is left avoids doubling an unchecked length, and refuses it before the text is
    // allocated. With 9 bytes left, 4 characters pass and 5 throw.
    if (length > GetRemaining() / 2)
        Throw(CArchiveException::endOfFile);
    const std::string units = ReadBytes(static_cast<std::size_t>(length) * 2);
    std::string text(length, '\0');
    for (std::uint32_t i = 0; i < length; ++i) {
        const auto lo = static_cast<std::uint8_t>(units[2 * i]);
        const auto hi = static_cast<std::uint8_t>(units[2 * i + 1]);
        // Each 16-bit unit becomes one character, so the text has the stored length.
        text[i] = UnicodeToWindows1252(static_cast<char16_t>(lo | (hi << 8)));
    }
    return text;
}

std::uint32_t CArchive::NextMapNumber() {
    // Classes and objects draw on the same numbers; nMaxMapCount is the last one given out.
    if (m_mapCount > nMaxMapCount)
        Throw(CArchiveException::genericException, "It holds more objects than an archive can number.");
    return m_mapCount++;
}

void CArchive::WriteObject(const CObject* object) {
    RequireStoring();
    // A null pointer is stored as a bare tag and takes no number; ReadObject returns null for it,
    // likewise without counting.
    if (!object) {
        WriteWord(wNullTag);
        return;
    }
    const CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    // Only classes are looked up, not objects: an object written twice is stored twice in full and
    // loads as two separate objects.
    auto known = m_storedClasses.find(runtimeClass);
    if (known != m_storedClasses.end()) {
        const std::uint32_t number = known->second;
        // A small class number shares the 16-bit tag with the class bit; a larger one follows the
        // big-object tag as 32 bits.
        if (number < wBigObjectTag) {
            WriteWord(static_cast<std::uint16_t>(wClassTag | number));
        } else {
            WriteWord(wBigObjectTag);
            WriteDWord(dwBigClassTag | number);
        }
    } else {
        const std::size_t nameLength = std::strlen(runtimeClass->m_lpszClassName);
        // Checked before the record is begun, so a refused name leaves no half-written record
        // behind.
        if (nameLength > nMaxClassNameLength)
            Throw(CArchiveException::badClass);
        WriteWord(wNewClassTag);
        WriteWord(runtimeClass->m_wSchema);
        WriteWord(static_cast<std::uint16_t>(nameLength));
        Write(runtimeClass->m_lpszClassName, nameLength);
        // The class takes its number before its first object does, the order in which ReadObject
        // fills its table.
        m_storedClasses.emplace(runtimeClass, NextMapNumber());
    }
    // Taken before Serialize, because objects nested inside draw the numbers that follow.
    NextMapNumber();  // the object's own number
    // The cast is needed because Serialize also loads into the object and so is not const.
    const_cast<CObject*>(object)->Serialize(*this);
}

std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass& expected) {
    RequireLoading();
    const std::uint16_t tag = ReadWord();
    const CRuntimeClass* runtimeClass = nullptr;
    if (tag == wNewClassTag) {
        const std::uint16_t schema = ReadWord();
        const std::uint16_t nameLength = ReadWord();
        if (nameLength > nMaxClassNameLength)
            Throw(CArchiveException::badClass, "A class record names no class the system knows.");
        const std::string name = ReadBytes(nameLength);
        // The stored name is only compared with the expected class, never used to look one up, so
        // the bytes cannot choose what is created.
        if (name != expected.m_lpszClassName)
            Throw(CArchiveException::badClass,
                  "A record of class " + name + " stands where a " + expected.m_lpszClassName + " belongs.");
        if (schema != expected.m_wSchema)
            Throw(CArchiveException::badSchema, "The class record of " + name + " has schema " +
                                                    std::to_string(schema) + ", not " +
                                                    std::to_string(expected.m_wSchema) + ".");
        runtimeClass = &expected;
        // The table index is the class's number, so each entry added must go with one
        // NextMapNumber call. The first record puts its class at 1 and its object at 2; a second
        // object of that class refers to 1 and takes 3.
        m_loadedClasses.push_back(runtimeClass);
        NextMapNumber();
    } else {
        std::uint32_t objectTag;
        if (tag == wBigObjectTag)
            objectTag = ReadDWord();
        else
            objectTag = (static_cast<std::uint32_t>(tag & wClassTag) << 16) | (tag & ~wClassTag);
        // Without the class bit only the null tag is valid, as WriteObject writes no references to
        // earlier objects.
        if (!(objectTag & dwBigClassTag)) {
            if (objectTag == wNullTag)
                return nullptr;
            ThrowBadFormat("An object record refers back to object " + std::to_string(objectTag) +
                           ", which the system never writes.");
        }
        const std::uint32_t number = objectTag & ~dwBigClassTag;
        // Number 0 and the numbers of objects hold null entries, so a tag naming one of them is
        // refused just like a number beyond the table.
        if (number >= m_loadedClasses.size() || !m_loadedClasses[number])
            ThrowBadFormat("An object record names class number " + std::to_string(number) +
                           ", which no class record before it has.");
        runtimeClass = m_loadedClasses[number];
        if (runtimeClass != &expected)
            Throw(CArchiveException::badClass, std::string("A record of class ") + runtimeClass->m_lpszClassName +
                                                   " stands where a " + expected.m_lpszClassName + " belongs.");
    }
    // Owned from the start, so the object is freed if Serialize throws on bad data.
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    // Reserves the object's number before its contents are read, so nested records get the same
    // numbers as when they were stored.
    m_loadedClasses.push_back(nullptr);
    NextMapNumber();
    object->Serialize(*this);
    return object;
}

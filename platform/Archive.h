#pragma once
// The class library's archive: the binary object-record format its
// serialisation writes (little-endian integers, counted strings, class and
// object tags numbered by one counter through the whole archive). A storing
// archive collects its bytes in memory; a loading archive reads from bytes in
// memory and checks every length against what remains before it uses it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Exception.h"
#include "platform/Object.h"

class CArchiveException : public CException {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,   // a write into an archive that loads
        endOfFile = 3,  // a read past the end of the data
        writeOnly = 4,  // a read from an archive that stores
        badIndex = 5,   // the data has a bad format
        badClass = 6,   // an object of an unexpected class
        badSchema = 7,  // a class record with another schema
    };

    explicit CArchiveException(int cause = none, std::string fileName = {}, std::string detail = {})
        : m_cause(cause), m_strFileName(std::move(fileName)), m_strDetail(std::move(detail)) {}

    // The class library's text for the cause with the file name, followed by
    // the detail sentence when there is one.
    std::string GetMessage() const override;

    int m_cause;
    std::string m_strFileName;
    std::string m_strDetail;
};

class CArchive {
public:
    enum Mode { store = 0, load = 1 };

    // Tags of object records.
    static constexpr std::uint16_t wNullTag = 0;
    static constexpr std::uint16_t wNewClassTag = 0xFFFF;
    static constexpr std::uint16_t wClassTag = 0x8000;
    static constexpr std::uint16_t wBigObjectTag = 0x7FFF;
    static constexpr std::uint32_t dwBigClassTag = 0x80000000u;
    // Highest number the counter of classes and objects may reach.
    static constexpr std::uint32_t nMaxMapCount = 0x3FFFFFFEu;
    // Longest class name a class record may carry.
    static constexpr std::uint16_t nMaxClassNameLength = 63;

    // fileName is what errors name. A loading archive reads loadBytes.
    CArchive(Mode mode, std::string fileName, std::string loadBytes = {});

    bool IsLoading() const { return m_mode == load; }
    bool IsStoring() const { return m_mode == store; }
    const std::string& GetFileName() const { return m_fileName; }

    // Storing: what has been written so far.
    const std::string& GetStoredBytes() const { return m_bytes; }
    // Loading: bytes not yet read.
    std::size_t GetRemaining() const { return m_bytes.size() - m_position; }

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteShort(std::int16_t value) { WriteWord(static_cast<std::uint16_t>(value)); }
    void WriteDWord(std::uint32_t value);
    void WriteLong(std::int32_t value) { WriteDWord(static_cast<std::uint32_t>(value)); }
    void Write(const void* data, std::size_t count);

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::int16_t ReadShort() { return static_cast<std::int16_t>(ReadWord()); }
    std::uint32_t ReadDWord();
    std::int32_t ReadLong() { return static_cast<std::int32_t>(ReadDWord()); }
    // Reads exactly count bytes (end of file when fewer remain).
    std::string ReadBytes(std::size_t count);

    // Element count of a collection: a word below 0xFFFF, else 0xFFFF and a
    // double word.
    void WriteCount(std::uint32_t count);
    std::uint32_t ReadCount();

    // The class library's string: a byte length below 255; else 0xFF and a
    // word length below 0xFFFE; else 0xFF, 0xFFFF and a double-word length;
    // then the bytes. Reading also takes the wide form (0xFF, 0xFFFE, then a
    // length in 16-bit characters), converted to Windows-1252 bytes.
    void WriteString(const std::string& text);
    std::string ReadString();

    // Writes an object record: the null tag for no object; otherwise the
    // object's class (a new class record the first time, its number after
    // that) and then the object's own data.
    void WriteObject(const CObject* object);
    // Reads an object record that must be of class expected (or the null
    // tag, which gives no object). A record of another class, a class record
    // with another schema, an unknown number or a reference back to an
    // earlier object is refused with the archive exception.
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass& expected);

    // Refuses damaged data: the archive exception "bad format" for this
    // archive's file, with a sentence that says what is wrong.
    [[noreturn]] void ThrowBadFormat(const std::string& detail) const;
    [[noreturn]] void Throw(int cause, const std::string& detail = {}) const;

private:
    void RequireStoring() const;
    void RequireLoading() const;
    void Need(std::size_t count) const;
    std::uint32_t NextMapNumber();
    std::uint32_t ReadStringLength(bool& wide);

    Mode m_mode;
    std::string m_fileName;
    std::string m_bytes;
    std::size_t m_position = 0;
    // One counter numbers classes and objects; 0 stands for no object.
    std::uint32_t m_mapCount = 1;
    // Storing: the number of every class written so far.
    std::unordered_map<const CRuntimeClass*, std::uint32_t> m_storedClasses;
    // Loading: entry n is the class numbered n, or null for an object.
    std::vector<const CRuntimeClass*> m_loadedClasses;
};

#pragma once
// Field exchange between a record set's members and the database: each record
// set lists its columns and parameters once, in DoFieldExchange, as a table of
// calls (name, member, type); the record set runs that table to name the
// columns, to load a row, to collect values for writing and to clear the
// members for a new row.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// A value as the database holds it: null, integer, real, text or bytes.
using CDaoValue = std::variant<std::monostate, std::int64_t, double, std::string, std::vector<std::uint8_t>>;

// A Date column: a point in time to the second, or empty (null). Stored as the
// text "YYYY-MM-DD HH:MM:SS".
using CDaoDateTime = std::optional<std::chrono::sys_seconds>;

std::string FormatDaoDateTime(const CDaoDateTime& value);
// Reads "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"; false when the text is neither.
bool ParseDaoDateTime(const std::string& text, CDaoDateTime& value);

// The column types a record set binds.
enum class DaoFieldKind { Long, Integer, Byte, Bool, Date, Text, Binary, LongBinary };

// Buffer sizes of the bindings: what a Binary column preallocates before it is
// read (the whole value is read whatever its size) and a long binary's start.
constexpr std::size_t kDaoBinaryDefaultSize = 131072;
constexpr std::size_t kDaoLongBinaryDefaultSize = 32768;
constexpr std::size_t kDaoTextDefaultSize = 255;

struct CDaoBoundField {
    std::string name;       // as written in SQL, brackets included where given
    DaoFieldKind kind;
    bool isParam;
    std::size_t bufferSize;
};

class CDaoFieldExchange {
public:
    enum FieldType { outputColumn, param };
    enum Operation { collectFields, loadRow, storeRow, resetFields, bindParams };

    // The record set runs its table with one of these operations.
    explicit CDaoFieldExchange(Operation operation) : m_operation(operation) {}

    // Fields listed after SetFieldType(param) are the saved query's parameters.
    void SetFieldType(FieldType type) { m_fieldType = type; }

    void Long(const std::string& name, std::int32_t& value);
    void Short(const std::string& name, std::int16_t& value);
    void Byte(const std::string& name, std::uint8_t& value);
    // Yes/No: written as -1 for true and 0 for false, read as TRUE (1) for any
    // value other than 0.
    void Bool(const std::string& name, std::int32_t& value);
    void DateTime(const std::string& name, CDaoDateTime& value);
    void Text(const std::string& name, std::string& value, std::size_t preAllocate = kDaoTextDefaultSize);
    void Binary(const std::string& name, std::vector<std::uint8_t>& value,
                std::size_t bufferSize = kDaoBinaryDefaultSize);
    void LongBinary(const std::string& name, std::vector<std::uint8_t>& value);

    // Inputs and outputs of the operation, used by the record set.
    std::vector<CDaoBoundField> fields;                        // collectFields
    const std::vector<CDaoValue>* row = nullptr;               // loadRow: one value per output column
    std::vector<CDaoValue> values;                             // storeRow: one per output column
    std::vector<std::pair<std::string, CDaoValue>> params;     // bindParams

private:
    template <typename T, typename Load, typename Store>
    void Exchange(const std::string& name, DaoFieldKind kind, std::size_t bufferSize, T& member, Load load,
                  Store store);

    Operation m_operation;
    FieldType m_fieldType = outputColumn;
    std::size_t m_column = 0;
};

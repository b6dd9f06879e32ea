/*
 * Converts between CDaoValue and the typed members of a record set. Each typed method hands
 * Exchange a load and a store function, and Exchange picks what to do from the operation the
 * object was built with. Loading goes by position, so the calls have to come in the order of the
 * selected columns. The position starts at 0 and is not reset, so loading another row takes a new
 * object. A value that does not fit its member raises daoTypeMismatch.
 */
#include "platform/DaoFieldExchange.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "platform/DaoException.h"

// Works in UTC, as ParseDaoDateTime does, so a time survives storing and loading without a zone
// shift. An empty date gives empty text.
std::string FormatDaoDateTime(const CDaoDateTime& value) {
    if (!value)
        return {};
    std::time_t seconds = static_cast<std::time_t>(value->time_since_epoch().count());
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    // Six ints of at most 11 characters, 5 separators and the terminator come to 72, so 96 is
    // enough.
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

bool ParseDaoDateTime(const std::string& text, CDaoDateTime& value) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    int n = std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute, &second,
                        &tail);
    // The count of converted items tells the forms apart: 3 for a date, 6 with a full time.
    // "2024-05-06 10:30" stops at 5, and a character after the seconds makes 7; both are refused,
    // and value stays untouched.
    if (!(n == 3 || n == 6))
        return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 || hour < 0 ||
        minute < 0 || second < 0)
        return false;
    // tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    value = std::chrono::sys_seconds(std::chrono::seconds(timegm(&parts)));
    return true;
}

namespace {

[[noreturn]] void Mismatch(const std::string& name) {
    ThrowDaoException(daoTypeMismatch, "The value in column " + name + " does not fit the type it is read as.");
}

// Null loads as 0 whatever the range. Text and bytes are refused, even text that spells a number.
std::int64_t ToInteger(const CDaoValue& value, const std::string& name, std::int64_t low, std::int64_t high) {
    std::int64_t result = 0;
    if (std::holds_alternative<std::monostate>(value))
        return 0;
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        result = *i;
    } else if (const auto* d = std::get_if<double>(&value)) {
        // A real is accepted only when it holds a whole number within the range: 3.0 loads as 3,
        // while 3.5 is refused rather than rounded.
        if (!std::isfinite(*d) || std::trunc(*d) != *d || *d < static_cast<double>(low) ||
            *d > static_cast<double>(high))
            Mismatch(name);
        result = static_cast<std::int64_t>(*d);
    } else {
        Mismatch(name);
    }
    // Without this test the caller's narrowing cast would wrap: 40000 read as a Short would become
    // -25536.
    if (result < low || result > high)
        Mismatch(name);
    return result;
}

// Takes whatever type is stored and refuses none; null becomes empty text.
std::string ToText(const CDaoValue& value) {
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) {
        char text[40];
        // Fifteen significant digits keep 0.1 as "0.1", where seventeen would give
        // 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.15g", *d);
        return text;
    }
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&value))
        return std::string(b->begin(), b->end());
    return {};
}

// Text is taken byte for byte and null gives no bytes, but a number has no byte form here and is
// refused.
std::vector<std::uint8_t> ToBytes(const CDaoValue& value, const std::string& name) {
    if (const auto* b = std::get_if<std::vector<std::uint8_t>>(&value))
        return *b;
    if (const auto* s = std::get_if<std::string>(&value))
        return std::vector<std::uint8_t>(s->begin(), s->end());
    if (std::holds_alternative<std::monostate>(value))
        return {};
    Mismatch(name);
}

}  // namespace

// The one place that knows the operations, so a new column type needs only its two conversions.
// Parameters take part only in collectFields and bindParams; loading, storing and clearing pass
// them by.
template <typename T, typename Load, typename Store>
void CDaoFieldExchange::Exchange(const std::string& name, DaoFieldKind kind, std::size_t bufferSize, T& member,
                                 Load load, Store store) {
    bool isParam = m_fieldType == param;
    switch (m_operation) {
    case collectFields:
        fields.push_back({name, kind, isParam, bufferSize});
        break;
    case loadRow:
        if (!isParam) {
            // Raised when no row was given or the table lists more output columns than the row has
            // values.
            if (!row || m_column >= row->size())
                ThrowDaoException(daoItemNotFound, "Column " + name + " is missing from the row.");
            // Only output columns advance m_column, so parameters listed among them do not shift
            // the rest.
            load((*row)[m_column++], member);
        }
        break;
    case storeRow:
        if (!isParam)
            values.push_back(store(member));
        break;
    case resetFields:
        // Gives 0, empty text, no bytes or an empty date. Parameters keep their values, which a
        // later Requery binds again.
        if (!isParam)
            member = T{};
        break;
    case bindParams:
        if (isParam)
            params.emplace_back(name, store(member));
        break;
    }
}

void CDaoFieldExchange::Long(const std::string& name, std::int32_t& value) {
    Exchange(
        name, DaoFieldKind::Long, 0, value,
        [&](const CDaoValue& v, std::int32_t& m) {
            m = static_cast<std::int32_t>(ToInteger(v, name, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
        },
        [](std::int32_t m) { return CDaoValue(std::int64_t{m}); });
}

void CDaoFieldExchange::Short(const std::string& name, std::int16_t& value) {
    Exchange(
        name, DaoFieldKind::Integer, 0, value,
        [&](const CDaoValue& v, std::int16_t& m) { m = static_cast<std::int16_t>(ToInteger(v, name, -32768, 32767)); },
        [](std::int16_t m) { return CDaoValue(std::int64_t{m}); });
}

// A stored -1 or 256 is refused rather than wrapped into the byte.
void CDaoFieldExchange::Byte(const std::string& name, std::uint8_t& value) {
    Exchange(
        name, DaoFieldKind::Byte, 0, value,
        [&](const CDaoValue& v, std::uint8_t& m) { m = static_cast<std::uint8_t>(ToInteger(v, name, 0, 255)); },
        [](std::uint8_t m) { return CDaoValue(std::int64_t{m}); });
}

// The range passed is that of all 64-bit integers, so a stored -1 or 5 counts as true instead of
// failing the range test. Null loads as 0.
void CDaoFieldExchange::Bool(const std::string& name, std::int32_t& value) {
    Exchange(
        name, DaoFieldKind::Bool, 0, value,
        [&](const CDaoValue& v, std::int32_t& m) {
            m = ToInteger(v, name, std::numeric_limits<std::int64_t>::min(),
                          std::numeric_limits<std::int64_t>::max()) != 0
                    ? 1
                    : 0;
        },
        [](std::int32_t m) { return CDaoValue(std::int64_t{m != 0 ? -1 : 0}); });
}

// An empty date and null stand for each other both ways. Empty text in the column is not null: it
// fails to parse and is refused, as a number is.
void CDaoFieldExchange::DateTime(const std::string& name, CDaoDateTime& value) {
    Exchange(
        name, DaoFieldKind::Date, 0, value,
        [&](const CDaoValue& v, CDaoDateTime& m) {
            if (std::holds_alternative<std::monostate>(v)) {
                m.reset();
                return;
            }
            const auto* s = std::get_if<std::string>(&v);
            if (!s || !ParseDaoDateTime(*s, m))
                Mismatch(name);
        },
        [](const CDaoDateTime& m) { return m ? CDaoValue(FormatDaoDateTime(m)) : CDaoValue(); });
}

// Null loads as empty text, and an empty member is written as empty text, not as null.
void CDaoFieldExchange::Text(const std::string& name, std::string& value, std::size_t preAllocate) {
    Exchange(
        name, DaoFieldKind::Text, preAllocate, value, [](const CDaoValue& v, std::string& m) { m = ToText(v); },
        [](const std::string& m) { return CDaoValue(m); });
}

void CDaoFieldExchange::Binary(const std::string& name, std::vector<std::uint8_t>& value, std::size_t bufferSize) {
    Exchange(
        name, DaoFieldKind::Binary, bufferSize, value,
        [&](const CDaoValue& v, std::vector<std::uint8_t>& m) {
            std::vector<std::uint8_t> bytes = ToBytes(v, name);
            m.clear();
            // Keeps room for at least bufferSize bytes: with the default, a 10-byte value still
            // reserves 131072.
            m.reserve(std::max(bufferSize, bytes.size()));
            m.assign(bytes.begin(), bytes.end());
        },
        [](const std::vector<std::uint8_t>& m) { return CDaoValue(m); });
}

// The default size goes only into the field description; the member takes the size of the value.
void CDaoFieldExchange::LongBinary(const std::string& name, std::vector<std::uint8_t>& value) {
    Exchange(
        name, DaoFieldKind::LongBinary, kDaoLongBinaryDefaultSize, value,
        [&](const CDaoValue& v, std::vector<std::uint8_t>& m) { m = ToBytes(v, name); },
        [](const std::vector<std::uint8_t>& m) { return CDaoValue(m); });
}

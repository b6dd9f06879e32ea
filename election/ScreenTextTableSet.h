#pragma once
// The screen-text table [Castwell Text] with every column of the screen-text
// table: [LanguageID] and one Text column per screen text. Build Election
// fills one row per language through it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DaoRecordset.h"

class CScreenTextTableSet : public CDaoRecordset {
public:
    explicit CScreenTextTableSet(CDaoDatabase* database);

    std::int32_t m_LanguageID{0};

    // Fills the column map from the screen-text table, then opens.
    void OpenAllColumns();

    // The value member of a text id's column; nullptr when the map has no such
    // id (before OpenAllColumns, or for an id no screen shows).
    std::string* FindText(int textId);
    // The number of text columns in the map.
    std::size_t GetTextColumnCount() const { return m_columns.size(); }

    std::string GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange& fx) override;

private:
    struct Column {
        int textId;
        std::string name;
        std::string value;
    };
    // In the enumeration order of a hashed map of 17 buckets keyed by text id
    // (bucket (id >> 4) mod 17 in ascending order, the latest entry of a
    // bucket first), which is the order the columns are bound in.
    std::vector<Column> m_columns;
};

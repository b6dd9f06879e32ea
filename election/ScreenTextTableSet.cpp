/*
 * Binds the text columns from a list built at run time instead of from fixed members.
 * OpenAllColumns has to come first: it builds the list, sets the field count and opens the record
 * set. DoFieldExchange then binds in list order, and FindText gives pointers into the list, which
 * hold until it is rebuilt.
 */
#include "election/ScreenTextTableSet.h"

#include <algorithm>

#include "election/ScreenTextTable.h"

namespace {
const unsigned kHashBuckets = 17;
unsigned Bucket(int textId) {
    // Ids 40 and 310 share bucket 2: 40 >> 4 is 2, and 310 >> 4 is 19, which leaves 2 after 17.
    return (static_cast<unsigned>(textId) >> 4) % kHashBuckets;
}
}  // namespace

CScreenTextTableSet::CScreenTextTableSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 1;
    m_nParams = 0;
}

std::string CScreenTextTableSet::GetDefaultSQL() {
    return "[Castwell Text]";
}

void CScreenTextTableSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[LanguageID]", m_LanguageID);
    for (Column& column : m_columns)
        fx.Text("[" + column.name + "]", column.value);
}

std::string* CScreenTextTableSet::FindText(int textId) {
    for (Column& column : m_columns)
        if (column.textId == textId)
            return &column.value;
    return nullptr;
}

void CScreenTextTableSet::OpenAllColumns() {
    m_columns.clear();
    for (const CScreenTextEntry& entry : ScreenTextTable()) {
        auto same = std::find_if(m_columns.begin(), m_columns.end(),
                                 [&](const Column& c) { return c.textId == entry.textId; });
        if (same != m_columns.end()) {
            same->name = entry.column;  // a repeated id keeps one entry, named by its last row
            continue;
        }
        // A new entry goes to the front of its bucket's chain.
        auto place = std::find_if(m_columns.begin(), m_columns.end(),
                                  [&](const Column& c) { return Bucket(c.textId) >= Bucket(entry.textId); });
        // Going before the first equal or higher bucket puts 30 ahead of 20, both in bucket 1.
        m_columns.insert(place, Column{entry.textId, entry.column, {}});
    }
    // The extra field is [LanguageID]. The count must match what DoFieldExchange binds before Open
    // runs.
    m_nFields = static_cast<int>(m_columns.size()) + 1;
    Open();
}

// Loads a whole card data file: it loads or raises the application exception,
// and what it loaded is consistent (every listed record is the map's record
// of its key, the lists sorted by key, no precinct without a key).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "cardprog/data/CardData.h"
#include "election/util/APPException.h"

namespace {

template <typename Record, typename Map>
void CheckList(const std::vector<const Record*>& list, const Map& map) {
    if (list.size() < map.size())
        __builtin_trap();
    for (const Record* record : list) {
        auto found = map.find(record->m_key);
        if (found == map.end() || &found->second != record)
            __builtin_trap();
    }
    if (!std::is_sorted(list.begin(), list.end(),
                        [](const Record* a, const Record* b) { return a->m_key < b->m_key; }))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CCardData cardData;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        cardData.Load(in);
    } catch (const CAPPException&) {
        return 0;
    }
    CheckList(cardData.m_precinctList, cardData.m_precinctMap);
    CheckList(cardData.m_partyList, cardData.m_partyMap);
    if (cardData.FindPrecinct(""))
        __builtin_trap();
    return 0;
}

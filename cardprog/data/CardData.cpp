/*
 * Parses the card data file into maps that own the records and lists of pointers into those maps.
 * Load empties both, passes the stream line by line to ReadLine, which dispatches on the leading
 * record number, and sorts the lists at the end. A line that throws ends the load before the sort,
 * leaving the lists in file order.
 */
#include "cardprog/data/CardData.h"

#include <algorithm>

#include "election/util/APPException.h"
#include "election/util/TokenArchive.h"

namespace {

std::int32_t ReadNumber(CTokenArchive& ar) {
    std::int32_t value = 0;
    ar.ReadInt(value);
    return value;
}

std::string ReadText(CTokenArchive& ar) {
    std::string value;
    ar.ReadString(value);
    return value;
}

}  // namespace

void CCardData::Load(std::istream& in) {
    m_precinctMap.clear();
    m_partyMap.clear();
    m_precinctList.clear();
    m_partyList.clear();
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        ReadLine(line);
    }
    SortLists();
}

void CCardData::ReadLine(const std::string& line) {
    CTokenArchive ar(line);
    switch (ReadNumber(ar)) {
    case 0: {
        std::string magic = ReadText(ar);
        std::int32_t major = ReadNumber(ar);
        std::int32_t minor = ReadNumber(ar);
        if (magic != "OrvelPassletData")
            throw CAPPException("File does not contain Passlet Information");
        if (major != 1 || minor != 1)
            throw CAPPException("Incorrect version on file");
        break;
    }
    case 1: {
        // Read all three before taking any, so a short line changes nothing.
        std::int32_t number = ReadNumber(ar);
        std::string title = ReadText(ar);
        std::string date = ReadText(ar);
        m_electionNumber = number;
        m_electionTitle = std::move(title);
        m_electionDate = std::move(date);
        break;
    }
    case 2: {
        CPartyRecord party;
        party.m_id = ReadNumber(ar);
        party.m_auditNumber = ReadNumber(ar);
        party.m_name = ReadText(ar);
        party.m_altKey = ReadText(ar);
        party.m_key = ReadText(ar);
        if (party.m_key.empty())
            party.m_key = party.m_altKey;
        // Copied because the move below may empty the record's own key, which is still needed for
        // the lookup. Assigning into an existing map entry keeps its address, so pointers already
        // listed stay valid and show the later values.
        const std::string key = party.m_key;
        m_partyMap[key] = std::move(party);
        m_partyList.push_back(&m_partyMap.find(key)->second);
        break;
    }
    case 3: {
        CPrecinctRecord precinct;
        // The reads must follow the order of the tokens. For 3 5 10 "a" "b" 2 9 "North" "N1",
        // m_level1 is 5, m_auditText3 is "a", m_auditText2 is "b" and m_level2 is 2.
        precinct.m_level1 = ReadNumber(ar);
        precinct.m_auditNumber = ReadNumber(ar);
        precinct.m_auditText3 = ReadText(ar);
        precinct.m_auditText2 = ReadText(ar);
        precinct.m_level2 = ReadNumber(ar);
        precinct.m_auditNumber7 = ReadNumber(ar);
        precinct.m_name = ReadText(ar);
        precinct.m_key = ReadText(ar);
        if (precinct.m_key.empty())
            break;
        const std::string key = precinct.m_key;
        m_precinctMap[key] = std::move(precinct);
        m_precinctList.push_back(&m_precinctMap.find(key)->second);
        break;
    }
    default:
        ThrowInternalError();
    }
}

void CCardData::SortLists() {
    // std::string compares as unsigned bytes; stable keeps equal keys in file order.
    auto byKey = [](const auto* a, const auto* b) { return a->m_key < b->m_key; };
    std::stable_sort(m_partyList.begin(), m_partyList.end(), byKey);
    std::stable_sort(m_precinctList.begin(), m_precinctList.end(), byKey);
}

// The pointer belongs to the map and goes stale at the next Load; an unknown key gives null.
const CPrecinctRecord* CCardData::FindPrecinct(const std::string& key) const {
    auto found = m_precinctMap.find(key);
    return found == m_precinctMap.end() ? nullptr : &found->second;
}

const CPartyRecord* CCardData::FindParty(const std::string& key) const {
    auto found = m_partyMap.find(key);
    return found == m_partyMap.end() ? nullptr : &found->second;
}

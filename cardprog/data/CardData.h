#pragma once
// The host's card data file: the election, the parties and the precincts with
// the ids that go onto a voter's card.
//
// Format: text, one record per line (a line feed ends a line, a carriage
// return before it is dropped, a final line feed makes no empty last line).
// Each line is a sequence of CTokenArchive tokens; the first is the record
// type, a number:
//
//   0  "OrvelPassletData" 1 1                header: magic, major, minor
//   1  number "title" "date"                 election
//   2  id audit "name" "altkey" "key"        party (altkey is the key when key is empty)
//   3  level1 audit "s3" "s4" level2 audit "name" "key"   precinct
//
// Tokens after those a record reads are ignored. A header may stand on any
// line, or on none. A precinct with an empty key is skipped. A key seen twice
// keeps the later line's values in the map, and the list names it twice.
// After loading, both lists are sorted stably by key in byte order.
//
// Errors: a wrong magic is CAPPException "File does not contain Passlet
// Information", another version "Incorrect version on file"; what was read
// before the bad line stays. An unknown record type, a missing token, a token
// of more than 255 characters or any token syntax error is the internal error.

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

struct CPrecinctRecord {
    std::int32_t m_level1 = 0;     // written to the card's Level1
    std::int32_t m_auditNumber = 0;  // fourth audit column
    std::string m_auditText3;      // third audit column
    std::string m_auditText2;      // second audit column
    std::int32_t m_level2 = 0;     // written to the card's Level2
    std::int32_t m_auditNumber7 = 0;  // seventh audit column
    std::string m_name;
    std::string m_key;
};

struct CPartyRecord {
    std::int32_t m_id = 0;         // written to the card's Party
    std::int32_t m_auditNumber = 0;  // tenth audit column
    std::string m_name;
    std::string m_altKey;          // the key when the key position is empty
    std::string m_key;             // the resolved key
};

class CCardData {
public:
    std::int32_t m_electionNumber = 0;
    std::string m_electionTitle;
    std::string m_electionDate;

    // Records by key; a key stored again replaces the record in place, so the
    // lists' pointers stay valid.
    std::map<std::string, CPrecinctRecord> m_precinctMap;
    std::map<std::string, CPartyRecord> m_partyMap;
    // Pointers into the maps, in file order while loading, then sorted by key.
    std::vector<const CPrecinctRecord*> m_precinctList;
    std::vector<const CPartyRecord*> m_partyList;

    // Empties the maps and lists (the election values stay until a record 1
    // replaces them), reads every line of the stream and sorts the lists.
    void Load(std::istream& in);

    // Reads one line (without its line feed) into the maps and lists.
    void ReadLine(const std::string& line);
    void SortLists();

    const CPrecinctRecord* FindPrecinct(const std::string& key) const;
    const CPartyRecord* FindParty(const std::string& key) const;
};

#pragma once
// The voter's card the tool writes.

#include <cstdint>
#include <string>

struct CPrecinctRecord;
struct CPartyRecord;

// The card record fields, in the order of SetCardInfo.
struct CVoterCardRecord {
    std::int32_t m_type = 1;
    std::string m_pin;  // the card library's PASSLET_VOTER_CARD_PIN
    std::uint8_t m_byAccLevel = 0;
    char m_id[12] = {};  // "Disabled", NUL-padded
    std::int32_t m_reserved = 0;
    std::int32_t m_party = 0;
    std::int32_t m_level1 = 0;
    std::int32_t m_level2 = 0;
    std::int32_t m_level3 = -1;
};

// Type 1 (voter), or 33 (voter with the audio ballot) for a visually impaired
// voter; the reserved value is the card data file's election number.
CVoterCardRecord MakeVoterCard(std::int32_t electionNumber, const CPrecinctRecord& precinct,
                               const CPartyRecord& party, bool visuallyImpaired);

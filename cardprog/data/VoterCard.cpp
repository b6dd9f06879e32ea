/*
 * Builds the voter's card record in memory from an election number, a precinct and a party.
 */
#include "cardprog/data/VoterCard.h"

#include <cstring>

#include "cardlib/Passlet.h"
#include "cardprog/data/CardData.h"

CVoterCardRecord MakeVoterCard(std::int32_t electionNumber, const CPrecinctRecord& precinct,
                               const CPartyRecord& party, bool visuallyImpaired) {
    CVoterCardRecord card;
    // 0x21 is 33: the voter's 1 plus 0x20.
    card.m_type = visuallyImpaired ? 0x21 : 0x01;
    card.m_pin = PASSLET_VOTER_CARD_PIN;
    card.m_byAccLevel = 0;
    // The eight letters go in without a terminator; the zeroed array pads them.
    std::memcpy(card.m_id, "Disabled", 8);
    card.m_reserved = electionNumber;
    card.m_party = party.m_id;
    card.m_level1 = precinct.m_level1;
    card.m_level2 = precinct.m_level2;
    card.m_level3 = -1;
    return card;
}

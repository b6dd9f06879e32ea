#pragma once
// The voters of each sample's day, in the order they come to the station.

#include <vector>

#include "SampleElection.h"
#include "VoterPlan.h"

namespace day {

// The closed primary: party ballots of three parties, a precinct-less
// district that sorts first, the card programming tool's card.
std::vector<Voter> ClosedPrimaryDay();

// The general election: straight party, a governor ticket with its hidden
// running mate, vote-for-2 contests with write-ins, two pages.
std::vector<Voter> GeneralDay();

// Any other sample (the open primary whose party choice is made on the
// ballot): the voters' entries and touches are worked out from the sample's
// own contests, so the plan follows whatever the sample holds.
std::vector<Voter> WorkedOutDay(const SampleElection& election);

}  // namespace day

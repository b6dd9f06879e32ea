/*
 * Takes the first ballot boundary as the voter's place and looks through the first boundary tree
 * for the leaf that lists its level2 id.
 */
#include "SampleVoter.h"

#include <stdexcept>

namespace screenrender {

VoterPlace FirstVoterPlace(const electiongen::Election& election) {
    if (election.ballotBoundaries.empty() || election.boundaryTree.empty())
        throw std::runtime_error("the sample has no ballot boundary");
    const electiongen::BallotBoundary& boundary = election.ballotBoundaries.front();
    VoterPlace place;
    place.ballot = boundary.ballotId;
    place.level2 = boundary.level2Id;
    // A boundary with party 3 gives 3; one with party 0 gives -1.
    place.party = boundary.party > 0 ? boundary.party : -1;
    for (const electiongen::BoundaryLeaf& leaf : election.boundaryTree.front().leaves) {
        for (std::int32_t level2 : leaf.level2Ids) {
            // The search does not stop at a match, so the last matching leaf decides; with no
            // match level1 stays -1.
            if (level2 == boundary.level2Id)
                place.level1 = leaf.entry.id;
        }
    }
    return place;
}

}  // namespace screenrender

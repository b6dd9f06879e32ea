/*
 * Reads the ballot style and its three level ids from the boundary rows, in set order; tests make
 * their ballots from them.
 */
#include "ReportFixture.h"

#include "election/BallotBoundariesSet.h"

namespace reporttest {

std::vector<std::tuple<int, int, int, int>> OpenElection::BallotBoundaries() {
    std::vector<std::tuple<int, int, int, int>> rows;
    CBallotBoundariesSet set(doc.GetDatabase());
    set.Open();
    for (; !set.IsEOF(); set.MoveNext())
        rows.emplace_back(set.m_BallotID, set.m_Level1ID, set.m_Level2ID, set.m_Level3ID);
    return rows;
}

}  // namespace reporttest

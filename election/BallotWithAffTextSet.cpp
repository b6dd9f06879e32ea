/*
 * Selects ballot boundaries by optional conditions and condenses their per-language rows into one
 * entry per boundary. ReadPartyBallots opens the set through OpenFiltered, walks the rows by way
 * of the member fields that each move refills, and closes the set again.
 */
#include "election/BallotWithAffTextSet.h"

#include <algorithm>

#include "election/RecordsetFilters.h"

CBallotWithAffTextSet::CBallotWithAffTextSet(CDaoDatabase* database) : CDaoRecordset(database) {
    m_nFields = 8;
    m_nParams = 0;
}

std::string CBallotWithAffTextSet::GetDefaultSQL() {
    return "[BallotWithAffText]";
}

void CBallotWithAffTextSet::DoFieldExchange(CDaoFieldExchange& fx) {
    fx.Long("[BallotID]", m_BallotID);
    fx.Long("[Level1ID]", m_Level1ID);
    fx.Long("[Level2ID]", m_Level2ID);
    fx.Long("[Level3ID]", m_Level3ID);
    fx.Long("[GPEntityID]", m_GPEntityID);
    fx.Short("[LanguageID]", m_LanguageID);
    fx.Text("[Description]", m_Description);
    fx.LongBinary("[DescriptionAudio]", m_DescriptionAudio);
}

void CBallotWithAffTextSet::OpenFiltered(std::int32_t ballot, std::int32_t level1, std::int32_t level2, std::int32_t level3, std::int32_t party, std::int32_t language) {
    CLevelCondition levels = LevelCondition(level1, level2, level3);
    AppendFilter(levels.text, levels.values);
    // A -1 leaves its condition out: ballot 7, party -1 and language 2 add only BallotID and
    // LanguageID to the level condition.
    if (ballot != -1)
        AndJoinFilter(" BallotID = ? ", {IdValue(ballot)});
    if (party != -1)
        AndJoinFilter(" GPEntityID = ? ", {IdValue(party)});
    if (language != -1)
        AndJoinFilter(" LanguageID = ? ", {IdValue(language)});
    Open();
}

std::vector<CBallotWithAffTextSet::PartyBallot> CBallotWithAffTextSet::ReadPartyBallots(
    std::int32_t level1, std::int32_t level2, std::int32_t level3, std::int32_t language,
    std::int32_t defaultLanguage) {
    // A language id is a 16-bit value in the table.
    const auto voters = static_cast<std::int16_t>(language);
    const auto fallback = static_cast<std::int16_t>(defaultLanguage);
    struct Boundary {
        std::int32_t level1, level2, level3;
        PartyBallot ballot;
        bool inVotersLanguage;
    };
    std::vector<Boundary> boundaries;
    // One row per boundary and language, in the parties' order.
    OpenFiltered(-1, level1, level2, level3, -1, -1);
    for (; !IsEOF(); MoveNext()) {
        // OpenFiltered takes a single language but two are wanted here, so the set is opened for
        // every language and sifted row by row.
        if (m_LanguageID != voters && m_LanguageID != fallback)
            continue;
        // The key leaves the language out, so that both languages' rows of a boundary meet in one
        // entry.
        auto boundary = std::find_if(boundaries.begin(), boundaries.end(), [&](const Boundary& b) {
            return b.level1 == m_Level1ID && b.level2 == m_Level2ID && b.level3 == m_Level3ID &&
                   b.ballot.BallotID == m_BallotID && b.ballot.GPEntityID == m_GPEntityID;
        });
        // The first row of a boundary makes its entry and fixes its place. With voters 2 and
        // fallback 1, a row in 1 is stored and a later row in 2 replaces its text; if 2 comes
        // first, the row in 1 changes nothing.
        if (boundary == boundaries.end()) {
            boundaries.push_back({m_Level1ID, m_Level2ID, m_Level3ID, {m_BallotID, m_GPEntityID, m_Description},
                                  m_LanguageID == voters});
        } else if (m_LanguageID == voters && !boundary->inVotersLanguage) {
            boundary->ballot.Description = m_Description;
            boundary->inVotersLanguage = true;
        }
    }
    Close();
    std::vector<PartyBallot> ballots;
    ballots.reserve(boundaries.size());
    for (Boundary& boundary : boundaries)
        ballots.push_back(std::move(boundary.ballot));
    return ballots;
}

#include "DayPlans.h"

namespace day {

using readersim::CardKind;

// tools/elections/closed-primary.json: districts North Marlow (1: precincts
// 501, 502), South Marlow (2: 601) and Absentee Board (3, no precinct, first
// in the station's sorted list); parties Democratic 1, Republican 2, Green 3.
// Ballot 1 (DEM) holds contests 1, 2, 7, 8; ballot 2 (REP) 3, 4, 7, 8;
// ballot 3 (GRN, 501 and 502 only) 5, 6, 7, 8. Contests 1, 3 and 5 take a
// write-in; 6 is vote-for-2; 8 is Yes/No.
std::vector<Voter> ClosedPrimaryDay() {
    return {
        {.who = "the day's first card, levels and party as the station opens",
         .entry = {.voterId = "1001"},
         .cardId = "1001", .level1 = 1, .level2 = 501, .party = 1,
         .ballot = 1,
         .touches = {{1, 0}, {2, 1}, {2, 2} /* refused: vote for one */, {7, 0, "", true}, {8, 0}},
         .marks = {{1, 0}, {2, 1}, {8, 0}}},
        {.who = "a district typed into the Level1 box",
         .entry = {.typedLevel1 = "South Marlow", .party = "Republican", .voterId = "1002"},
         .cardId = "1002", .level1 = 2, .level2 = 601, .party = 2,
         .ballot = 2, .language = "es",
         .touches = {{3, kWriteIn, "LEE"}, {4, 1}, {4, 0} /* refused */, {7, 1}, {8, 1}},
         .marks = {{3, kWriteIn, "LEE"}, {4, 1}, {7, 1}, {8, 1}}},
        {.who = "a challenged voter",
         .entry = {.level1 = "North Marlow", .level2 = "Precinct 502 - Birch Hill", .party = "Green",
                   .challenged = true},
         .cardKind = CardKind::FileSystem,
         .cardId = "Challenge", .level1 = 1, .level2 = 502, .party = 3,
         .ballot = 3,
         .touches = {{6, 0}, {6, 1}, {6, 2} /* refused: vote for two */, {5, 0}},
         .marks = {{6, 0}, {6, 1}, {5, 0}}},
        {.who = "an audio-ballot voter",
         .entry = {.level2 = "Precinct 501 - Northgate", .party = "Democratic", .voterId = "1004", .audio = true},
         .cardId = "1004", .level1 = 1, .level2 = 501, .party = 1,
         .ballot = 1,
         // Governor: 2, then leave; Sheriff: leave unvoted; Judge: 1; the
         // question: No; cast.
         .keys = "29" "9" "19" "29" "9",
         .marks = {{1, 1}, {7, 0}, {8, 1}}},
        {.who = "the first voter again",
         .entry = {.voterId = "1001", .askedAgain = true}},
        {.who = "a Green voter who writes in",
         .entry = {.party = "Green", .voterId = "1006"},
         .cardId = "1006", .level1 = 1, .level2 = 501, .party = 3,
         .ballot = 3,
         .touches = {{6, 0}, {6, 2}, {5, kWriteIn, "MAE"}},
         .marks = {{6, 0}, {6, 2}, {5, kWriteIn, "MAE"}}},
        {.who = "a card made by the card programming tool",
         .writer = CardWriter::Passforge,
         .registrationLine = "601          DEM",
         .cardId = "Disabled", .level1 = 2, .level2 = 601, .party = 1,
         .ballot = 1,
         .touches = {{2, 2}, {8, 0}, {1, 0}},
         .marks = {{1, 0}, {2, 2}, {8, 0}}},
    };
}

// tools/elections/general.json: North Marlow (1: precincts 101-103) and
// South Marlow (2: 201-203). Ballot 1 (district 1) holds 11, 2, 3, 4, 5, 6,
// 7, 8, 10; ballot 2 (district 2) the same with 9 in place of 8, its choices
// rotated. 11 is straight party (Democratic 1, Republican 2, Libertarian 3)
// and marks its party's candidates in 2, 3 and 4; 5 is the governor ticket
// whose marks 6 (the hidden running mates) copies; 4 and 7 are vote-for-2
// with write-ins; 10 is Yes/No.
std::vector<Voter> GeneralDay() {
    return {
        {.who = "the day's first card, levels as the station opens",
         .entry = {.voterId = "2001"},
         .cardId = "2001", .level1 = 1, .level2 = 101,
         .ballot = 1, .language = "es",
         .touches = {{2, 1}, {4, 0}, {4, 4}, {4, 2} /* refused: vote for two */, {7, kWriteIn, "LEE"}, {7, 3},
                     {10, 0}},
         .marks = {{2, 1}, {4, 0}, {4, 4}, {7, kWriteIn, "LEE"}, {7, 3}, {10, 0}}},
        {.who = "a district typed into the Level1 box, straight party",
         .entry = {.typedLevel1 = "South Marlow", .level2 = "Precinct 202 - Bay View", .voterId = "2002"},
         .cardId = "2002", .level1 = 2, .level2 = 202,
         .ballot = 2,
         .touches = {{11, 0}, {5, 1}, {9, 2}, {10, 1}},
         .marks = {{11, 0}, {2, 0}, {3, 0}, {4, 0}, {4, 1}, {5, 1}, {6, 1}, {9, 2}, {10, 1}}},
        {.who = "a challenged voter",
         .entry = {.level1 = "North Marlow", .level2 = "Precinct 103 - Hillcrest", .challenged = true},
         .cardKind = CardKind::FileSystem,
         .cardId = "Challenge", .level1 = 1, .level2 = 103,
         .ballot = 1,
         .touches = {{2, 0}, {8, 1}},
         .marks = {{2, 0}, {8, 1}}},
        {.who = "an audio-ballot voter",
         .entry = {.level1 = "South Marlow", .level2 = "Precinct 201 - Riverside", .voterId = "2004", .audio = true},
         .cardId = "2004", .level1 = 2, .level2 = 201,
         .ballot = 2,
         // Straight party: leave; Senator: 3; Representative: leave;
         // Commissioners: 1 and 5; the ticket and the school board: leave;
         // Ward 2: 2; Proposition A: Yes; cast.
         .keys = "9" "39" "9" "159" "9" "9" "29" "19" "9",
         .marks = {{2, 2}, {4, 0}, {4, 4}, {9, 1}, {10, 0}}},
        {.who = "the first voter again",
         .entry = {.voterId = "2001", .askedAgain = true}},
        {.who = "a card made by the card programming tool",
         .writer = CardWriter::Passforge,
         .registrationLine = "102          NP",
         .cardId = "Disabled", .level1 = 1, .level2 = 102, .party = 0,
         .ballot = 1,
         .touches = {{2, 0}, {10, 1}},
         .marks = {{2, 0}, {10, 1}}},
    };
}

}  // namespace day
